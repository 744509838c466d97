# The Windows leg's set-up (sourced by setup.sh, not run): Debian's
# MinGW-w64 cross compiler, Wine to run what it builds, and a Tcl 8.6 for
# 64-bit Windows built from Debian's own tcl8.6 source package. Nothing here
# runs unless a Windows function is called, so the Linux legs install and
# build exactly what they did before.
#
#   prepare_windows_tree <folder> ...    all of the below but stopping, in order
#   ensure_windows_packages              the cross compiler, Wine, dpkg-dev
#   ensure_windows_tcl                   sets WINDOWS_TCL_ROOT, building Tcl once
#   configure_windows_tree <folder> ...  configures <folder> for Windows
#   start_windows_wine <folder>          a running Wine in <folder>/wine-prefix
#   check_windows_launcher <folder>      checks what programs see under it
#   stop_windows_wine <folder>           ends it
#
# docs/windows-notes.md says how long each step takes and what Wine shows
# that Windows would not.

# dpkg-dev unpacks the source package (dpkg-source); googletest holds
# GoogleTest's sources, which a Windows tree builds for its tests; the rest is
# the cross compiler (both thread models; the toolchain file takes the POSIX
# one, which has std::thread), its tools (gendef, widl) and a 64-bit Wine.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 mingw-w64-tools wine64 wine dpkg-dev googletest)
WINDOWS_HOST=x86_64-w64-mingw32
WINDOWS_TOOLCHAIN_FILE=$ROOT/cmake/mingw-w64-x86_64.cmake
WINDOWS_LAUNCHER=$ROOT/tests/windows/wine_run.py
# Outside the tree, so that every checkout and every build tree reuses it;
# one folder per Debian version of the source package.
WINDOWS_TCL_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/ravlin-mingw-tcl8.6

ensure_windows_packages() {
    install_missing "${WINDOWS_PACKAGES[@]}"
}

# debian_mirror: the Debian mirror this machine's apt uses (deb822 .sources
# or a one-line sources.list, the security archive left out).
debian_mirror() {
    local mirror
    mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null \
        | tr ' ' '\n' | grep -v -e security -e '^$' | head -n 1)
    if [ -z "$mirror" ]; then
        mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
            | sed 's/\[[^]]*\]//' | awk '$1 == "deb" && $2 !~ /security/ {print $2; exit}')
    fi
    [ -n "$mirror" ] || { echo "No Debian mirror found in /etc/apt" >&2; return 1; }
    echo "$mirror"
}

# private_apt <apt command> [arguments...]: runs apt-get or apt-cache on
# source lists of our own, in $WINDOWS_TCL_CACHE/apt: the system's sources,
# lists and package cache stay exactly as they were.
private_apt() {
    local command=$1 apt=$WINDOWS_TCL_CACHE/apt
    shift
    "$command" -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" \
        -o Acquire::Languages=none -o APT::Sandbox::User=root "$@"
}

