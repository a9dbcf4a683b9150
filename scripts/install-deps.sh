#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and tests with.
set -euo pipefail
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
packages=(
    build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
    nlohmann-json3-dev libcurl4-openssl-dev libicu-dev libssl-dev openssl
    libgtest-dev libgmock-dev libbenchmark-dev
    libsystemd-dev dbus dbus-daemon
    qt6-base-dev qt6-svg-dev
    fonts-noto-cjk fonts-noto-color-emoji
    xvfb xauth x11-utils trayer openbox xdotool imagemagick iproute2 libfaketime qt6ct desktop-file-utils
    strace python3 tint2 x11-xserver-utils
)
if [ "${TOLLWARD_SKIP_APT_UPDATE:-0}" != 1 ]; then $sudo apt-get update; fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${packages[@]}"
