#!/usr/bin/env bash
# Builds the programs in build-demo/ (its own tree: build/ keeps its tests), writes the demo
# message base into demo/ and starts brevora there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVORA_TESTS=OFF -DBREVORA_BENCH=OFF
root=$(pwd)
if [ ! -d demo ]; then
    ./build-demo/src/brevutil demo demo
fi
cd demo
exec "$root/build-demo/src/brevora" "$@"
