#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs Debian's lintian on the .deb that build_deb.sh made: any error or warning fails; the
# lower levels are shown for information. Usage: check_lintian.sh DEB_DIR
# Exit status 77 tells ctest that lintian is missing or no package could be built.
set -euo pipefail
deb_dir=$1

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v lintian >/dev/null || skip "lintian is not installed (Debian package lintian)"
. "$(dirname "$0")/find_deb.sh"

echo "== lintian $(basename "$deb")"
status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" || status=$?
[ $status -eq 0 ] || fail "lintian reports errors or warnings (status $status)"
echo "lintian: no error, no warning"
