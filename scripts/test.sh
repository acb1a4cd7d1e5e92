#!/usr/bin/env bash
# Builds and runs every test: the plain build, the address+undefined and the thread
# sanitizer builds, and a bounded run of every fuzz target. Each stage prints how long
# it took, and a table of them closes the run, so a CI log shows where the time goes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
# The thread sanitizer needs an address space layout it can map its shadow into;
# kernels with high mmap randomisation break it, so run without randomisation.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi

times_file=$(mktemp -t tessaline-times.XXXXXX)
trap 'rm -f "$times_file"' EXIT
stage_times=()

# Sets cpu_seconds to the processor time the finished children of this shell have
# used so far. No command substitution: `times` in a subshell sees no children.
cpu_seconds=0
read_children_cpu() {
  times >"$times_file"
  cpu_seconds=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } }
                     END { printf "%d", s }' "$times_file")
}

# stage NAME COMMAND...: runs the command and reports its wall and processor time.
stage() {
  local name=$1 start=$SECONDS cpu_start line
  shift
  read_children_cpu
  cpu_start=$cpu_seconds
  "$@"
  read_children_cpu
  line=$(printf '%-12s %5d s wall %6d s CPU' "$name" $((SECONDS - start)) $((cpu_seconds - cpu_start)))
  echo "--- ${line}"
  stage_times+=("$line")
}

configure_and_build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

for preset in default asan tsan; do
  echo "=== ${preset}"
  stage "${preset} build" configure_and_build "$preset"
  if [ "$preset" = tsan ]; then
    stage "${preset} tests" env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "${no_aslr[@]}" \
      ctest --preset "$preset" -j "$jobs"
  else
    stage "${preset} tests" ctest --preset "$preset" -j "$jobs"
  fi
done

echo "=== fuzz"
stage "fuzz build" configure_and_build fuzz
stage "fuzz run" scripts/fuzz.sh "${FUZZ_SECONDS:-20}"

echo "=== stage times (total ${SECONDS} s)"
printf '%s\n' "${stage_times[@]}"
