# Shared set-up of scripts/demo, scripts/test and scripts/fuzz (sourced, not
# run): the Debian packages the build and the tests need, and the CMake builds.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# What building ravlin and the Tcl package needs: build tools, xxHash's
# header (the compiler's seeded hash, used header-only), Tcl 8.6 (its
# headers, library and stub library; `tcl` gives the plain `tclsh` command the
# documentation uses; Tk is not needed), and dpkg-dev and file, with which
# `cpack -G DEB` works out the Debian package's dependencies (dpkg-shlibdeps).
BUILD_PACKAGES=(cmake g++ make libxxhash-dev tcl8.6 tcl8.6-dev tcl dpkg-dev file)
# What the test suite needs besides: GoogleTest, Python, the real consumers of
# our outputs that the tests run: srecord (ROM images), Icarus Verilog and
# Verilator (Verilog header, field layouts), groff (the manual page), Meson
# and Ninja (the build recipes), Tcl's Thread package (the Tcl package's
# tests with several threads), strace (read and write errors injected into a
# run, write calls counted), acl (setfacl, getfacl) and e2fsprogs (chattr, and
# mkfs.ext4 where the temporary folder's file system has no append-only
# attribute) for the output commit's tests, Chromium, a font for its
# screenshots and tidy (the HTML report, opened in a real browser and
# validated), and vim (the Vim plugin, run headless).
TEST_PACKAGES=(libgtest-dev libgmock-dev python3 srecord iverilog verilator groff-base meson ninja-build tcl-thread
               strace acl e2fsprogs chromium fonts-dejavu-core tidy vim)
PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
# Node.js and npm, for the VS Code extension's tests and its packaging, as
# <command>:<package>: the package is installed only when the command is
# missing, since a Node.js from elsewhere brings its own npm and conflicts
# with Debian's.
TEST_COMMANDS=(node:nodejs npm:npm)

# install_missing <package>...: installs those that are not installed yet.
install_missing() {
    local missing=() package
    for package in "$@"; do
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

# ensure_packages [package...]: everything the build and the tests need, and
# the packages given.
ensure_packages() {
    local entry command_packages=()
    for entry in "${TEST_COMMANDS[@]}"; do
        command -v "${entry%%:*}" >/dev/null || command_packages+=("${entry#*:}")
    done
    install_missing "${PACKAGES[@]}" "${command_packages[@]}" "$@"
}

# ensure_node_packages: the VS Code extension's development packages (the
# TextMate engine its grammar test runs in, the packager) at the versions
# its package-lock.json pins, in editors/vscode/node_modules (not
# committed); installed again only when the lock file has changed. No
# install script is run and no optional package installed: the tests and
# the packager need neither (the optional ones store credentials and sign,
# for publishing). Fails when npm cannot install them (the registry out of
# reach: one try of at most a minute a request), and then leaves no
# node_modules behind, so that the tests that need it are skipped rather
# than run on half an installation.
ensure_node_packages() {
    local folder="$ROOT/editors/vscode"
    local stamp="$folder/node_modules/.installed-package-lock.json"
    cmp -s "$folder/package-lock.json" "$stamp" && return 0
    echo "Installing the VS Code extension's npm packages (npm ci)"
    if (cd "$folder" && npm ci --ignore-scripts --omit=optional --no-audit --no-fund --loglevel=error \
            --fetch-retries=1 --fetch-timeout=60000); then
        cp "$folder/package-lock.json" "$stamp"
    else
        rm -rf "$folder/node_modules"
        return 1
    fi
}

# ensure_build_packages: only what the build needs.
ensure_build_packages() {
    install_missing "${BUILD_PACKAGES[@]}"
}

# configure_tree <folder> [cmake options...]: configure <folder>; options
# given once stay in its cache.
configure_tree() {
    local folder=$1
    shift
    cmake -S "$ROOT" -B "$ROOT/$folder" -DBRANDLE_WERROR=ON "$@" >/dev/null
}

# build_targets <folder> [target...]: build these targets of <folder>, or all,
# showing only what is not a progress line; fails when the build fails.
build_targets() {
    local folder=$1 status=0
    shift
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    # The filter always succeeds, so the pipeline's status (pipefail) is cmake's.
    cmake --build "$ROOT/$folder" -j "$(nproc)" "${targets[@]}" -- --no-print-directory \
        | { grep -v '^\[' || true; } || status=$?
    return $status
}

# build_tree <folder> [cmake options...]: configure and build all of <folder>.
build_tree() {
    configure_tree "$@" && build_targets "$1"
}

# The Windows leg: cross-building with MinGW-w64 and running under Wine.
source "$ROOT/scripts/lib/windows.sh"
