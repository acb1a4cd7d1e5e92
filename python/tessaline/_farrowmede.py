"""The sixteen functions of libfarrowmede.so, declared for ctypes. Texts cross
the boundary as Latin-1 bytes, the library's single-byte character set."""

import ctypes
import os

_text = ctypes.c_char_p
_int = ctypes.c_int
_double = ctypes.c_double
_FUNCTIONS = {
    "fmConnect": (_int, _int),
    "fmDisconnect": (),
    "fmGetFirstDeviceName": (_text, _int),
    "fmGetNextDeviceName": (_text, _int),
    "fmGetFirstRegisterName": (_text, _text, _int),
    "fmGetNextRegisterName": (_text, _int),
    "fmGetRegAsString": (_text, _text, _text, _int, _int, _int),
    "fmGetRegAsDouble": (_text, _text, ctypes.POINTER(_double), _int, _int),
    "fmSetRegFromString": (_text, _text, _text),
    "fmSetRegNVFromString": (_text, _text, _text),
    "fmSetRegFromDouble": (_text, _text, _double),
    "fmSetRegNVFromDouble": (_text, _text, _double),
    "fmLogRegStart": (_text, _text, _int),
    "fmLogRegStop": (_text, _text),
    "fmGetRegFromLogAsString": (_text, _text, _text, _int, ctypes.POINTER(_int)),
    "fmGetRegFromLogAsDouble": (_text, _text, ctypes.POINTER(_double), ctypes.POINTER(_int)),
}

# Out buffers: room for the text and its closing NUL.
TEXT_SIZE = 255


def load(library_dir):
    """libfarrowmede.so of library_dir with its functions declared."""
    library = ctypes.CDLL(os.path.join(library_dir, "libfarrowmede.so"))
    for name, arguments in _FUNCTIONS.items():
        function = getattr(library, name)
        function.argtypes = arguments
        function.restype = ctypes.c_int
    return library


def encode(text):
    return text.encode("latin-1")


def decode(buffer):
    return buffer.value.decode("latin-1")


def text_buffer():
    return ctypes.create_string_buffer(TEXT_SIZE + 1)
