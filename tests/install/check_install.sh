#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR under /usr/local and checks one part of it.
# Usage: check_install.sh PART BUILD_DIR APP_ID UDEV_RULES_DIR|-
#   PART: layout, desktop, appstream, udev or man. UDEV_RULES_DIR is "-" when the rule is not
#   installed, else relative to the prefix or absolute.
# Exit status 77 tells ctest that the tool this part needs is missing.
set -euo pipefail
part=$1 build=$2 app_id=$3 rules_dir=$4
prefix=/usr/local

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
need() { command -v "$1" >/dev/null || skip "$1 is not installed (Debian package $2)"; }

case $part in
desktop) need desktop-file-validate desktop-file-utils ;;
appstream) need appstreamcli appstream ;;
udev)
    [ "$rules_dir" = - ] && skip "PANELSNAP_INSTALL_UDEV_RULE is OFF: no rule to verify"
    need udevadm udev
    # 'udevadm verify' came with systemd 254; older ones only run rules against a device.
    udevadm verify --help >/dev/null 2>&1 ||
        skip "udevadm $(udevadm --version) has no 'verify'; the rule's content is checked by install_layout"
    ;;
man) command -v mandoc >/dev/null || command -v groff >/dev/null || skip "neither mandoc nor groff is installed" ;;
layout) ;;
*) fail "unknown part $part" ;;
esac

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >/dev/null
root=$dest$prefix
share=$root/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
# Compressed where the build found gzip.
manpage=$share/man/man1/panelsnap.1.gz
[ -e "$manpage" ] || manpage=${manpage%.gz}
docs=$share/doc/panelsnap
case $rules_dir in
-) rule= ;;
/*) rule=$dest$rules_dir/70-panelsnap.rules ;;
*) rule=$root/$rules_dir/70-panelsnap.rules ;;
esac

# Width and height of a PNG from its IHDR chunk, as "W x H".
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "$w x $h"
}

case $part in
layout)
    [ -x "$root/bin/panelsnap" ] || fail "no executable at bin/panelsnap"
    for f in "$desktop" "$metainfo" "$manpage" "$docs/copyright" "$share/bash-completion/completions/panelsnap" \
        "$share/zsh/site-functions/_panelsnap"; do
        [ -s "$f" ] || fail "missing ${f#"$dest"}"
    done
    png=$share/icons/hicolor/256x256/apps/$app_id.png
    svg=$share/icons/hicolor/scalable/apps/$app_id.svg
    [ "$(head -c 8 "$png" | od -An -c | tr -d ' ')" = '211PNG\r\n032\n' ] || fail "${png#"$dest"} is not a PNG"
    [ "$(png_size "$png")" = "256 x 256" ] || fail "the hicolor 256x256 icon is $(png_size "$png")"
    grep -q '<svg' "$svg" || fail "${svg#"$dest"} is not an SVG"
    # The pieces must name each other: the menu entry starts the installed program with the
    # installed icon, and the metainfo launches that menu entry.
    grep -qx "Exec=panelsnap" "$desktop" || fail "the .desktop file does not run panelsnap"
    grep -qx "Icon=$app_id" "$desktop" || fail "the .desktop file's icon is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app_id.desktop"
    # One version everywhere: the one CMake generated into the header.
    version=$(sed -n 's/^#define PANELSNAP_VERSION "\(.*\)"$/\1/p' "$build/generated/panelsnap_version.h")
    [ -n "$version" ] || fail "no PANELSNAP_VERSION in the generated header"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
    grep -q "^\.TH PANELSNAP 1 .*\"PanelSnap $version\"" <<<"$(zcat -f "$manpage")" ||
        fail "the man page is not for $version"
    changelog=$(zcat -f "$docs"/changelog.Debian*)
    grep -q "^panelsnap ($version-[0-9]*) " <<<"${changelog%%$'\n'*}" ||
        fail "the Debian changelog's last entry is not for $version"
    # The licence is told the same everywhere.
    grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "the metainfo's licence"
    grep -q "^License: GPL-3+$" "$docs/copyright" || fail "the copyright file's licence"
    if [ -n "$rule" ]; then
        [ -s "$rule" ] || fail "no udev rule at ${rule#"$dest"}"
        # sysfs spells the IDs in lower case; an upper-case ID never matches.
        for id in 0483:5740 04b4:0008 1781:0a44; do
            grep -Eq "^SUBSYSTEM==\"tty\", ATTRS\{idVendor\}==\"${id%:*}\", ATTRS\{idProduct\}==\"${id#*:}\",.*TAG\+=\"uaccess\"" "$rule" ||
                fail "the udev rule does not open $id to the seat's user"
        done
    fi
    echo "installed layout under $prefix is complete"
    ;;
desktop)
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects ${desktop#"$dest"}"
    echo "desktop-file-validate: ok"
    ;;
appstream)
    appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects ${metainfo#"$dest"}"
    # The whole tree: the metainfo finds its .desktop file and icon where they were installed.
    appstreamcli validate-tree --no-net --explain "$root" || fail "appstreamcli rejects the installed tree"
    ;;
udev)
    udevadm verify "$rule" || fail "udevadm verify rejects ${rule#"$dest"}"
    ;;
man)
    if command -v mandoc >/dev/null; then
        mandoc -T lint -W warning "$manpage" || fail "mandoc finds faults in the man page"
    fi
    if command -v groff >/dev/null; then
        warnings=$(zcat -f "$manpage" | groff -man -ww -z 2>&1)
        [ -z "$warnings" ] || fail "groff warns: $warnings"
    fi
    echo "man page lints clean"
    ;;
esac
