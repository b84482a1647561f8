#!/usr/bin/env bash
# Everything CI checks: format, gcc build with tests, clang ASan+UBSan build with tests,
# short fuzz runs. Run from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== format"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
if [ -n "$files" ]; then
    clang-format --dry-run --Werror $files
fi

echo "== layers"
bash scripts/check_layers.sh

echo "== gcc build and tests"
bash scripts/build.sh build-ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVORA_WERROR=ON

echo "== Debian package"
(cd build-ci && rm -f ./*.deb && cpack -G DEB >/dev/null)
deb=$(ls build-ci/*.deb)
dpkg-deb -c "$deb"
lintian --fail-on warning "$deb"
ctest --test-dir build-ci --output-on-failure -j "$(nproc)"

echo "== clang ASan+UBSan build and tests"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DBREVORA_WERROR=ON \
    -DBREVORA_SANITIZE=ON -DBREVORA_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

echo "== fuzz"
bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVORA_FUZZ=ON \
    -DBREVORA_TESTS=OFF -DBREVORA_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
bash scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-30}"
echo "all checks passed"
