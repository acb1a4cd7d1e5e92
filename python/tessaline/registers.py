"""Device registers by device name and register name, through libfarrowmede.so.

    from tessaline.registers import Bench, Connection

    with Bench(Connection.COM_PORT, 1) as bench:
        print(bench.devices())
        bench["PUMP"]["Speed setpoint"] = 1500       # a write
        bench["PUMP"].nv["Speed setpoint"] = 1500    # kept in the device's nonvolatile memory
        speed = bench["PUMP"]["Motor speed"]         # a read: int, float or str by the register

The library knows the registers of FARROWMEDE.CSV in the bench's folder (a
"Save to CSV" export of Tessaline). Every result code other than success is
raised as its exception, a FarrowmedeError with the library's message.
"""

import atexit
import collections
import ctypes
import enum
import numbers
import os
import threading
import time

from . import LIBRARY_DIR, _farrowmede, _folder
from ._catalogue import Register, read_catalogue
from ._errors import (END_OF_LIST, LOG_EMPTY, LOG_OVERFLOW, AboveUpperLimitError, AlreadyConnectedError,
                      BelowBottomLimitError, BufferTooShortError, CannotConnectError, CatalogueNotFoundError,
                      CatalogueWrongError, DeviceTimeoutError, EndOfListError, FarrowmedeError, LogEmptyError,
                      LogTooBigError, NoSuchDeviceError, NoSuchRegisterError, NotAllowedValueError,
                      NotConnectedError, NotLoggedError, NotNonVolatileError, ReadOnlyError, check)

__all__ = [
    "Bench", "Connection", "Device", "LogEntry", "Register", "RegisterLog",
    "FarrowmedeError", "EndOfListError", "CatalogueNotFoundError", "CatalogueWrongError", "BufferTooShortError",
    "NoSuchDeviceError", "NoSuchRegisterError", "CannotConnectError", "DeviceTimeoutError", "ReadOnlyError",
    "NotNonVolatileError", "AboveUpperLimitError", "BelowBottomLimitError", "NotAllowedValueError",
    "NotLoggedError", "LogTooBigError", "LogEmptyError", "AlreadyConnectedError", "NotConnectedError",
]

CATALOGUE_FILE = "FARROWMEDE.CSV"


class Connection(enum.IntEnum):
    """How libfarrowmede.so reaches the bus."""

    USB = 0        # the USB adapter (libhalvend.so)
    COM_PORT = 1   # the serial adapter (libcorvane.so) on a COM port


LogEntry = collections.namedtuple("LogEntry", "value time overflow")
LogEntry.__doc__ = """One logged value: the value, its time in seconds since the bench
connected, and overflow, True when older entries were dropped before it because the
log was full."""


class Bench:
    """The connection of libfarrowmede.so to the bus, as a context manager.

    connection: Connection.USB or Connection.COM_PORT; com_port n is /dev/ttyS(n-1)
    unless CORVANE.INI in the folder names a port (without one the library writes
    it). folder: where the library finds FARROWMEDE.CSV and CORVANE.INI, by default
    the current folder; the caller's working folder stays as it is. timeout and
    retries: how long a read waits for the device's answer, in seconds, and how
    many more times it asks. The library serves one connection per process.
    """

    def __init__(self, connection, com_port=1, *, folder=None, library_dir=None, timeout=0.1, retries=2):
        self.connection = Connection(connection)
        self.com_port = int(com_port)
        self.folder = folder
        self.timeout = timeout
        self.retries = retries
        self._library = _farrowmede.load(library_dir or LIBRARY_DIR)
        self._cursor_lock = threading.Lock()  # the listings walk the library's one cursor
        self._connected = False
        self._catalogue = {}

    def connect(self):
        def connect_here():
            return self._library.fmConnect(int(self.connection), self.com_port)

        code = connect_here() if self.folder is None else _folder.call_in_folder(self.folder, connect_here)
        check(code, f"{self.connection.name} {self.com_port}")
        self._connected = True
        _connected_benches.add(self)
        try:
            self._catalogue = read_catalogue(os.path.join(self.folder or os.getcwd(), CATALOGUE_FILE))
        except OSError:
            self._catalogue = {}  # registers not found in it read as text
        return self

    def close(self):
        if self._connected:
            self._connected = False
            _connected_benches.discard(self)
            self._library.fmDisconnect()

    def __enter__(self):
        return self.connect()

    def __exit__(self, *_):
        self.close()

    def devices(self):
        """The device names of the catalogue, in its order."""
        buffer = _farrowmede.text_buffer()
        with self._cursor_lock:
            return self._walk(lambda: self._library.fmGetFirstDeviceName(buffer, _farrowmede.TEXT_SIZE),
                              lambda: self._library.fmGetNextDeviceName(buffer, _farrowmede.TEXT_SIZE),
                              buffer, "devices")

    def __getitem__(self, device):
        return Device(self, device)

    def _registers(self, device):
        buffer = _farrowmede.text_buffer()
        with self._cursor_lock:
            return self._walk(
                lambda: self._library.fmGetFirstRegisterName(_farrowmede.encode(device), buffer,
                                                             _farrowmede.TEXT_SIZE),
                lambda: self._library.fmGetNextRegisterName(buffer, _farrowmede.TEXT_SIZE),
                buffer, device)

    @staticmethod
    def _walk(first, following, buffer, context):
        names = []
        code = first()
        while code == 0:
            names.append(_farrowmede.decode(buffer))
            code = following()
        if code != END_OF_LIST:
            check(code, context)
        return names

    def _describe(self, device, register):
        return self._catalogue.get((device.rstrip(" "), register))

    def _kind(self, device, register):
        described = self._describe(device, register)
        return described.kind if described else str

    def _read(self, device, register):
        names = (_farrowmede.encode(device), _farrowmede.encode(register))
        timeout_ms, context = int(self.timeout * 1000), f"{device} / {register}"
        kind = self._kind(device, register)
        if kind is str:
            buffer = _farrowmede.text_buffer()
            check(self._library.fmGetRegAsString(*names, buffer, _farrowmede.TEXT_SIZE, timeout_ms, self.retries),
                  context)
            return _farrowmede.decode(buffer)
        number = ctypes.c_double()
        check(self._library.fmGetRegAsDouble(*names, ctypes.byref(number), timeout_ms, self.retries), context)
        return int(number.value) if kind is int else number.value

    def _write(self, device, register, value, nonvolatile):
        names = (_farrowmede.encode(device), _farrowmede.encode(register))
        context = f"{device} / {register} = {value!r}"
        if isinstance(value, str):
            write = self._library.fmSetRegNVFromString if nonvolatile else self._library.fmSetRegFromString
            check(write(*names, _farrowmede.encode(value)), context)
            return
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise TypeError(f"{context}: a register takes a number or a text")
        if self._kind(device, register) is int and not float(value).is_integer():
            raise ValueError(f"{context}: the register holds whole numbers")
        write = self._library.fmSetRegNVFromDouble if nonvolatile else self._library.fmSetRegFromDouble
        check(write(*names, float(value)), context)


