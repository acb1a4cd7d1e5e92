"""The result codes of libfarrowmede.so as exceptions, each with the library's message."""

LOG_OVERFLOW = -0x80000000  # comes with a log entry taken after dropped ones; not an error
END_OF_LIST = 1
LOG_EMPTY = 16


class FarrowmedeError(Exception):
    """A result code of libfarrowmede.so other than success: code, the library's
    message, and the context of the call (device and register)."""

    code = None
    message = None

    def __init__(self, context="", code=None):
        if code is not None:
            self.code = code
        if self.message is None:
            self.message = f"Farrowmede result {self.code}"
        self.context = context
        super().__init__(f"{self.message}: {context}" if context else self.message)


class EndOfListError(FarrowmedeError):
    code, message = 1, "End of registers list"


class CatalogueNotFoundError(FarrowmedeError, FileNotFoundError):
    code, message = 2, "FARROWMEDE.CSV not found!"


class CatalogueWrongError(FarrowmedeError):
    code, message = 3, "Wrong FARROWMEDE.CSV file"


class BufferTooShortError(FarrowmedeError):
    code, message = 4, "Return buffer is too short"


class NoSuchDeviceError(FarrowmedeError, LookupError):
    code, message = 5, "No such device name"


class NoSuchRegisterError(FarrowmedeError, LookupError):
    code, message = 6, "No such register name"


class CannotConnectError(FarrowmedeError, ConnectionError):
    code, message = 7, "Can't connect. No DLL or port already used by another application"


class DeviceTimeoutError(FarrowmedeError, TimeoutError):
    code, message = 8, "Timeout waiting for device answer"


class ReadOnlyError(FarrowmedeError):
    code, message = 9, "Register is read only"


class NotNonVolatileError(FarrowmedeError):
    code, message = 10, "Register is not NonVolatile"


class AboveUpperLimitError(FarrowmedeError, ValueError):
    code, message = 11, "Attempt to set value above allowed upper limit"


class BelowBottomLimitError(FarrowmedeError, ValueError):
    code, message = 12, "Attempt to set value bolow allowed bottom limit"


class NotAllowedValueError(FarrowmedeError, ValueError):
    code, message = 13, "No such value in allowed values list"


class NotLoggedError(FarrowmedeError):
    code, message = 14, "Register is not being logged"


class LogTooBigError(FarrowmedeError, ValueError):
    code, message = 15, "Not enough memory to allocate such big log queue"


class LogEmptyError(FarrowmedeError):
    code, message = 16, "Log is empty"


class AlreadyConnectedError(FarrowmedeError):
    code, message = 17, "Already connected"


class NotConnectedError(FarrowmedeError):
    code, message = 18, "Not yet connected"


_BY_CODE = {error.code: error for error in FarrowmedeError.__subclasses__()}


def check(code, context=""):
    """Raises the exception of a result code other than 0."""
    if code != 0:
        error_class = _BY_CODE.get(code)
        raise error_class(context) if error_class else FarrowmedeError(context, code)
