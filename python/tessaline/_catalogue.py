"""What FARROWMEDE.CSV, a "Save to CSV" export of Tessaline, says about each
register: the Python type of its value, its unit, its limits and its rights.
libfarrowmede.so reads the same file but offers no way to ask for any of these."""

from dataclasses import dataclass

_INTEGER_TYPES = ("u8", "s8", "u16", "s16", "u32", "s32")
_KIND_OF_TYPE = {**{name: int for name in _INTEGER_TYPES}, "float": float, "str8": str}
_CONVERSION_LETTERS = "sdfuxge"
_MOST_CHOICES = 33


@dataclass(frozen=True)
class Register:
    """One register as the catalogue describes it.

    kind: the Python type its value reads as (int, float or str). minimum and
    maximum are in the unit shown, None for texts and enumerations. choices: the
    names of an enumeration by index ("" where an index has none), else empty.
    """

    device: str
    name: str
    data_type: str
    kind: type
    unit: str
    minimum: object
    maximum: object
    writable: bool
    nonvolatile: bool
    choices: tuple


def _shown_name(name):
    return name.rstrip(" ")


def _print_format(print_format, data_type):
    """(kind, unit, scale, choices) that the print format gives a register of data_type."""
    kind = _KIND_OF_TYPE[data_type]
    if print_format.startswith("["):
        names = print_format[1:].split(",")
        names[-1] = names[-1][:-1]
        return str, "", 1, tuple(names[:_MOST_CHOICES])
    if not print_format.startswith("%"):
        return kind, "", 1, ()
    position = next((index for index, letter in enumerate(print_format) if index > 0 and letter in _CONVERSION_LETTERS),
                    None)
    if position is None:
        return kind, "", 1, ()
    prefix, unit = print_format[:position + 1], print_format[position + 1:].strip()
    if prefix[-1] in "efg" and data_type in _INTEGER_TYPES:
        dot = prefix.rfind(".")
        digits = prefix[dot + 1:dot + 2] if dot >= 0 else ""
        return float, unit, 10 ** int(digits) if digits.isdigit() else 1, ()
    return kind, unit, 1, ()


def _writable(rights):
    """Whether any access level may write: a level letter not followed by "r"."""
    for letter in "SUA":
        at = rights.find(letter)
        if at >= 0 and rights[at + 1:at + 2] != "r":
            return True
    return False


def _limit(text, kind, data_type, scale):
    if kind is str:
        return None
    try:
        if data_type in _INTEGER_TYPES:
            raw = int(text or "0")
            return raw if kind is int else raw / scale
        return float(text or "0")
    except ValueError:
        return None


def _menu_byte(text):
    return int(text[1:], 16) if text.startswith("$") else int(text)


def _register(fields):
    device, _, _, menu, data_type, rights, nonvolatile, low, high, _, print_format, name = fields[:12]
    menu_byte = _menu_byte(menu)
    if (menu_byte & 0xF0) and not (menu_byte & 0x0F):
        return None  # a group header
    if data_type not in _KIND_OF_TYPE:
        return None
    kind, unit, scale, choices = _print_format(print_format, data_type)
    return Register(device=_shown_name(device), name=name, data_type=data_type, kind=kind, unit=unit,
                    minimum=_limit(low, kind, data_type, scale), maximum=_limit(high, kind, data_type, scale),
                    writable=_writable(rights), nonvolatile=nonvolatile == "NV", choices=choices)


def read_catalogue(path):
    """{(device, register name): Register} of the file; rows it cannot read are left out."""
    with open(path, "rb") as file:
        lines = file.read().decode("latin-1").split("\n")[2:]
    registers = {}
    for line in lines:
        fields = line.rstrip("\r").split(";", 12)
        if len(fields) < 12:
            continue
        try:
            register = _register(fields)
        except ValueError:
            continue
        if register is not None:
            registers.setdefault((register.device, register.name), register)
    return registers
