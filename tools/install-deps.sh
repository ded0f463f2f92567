#!/bin/sh
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Run as root (or through sudo). Safe to run again.
set -e
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: installing packages needs root; run this script as root" >&2
        exit 1
    fi
    exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build pkg-config git \
    clang clang-format libclang-rt-14-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    librtmidi-dev libasound2-dev alsa-utils \
    libfluidsynth-dev fluidsynth timgm6mb-soundfont \
    libsndfile1-dev libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core \
    libsqlite3-dev libpugixml-dev libhidapi-dev \
    qt6-base-dev xvfb xauth man-db dbus playerctl \
    desktop-file-utils shared-mime-info libglib2.0-bin \
    python3 python3-mido openttd-openmsx pianobooster \
    exfatprogs exfat-fuse \
    >/dev/null
