#!/usr/bin/env bash
# Builds Wirescape (Release) and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DWIRESCAPE_TESTS=OFF >/dev/null
cmake --build build/release --target wirescape -j2
exec build/release/src/app/wirescape "$@"