class Device:
    """One device of a bench: bench["PUMP"]. Index it by register name to read and
    assign; .nv[...] = value writes into the device's nonvolatile memory too."""

    def __init__(self, bench, name):
        self._bench = bench
        self.name = name

    def registers(self):
        """The device's register names, in its menu order."""
        return self._bench._registers(self.name)

    def describe(self, register):
        """The catalogue's Register record, or NoSuchRegisterError."""
        described = self._bench._describe(self.name, register)
        if described is None:
            raise NoSuchRegisterError(f"{self.name} / {register}")
        return described

    def __getitem__(self, register):
        return self._bench._read(self.name, register)

    def __setitem__(self, register, value):
        self._bench._write(self.name, register, value, nonvolatile=False)

    @property
    def nv(self):
        return _NonVolatileWrites(self)

    def log(self, register, size):
        """Starts logging the register (the newest size values kept); see RegisterLog."""
        return RegisterLog(self._bench, self.name, register, size)


class _NonVolatileWrites:
    def __init__(self, device):
        self._device = device

    def __setitem__(self, register, value):
        self._device._bench._write(self._device.name, register, value, nonvolatile=True)


class RegisterLog:
    """Every value the device sends for one register, kept by the library (the
    newest size entries) from the start until stop() or the end of a with block.

    Iterating takes the entries logged so far, oldest first, as LogEntry tuples,
    and ends when the log is empty; take() waits for more.
    """

    # The library has no call that waits for a value; take() looks this often.
    POLL_INTERVAL = 0.01

    def __init__(self, bench, device, register, size):
        self._bench = bench
        self._names = (_farrowmede.encode(device), _farrowmede.encode(register))
        self._context = f"{device} / {register}"
        self._kind = bench._kind(device, register)
        check(bench._library.fmLogRegStart(*self._names, int(size)), self._context)
        self._logging = True

    def stop(self):
        """Stops the log; entries not taken are dropped."""
        if self._logging:
            self._logging = False
            check(self._bench._library.fmLogRegStop(*self._names), self._context)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self._bench._connected:
            self.stop()

    def __iter__(self):
        while (entry := self._take()) is not None:
            yield entry

    def take(self, count, timeout):
        """Up to count entries, waiting at most timeout seconds for them to arrive."""
        deadline = time.monotonic() + timeout
        entries = []
        while len(entries) < count:
            entry = self._take()
            if entry is not None:
                entries.append(entry)
            elif time.monotonic() >= deadline:
                break
            else:
                time.sleep(self.POLL_INTERVAL)
        return entries

    def _take(self):
        library = self._bench._library
        stamp = ctypes.c_int()
        if self._kind is str:
            buffer = _farrowmede.text_buffer()
            code = library.fmGetRegFromLogAsString(*self._names, buffer, _farrowmede.TEXT_SIZE, ctypes.byref(stamp))
            value = _farrowmede.decode(buffer)
        else:
            number = ctypes.c_double()
            code = library.fmGetRegFromLogAsDouble(*self._names, ctypes.byref(number), ctypes.byref(stamp))
            value = int(number.value) if self._kind is int else number.value
        if code == LOG_EMPTY:
            return None
        if code not in (0, LOG_OVERFLOW):
            check(code, self._context)
        return LogEntry(value, stamp.value / 1000, code == LOG_OVERFLOW)


# The library's connection must be closed before the program ends, while its
# drivers still run.
_connected_benches = set()


@atexit.register
def _close_connected_benches():
    for bench in list(_connected_benches):
        bench.close()
