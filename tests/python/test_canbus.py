"""UcanBus, the python-can interface, on the virtual bench through the serial and slcan drivers."""

import fcntl
import os
import struct
import tempfile
import termios
import threading
import time
import tty

import can
import pytest

from conftest import BUILD_BIN, VirtualBench, answer, read_request, value_write
from tessaline import _folder
from tessaline.canbus import UcanBus, tick_to_seconds

PUMP = 5
SPEED_SETPOINT = 9
RUNNING_HOURS = 13


@pytest.fixture(params=[2, 3], ids=["serial", "slcan"])
def channel(request, packet_bench, slcan_bench):
    bench = packet_bench if request.param == 2 else slcan_bench
    return f"{request.param}:{bench.port}"


@pytest.mark.parametrize("channel_text, options, reason", [
    ("2", {}, "needs a serial port"),
    ("5:/dev/ttyS0", {}, "connection type 1"),
    ("1:/dev/ttyUSB0", {}, "USB description"),
    ("2:/dev/ttyS0\nbaud=9600", {}, "control character"),
    ("2:/dev/ttyS0", {"bitrate": 500_000}, "1 Mbit/s only"),
    ("2:/dev/ttyS0", {"fd": True}, "CAN FD"),
    ("2:/dev/ttyS0", {"tty_baudrate": 0}, "positive"),
])
def test_bad_channel_or_rate_is_refused_before_a_driver_loads(channel_text, options, reason):
    # A driver folder that does not exist: getting past the checks would fail differently.
    with pytest.raises(ValueError, match=reason):
        UcanBus(channel_text, library_dir="/nonexistent", **options)


@pytest.mark.parametrize("tick, now, expected", [
    (5_000, 5.0, 1005.0),                     # stamped this millisecond
    (4_750, 5.0, 1004.75),                    # a quarter of a second old
    ((1 << 32) - 150, (1 << 32) / 1000 + 0.1, 1000 + (1 << 32) / 1000 - 0.15),  # across the wrap
    (5_001, 5.0, 1005.0),                     # a millisecond ahead: rounding, not four weeks old
])
def test_driver_ticks_become_wall_clock_seconds(tick, now, expected):
    assert tick_to_seconds(tick, now, 1000.0) == pytest.approx(expected, abs=1e-6)


def test_frames_travel_both_ways(channel):
    with UcanBus(channel, bitrate=1_000_000, library_dir=BUILD_BIN) as bus:
        assert bus.state == can.BusState.ACTIVE
        before = time.time()
        bus.send(read_request(PUMP, RUNNING_HOURS))
        reply = answer(bus, PUMP, RUNNING_HOURS)
        assert reply is not None and reply.is_extended_id
        assert int.from_bytes(reply.data, "little") == 123456 and reply.dlc == 4
        assert before - 0.01 <= reply.timestamp <= time.time() + 0.01

        # A data frame out: the device takes the value and answers with it.
        bus.send(value_write(PUMP, SPEED_SETPOINT, (1234).to_bytes(2, "little")))
        reply = answer(bus, PUMP, SPEED_SETPOINT)
        assert reply is not None and bytes(reply.data) == (1234).to_bytes(2, "little")


@pytest.mark.parametrize("message", [
    can.Message(arbitration_id=0x123, is_extended_id=False, data=b"\x01"),
    can.Message(arbitration_id=0x123, is_extended_id=True, is_fd=True, data=bytes(12)),
], ids=["standard identifier", "CAN FD"])
def test_frames_the_adapters_cannot_carry_are_refused(packet_bench, message):
    with UcanBus(f"2:{packet_bench.port}", library_dir=BUILD_BIN) as bus:
        with pytest.raises(ValueError):
            bus.send(message)


def test_receive_times_out_on_a_quiet_bus(packet_bench):
    with UcanBus(f"2:{packet_bench.port}", library_dir=BUILD_BIN) as bus:
        started = time.monotonic()
        assert bus.recv(timeout=0.2) is None
        assert time.monotonic() - started >= 0.19


