#!/usr/bin/env bash
# Installs what is missing, builds, and starts PanelSnap.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
panelsnap_install_deps
panelsnap_build
exec build/panelsnap "$@"
