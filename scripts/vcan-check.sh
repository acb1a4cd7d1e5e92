#!/usr/bin/env bash
# Connects the workbench through a real SocketCAN interface, vcan0, on a machine
# whose kernel offers SocketCAN: the virtual bench plays the instruments, and a
# second process carries their frames between the bench's slcan line and vcan0.
# tessaline-cli then scans the bus and dumps every register through libsockcan.so
# (connection type 4). Needs root, or sudo, to create vcan0 when it is missing.
#   scripts/vcan-check.sh [--bench FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tessaline-cli virtual-bench sockcan

root=$(pwd)
bench="$root/tools/virtual_bench/benches/default.json"
[ "${1:-}" = "--bench" ] && bench="$2"
interface=vcan0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

if [ ! -e "/sys/class/net/$interface" ]; then
  $sudo modprobe vcan || { echo "this kernel has no vcan module: SocketCAN cannot be checked here" >&2; exit 1; }
  $sudo ip link add dev "$interface" type vcan
fi
$sudo ip link set "$interface" up

source scripts/virtual-bench.sh
start_bench "$bench" --protocol slcan
port=$(head -n1 "$workdir/bench.log")

# The device side: the bench's slcan adapter on one end, vcan0 on the other.
python3 - "$port" "$interface" >"$workdir/bridge.log" 2>&1 <<'PY' &
import os, select, socket, struct, sys, termios, tty
port, interface = sys.argv[1], sys.argv[2]
line = os.open(port, os.O_RDWR | os.O_NOCTTY)
tty.setraw(line)
os.write(line, b"\rS8\rO\r")
can = socket.socket(socket.AF_CAN, socket.SOCK_RAW, socket.CAN_RAW)
can.bind((interface,))
frame = struct.Struct("=IB3x8s")
pending = b""
while True:
    ready, _, _ = select.select([line, can], [], [])
    if can in ready:
        can_id, length, data = frame.unpack(can.recv(frame.size))
        if can_id & socket.CAN_EFF_FLAG:
            kind = "R" if can_id & socket.CAN_RTR_FLAG else "T"
            body = "" if kind == "R" else data[:length].hex().upper()
            os.write(line, f"{kind}{can_id & socket.CAN_EFF_MASK:08X}{length}{body}\r".encode())
    if line in ready:
        pending += os.read(line, 4096)
        *lines, pending = pending.split(b"\r")
        for text in (l.decode(errors="replace").lstrip("\x07") for l in lines):
            if text[:1] not in ("T", "R") or len(text) < 10:
                continue
            can_id = int(text[1:9], 16) | socket.CAN_EFF_FLAG
            length = int(text[9])
            if text[0] == "R":
                can.send(frame.pack(can_id | socket.CAN_RTR_FLAG, length, b""))
            else:
                can.send(frame.pack(can_id, length, bytes.fromhex(text[10:10 + 2 * length])))
PY
bridge_pid=$!
trap 'kill $bridge_pid 2>/dev/null || true; stop_bench' EXIT

cli() { "$root/build/default/bin/tessaline-cli" --connection 4 --port "$interface" "$@"; }

echo "scan through $interface:"
cli scan | tee "$workdir/scan.txt"
[ "$(wc -l <"$workdir/scan.txt")" -ge 1 ] || { echo "no device answered through $interface" >&2; exit 1; }
cli dump --out "$workdir/dump.csv"
echo "dump through $interface: $(wc -l <"$workdir/dump.csv") lines, every register read"
echo "vcan check passed"
