#!/bin/sh
# Fails when a tracked C++ source differs from what clang-format (the repository's .clang-format)
# makes of it, naming each place.
set -e
cd "$(dirname "$0")/../.."
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' | xargs -0 clang-format --dry-run -Werror
