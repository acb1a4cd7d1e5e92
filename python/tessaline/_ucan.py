"""The Ucan driver interface through ctypes, and private copies of a driver library.

Each driver library keeps one adapter connection in library-wide state. A bus
loads a copy of its own, so two buses in one process, or a bus beside
libfarrowmede.so (which loads the same drivers), never share that connection.
A copy goes back to an idle pool when its bus shuts down and serves the next bus
of the same library file, so opening and closing buses does not load copies
without end.
"""

import ctypes
import os
import shutil
import threading

FORMAT_EXTENDED = 0x80
FORMAT_REMOTE = 0x40

RESULT_OK = 0
RESULT_NO_DATA = 0x80

EVENT_DISCONNECTED = 7
EVENT_FATAL_DISCONNECT = 8

ANY_MODULE = 255
# Bus timing registers of a 1 Mbit/s bus, and an acceptance filter that passes everything.
BUS_TIMING_1MBIT = (0x00, 0x14)
ACCEPT_ALL = (0xFFFFFFFF, 0x00000000)

_RESULT_TEXTS = {
    1: "the driver could not create a resource",
    3: "the adapter is not available: no such port, the port is in use, or the adapter is not powered",
    0x90: "a null pointer reached the driver",
}


def result_text(code):
    return f"{_RESULT_TEXTS.get(code, 'driver error')} (result {code})"


class CanFrame(ctypes.Structure):
    _pack_ = 1
    _fields_ = [
        ("Id", ctypes.c_uint32),
        ("FrameFormat", ctypes.c_uint8),
        ("Dlc", ctypes.c_uint8),
        ("Data", ctypes.c_uint8 * 8),
        ("Time", ctypes.c_uint32),
    ]


class UcanStatus(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("CanStatus", ctypes.c_uint16), ("UsbStatus", ctypes.c_uint16)]


assert ctypes.sizeof(CanFrame) == 18 and ctypes.sizeof(UcanStatus) == 4

EventCallback = ctypes.CFUNCTYPE(None, ctypes.c_uint8, ctypes.c_uint8)
ConnectCallback = ctypes.CFUNCTYPE(None, ctypes.c_uint8, ctypes.c_uint32)

_u8 = ctypes.c_uint8
_u32 = ctypes.c_uint32
_ENTRY_POINTS = {
    "UcanInitHwConnectControl": (ConnectCallback,),
    "UcanDeinitHwConnectControl": (),
    "UcanInitHardware": (ctypes.POINTER(_u8), _u8, EventCallback),
    "UcanDeinitHardware": (_u8,),
    "UcanInitCan": (_u8, _u8, _u8, _u32, _u32),
    "UcanDeinitCan": (_u8,),
    "UcanResetCan": (_u8,),
    "UcanReadCanMsg": (_u8, ctypes.POINTER(CanFrame)),
    "UcanWriteCanMsg": (_u8, ctypes.POINTER(CanFrame)),
    "UcanGetStatus": (_u8, ctypes.POINTER(UcanStatus)),
}

_idle_lock = threading.Lock()
_idle = {}


def _identity(path):
    """What makes two paths the same library file, in the same version."""
    status = os.stat(path)
    return (os.path.realpath(path), status.st_dev, status.st_ino, status.st_mtime_ns, status.st_size)


def _bind(library):
    for name, arguments in _ENTRY_POINTS.items():
        function = getattr(library, name)
        function.argtypes = arguments
        function.restype = ctypes.c_uint8


def take_driver(library_path, scratch_folder):
    """(key, library): a loaded copy of library_path that nothing else in the process uses.

    Raises OSError when the file cannot be loaded, AttributeError when it lacks an
    entry point. A new copy is made in scratch_folder, which may be removed once
    this returns.
    """
    key = _identity(library_path)
    with _idle_lock:
        idle = _idle.get(key)
        if idle:
            return key, idle.pop()
    copy = os.path.join(scratch_folder, os.path.basename(library_path))
    shutil.copyfile(library_path, copy)
    library = ctypes.CDLL(copy)
    _bind(library)
    return key, library


def give_back(key, library):
    """Returns a copy whose adapter is closed, for the next bus of the same file."""
    with _idle_lock:
        _idle.setdefault(key, []).append(library)
