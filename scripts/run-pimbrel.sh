#!/usr/bin/env bash
# Builds Pimbrel and libfarrowmede.so and runs them on the virtual bench: the bench's
# pseudo-terminal stands for both adapters (CORVANE.INI names it for "COM port",
# HALVEND_SERIAL_LINE for "USB"), and FARROWMEDE.CSV, the catalogue of the bench's
# devices, lies in the scratch working folder beside CORVANE.INI.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target pimbrel farrowmede corvane halvend virtual-bench bench-catalogue

root=$(pwd)
bench="$root/tools/virtual_bench/benches/default.json"
source scripts/virtual-bench.sh
start_bench "$bench"

"$root/build/default/bin/bench-catalogue" "$bench" "$workdir/FARROWMEDE.CSV"
HALVEND_SERIAL_LINE=$(sed -n 's/^port=//p' "$workdir/CORVANE.INI")
export HALVEND_SERIAL_LINE

cd "$workdir"
"$root/build/default/bin/pimbrel" "$@"
