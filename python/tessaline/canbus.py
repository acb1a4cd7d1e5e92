"""A python-can interface over the adapter drivers of Tessaline.

    bus = can.Bus(interface="tessaline", channel="2:/dev/ttyUSB0")

The channel is the connection type and the serial port: 2 the serial adapter
(libcorvane.so), 3 an slcan adapter (libslcan.so), 1 the USB adapter
(libhalvend.so, found by its USB description, so its channel is just "1").
"""

import atexit
import ctypes
import logging
import os
import shutil
import tempfile
import threading
import time

import can

from . import LIBRARY_DIR, _folder, _ucan

LOG = logging.getLogger("can.tessaline")

BITRATE = 1_000_000

# connection type: (driver library, its settings file naming the port)
_DRIVERS = {
    1: ("libhalvend.so", None),
    2: ("libcorvane.so", "CORVANE.INI"),
    3: ("libslcan.so", "SLCAN.INI"),
}

# Bits of the CAN status word.
_ERROR_PASSIVE = 0x0008
_BUS_OFF = 0x0010
_RECEIVE_OVERRUN = 0x0040

_TICK_WRAP = 1 << 32


def parse_channel(channel):
    """(connection type, port) of "TYPE:PORT"; ValueError with the reason otherwise."""
    text = str(channel)
    kind, _, port = text.partition(":")
    if kind not in ("1", "2", "3"):
        raise ValueError(
            f"channel {text!r}: expected TYPE:PORT with connection type 1 (USB adapter), "
            "2 (serial adapter) or 3 (slcan adapter), such as '2:/dev/ttyUSB0'")
    connection = int(kind)
    if connection == 1 and port:
        raise ValueError(
            f"channel {text!r}: the USB adapter is found by its USB description, its channel is '1' "
            "(a serial line stands in for it only through HALVEND_SERIAL_LINE)")
    if connection != 1 and not port:
        raise ValueError(f"channel {text!r}: connection type {connection} needs a serial port, "
                         f"such as '{connection}:/dev/ttyUSB0'")
    if any(ord(character) < 0x20 for character in port):
        raise ValueError(f"channel {text!r}: the port holds a control character")
    return connection, port


def tick_to_seconds(tick, now_monotonic, wall_minus_monotonic):
    """A driver's receive stamp as time.time() seconds.

    The drivers stamp frames with the monotonic clock in milliseconds, cut to 32
    bits; the stamp is at most a few seconds old when it is read, which settles
    the wrap. A stamp a millisecond ahead of now_monotonic is rounding: age 0.
    """
    now_ms = int(now_monotonic * 1000)
    age_ms = (now_ms - tick) % _TICK_WRAP
    if age_ms >= _TICK_WRAP // 2:
        age_ms = 0
    return wall_minus_monotonic + (now_ms - age_ms) / 1000


