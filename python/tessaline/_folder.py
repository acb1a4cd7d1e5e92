"""Calls that must see another working folder, without moving the caller's.

The adapter drivers and libfarrowmede.so read their files (CORVANE.INI,
SLCAN.INI, FARROWMEDE.CSV) from the working folder when they open. That folder
belongs to the whole process: changing it would move every other thread of the
caller for that moment, and relative paths there would reach the wrong files.
Linux lets a single thread have a working folder of its own (unshare with
CLONE_FS), so the call runs on a short-lived thread that takes its own folder and
the rest of the process never sees the change. Threads that the call starts
share that thread's folder, not the caller's.

A kernel may refuse unshare (a container's system-call filter). Then the
process's folder is changed for the call only, under one lock, and restored
through a handle on the old folder even when that folder has been renamed since.
"""

import ctypes
import os
import threading

_CLONE_FS = 0x00000200
_libc = ctypes.CDLL(None, use_errno=True)
_process_folder_lock = threading.Lock()


def _own_working_folder():
    """Gives the calling thread a working folder of its own; False when refused."""
    return _libc.unshare(_CLONE_FS) == 0


def call_in_folder(folder, function, *args):
    """function(*args) with folder as the working folder; returns or raises as it does."""
    folder = os.path.abspath(folder)
    outcome = {}

    def run():
        try:
            if not _own_working_folder():
                outcome["refused"] = True
                return
            os.chdir(folder)
            outcome["result"] = function(*args)
        except BaseException as error:  # handed to the caller's thread below
            outcome["error"] = error

    thread = threading.Thread(target=run, name="tessaline-folder")
    thread.start()
    thread.join()
    if "error" in outcome:
        raise outcome["error"]
    if outcome.get("refused"):
        return _call_with_process_folder(folder, function, *args)
    return outcome["result"]


def _call_with_process_folder(folder, function, *args):
    with _process_folder_lock:
        previous = os.open(".", os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            os.chdir(folder)
            return function(*args)
        finally:
            os.fchdir(previous)
            os.close(previous)
