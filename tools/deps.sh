#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by run.sh and test.sh.
panelsnap_packages="cmake ninja-build ccache g++ qt6-base-dev qt6-serialport-dev libgl-dev fonts-dejavu-core"
# Sharing the screen with browsers, and the headless browser its tests drive.
panelsnap_packages+=" qt6-httpserver-dev qt6-websockets-dev chromium chromium-driver"
# The install and package checks: validators, udevadm, and what cpack -G DEB calls.
# Animated GIF and WebP recordings.
panelsnap_packages+=" libgif-dev libwebp-dev pkgconf"
panelsnap_packages+=" desktop-file-utils appstream udev mandoc groff-base dpkg-dev file lintian"
# Compiler caching keyed on paths below the checkout, so another clone of the same sources (CI
# builds in a fresh one) reuses what was compiled before.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
panelsnap_install_deps() {
  local missing=()
  for p in $panelsnap_packages "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
panelsnap_build() {
  if [ ! -f build/build.ninja ]; then
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  fi
  cmake --build build -- -j"$(nproc)"
}
