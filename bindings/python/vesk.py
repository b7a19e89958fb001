"""Repair, clean and pretty-print HTML, XHTML and XML from Python.

    >>> import vesk
    >>> output, status, messages = vesk.repair("<p>Hello <b>world", indent="auto")
    >>> status
    1
    >>> [m.key for m in messages][:2]
    ['MISSING_DOCTYPE', 'INSERTING_TAG']

Options are named as in configuration files, with "_" for "-" (show_body_only for
show-body-only); values are texts, numbers or booleans (True for "yes", False for "no").
An unknown option name or a value the option does not accept raises OptionError.

The module talks to the shared library libvesk through ctypes. It loads the file named by
the VESK_LIBRARY environment variable when that is set, else whatever the system's search
finds for "vesk". Standard library only.
"""
import collections
import ctypes
import ctypes.util
import enum
import os

__all__ = ["repair", "Document", "Message", "Result", "Level", "VeskError", "OptionError",
           "option_names", "library_version"]


class VeskError(Exception):
    """A failure of the library: a document that cannot be read or written."""


class OptionError(VeskError, ValueError):
    """An option name that is no option, or a value that the option does not accept."""


class Level(enum.IntEnum):
    INFO = 350
    WARNING = 351
    CONFIG = 352
    ACCESS = 353
    ERROR = 354
    DOCUMENT = 355
    PANIC = 356
    SUMMARY = 357
    INFORMATION = 358
    FOOTNOTE = 359


Message = collections.namedtuple("Message", "key level line column text")
Result = collections.namedtuple("Result", "output status messages")

# The library's encoding names and the codecs that read what it writes in them.
_CODECS = {
    "raw": "latin-1", "ascii": "ascii", "latin0": "iso8859-15", "latin1": "latin-1",
    "utf8": "utf-8", "iso2022": "iso2022-jp", "mac": "mac-roman", "win1252": "cp1252",
    "ibm858": "cp858", "utf16le": "utf-16-le", "utf16be": "utf-16-be", "utf16": "utf-16",
    "big5": "big5", "shiftjis": "shift-jis",
}

_MESSAGE_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)

_SIGNATURES = {
    "veskLibraryVersion": (ctypes.c_char_p, []),
    "veskCreate": (ctypes.c_void_p, []),
    "veskRelease": (None, [ctypes.c_void_p]),
    "veskStatus": (ctypes.c_int, [ctypes.c_void_p]),
    "veskSetMessageCallback": (ctypes.c_int, [ctypes.c_void_p, _MESSAGE_CALLBACK]),
    "veskOptSetValue": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]),
    "veskOptionByName": (ctypes.c_void_p, [ctypes.c_char_p]),
    "veskOptionIdByName": (ctypes.c_int, [ctypes.c_char_p]),
    "veskOptGetEncodingName": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_int]),
    "veskFirstOption": (ctypes.c_size_t, []),
    "veskNextOption": (ctypes.c_void_p, [ctypes.POINTER(ctypes.c_size_t)]),
    "veskOptionName": (ctypes.c_char_p, [ctypes.c_void_p]),
    "veskOptionCategory": (ctypes.c_uint, [ctypes.c_void_p]),
    "veskBufferCreate": (ctypes.c_void_p, []),
    "veskBufferRelease": (None, [ctypes.c_void_p]),
    "veskBufferAppend": (None, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]),
    "veskBufferBytes": (ctypes.c_void_p, [ctypes.c_void_p]),
    "veskBufferSize": (ctypes.c_size_t, [ctypes.c_void_p]),
    "veskSetMessageBuffer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
    "veskParseBuffer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
    "veskParseFile": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "veskRepair": (ctypes.c_int, [ctypes.c_void_p]),
    "veskDiagnose": (ctypes.c_int, [ctypes.c_void_p]),
    "veskSaveBuffer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
    "veskMessageKey": (ctypes.c_char_p, [ctypes.c_void_p]),
    "veskMessageLevel": (ctypes.c_int, [ctypes.c_void_p]),
    "veskMessageLine": (ctypes.c_int, [ctypes.c_void_p]),
    "veskMessageColumn": (ctypes.c_int, [ctypes.c_void_p]),
    "veskMessageText": (ctypes.c_char_p, [ctypes.c_void_p]),
}

_lib = None


def _library():
    """The shared library, loaded and declared on first use."""
    global _lib
    if _lib is None:
        path = os.environ.get("VESK_LIBRARY") or ctypes.util.find_library("vesk")
        if not path:
            raise VeskError("the vesk shared library was not found: install it or set VESK_LIBRARY")
        try:
            lib = ctypes.CDLL(path)
        except OSError as e:
            raise VeskError("the vesk shared library could not be loaded: %s" % e) from None
        for name, (restype, argtypes) in _SIGNATURES.items():
            function = getattr(lib, name)
            function.restype = restype
            function.argtypes = argtypes
        _lib = lib
    return _lib


def _text(raw):
    return raw.decode("utf-8", "replace") if raw is not None else None


def library_version():
    """The library's version, "5.6.0"."""
    return _text(_library().veskLibraryVersion())


