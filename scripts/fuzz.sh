#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build for the given number of seconds each
# (default 20), as many at a time as there are processors (FUZZ_JOBS overrides).
# Longer runs on demand: scripts/fuzz.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
parallel=${FUZZ_JOBS:-$(nproc)}
shopt -s nullglob
targets=(build/fuzz/bin/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }

logs=$(mktemp -d -t tessaline-fuzz.XXXXXX)
trap 'rm -rf "$logs"' EXIT

# One target; its output and exit status go to files, read once all have finished.
fuzz_one() {
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus="build/fuzz/corpus/${name}"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] || seeds=""
  local status=0
  "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    "$corpus" $seeds >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$t" &
done
wait

passed=0
failed=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  status=$(cat "$logs/$name.status" 2>/dev/null || echo "no status")
  echo "--- ${name} (${seconds} s)"
  if [ "$status" = 0 ]; then
    tail -n 12 "$logs/$name.log"
    passed=$((passed + 1))
  else
    cat "$logs/$name.log"
    echo "${name} failed: exit status ${status}"
    failed=$((failed + 1))
  fi
done
echo "fuzz: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
