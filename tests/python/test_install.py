"""The package installed by pip into a scratch prefix, found by python-can as the
interface "tessaline": by can.Bus and by python-can's logger program."""

import glob
import os
import select
import shutil
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from conftest import BUILD_BIN, VirtualBench

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..", "python")
SECONDS = 30


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """The site folder of a pip install from a copy of the source (pip builds in its tree)."""
    scratch = tmp_path_factory.mktemp("install")
    source = scratch / "source"
    shutil.copytree(SOURCE, source, ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__"))
    prefix = scratch / "prefix"
    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-index", "--no-build-isolation",
                    "--disable-pip-version-check", "--no-cache-dir",
                    "--prefix", str(prefix), str(source)], check=True, timeout=120, cwd=scratch)
    [canbus] = glob.glob(str(prefix / "**" / "tessaline" / "canbus.py"), recursive=True)
    return os.path.dirname(os.path.dirname(canbus))


def environment(site):
    """Only the installed copy on the path, not the source tree."""
    return {**os.environ, "PYTHONPATH": site, "PYTHONUNBUFFERED": "1"}


@pytest.fixture
def bench():
    bench = VirtualBench()
    yield bench
    bench.stop()


def test_can_bus_finds_the_installed_interface(installed, bench, tmp_path):
    script = textwrap.dedent(f"""
        import can, tessaline
        assert tessaline.__file__.startswith({installed!r}), tessaline.__file__
        with can.Bus(interface="tessaline", channel="2:{bench.port}", library_dir={BUILD_BIN!r}) as bus:
            bus.send(can.Message(arbitration_id=(3 << 27) | (5 << 21) | (63 << 8) | 13,
                                 is_extended_id=True, is_remote_frame=True))
            answer = bus.recv(5)
            print(type(bus).__name__, answer.arbitration_id & 0x7F, int.from_bytes(answer.data, "little"))
        """)
    run = subprocess.run([sys.executable, "-c", script], env=environment(installed), cwd=tmp_path,
                         capture_output=True, text=True, timeout=SECONDS)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["UcanBus", "13", "123456"]


def test_python_can_logger_prints_what_arrives_through_the_interface(installed, bench, tmp_path):
    logger = subprocess.Popen(
        [sys.executable, "-m", "can.logger", "-i", "tessaline", "-c", f"2:{bench.port}", f"--library-dir={BUILD_BIN}"],
        env=environment(installed), cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        assert "Connected to UcanBus" in _line_with(logger, "Connected to")
        # The bench's second master makes traffic for it.
        bench.command("master on")
        frame = _line_with(logger, "ID:")
    finally:
        logger.send_signal(signal.SIGINT)
        output, _ = logger.communicate(timeout=SECONDS)
    assert logger.returncode == 0, output
    assert "Channel: 2:" in frame and " X " in frame, frame


def _line_with(process, text):
    """The first line of the process's output that holds text, read within the time bound."""
    deadline = time.monotonic() + SECONDS
    while (remaining := deadline - time.monotonic()) > 0:
        ready, _, _ = select.select([process.stdout], [], [], remaining)
        line = process.stdout.readline() if ready else ""
        if text in line:
            return line
        if not line:
            break
    return ""