def option_names(include_internal=False):
    """The names of the configuration options, in catalogue order."""
    lib = _library()
    names = []
    iterator = ctypes.c_size_t(lib.veskFirstOption())
    while iterator.value:
        option = lib.veskNextOption(ctypes.byref(iterator))
        if include_internal or lib.veskOptionCategory(option) != 312:  # VeskInternalCategory
            names.append(_text(lib.veskOptionName(option)))
    return names


def _option_text(value):
    if value is True:
        return "yes"
    if value is False:
        return "no"
    if isinstance(value, (list, tuple)):
        return ", ".join(str(v) for v in value)
    return str(value)


class Document:
    """One document of the library: options, a tree, messages. Use it in a with statement,
    or call close() when done; repair() does all of it for one text."""

    def __init__(self):
        self._lib = _library()
        self._handle = self._lib.veskCreate()
        self.messages = []
        # The library holds the callback only as a pointer: keep the object alive here.
        self._callback = _MESSAGE_CALLBACK(self._collect)
        self._lib.veskSetMessageCallback(self._handle, self._callback)
        # Messages reach Python through the callback; nothing goes to standard error.
        self._errors = self._lib.veskBufferCreate()
        self._lib.veskSetMessageBuffer(self._handle, self._errors)

    def _collect(self, message):
        lib = self._lib
        level = lib.veskMessageLevel(message)
        try:
            level = Level(level)
        except ValueError:
            pass
        self.messages.append(Message(_text(lib.veskMessageKey(message)), level,
                                     lib.veskMessageLine(message), lib.veskMessageColumn(message),
                                     _text(lib.veskMessageText(message))))
        return 0  # recorded here, not printed

    def close(self):
        if self._handle:
            self._lib.veskRelease(self._handle)
            self._lib.veskBufferRelease(self._errors)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def _check_open(self):
        if not self._handle:
            raise VeskError("the document is closed")

    def set_option(self, name, value):
        """Sets an option by its configuration name ("indent-spaces" or "indent_spaces")."""
        self._check_open()
        name = name.replace("_", "-")
        encoded = name.encode("utf-8")
        if not self._lib.veskOptionByName(encoded):
            raise OptionError("unknown option %r" % name)
        before = len(self.messages)
        text = _option_text(value)
        accepted = self._lib.veskOptSetValue(self._handle, encoded, text.encode("utf-8"))
        # What setting an option says belongs to the option, not to the document's messages:
        # a refusal travels with the exception.
        said = [m.text for m in self.messages[before:] if m.text]
        del self.messages[before:]
        if not accepted:
            detail = (": " + "; ".join(said)) if said else ""
            raise OptionError("bad value %r for option %r%s" % (text, name, detail))

    def _encoding(self, option):
        raw = self._lib.veskOptGetEncodingName(self._handle, self._lib.veskOptionIdByName(option))
        return _CODECS.get(_text(raw) or "", "utf-8")

    def parse(self, data):
        """Reads a document from bytes (decoded with input-encoding) or a text."""
        self._check_open()
        if isinstance(data, str):
            data = data.encode(self._encoding(b"input-encoding"), "xmlcharrefreplace")
        buffer = self._lib.veskBufferCreate()
        try:
            self._lib.veskBufferAppend(buffer, data, len(data))
            status = self._lib.veskParseBuffer(self._handle, buffer)
        finally:
            self._lib.veskBufferRelease(buffer)
        if status < 0:
            raise VeskError("the document could not be read (status %d)" % status)
        return status

    def parse_file(self, path):
        self._check_open()
        status = self._lib.veskParseFile(self._handle, os.fsencode(path))
        if status < 0:
            raise VeskError("%s could not be read (status %d)" % (path, status))
        return status

    def repair(self):
        self._check_open()
        return self._lib.veskRepair(self._handle)

    def diagnose(self):
        self._check_open()
        return self._lib.veskDiagnose(self._handle)

    def save(self):
        """The document as bytes in output-encoding (empty when errors keep it back)."""
        self._check_open()
        buffer = self._lib.veskBufferCreate()
        try:
            status = self._lib.veskSaveBuffer(self._handle, buffer)
            if status < 0:
                raise VeskError("the document could not be written (status %d)" % status)
            size = self._lib.veskBufferSize(buffer)
            data = ctypes.string_at(self._lib.veskBufferBytes(buffer), size) if size else b""
        finally:
            self._lib.veskBufferRelease(buffer)
        return data

    def save_text(self):
        return self.save().decode(self._encoding(b"output-encoding"), "replace")

    @property
    def status(self):
        return self._lib.veskStatus(self._handle) if self._handle else None


def repair(text, **options):
    """Repairs a document and returns Result(output, status, messages).

    text is a str (returned output is a str) or bytes (returned output is bytes, encoded
    with output-encoding). status is 0, 1 (warnings) or 2 (errors; the output is empty
    unless force_output is set). messages are Message(key, level, line, column, text).
    """
    with Document() as doc:
        for name, value in options.items():
            doc.set_option(name, value)
        doc.parse(text)
        doc.repair()
        doc.diagnose()
        output = doc.save_text() if isinstance(text, str) else doc.save()
        return Result(output, doc.status, list(doc.messages))
