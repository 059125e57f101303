#!/usr/bin/env bash
# Sets up, builds, and starts the quiz full screen on the demo data (a copy in build/demo-run,
# where the progress files of the runs are written).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
cd build/demo-run
exec ../zorbi
