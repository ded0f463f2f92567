#!/bin/sh
# Configures the normal (release) build in build/ and builds the product: bin/studio with its
# kernel, platform layer and components, and the developer tools with the demo-song writer. The
# tests and benchmarks are left to tools/run-tests.sh (or cmake --build --preset default).
# JOBS sets the parallel jobs (default: every core).
set -e
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target product
