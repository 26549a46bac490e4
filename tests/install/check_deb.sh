#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the contents and dependencies of the .deb that build_deb.sh made, and checks them.
# Usage: check_deb.sh DEB_DIR VERSION APP_ID UDEV_RULES_DIR|-
# Exit status 77 tells ctest that no package could be built.
set -euo pipefail
deb_dir=$1 version=$2 app_id=$3 rules_dir=$4

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
. "$(dirname "$0")/find_deb.sh"
echo "== $(basename "$deb")"
dpkg-deb --field "$deb"
echo "== contents"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
echo "$contents"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = panelsnap ] || fail "package name is $(field Package)"
[[ "$(field Version)" == "$version"-* ]] || fail "package version $(field Version) is not $version"
[ -n "$(field Section)" ] || fail "no Section"
[[ "$(field Maintainer)" == *"<"*@*">" ]] || fail "Maintainer has no address: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
[[ "$(field Homepage)" == http*://* ]] || fail "no Homepage: $(field Homepage)"
# Computed by dpkg-shlibdeps from the executable, so the Qt libraries and libc appear by name.
depends=$(field Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
    grep -qx -- "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done

expected=(./usr/bin/panelsnap
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/icons/hicolor/256x256/apps/$app_id.png"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    ./usr/share/man/man1/panelsnap.1.gz
    ./usr/share/doc/panelsnap/copyright
    ./usr/share/doc/panelsnap/changelog.Debian.gz
    ./usr/share/bash-completion/completions/panelsnap
    ./usr/share/zsh/vendor-completions/_panelsnap)
case $rules_dir in
-) ;;
/*) expected+=(".$rules_dir/70-panelsnap.rules") ;;
*) expected+=("./usr/$rules_dir/70-panelsnap.rules") ;;
esac
for f in "${expected[@]}"; do
    grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done
# Nothing from the build tree or a /usr/local prefix may leak into the package.
strays=$(grep -v -e '^\./$' -e '^\./usr/' -e '^\./etc/udev/' <<<"$contents" || true)
[ -z "$strays" ] || fail "files outside /usr: $strays"
grep -q -e '/usr/local' -e 'tst_' -e 'standin' <<<"$contents" && fail "build or test files in the package"
echo "package checks: ok"