class UcanBus(can.BusABC):
    """A CAN bus at 1 Mbit/s through one of Tessaline's adapter drivers.

    channel: "TYPE:PORT" (see the module). library_dir: the folder of the driver
    libraries, by default the installed one. tty_baudrate: the serial line's rate
    where the adapter needs one other than its driver's default. Received frames
    are stamped with the driver's receive time, as time.time() seconds.
    receive_overruns counts the reports of frames lost because the driver's
    receive queue was full; each is also logged as a warning.
    """

    def __init__(self, channel, can_filters=None, bitrate=None, library_dir=None, tty_baudrate=None,
                 fd=False, **kwargs):
        connection, port = parse_channel(channel)
        if bitrate is not None and int(bitrate) != BITRATE:
            raise ValueError(f"bitrate {bitrate}: the adapters run the bus at 1 Mbit/s only (bitrate=1000000)")
        if fd:
            raise ValueError("CAN FD is not supported: the adapters carry classic CAN frames")
        if tty_baudrate is not None and int(tty_baudrate) <= 0:
            raise ValueError(f"tty_baudrate {tty_baudrate}: a serial line rate is a positive number")
        if port and not os.path.isabs(port):
            port = os.path.abspath(port)
        library_file, settings_file = _DRIVERS[connection]
        self._library_path = os.path.join(library_dir or LIBRARY_DIR, library_file)

        self._closed = False
        self._adapter_lost = False
        self.receive_overruns = 0
        # Lock order: _shutdown_lock, _send_lock, _receive_lock, _status_lock. Each
        # guards the driver calls of its path; shutdown takes them all, so no call
        # reaches the driver once it is closed.
        self._shutdown_lock = threading.Lock()
        self._send_lock = threading.Lock()
        self._receive_lock = threading.Lock()
        self._status_lock = threading.Lock()
        self._arrived = threading.Event()
        self._received = _ucan.CanFrame()  # read into under _receive_lock
        self._wall_minus_monotonic = time.time() - time.monotonic()
        # The driver holds these until it is closed; the bus keeps them alive.
        self._event_callback = _ucan.EventCallback(self._on_event)
        self._connect_callback = _ucan.ConnectCallback(self._on_connect_event)

        super().__init__(channel, can_filters=can_filters, **kwargs)
        self.channel = str(channel)
        self.channel_info = f"Tessaline {library_file} on {port or 'the USB adapter'}"
        self._driver_key, self._driver, self._handle = self._open(port, settings_file, tty_baudrate)
        _open_buses.add(self)

    def _open(self, port, settings_file, tty_baudrate):
        # The driver reads its port from its settings file in the working folder
        # when it opens: a private folder holds a file naming exactly this port.
        folder = tempfile.mkdtemp(prefix="tessaline-bus-")
        try:
            try:
                key, driver = _ucan.take_driver(self._library_path, folder)
            except (OSError, AttributeError) as error:
                raise can.CanInterfaceNotImplementedError(
                    f"cannot load the driver {self._library_path}: {error}") from error
            if settings_file:
                text = b"[init]\nport=" + os.fsencode(port) + b"\n"
                if tty_baudrate is not None:
                    text += b"baud=%d\n" % int(tty_baudrate)
                with open(os.path.join(folder, settings_file), "wb") as file:
                    file.write(text)
            result, handle = _folder.call_in_folder(folder, self._start_driver, driver)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if result != _ucan.RESULT_OK:
            _ucan.give_back(key, driver)
            raise can.CanInitializationError(f"cannot open {self.channel_info}: {_ucan.result_text(result)}",
                                             result)
        return key, driver, handle

    def _start_driver(self, driver):
        driver.UcanInitHwConnectControl(self._connect_callback)
        handle = ctypes.c_uint8(0)
        result = driver.UcanInitHardware(ctypes.byref(handle), _ucan.ANY_MODULE, self._event_callback)
        if result == _ucan.RESULT_OK:
            result = driver.UcanInitCan(handle.value, *_ucan.BUS_TIMING_1MBIT, *_ucan.ACCEPT_ALL)
        if result != _ucan.RESULT_OK:
            driver.UcanDeinitHardware(handle.value)
            driver.UcanDeinitHwConnectControl()
        return result, handle.value

    # Driver callbacks, on the driver's receive thread: only wake the reader.
    def _on_event(self, _handle, _event):
        if not self._arrived.is_set():
            self._arrived.set()

    def _on_connect_event(self, event, _param):
        if event in (_ucan.EVENT_DISCONNECTED, _ucan.EVENT_FATAL_DISCONNECT):
            self._adapter_lost = True
            self._arrived.set()

    def _check_open(self):
        if self._closed:
            raise can.CanOperationError(f"{self.channel_info}: the bus is shut down")

    def _check_adapter(self):
        if self._adapter_lost:
            raise can.CanOperationError(f"{self.channel_info}: the adapter was disconnected")

    def send(self, msg, timeout=None):
        """Hands the frame to the adapter; the driver returns once it is handed over."""
        if not msg.is_extended_id:
            raise ValueError("the adapters send extended (29-bit) frames only")
        if msg.is_fd or msg.is_error_frame:
            raise ValueError("the adapters send classic data and remote frames only")
        if not 0 <= msg.dlc <= 8:
            raise ValueError(f"DLC {msg.dlc}: a classic frame carries 0 to 8 bytes")
        frame = _ucan.CanFrame()
        frame.Id = msg.arbitration_id
        frame.FrameFormat = _ucan.FORMAT_EXTENDED | (_ucan.FORMAT_REMOTE if msg.is_remote_frame else 0)
        frame.Dlc = msg.dlc
        if not msg.is_remote_frame:
            for index, byte in enumerate(msg.data[:msg.dlc]):
                frame.Data[index] = byte
        with self._send_lock:
            self._check_open()
            self._check_adapter()
            result = self._driver.UcanWriteCanMsg(self._handle, ctypes.byref(frame))
        if result != _ucan.RESULT_OK:
            raise can.CanOperationError(f"{self.channel_info}: the frame was not sent: "
                                        f"{_ucan.result_text(result)}", result)

    def _recv_internal(self, timeout):
        deadline = None if timeout is None else time.monotonic() + max(timeout, 0.0)
        if not self._receive_lock.acquire(timeout=-1 if deadline is None else max(deadline - time.monotonic(), 0)):
            return None, False
        try:
            while True:
                # Cleared before the queue is looked at: a frame queued after the
                # look sets it again, so the wait below cannot miss it.
                self._arrived.clear()
                self._check_open()
                result = self._driver.UcanReadCanMsg(self._handle, ctypes.byref(self._received))
                if result == _ucan.RESULT_OK:
                    return self._message(self._received), False
                if result != _ucan.RESULT_NO_DATA:
                    raise can.CanOperationError(f"{self.channel_info}: reading a frame failed: "
                                                f"{_ucan.result_text(result)}", result)
                self._check_adapter()
                # The queue only overflows while full: an empty queue is the moment to ask.
                self._read_status()
                remaining = None if deadline is None else deadline - time.monotonic()
                if remaining is not None and remaining <= 0:
                    return None, False
                self._arrived.wait(remaining)
        finally:
            self._receive_lock.release()

    def _message(self, frame):
        remote = bool(frame.FrameFormat & _ucan.FORMAT_REMOTE)
        dlc = min(frame.Dlc, 8)
        return can.Message(
            timestamp=tick_to_seconds(frame.Time, time.monotonic(), self._wall_minus_monotonic),
            arbitration_id=frame.Id,
            is_extended_id=bool(frame.FrameFormat & _ucan.FORMAT_EXTENDED),
            is_remote_frame=remote,
            dlc=dlc,
            data=b"" if remote else bytes(frame.Data[:dlc]),
            channel=self.channel,
        )

    def _read_status(self):
        """The CAN status word; counts and logs a receive overrun it reports."""
        with self._status_lock:
            self._check_open()
            status = _ucan.UcanStatus()
            self._driver.UcanGetStatus(self._handle, ctypes.byref(status))
            if status.CanStatus & _RECEIVE_OVERRUN:
                self.receive_overruns += 1
                LOG.warning("%s: received frames were lost: the driver's receive queue was full "
                            "(overrun report %d)", self.channel_info, self.receive_overruns)
            return status.CanStatus

    @property
    def state(self):
        """ERROR when the controller is bus-off or the adapter was lost, PASSIVE when
        error-passive, else ACTIVE."""
        if self._adapter_lost:
            return can.BusState.ERROR
        status = self._read_status()
        if status & _BUS_OFF:
            return can.BusState.ERROR
        if status & _ERROR_PASSIVE:
            return can.BusState.PASSIVE
        return can.BusState.ACTIVE

    def shutdown(self):
        with self._shutdown_lock:
            if self._closed:
                return
            super().shutdown()
            self._closed = True
            self._arrived.set()  # a waiting reader wakes, finds the bus shut down and lets go
            with self._send_lock, self._receive_lock, self._status_lock:
                driver, handle = self._driver, self._handle
                driver.UcanResetCan(handle)
                driver.UcanDeinitCan(handle)
                driver.UcanDeinitHardware(handle)
                driver.UcanDeinitHwConnectControl()
                _ucan.give_back(self._driver_key, driver)
            _open_buses.discard(self)


# Buses still open when the interpreter ends are shut down first, while their
# callbacks can still run; holding them here also keeps those callbacks alive.
_open_buses = set()


@atexit.register
def _shut_down_open_buses():
    for bus in list(_open_buses):
        bus.shutdown()
