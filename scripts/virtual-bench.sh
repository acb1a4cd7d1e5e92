# Sourced by run.sh and screenshot.sh: a scratch folder ($workdir) and the virtual
# bench running in it, with CORVANE.INI there pointing at the bench's pseudo-terminal
# and the bench's output in $workdir/bench.log; both go when the script exits.

workdir=$(mktemp -d -t tessaline-run.XXXXXX)
bench_pid=""
stop_bench() {
  if [ -n "$bench_pid" ]; then kill "$bench_pid" 2>/dev/null || true; wait "$bench_pid" 2>/dev/null || true; fi
  rm -rf "$workdir"
}
trap stop_bench EXIT

# start_bench BENCH_FILE [VIRTUAL_BENCH_OPTION...]
start_bench() {
  "$root/build/default/bin/virtual-bench" --bench "$1" "${@:2}" --write-ini "$workdir" </dev/null >"$workdir/bench.log" 2>&1 &
  bench_pid=$!
  for _ in $(seq 100); do [ -s "$workdir/CORVANE.INI" ] && break; sleep 0.1; done
  [ -s "$workdir/CORVANE.INI" ] || { cat "$workdir/bench.log" >&2; echo "virtual bench did not start" >&2; exit 1; }
}