# write_private_sources: the deb-src lines of the machine's mirror for its
# release, and for that release's updates when the machine uses them.
write_private_sources() {
    local apt=$WINDOWS_TCL_CACHE/apt mirror codename keyring options=""
    mirror=$(debian_mirror) || return 1
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || { echo "No release name in /etc/os-release" >&2; return 1; }
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [ -f "$keyring" ] && options="[signed-by=$keyring] "
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    {
        echo "deb-src $options$mirror $codename main"
        if grep -qs -- "$codename-updates" /etc/apt/sources.list /etc/apt/sources.list.d/*; then
            echo "deb-src $options$mirror $codename-updates main"
        fi
    } > "$apt/sources.list.new"
    # Only a changed list makes the next update fetch again.
    if cmp -s "$apt/sources.list.new" "$apt/sources.list"; then
        rm "$apt/sources.list.new"
    else
        mv "$apt/sources.list.new" "$apt/sources.list"
        rm -f "$apt/updated"
    fi
}

# windows_tcl_version: the Debian version of the tcl8.6 source package that
# the installed Linux Tcl was built from, so that both legs test one Tcl.
windows_tcl_version() {
    dpkg-query -W -f='${source:Version}' tcl8.6-dev 2>/dev/null
}

# ensure_windows_tcl: sets WINDOWS_TCL_ROOT to a Tcl 8.6 for 64-bit Windows
# (bin/tclsh86.exe, bin/tcltest.exe, bin/tcl86.dll, include/ with
# tcl-private/, lib/ with the import and stub libraries and the script
# library), building it the first
# time: one and a half to two and a half minutes on two cores. Needs
# tcl8.6-dev (ensure_build_packages) and ensure_windows_packages first.
ensure_windows_tcl() {
    local version
    version=$(windows_tcl_version)
    [ -n "$version" ] || { echo "tcl8.6-dev is not installed" >&2; return 1; }
    WINDOWS_TCL_ROOT=$WINDOWS_TCL_CACHE/$version
    # Written last: a build that was interrupted is done again.
    windows_tcl_complete "$WINDOWS_TCL_ROOT" && return 0
    mkdir -p "$WINDOWS_TCL_CACHE" || return 1
    # Two checkouts set up at once build it once.
    (
        flock 9
        windows_tcl_complete "$WINDOWS_TCL_ROOT" && exit 0
        if [ -f "$WINDOWS_TCL_ROOT/.complete" ]; then
            # Built before the private headers were installed: only they are added.
            log=$WINDOWS_TCL_CACHE/headers-$version.log
            add_windows_tcl_private_headers "$version" > "$log" 2>&1 && exit 0
            echo "Adding Tcl's private headers failed; the end of $log:"
            tail -n 20 "$log"
            exit 1
        fi
        log=$WINDOWS_TCL_CACHE/build-$version.log
        echo "Building Tcl $version for Windows (about two minutes; log: $log)"
        build_windows_tcl "$version" > "$log" 2>&1
        status=$?
        if [ $status -ne 0 ]; then
            echo "Building Tcl for Windows failed; the end of $log:"
            tail -n 20 "$log"
        fi
        exit $status
    ) 9> "$WINDOWS_TCL_CACHE/lock"
}

# windows_tcl_complete <prefix>: whether that Tcl for Windows is built,
# with the private headers that the binding layer's fast path compiles
# against (tclInt.h and the Windows headers it includes).
windows_tcl_complete() {
    [ -f "$1/.complete" ] && [ -f "$1/include/tcl-private/win/tclWinPort.h" ]
}

# fetch_windows_tcl_source <version> <folder>: unpacks the tcl8.6 source
# package of that version in <folder> and prints the source folder.
fetch_windows_tcl_source() {
    local version=$1 folder=$2 source
    write_private_sources || return 1
    if [ ! -f "$WINDOWS_TCL_CACHE/apt/updated" ]; then
        private_apt apt-get update >&2 || return 1
        touch "$WINDOWS_TCL_CACHE/apt/updated"
    fi
    (cd "$folder" && private_apt apt-get source "tcl8.6=$version" >&2) || return 1
    source=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name 'tcl8.6-*')
    [ -d "$source/win" ] || { echo "No win/ folder in the source package" >&2; return 1; }
    echo "$source"
}

# install_windows_tcl_private_headers <source> <prefix>: Tcl's internal
# headers, laid out as Debian's tcl8.6-dev lays out its own (tcl-private/).
install_windows_tcl_private_headers() {
    local source=$1 private=$2/include/tcl-private
    mkdir -p "$private/generic" "$private/win" \
        && cp "$source"/generic/*.h "$private/generic/" && cp "$source"/win/*.h "$private/win/"
}

# add_windows_tcl_private_headers <version>: adds them to a Tcl built without.
add_windows_tcl_private_headers() (
    version=$1
    work=$(mktemp -d "${TMPDIR:-/tmp}/ravlin-mingw-tcl.XXXXXX") || exit 1
    trap 'rm -rf "$work"' EXIT
    source=$(fetch_windows_tcl_source "$version" "$work") || exit 1
    install_windows_tcl_private_headers "$source" "$WINDOWS_TCL_CACHE/$version"
)

# build_windows_tcl <version>: fetches the tcl8.6 source package of that
# version and builds it for $WINDOWS_HOST (shared, threaded, with its stub
# library, the test shell and the private headers) into
# $WINDOWS_TCL_CACHE/<version>. Every step is checked by hand: set -e would
# be off whenever a caller tests the result.
build_windows_tcl() (
    version=$1
    prefix=$WINDOWS_TCL_CACHE/$version
    work=$(mktemp -d "${TMPDIR:-/tmp}/ravlin-mingw-tcl.XXXXXX") || exit 1
    trap 'rm -rf "$work"' EXIT
    source=$(fetch_windows_tcl_source "$version" "$work") || exit 1
    rm -rf "$prefix"
    mkdir "$work/build" && cd "$work/build" || exit 1
    # The POSIX-thread compiler, as in the toolchain file; Tcl itself uses
    # Windows threads and links libgcc statically, so it needs no MinGW DLL.
    "$source/win/configure" --host=$WINDOWS_HOST --prefix="$prefix" \
        --enable-64bit --enable-shared --enable-threads CC=$WINDOWS_HOST-gcc-posix || exit 1
    make -j "$(nproc)" all || exit 1
    # Not in parallel with `all`: its link does not wait for tcl86's import library.
    make tcltest || exit 1
    make install || exit 1
    # The test shell has Tcl's test commands, among them `testthread`:
    # Debian's source leaves out the Thread package that Tcl bundles.
    cp tcltest.exe "$prefix/bin/" || exit 1
    install_windows_tcl_private_headers "$source" "$prefix" || exit 1
    touch "$prefix/.complete"
)

# configure_windows_tree <folder> [cmake options...]: configures <folder>
# to cross-build for Windows against the Tcl that ensure_windows_tcl built.
configure_windows_tree() {
    local folder=$1
    shift
    configure_tree "$folder" -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN_FILE" \
        -DBRANDLE_MINGW_TCL_ROOT="$WINDOWS_TCL_ROOT" "$@"
}

# start_windows_wine <folder>: prepares the Wine prefix <folder>/wine-prefix
# (the first time about 4 s) and keeps its wineserver running, so that each
# run of a program takes about 0.1 s instead of 0.5 s.
start_windows_wine() {
    python3 "$WINDOWS_LAUNCHER" --prefix "$ROOT/$1/wine-prefix" --start
}

# stop_windows_wine <folder>: ends that wineserver and every Windows process
# still running in the prefix.
stop_windows_wine() {
    python3 "$WINDOWS_LAUNCHER" --prefix "$ROOT/$1/wine-prefix" --stop
}

# check_windows_launcher <folder>: checks that programs run under Wine in
# <folder>/wine-prefix see and give back what they would on Windows.
check_windows_launcher() {
    python3 "$ROOT/tests/windows/check_launcher.py" --prefix "$ROOT/$1/wine-prefix"
}

# prepare_windows_tree <folder> [cmake options...]: what the Windows leg
# needs before it builds <folder>: the packages, Tcl for Windows, <folder>
# configured, Wine running in it and checked. Then build_targets <folder>,
# ctest --test-dir <folder>, and stop_windows_wine <folder>.
prepare_windows_tree() {
    local folder=$1
    ensure_build_packages && ensure_windows_packages && ensure_windows_tcl \
        && configure_windows_tree "$@" && start_windows_wine "$folder" && check_windows_launcher "$folder"
}
