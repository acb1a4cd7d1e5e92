#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root and
# checks what an installed copy holds and does: the files in their places, links
# that reach the private folder, no run path into the build tree, lintian without
# errors, the whole user manual where Help opens it, tessaline-cli from the unpacked
# root scanning the unpacked virtual-bench through the unpacked serial driver, and
# the Python package python3-tessaline reaching that bench through python-can.
#   test_package.sh BUILD_DIR CPACK MANUAL_DIR DRIVER_FILE...
set -euo pipefail

build=$(cd "$1" && pwd)
cpack=$2
manual=$3
shift 3
drivers=("$@")

scratch=$(mktemp -d -t tessaline-package.XXXXXX)
bench_pid=""
cleanup() {
  if [ -n "$bench_pid" ]; then kill "$bench_pid" 2>/dev/null || true; wait "$bench_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# --- the package
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
debs=("$scratch"/out/tessaline_*.deb)
[ -f "${debs[0]}" ] || { cat "$scratch/cpack.log" >&2; echo "no package built" >&2; exit 1; }
deb=${debs[0]}
python_debs=("$scratch"/out/python3-tessaline_*_all.deb)
[ -f "${python_debs[0]}" ] || { cat "$scratch/cpack.log" >&2; echo "no python3-tessaline package built" >&2; exit 1; }
python_deb=${python_debs[0]}
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$python_deb" "$root"
private="$root/usr/lib/tessaline"

# --- the files
expected=(
  usr/lib/tessaline/tessaline usr/lib/tessaline/tessaline-cli usr/lib/tessaline/virtual-bench
  usr/lib/tessaline/pimbrel usr/lib/tessaline/bench-catalogue usr/lib/tessaline/libfarrowmede.so
  usr/lib/tessaline/installed
  usr/lib/tessaline/manual/index.html usr/lib/tessaline/benches/default.json usr/lib/tessaline/benches/one-device.json
  usr/share/man/man1/tessaline.1.gz usr/share/man/man1/tessaline-cli.1.gz usr/share/man/man1/virtual-bench.1.gz
  usr/share/man/man1/pimbrel.1.gz
  usr/share/applications/tessaline.desktop usr/share/icons/hicolor/scalable/apps/tessaline.svg
  usr/lib/udev/rules.d/60-halvend.rules usr/share/doc/tessaline/copyright
)
python_site=usr/lib/python3/dist-packages
expected+=(
  "$python_site/tessaline/canbus.py" "$python_site/tessaline/registers.py"
  "$python_site/tessaline-$(dpkg-deb -f "$python_deb" Version).dist-info/entry_points.txt"
  usr/share/doc/python3-tessaline/copyright
)
for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/tessaline.png"); done
for driver in "${drivers[@]}"; do expected+=("usr/lib/tessaline/$driver"); done
for file in "${expected[@]}"; do [ -f "$root/$file" ] || fail "missing $file"; done

# Help opens manual/index.html beside the program: every page and picture must be there.
diff -r "$manual" "$private/manual" >"$scratch/manual.diff" ||
  { cat "$scratch/manual.diff" >&2; fail "the installed manual differs from $manual"; }
[ "$(readlink -f "$private/manual")" = "$(readlink -f "$root/usr/share/tessaline/manual")" ] ||
  fail "usr/lib/tessaline/manual does not lead to usr/share/tessaline/manual"

for command in tessaline tessaline-cli virtual-bench pimbrel; do
  [ "$(readlink -f "$root/usr/bin/$command")" = "$(readlink -f "$private/$command")" ] ||
    fail "usr/bin/$command does not lead to the private folder"
done

# Nothing may find its libraries through the build tree.
while IFS= read -r -d '' file; do
  if head -c 4 "$file" | grep -q 'ELF'; then
    paths=$(readelf -d "$file" | grep -E 'R(UN)?PATH' || true)
    case "$paths" in *"$build"*) fail "$file searches the build tree: $paths" ;; esac
  fi
