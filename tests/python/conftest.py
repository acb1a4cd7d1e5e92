"""The virtual bench and the build's libraries for the tests of the Python package."""

import os
import select
import subprocess
import time

import can
import pytest

BUILD_BIN = os.environ["TESSALINE_BUILD_BIN"]
STARTUP_SECONDS = 20
ANSWER_SECONDS = 5

PC_NODE = 63
READ_REQUEST = 0x80  # the flag of a read request, which travels as a remote frame
WRITE_VALUE = 0x18   # W and Q: a value written to a register


class VirtualBench:
    """virtual-bench on a pseudo-terminal; commands go to its standard input."""

    def __init__(self, *options):
        self.process = subprocess.Popen([os.path.join(BUILD_BIN, "virtual-bench"), *options],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], STARTUP_SECONDS)
        self.port = self.process.stdout.readline().strip() if ready else ""
        if not self.port:
            self.stop()
            raise RuntimeError("virtual-bench did not name its port")

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=STARTUP_SECONDS)
        for stream in (self.process.stdin, self.process.stdout):
            stream.close()


@pytest.fixture(scope="module")
def packet_bench():
    bench = VirtualBench()
    yield bench
    bench.stop()


@pytest.fixture(scope="module")
def slcan_bench():
    bench = VirtualBench("--protocol", "slcan")
    yield bench
    bench.stop()


def identifier(destination, register, flags, source=PC_NODE, priority=3):
    return priority << 27 | destination << 21 | (flags & 0x7F) << 14 | source << 8 | register


def read_request(device, register):
    return can.Message(arbitration_id=identifier(device, register, READ_REQUEST), is_extended_id=True,
                       is_remote_frame=True, dlc=0)


def value_write(device, register, data):
    return can.Message(arbitration_id=identifier(device, register, WRITE_VALUE), is_extended_id=True,
                       data=data)


def is_answer(message, device, register):
    identifier_ = message.arbitration_id
    return (identifier_ >> 21 & 0x3F == PC_NODE and identifier_ >> 8 & 0x3F == device
            and identifier_ & 0x7F == register and not message.is_remote_frame)


def answer(bus, device, register, seconds=ANSWER_SECONDS):
    """The device's next value frame of the register to the PC, or None after seconds."""
    deadline = time.monotonic() + seconds
    while (remaining := deadline - time.monotonic()) > 0:
        message = bus.recv(remaining)
        if message is not None and is_answer(message, device, register):
            return message
    return None