@pytest.mark.parametrize("own_folder", [True, False], ids=["thread's own folder", "process folder"])
def test_bus_opens_its_channel_and_leaves_the_callers_folder_and_files(own_folder, packet_bench, tmp_path,
                                                                       monkeypatch):
    if not own_folder:
        monkeypatch.setattr(_folder, "_own_working_folder", lambda: False)
    caller = tmp_path / "caller"
    caller.mkdir()
    decoy = b"[init]\nport=/dev/decoy\n"
    (caller / "CORVANE.INI").write_bytes(decoy)
    private = tmp_path / "private"
    private.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(private))
    monkeypatch.chdir(caller)

    # A port relative to the caller's folder means what it means there.
    with UcanBus(f"2:{os.path.relpath(packet_bench.port)}", library_dir=BUILD_BIN) as bus:
        assert os.getcwd() == str(caller)
        bus.send(read_request(PUMP, RUNNING_HOURS))
        assert answer(bus, PUMP, RUNNING_HOURS) is not None
    assert os.listdir(caller) == ["CORVANE.INI"] and (caller / "CORVANE.INI").read_bytes() == decoy
    assert os.listdir(private) == []


def test_two_buses_have_a_driver_each():
    benches = [VirtualBench(), VirtualBench()]
    try:
        buses = [UcanBus(f"2:{bench.port}", library_dir=BUILD_BIN) for bench in benches]
        for asking, bus in enumerate(buses):
            bus.send(read_request(PUMP, RUNNING_HOURS))
            # The other bus looks first: a shared driver would hand it this answer.
            assert answer(buses[1 - asking], PUMP, RUNNING_HOURS, seconds=0.3) is None
            assert answer(bus, PUMP, RUNNING_HOURS) is not None
        for bus in buses:
            bus.shutdown()
    finally:
        for bench in benches:
            bench.stop()


def test_shutdown_wakes_a_waiting_receiver_and_closes_the_bus(packet_bench):
    bus = UcanBus(f"2:{packet_bench.port}", library_dir=BUILD_BIN)
    outcome = []
    receiver = threading.Thread(target=lambda: outcome.append(_receive_forever(bus)))
    receiver.start()
    # The receiver may not be waiting yet; the shutdown must reach it either way.
    bus.shutdown()
    receiver.join(timeout=5)
    assert not receiver.is_alive() and isinstance(outcome[0], can.CanOperationError)
    with pytest.raises(can.CanOperationError):
        bus.send(read_request(PUMP, RUNNING_HOURS))
    bus.shutdown()  # a second time does nothing


def _receive_forever(bus):
    try:
        return bus.recv(timeout=None)
    except can.CanOperationError as error:
        return error


@pytest.mark.parametrize("connection", [2, 3], ids=["serial", "slcan"])
def test_notifier_and_loggers_record_what_arrives(connection, packet_bench, slcan_bench, tmp_path):
    bench = packet_bench if connection == 2 else slcan_bench
    registers = [8, 9, 10, 11, 12, 13, 14]
    received = []
    all_arrived = threading.Event()

    class Collector(can.Listener):
        def on_message_received(self, message):
            received.append(message)
            if len(received) == len(registers):
                all_arrived.set()

    logs = [tmp_path / "bus.log", tmp_path / "bus.asc"]
    with UcanBus(f"{connection}:{bench.port}", library_dir=BUILD_BIN) as bus:
        notifier = can.Notifier(bus, [Collector(), *(can.Logger(str(log)) for log in logs)])
        for register in registers:
            bus.send(read_request(PUMP, register))
        assert all_arrived.wait(timeout=5)
        notifier.stop()

    def fields(message):
        return message.arbitration_id, message.is_extended_id, message.is_remote_frame, bytes(message.data)

    for log in logs:
        with can.LogReader(str(log)) as reader:
            assert [fields(message) for message in reader] == [fields(message) for message in received]


def test_frames_lost_to_a_full_driver_queue_are_counted(caplog):
    # An slcan adapter on a pseudo-terminal that sends far more frames than the
    # driver's queue holds while nobody reads.
    adapter, line = os.openpty()
    tty.setraw(adapter)
    try:
        with UcanBus(f"3:{os.ttyname(line)}", library_dir=BUILD_BIN) as bus:
            sent = 2000
            lines = memoryview(b"".join(b"T%08X4%08X\r" % (0x100, number) for number in range(sent)))
            while lines:
                lines = lines[os.write(adapter, lines):]
            # Nothing wakes a waiter when the driver has taken all input: the
            # terminal's count of unread bytes is looked at until it is 0.
            deadline = time.monotonic() + 10
            while _unread_bytes(line) and time.monotonic() < deadline:
                time.sleep(0.01)
            received = 0
            while bus.recv(timeout=0.5) is not None:
                received += 1
            assert received < sent and bus.receive_overruns >= 1
            assert "receive queue was full" in caplog.text
    finally:
        os.close(adapter)
        os.close(line)


def _unread_bytes(line):
    return struct.unpack("i", fcntl.ioctl(line, termios.FIONREAD, b"\0\0\0\0"))[0]
