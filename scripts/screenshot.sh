#!/usr/bin/env bash
# Renders Tessaline's windows into PNG files under a virtual X server: the "Options"
# dialog, the "Password Dialog", the "About" box, the "Devices Scan" window offering
# the devices found and while a menu downloads, the main window connected to the
# virtual bench with a register selected, with the devices' errors listed and with
# its watch view, the "Charts" window drawing the first register's values, the "CAN
# debugger" capturing, the "ID programmer" and the tree of a CSV file loaded offline
# (the program starts at the Advanced level for the last three).
#   scripts/screenshot.sh DIR
# The user manual's pictures are these files: scripts/screenshot.sh docs/manual/images
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/screenshot.sh DIR" >&2; exit 2; }
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tessaline virtual-bench

root=$(pwd)
source scripts/virtual-bench.sh

# The default bench, with the first device's menu slowed so the download can be seen.
python3 - "$root/tools/virtual_bench/benches/default.json" "$workdir/bench.json" <<'PY'
import json, sys
bench = json.load(open(sys.argv[1]))
bench["devices"][0]["faults"] = {"chunkIntervalMs": 20}
json.dump(bench, open(sys.argv[2], "w"))
PY
start_bench "$workdir/bench.json"
printf '[Options]\nConnection=2\n[Permisions]\nCurrent=2\n[Password]\nPermissions=eBxq41u\n' >"$workdir/tessaline.ini"

mkdir -p "$out"
TESSALINE_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1024x768x24" \
  "$root/build/default/bin/tessaline" --settings-dir "$workdir"
ls "$out"/*.png
