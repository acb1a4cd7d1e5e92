#!/usr/bin/env bash
# Builds Tessaline and runs it on the virtual bench: the simulated adapter opens a
# pseudo-terminal, a scratch settings folder (with CORVANE.INI pointing at the link)
# stands in for the user's own, and the workbench connects through libcorvane.so
# (connection type 2), through libhalvend.so with --connection 1, or through
# libslcan.so with --connection 3 (the bench then speaks slcan). Without a
# display, tessaline-cli does the job instead (dump by default).
#   scripts/run.sh [--connection 1|2|3] [--bench FILE] [tessaline-cli command...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tessaline tessaline-cli virtual-bench

root=$(pwd)
connection=2
bench="$root/tools/virtual_bench/benches/default.json"
rest=()
while [ $# -gt 0 ]; do
  case "$1" in
    --connection) connection="$2"; shift 2 ;;
    --bench) bench="$2"; shift 2 ;;
    *) rest+=("$1"); shift ;;
  esac
done

source scripts/virtual-bench.sh
bench_options=()
[ "$connection" = 3 ] && bench_options=(--protocol slcan)
start_bench "$bench" "${bench_options[@]}"
if [ "$connection" = 1 ]; then
  HALVEND_SERIAL_LINE="$(head -n1 "$workdir/bench.log")"
  export HALVEND_SERIAL_LINE
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): running tessaline-cli instead of the window."
  (cd "$workdir" && "$root/build/default/bin/tessaline-cli" --connection "$connection" \
    --port "$(sed -n 's/^port=//p' CORVANE.INI)" "${rest[@]:-dump}")
  exit
fi

printf '[Options]\nConnection=%s\n' "$connection" >"$workdir/tessaline.ini"
"$root/build/default/bin/tessaline" --settings-dir "$workdir" "${rest[@]}"
