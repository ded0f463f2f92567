#!/bin/sh
# Installs @tonejs/midi from the npm registry into FOLDER (default: build/bench-node), for the
# MIDI song-information comparison of readers_bench. Run at bench time only, never by the build.
set -e
folder=${1:-"$(dirname "$0")/../../../build/bench-node"}
mkdir -p "$folder"
if [ ! -d "$folder/node_modules/@tonejs/midi" ]; then
    npm install --silent --no-audit --no-fund --prefix "$folder" @tonejs/midi@2 >&2
fi
echo "$folder"
