# Shared set-up of scripts/demo and scripts/test (sourced, not run):
# the Debian packages the build and the tests need, and the CMake builds.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Build tools, GoogleTest, Tcl 8.6 (with Debian's default-version links, which
# CMake's FindTCL looks for first), and the real consumers of our outputs
# that the tests run: srecord (ROM images), Icarus Verilog and Verilator
# (Verilog header).
PACKAGES=(cmake g++ make libgtest-dev libgmock-dev tcl8.6 tcl8.6-dev tcl tcl-dev python3
          srecord iverilog verilator)

ensure_packages() {
    local missing=() package
    for package in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing Debian packages: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "Some Debian packages are missing. Run this as root, then try again:"
        echo "  apt-get install -y --no-install-recommends ${missing[*]}"
        exit 1
    fi
}

# build_tree <folder> [cmake options...]: configure and build into <folder>.
build_tree() {
    local folder=$1
    shift
    cmake -S "$ROOT" -B "$ROOT/$folder" -DBRANDLE_WERROR=ON "$@" >/dev/null
    cmake --build "$ROOT/$folder" -j "$(nproc)" -- --no-print-directory | grep -v '^\[' || true
    test "${PIPESTATUS[0]}" -eq 0
}
