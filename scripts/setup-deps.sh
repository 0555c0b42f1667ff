#!/usr/bin/env bash
# Installs every Debian package Norvak needs to build, run, test, fuzz and benchmark.
# Used by both commands of the README and by CI; safe to run more than once.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
    build-essential cmake ninja-build pkg-config git \
    qt6-base-dev qt6-base-dev-tools libgl-dev \
    libqcustomplot-dev \
    libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev libcurl4-openssl-dev libcpp-httplib-dev \
    clang-14 libclang-rt-14-dev llvm-14 \
    locales xvfb xauth imagemagick fonts-dejavu-core
# Number texts follow the locale: tests run under German and English locales.
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$' || ! locale -a 2>/dev/null | grep -qi '^en_US.utf8$'; then
    $SUDO sed -i -e 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' -e 's/^# *en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen
    $SUDO locale-gen
fi