done < <(find "$private" -type f -print0)
# Whole listings are taken before they are searched: under pipefail, grep -q quitting at
# the first match kills the writer with SIGPIPE and fails the pipeline.
libraries=$(ldd "$private/pimbrel")
[[ "$libraries" == *"libfarrowmede.so => $private/libfarrowmede.so"* ]] ||
  fail "pimbrel does not find the libfarrowmede.so beside it"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libftdi1 libqcustomplot2.1-qt6; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

python_depends=$(dpkg-deb -f "$python_deb" Depends)
for package in python3-can "tessaline (= $(dpkg-deb -f "$deb" Version))"; do
  [[ "$python_depends" == *"$package"* ]] || fail "python3-tessaline's Depends lacks $package: $python_depends"
done
contents=$(dpkg-deb -c "$deb")
if [[ "$contents" == *"$python_site"* ]]; then fail "the main package holds Python files"; fi

desktop-file-validate "$root/usr/share/applications/tessaline.desktop" || fail "desktop entry not valid"
for package in "$deb" "$python_deb"; do
  lintian --fail-on error --no-tag-display-limit "$package" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian reports errors in $(basename "$package")"; }
done

# --- the unpacked programs, with the build tree nowhere on the library path
run_env=(env -u LD_LIBRARY_PATH -u TESSALINE_SETTINGS_DIR -u HALVEND_SERIAL_LINE
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config")
mkfifo "$scratch/bench.out"
"${run_env[@]}" "$root/usr/bin/virtual-bench" </dev/null >"$scratch/bench.out" 2>"$scratch/bench.err" &
bench_pid=$!
port=""
exec 3<"$scratch/bench.out"
read -r -t 20 port <&3 || true
[ -n "$port" ] || { cat "$scratch/bench.err" >&2; echo "the unpacked virtual-bench did not start" >&2; exit 1; }

# An installed copy reads its settings from the user's configuration folder, even
# for root, who may write to the private folder: the connection and the port come
# from there. tessaline-cli only reads them and writes nothing anywhere.
mkdir -p "$scratch/config/tessaline"
printf '[Options]\nConnection=2\n' >"$scratch/config/tessaline/tessaline.ini"
printf '[init]\nport=%s\n' "$port" >"$scratch/config/tessaline/CORVANE.INI"
status=0
out=$(cd "$scratch" && LD_DEBUG=libs timeout 60 "${run_env[@]}" "$root/usr/bin/tessaline-cli" \
  scan 2>"$scratch/cli.err") || status=$?
[ "$status" -eq 0 ] || { grep -v '^ *[0-9]*:' "$scratch/cli.err" >&2 || true; fail "tessaline-cli scan ended with $status"; }
[ "$out" = $'5 PUMP\n12 HEATER\n20 VALVE\n33 LOADTEST' ] || fail "scan found: $out"
grep -q "calling init: $private/libcorvane.so" "$scratch/cli.err" ||
  fail "tessaline-cli did not load the unpacked libcorvane.so"
[ "$(ls "$scratch/config/tessaline")" = $'CORVANE.INI\ntessaline.ini' ] || fail "tessaline-cli wrote settings"

# Debian's Python with the unpacked package finds the interface and reaches the bench
# through the unpacked serial driver.
reply=$(cd "$scratch" && timeout 60 "${run_env[@]}" PYTHONPATH="$root/$python_site" /usr/bin/python3 -c '
import sys, can
with can.Bus(interface="tessaline", channel="2:" + sys.argv[1], library_dir=sys.argv[2]) as bus:
    bus.send(can.Message(arbitration_id=3 << 27 | 5 << 21 | 63 << 8 | 13, is_remote_frame=True))
    answer = bus.recv(10)
    print(answer and int.from_bytes(answer.data, "little"))
' "$port" "$private" 2>&1) || true
[ "$reply" = 123456 ] || fail "python3-tessaline did not read the running hours of PUMP: $reply"
[ ! -e "$private/tessaline.ini" ] && [ ! -e "$private/CORVANE.INI" ] || fail "settings written to the private folder"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "package $(basename "$deb") checked"
