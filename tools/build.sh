#!/bin/sh
# Configures and builds the normal (release) build in build/.
set -e
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
