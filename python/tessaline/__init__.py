"""Tessaline for Python: the adapters as a python-can interface (tessaline.canbus)
and device registers by name through libfarrowmede.so (tessaline.registers)."""

# Where an installed Tessaline keeps its driver libraries and libfarrowmede.so.
LIBRARY_DIR = "/usr/lib/tessaline"
