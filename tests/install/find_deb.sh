# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the checks of the package: sets $deb to the one package build_deb.sh left in
# $deb_dir, or skips when it made none (the Debian tools are missing). Needs skip and fail.
debs=("$deb_dir"/panelsnap_*.deb)
[ -f "${debs[0]}" ] || skip "no package was built (see the test package_build)"
[ ${#debs[@]} -eq 1 ] || fail "more than one package in $deb_dir: ${debs[*]}"
deb=${debs[0]}
