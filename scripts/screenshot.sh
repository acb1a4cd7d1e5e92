#!/usr/bin/env bash
# Renders Tessaline's windows into PNG files under a virtual X server: the "Options"
# dialog, the "Devices Scan" window while a menu downloads, and the main window
# connected to the virtual bench with a register selected.
#   scripts/screenshot.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/screenshot.sh DIR" >&2; exit 2; }
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tessaline virtual-bench

root=$(pwd)
workdir=$(mktemp -d -t tessaline-shots.XXXXXX)
bench_pid=""
cleanup() {
  if [ -n "$bench_pid" ]; then kill "$bench_pid" 2>/dev/null || true; wait "$bench_pid" 2>/dev/null || true; fi
  rm -rf "$workdir"
}
trap cleanup EXIT

# The default bench, with the first device's menu slowed so the download can be seen.
python3 - "$root/tools/virtual_bench/benches/default.json" "$workdir/bench.json" <<'PY'
import json, sys
bench = json.load(open(sys.argv[1]))
bench["devices"][0]["faults"] = {"chunkIntervalMs": 20}
json.dump(bench, open(sys.argv[2], "w"))
PY
"$root/build/default/bin/virtual-bench" --bench "$workdir/bench.json" \
  --write-ini "$workdir" </dev/null >"$workdir/bench.log" 2>&1 &
bench_pid=$!
for _ in $(seq 100); do [ -s "$workdir/CORVANE.INI" ] && break; sleep 0.1; done
[ -s "$workdir/CORVANE.INI" ] || { cat "$workdir/bench.log" >&2; echo "virtual bench did not start" >&2; exit 1; }
printf '[Options]\nConnection=2\n' >"$workdir/tessaline.ini"

mkdir -p "$out"
TESSALINE_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1024x768x24" \
  "$root/build/default/bin/tessaline" --settings-dir "$workdir"
ls "$out"/*.png
