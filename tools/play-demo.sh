#!/usr/bin/env bash
# Sets up, builds, and starts the quiz full screen on the demo data (a copy in build/demo-run,
# where the progress files of the runs are written), with the usage counter's server beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
cd build/demo-run
# The usage counter the demo requests at start (its first start probes the routes and remembers
# the one that works), unless one runs already on that port.
counter_pid=
if ! (exec 3<>/dev/tcp/127.0.0.1/8088) 2>/dev/null; then
  ../zorbi-counter --db ../zorbi-counter.sqlite > /dev/null &
  counter_pid=$!
  trap 'kill "$counter_pid" 2>/dev/null' EXIT
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/8088) 2>/dev/null && break; sleep 0.1; done
fi
../zorbi
