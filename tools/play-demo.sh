#!/bin/sh
# Plays the demo song with the freshly built studio.
set -e
cd "$(dirname "$0")/.."
exec build/bin/studio "$@"
