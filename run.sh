#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts PanelSnap.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
panelsnap_install_deps
panelsnap_build
exec build/panelsnap "$@"
