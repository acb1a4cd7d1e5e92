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
workdir=$(mktemp -d -t pimbrel-run.XXXXXX)
bench_pid=""
cleanup() {
  if [ -n "$bench_pid" ]; then kill "$bench_pid" 2>/dev/null || true; wait "$bench_pid" 2>/dev/null || true; fi
  rm -rf "$workdir"
}
trap cleanup EXIT

"$root/build/default/bin/virtual-bench" --bench "$bench" --write-ini "$workdir" </dev/null >"$workdir/bench.log" 2>&1 &
bench_pid=$!
for _ in $(seq 100); do [ -s "$workdir/CORVANE.INI" ] && break; sleep 0.1; done
[ -s "$workdir/CORVANE.INI" ] || { cat "$workdir/bench.log" >&2; echo "virtual bench did not start" >&2; exit 1; }

"$root/build/default/bin/bench-catalogue" "$bench" "$workdir/FARROWMEDE.CSV"
HALVEND_SERIAL_LINE=$(sed -n 's/^port=//p' "$workdir/CORVANE.INI")
export HALVEND_SERIAL_LINE

cd "$workdir"
"$root/build/default/bin/pimbrel" "$@"
