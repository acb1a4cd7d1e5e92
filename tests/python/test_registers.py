"""tessaline.registers over libfarrowmede.so, on the virtual bench through the serial driver."""

import os
import subprocess

import pytest

from conftest import BUILD_BIN, VirtualBench
from tessaline.registers import (AboveUpperLimitError, AlreadyConnectedError, BelowBottomLimitError, Bench,
                                 CannotConnectError, CatalogueNotFoundError, CatalogueWrongError, Connection,
                                 NoSuchDeviceError, NoSuchRegisterError, NotAllowedValueError, NotConnectedError,
                                 NotLoggedError, NotNonVolatileError, ReadOnlyError)


@pytest.fixture(scope="module")
def bench_folder(tmp_path_factory):
    """A folder with the bench's catalogue FARROWMEDE.CSV and a CORVANE.INI naming its port."""
    folder = tmp_path_factory.mktemp("bench")
    subprocess.run([os.path.join(BUILD_BIN, "bench-catalogue"), os.path.join(BUILD_BIN, "benches", "default.json"),
                    str(folder / "FARROWMEDE.CSV")], check=True, timeout=30)
    bench = VirtualBench()
    (folder / "CORVANE.INI").write_text(f"[init]\nport={bench.port}\n")
    yield folder
    bench.stop()


def connect(folder):
    return Bench(Connection.COM_PORT, 1, folder=folder, library_dir=BUILD_BIN)


def test_devices_registers_and_values_typed_by_register(bench_folder, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with connect(bench_folder) as bench:
        assert os.getcwd() == str(tmp_path)
        assert bench.devices() == ["PUMP", "HEATER", "VALVE", "LOADTEST"]
        assert bench["PUMP"].registers()[:3] == ["Motor speed", "Speed setpoint", "Operating mode"]
        for device, register, value in [
            ("PUMP", "Running hours", 123456),        # u32 %u
            ("PUMP", "Status word", 6703),            # u16 %x: the number, not its hexadecimal text
            ("PUMP", "Serial number", "P-10042"),     # str8
            ("HEATER", "Alarm mode", "Warn"),         # an enumeration by its name
            ("HEATER", "Target temperature", 60.0),   # float
            ("HEATER", "Controller gain", 1.0),       # u16 shown with %.3f: 1000 over its scale
        ]:
            read = bench[device][register]
            assert (read, type(read)) == (value, type(value)), register
    assert os.listdir(tmp_path) == []


def test_registers_are_described_by_the_catalogue(bench_folder):
    with connect(bench_folder) as bench:
        setpoint = bench["PUMP"].describe("Speed setpoint")
        assert (setpoint.kind, setpoint.unit, setpoint.minimum, setpoint.maximum) == (int, "rpm", 0, 3000)
        assert setpoint.writable and setpoint.nonvolatile
        current = bench["PUMP"].describe("Motor current")
        assert (current.kind, current.unit, current.minimum, current.maximum) == (float, "A", -5.0, 25.0)
        assert not current.writable
        assert bench["HEATER"].describe("Water temperature").unit == "°C"
        assert bench["PUMP"].describe("Operating mode").choices == ("Off", "Manual", "Auto")
        with pytest.raises(NoSuchRegisterError):
            bench["PUMP"].describe("Flow")


# A connection of its own for each write: the library takes any value frame of the
# register as the answer to a read, so after a write a later read may be answered
# by the device's answer to an earlier request.
@pytest.mark.parametrize("register, value, nonvolatile", [
    ("Speed setpoint", 1234, False),
    ("Speed setpoint", 1500, False),
    ("Maximum speed", 2500, True),
    ("Operating mode", "Manual", False),
    ("Ramp time", 7.5, True),
])
def test_written_value_reads_back(bench_folder, register, value, nonvolatile):
    with connect(bench_folder) as bench:
        if nonvolatile:
            bench["PUMP"].nv[register] = value
        else:
            bench["PUMP"][register] = value
        assert bench["PUMP"][register] == value


@pytest.mark.parametrize("device, register, value, nonvolatile, error, message", [
    ("PUMP", "Motor speed", 5, False, ReadOnlyError, "Register is read only"),
    ("HEATER", "Sensor offset", 5, True, NotNonVolatileError, "Register is not NonVolatile"),
    ("PUMP", "Speed setpoint", 5000, False, AboveUpperLimitError, "Attempt to set value above allowed upper limit"),
    ("PUMP", "Speed setpoint", -1, True, BelowBottomLimitError, "Attempt to set value bolow allowed bottom limit"),
    ("PUMP", "Operating mode", "Fast", False, NotAllowedValueError, "No such value in allowed values list"),
    ("PUMP", "Speed", 5, False, NoSuchRegisterError, "No such register name"),
    ("PUMPS", "Speed setpoint", 5, False, NoSuchDeviceError, "No such device name"),
])
def test_refused_write_raises_the_library_result(bench_folder, device, register, value, nonvolatile, error,
                                                  message):
    with connect(bench_folder) as bench:
        target = bench[device].nv if nonvolatile else bench[device]
        with pytest.raises(error) as raised:
            target[register] = value
        assert raised.value.message == message and str(raised.value).startswith(message)
        assert raised.value.code == error.code


@pytest.mark.parametrize("value, error", [(1500.5, ValueError), (True, TypeError), (None, TypeError)])
def test_values_a_register_cannot_hold_are_refused_before_the_library(bench_folder, value, error):
    with connect(bench_folder) as bench:
        with pytest.raises(error):
            bench["PUMP"]["Speed setpoint"] = value


@pytest.mark.parametrize("register, kind", [("Motor speed", int), ("Motor current", float),
                                            ("Operating mode", str)])
def test_log_of_a_register_the_device_keeps_sending(bench_folder, register, kind):
    with connect(bench_folder) as bench:
        with bench["PUMP"].log(register, 100) as log:
            entries = log.take(3, timeout=5)
            assert len(entries) == 3
            assert all(type(entry.value) is kind and not entry.overflow for entry in entries)
            times = [entry.time for entry in entries]
            assert times == sorted(times) and times[0] >= 0
            if kind is float:
                assert all(-5.0 <= entry.value <= 25.0 for entry in entries)
        with pytest.raises(NotLoggedError):
            list(log)


def test_connecting_fails_with_the_library_result(bench_folder, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    empty = tmp_path / "empty"
    empty.mkdir()
    wrong = tmp_path / "wrong"
    wrong.mkdir()
    (wrong / "FARROWMEDE.CSV").write_text("Device: PUMP\nName;ID\n")
    no_port = tmp_path / "no-port"
    no_port.mkdir()
    (no_port / "FARROWMEDE.CSV").write_bytes((bench_folder / "FARROWMEDE.CSV").read_bytes())
    (no_port / "CORVANE.INI").write_text("[init]\nport=/nonexistent/port\n")
    for folder, error in [(empty, CatalogueNotFoundError), (wrong, CatalogueWrongError),
                          (no_port, CannotConnectError)]:
        with pytest.raises(error):
            connect(folder).connect()
    assert os.getcwd() == str(tmp_path)


def test_one_connection_at_a_time_and_none_after_closing(bench_folder):
    with connect(bench_folder) as bench:
        with pytest.raises(AlreadyConnectedError):
            connect(bench_folder).connect()
    with pytest.raises(NotConnectedError):
        bench["PUMP"]["Speed setpoint"]
