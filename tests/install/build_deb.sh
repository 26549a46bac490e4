#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from the build folder with cpack into OUT_DIR (emptied first), for the checks
# of the package to share. Usage: build_deb.sh BUILD_DIR OUT_DIR
# Exit status 77 tells ctest that the Debian tools are missing.
set -euo pipefail
build=$1 out=$2

skip() {
    echo "SKIP: $*"
    exit 77
}
rm -rf "$out"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed (Debian package dpkg)"
# cpack finds the executables with file and computes their dependencies with dpkg-shlibdeps.
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is not installed (Debian package dpkg-dev)"
command -v file >/dev/null || skip "file is not installed (Debian package file)"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/cpack" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log"
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
}
mv "$out"/cpack/panelsnap_*.deb "$out"/
rm -rf "$out/cpack"
ls "$out"/panelsnap_*.deb
