#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and scenario tests, the real program under Xvfb, then
# the unit and scenario tests again in a build with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
(cd build && ctest --output-on-failure -j 2)
bash tools/setup.sh build-sanitize -DZORBI_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j 2 -LE xvfb)
