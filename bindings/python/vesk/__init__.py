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

The module talks to the shared library libvesk through ctypes, loading it once per process:
the file named by the VESK_LIBRARY environment variable when that is set, else the library
installed inside this package (pip install), else the one installed beside it by
cmake --install, else whatever the system's search finds for "vesk". Standard library only.

``python3 -m vesk FILE...`` runs like the vesk command for its common options;
``vesk.dask`` repairs batches of documents on a Dask cluster.
"""
import ctypes
import ctypes.util
import enum
import os
import sys
from typing import Dict, Iterable, Iterator, List, NamedTuple, Optional, Tuple, Union

__all__ = ["repair", "repair_file", "Document", "Message", "Result", "Level", "VeskError", "OptionError",
           "option_names", "library_version", "library_path", "walk_documents", "DOCUMENT_SUFFIXES"]

__version__ = "5.6.0"


class VeskError(Exception):
    """A failure of the library: a document that cannot be read or written."""


class OptionError(VeskError, ValueError):
    """An option name that is no option, or a value that the option does not accept."""


class Level(enum.IntEnum):
    """The level of a message, as the library numbers it."""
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


class Message(NamedTuple):
    """One message of a document.

    key is the message's stable name ("MISSING_ENDTAG_FOR"), level its Level (or the plain
    number of a level this module does not know), line and column its position (0 for
    none), and text the message in the current language, as the command prints it after
    the position ("line 1 column 26 - ") and the level ("Warning: ").
    """
    key: str
    level: Union[Level, int]
    line: int
    column: int
    text: str


class _ResultFields(NamedTuple):
    output: Union[str, bytes]
    status: int
    messages: List[Message]


class Result(_ResultFields):
    """What repairing one document gives: Result(output, status, messages).

    output is the repaired document (a str for a str input, else bytes in output-encoding;
    empty when errors keep it back), status 0, 1 (warnings) or 2 (errors), and messages the
    Message records in the order they were reported.

    Two more attributes hold the messages as text, exactly as the vesk command writes them
    on standard error for this document with the same options: report, what it writes for
    the document itself (its messages and its summary), and closing, what it writes after
    that when the document is the only one of the run (a blank line, footnotes, where to
    learn more). report + closing is the command's whole standard error for it alone.
    """
    def __new__(cls, output: Union[str, bytes], status: int, messages: List[Message],
                report: str = "", closing: str = "") -> "Result":
        self = super().__new__(cls, output, status, messages)
        self.report = report
        self.closing = closing
        return self

    def __reduce__(self):
        return (Result, (self.output, self.status, self.messages, self.report, self.closing))

    def __repr__(self) -> str:
        return "Result(output=%r, status=%r, messages=%r)" % (self.output, self.status, self.messages)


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
    "veskPlatformName": (ctypes.c_char_p, []),
    "veskOpenMessageFile": (ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_char_p]),
    "veskCreate": (ctypes.c_void_p, []),
    "veskRelease": (None, [ctypes.c_void_p]),
    "veskStatus": (ctypes.c_int, [ctypes.c_void_p]),
    "veskSetMessageCallback": (ctypes.c_int, [ctypes.c_void_p, _MESSAGE_CALLBACK]),
    "veskOptSetValue": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]),
    "veskOptGetValue": (ctypes.c_uint64, [ctypes.c_void_p, ctypes.c_int]),
    "veskOptGetText": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_int]),
    "veskOptionByName": (ctypes.c_void_p, [ctypes.c_char_p]),
    "veskOptionIdByName": (ctypes.c_int, [ctypes.c_char_p]),
    "veskOptGetEncodingName": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_int]),
    "veskFirstOption": (ctypes.c_size_t, []),
    "veskNextOption": (ctypes.c_void_p, [ctypes.POINTER(ctypes.c_size_t)]),
    "veskOptionName": (ctypes.c_char_p, [ctypes.c_void_p]),
    "veskOptionCategory": (ctypes.c_uint, [ctypes.c_void_p]),
    "veskLoadConfig": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "veskSetEncoding": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "veskSelectLanguage": (ctypes.c_int, [ctypes.c_char_p]),
    "veskGetString": (ctypes.c_char_p, [ctypes.c_uint]),
    "veskBufferCreate": (ctypes.c_void_p, []),
    "veskBufferRelease": (None, [ctypes.c_void_p]),
    "veskBufferAppend": (None, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]),
    "veskBufferBytes": (ctypes.c_void_p, [ctypes.c_void_p]),
    "veskBufferSize": (ctypes.c_size_t, [ctypes.c_void_p]),
    "veskSetMessageBuffer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
    "veskParseBuffer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
    "veskParseFile": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "veskParseStdin": (ctypes.c_int, [ctypes.c_void_p]),
    "veskRepair": (ctypes.c_int, [ctypes.c_void_p]),
    "veskDiagnose": (ctypes.c_int, [ctypes.c_void_p]),
    "veskSaveBuffer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_void_p]),
    "veskSaveFile": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    "veskSaveStdout": (ctypes.c_int, [ctypes.c_void_p]),
    "veskErrorCount": (ctypes.c_int, [ctypes.c_void_p]),
    "veskWarningCount": (ctypes.c_int, [ctypes.c_void_p]),
    "veskAccessWarningCount": (ctypes.c_int, [ctypes.c_void_p]),
    "veskReportFootnotes": (None, [ctypes.c_void_p]),
    "veskReportGeneralInfo": (None, [ctypes.c_void_p]),
    "veskMessageKey": (ctypes.c_char_p, [ctypes.c_void_p]),
    "veskMessageLevel": (ctypes.c_int, [ctypes.c_void_p]),
    "veskMessageLine": (ctypes.c_int, [ctypes.c_void_p]),
    "veskMessageColumn": (ctypes.c_int, [ctypes.c_void_p]),
    "veskMessageText": (ctypes.c_char_p, [ctypes.c_void_p]),
}

# The command's own texts that the module prints (include/vesk/message_codes.h).
TC_STRING_FOLDER_EMPTY = 871
TC_STRING_FOLDER_UNREADABLE = 872
TC_STRING_FOLDER_ONE_OUTPUT = 873
TC_STRING_CHECK_SUMMARY = 874
TC_STRING_MODIFY_SUMMARY = 875

_lib = None
_lib_path = None


def _library_names() -> Tuple[str, ...]:
    if sys.platform == "win32":
        return ("vesk.dll", "libvesk.dll")
    if sys.platform == "darwin":
        return ("libvesk.dylib",)
    return ("libvesk.so",)


def library_path() -> str:
    """The file of the shared library this module loads (or would load): VESK_LIBRARY when
    set; else the library inside the package; else the one cmake --install put beside it;
    else what the system's search finds. Raises VeskError when there is none."""
    if _lib_path:
        return _lib_path
    named = os.environ.get("VESK_LIBRARY")
    if named:
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    for name in _library_names():
        candidate = os.path.join(here, name)
        if os.path.isfile(candidate):
            return candidate
    try:
        from vesk import _location  # written by cmake --install
        candidate = os.path.normpath(os.path.join(here, _location.LIBRARY))
        if os.path.isfile(candidate):
            return candidate
    except ImportError:
        pass
    found = ctypes.util.find_library("vesk")
    if not found:
        raise VeskError("the vesk shared library was not found: install the package with pip, or set VESK_LIBRARY")
    return found


def _library():
    """The shared library, loaded and declared on first use, once per process."""
    global _lib, _lib_path
    if _lib is None:
        path = library_path()
        try:
            lib = ctypes.CDLL(path)
        except OSError as e:
            raise VeskError("the vesk shared library could not be loaded: %s" % e) from None
        for name, (restype, argtypes) in _SIGNATURES.items():
            function = getattr(lib, name)
            function.restype = restype
            function.argtypes = argtypes
        _lib, _lib_path = lib, path
    return _lib


def _text(raw: Optional[bytes]) -> Optional[str]:
    return raw.decode("utf-8", "replace") if raw is not None else None


def library_version() -> str:
    """The library's version, "5.6.0"."""
    return _text(_library().veskLibraryVersion()) or ""


def console_text(code: int) -> str:
    """One of the command's own texts in the current language, by its code."""
    return _text(_library().veskGetString(code)) or ""


def option_names(include_internal: bool = False) -> List[str]:
    """The names of the configuration options, in catalogue order."""
    lib = _library()
    names = []
    iterator = ctypes.c_size_t(lib.veskFirstOption())
    while iterator.value:
        option = lib.veskNextOption(ctypes.byref(iterator))
        if include_internal or lib.veskOptionCategory(option) != 312:  # VeskInternalCategory
            names.append(_text(lib.veskOptionName(option)))
    return names


OptionValue = Union[str, int, bool, Iterable[str]]


def _option_text(value: OptionValue) -> str:
    if value is True:
        return "yes"
    if value is False:
        return "no"
    if isinstance(value, (list, tuple)):
        return ", ".join(str(v) for v in value)
    return str(value)


class Document:
    """One document of the library: its options, its tree and its messages.

    Use it in a with statement, or call close() when done. Options set with set_option stay
    for every document read after them, as on the command line. Each message reaches
    messages as a Message record, and the text the command would print for it is added to
    report; nothing goes to standard error (unless to_stderr is set, which leaves the
    messages to the library as the command does)."""

    def __init__(self, to_stderr: bool = False) -> None:
        self._lib = _library()
        self._handle = self._lib.veskCreate()
        self.messages: List[Message] = []
        self._errors = None
        # The library holds the callback only as a pointer: keep the object alive here.
        self._callback = _MESSAGE_CALLBACK(self._collect)
        self._lib.veskSetMessageCallback(self._handle, self._callback)
        # Byte ranges of the message buffer that belong to no document (what setting an
        # option said), left out of report.
        self._cuts: List[Tuple[int, int]] = []
        if not to_stderr:
            self._errors = self._lib.veskBufferCreate()
            self._lib.veskSetMessageBuffer(self._handle, self._errors)

    def _collect(self, message: int) -> int:
        lib = self._lib
        level = lib.veskMessageLevel(message)
        try:
            level = Level(level)
        except ValueError:
            pass
        self.messages.append(Message(_text(lib.veskMessageKey(message)), level,
                                     lib.veskMessageLine(message), lib.veskMessageColumn(message),
                                     _text(lib.veskMessageText(message))))
        return 1  # and printed, as the command prints it

    def close(self) -> None:
        """Releases the document; it cannot be used afterwards."""
        if self._handle:
            self._lib.veskRelease(self._handle)
            if self._errors:
                self._lib.veskBufferRelease(self._errors)
            self._handle = None
            self._errors = None

    def __enter__(self) -> "Document":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass

    def _check_open(self) -> None:
        if not self._handle:
            raise VeskError("the document is closed")

    @property
    def report(self) -> str:
        """Every message so far as the command would write it on standard error."""
        return self.report_bytes().decode("utf-8", "replace")

    def _written(self) -> bytes:
        if not self._errors:
            return b""
        size = self._lib.veskBufferSize(self._errors)
        return ctypes.string_at(self._lib.veskBufferBytes(self._errors), size) if size else b""

    def report_bytes(self) -> bytes:
        """report as the bytes the library wrote."""
        written = self._written()
        if not self._cuts:
            return written
        kept, at = [], 0
        for start, end in self._cuts:
            kept.append(written[at:start])
            at = end
        kept.append(written[at:])
        return b"".join(kept)

    def set_option(self, name: str, value: OptionValue) -> None:
        """Sets an option by its configuration name ("indent-spaces" or "indent_spaces")."""
        self._check_open()
        name = name.replace("_", "-")
        encoded = name.encode("utf-8")
        if not self._lib.veskOptionByName(encoded):
            raise OptionError("unknown option %r" % name)
        before = len(self.messages)
        size = len(self._written())
        text = _option_text(value)
        accepted = self._lib.veskOptSetValue(self._handle, encoded, text.encode("utf-8"))
        # What setting an option says belongs to the option, not to the document's messages:
        # a refusal travels with the exception.
        said = [m.text for m in self.messages[before:] if m.text]
        del self.messages[before:]
        end = len(self._written())
        if end > size:
            self._cuts.append((size, end))
        if not accepted:
            detail = (": " + "; ".join(said)) if said else ""
            raise OptionError("bad value %r for option %r%s" % (text, name, detail))

    def set_options(self, options: Dict[str, OptionValue]) -> None:
        """Sets each option of a mapping, in its order."""
        for name, value in options.items():
            self.set_option(name, value)

    def option_value(self, name: str) -> int:
        """An option's current value as the library holds it (a number; 0 or 1 for yes/no)."""
        self._check_open()
        return int(self._lib.veskOptGetValue(self._handle, self._lib.veskOptionIdByName(name.replace("_", "-").encode())))

    def option_text(self, name: str) -> Optional[str]:
        """A text option's current value, or None."""
        self._check_open()
        return _text(self._lib.veskOptGetText(self._handle, self._lib.veskOptionIdByName(name.replace("_", "-").encode())))

    def _encoding(self, option: bytes) -> str:
        raw = self._lib.veskOptGetEncodingName(self._handle, self._lib.veskOptionIdByName(option))
        return _CODECS.get(_text(raw) or "", "utf-8")

    def parse(self, data: Union[str, bytes]) -> int:
        """Reads a document from bytes (decoded as the command decodes them) or a text."""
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

    def parse_file(self, path: Union[str, os.PathLike]) -> int:
        """Reads a file as the command reads it; raises VeskError when it cannot be read."""
        self._check_open()
        status = self._lib.veskParseFile(self._handle, os.fsencode(path))
        if status < 0:
            raise VeskError("%s could not be read (status %d)" % (os.fspath(path), status))
        return status

    def repair(self) -> int:
        """Repairs and transforms the tree as the options ask."""
        self._check_open()
        return self._lib.veskRepair(self._handle)

    def diagnose(self) -> int:
        """Reports the document's version and the count of its warnings and errors."""
        self._check_open()
        return self._lib.veskDiagnose(self._handle)

    def save(self) -> bytes:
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

    def save_text(self) -> str:
        """The document as a text (output-encoding decoded)."""
        return self.save().decode(self._encoding(b"output-encoding"), "replace")

    def closing(self, errors: int, warnings: int) -> str:
        """Writes what the command writes at the end of a run whose documents had these
        totals (the blank line, the footnotes, where to learn more) and returns it."""
        self._check_open()
        start = len(self._written())
        quiet = self.option_value("quiet")
        json = self.option_value("message-format") == 1
        blank = errors == 0 and not quiet and not json
        if errors + warnings > 0:
            self._lib.veskReportFootnotes(self._handle)
        self._lib.veskReportGeneralInfo(self._handle)
        return ("\n" if blank else "") + self._written()[start:].decode("utf-8", "replace")

    @property
    def status(self) -> Optional[int]:
        """2 with errors, 1 with warnings, else 0; None once closed."""
        return self._lib.veskStatus(self._handle) if self._handle else None

    @property
    def error_count(self) -> int:
        return self._lib.veskErrorCount(self._handle)

    @property
    def warning_count(self) -> int:
        return self._lib.veskWarningCount(self._handle)


def repair(text: Union[str, bytes], **options: OptionValue) -> Result:
    """Repairs a document and returns Result(output, status, messages).

    text is a str (returned output is a str) or bytes (returned output is bytes, encoded
    with output-encoding). status is 0, 1 (warnings) or 2 (errors; the output is empty
    unless force_output is set). messages are Message(key, level, line, column, text).
    Raises OptionError for an unknown option or a value it does not take.
    """
    with Document() as doc:
        doc.set_options(options)
        doc.parse(text)
        doc.repair()
        doc.diagnose()
        output = doc.save_text() if isinstance(text, str) else doc.save()
        messages, report, status = list(doc.messages), doc.report, doc.status
        closing = doc.closing(doc.error_count, doc.warning_count)
        return Result(output, status, messages, report, closing)


def _run_file(path: Union[str, os.PathLike], options: Dict[str, OptionValue]) -> Tuple[Result, bool, bool, int, int]:
    """repair_file's work; also whether the file was read, whether a document came out, and
    the counts of errors and warnings."""
    with Document() as doc:
        doc.set_options(options)
        status = doc._lib.veskParseFile(doc._handle, os.fsencode(path))
        read = status >= 0
        if read:
            status = doc.repair()
            if status >= 0:
                status = doc.diagnose()
        if status > 1 and not doc.option_value("force-output"):
            status = -1
        output = b""
        produced = False
        checking = bool(doc.option_value("check-formatted"))
        if status >= 0 and doc.option_value("markup"):
            if checking:
                doc._lib.veskSaveStdout(doc._handle)  # writes nothing: compares with the input
            else:
                output = doc.save()
                produced = True
        errors, warnings = doc.error_count, doc.warning_count
        # Accessibility findings raise the exit status as warnings do.
        findings = doc._lib.veskAccessWarningCount(doc._handle)
        messages, report = list(doc.messages), doc.report
        closing = doc.closing(errors, warnings)
        changed = checking and any(m.key == "STRING_WOULD_CHANGE" for m in messages)
        if errors > 0 or not read:
            code = 2
        elif (warnings + findings > 0 and not checking) or changed:
            code = 1
        else:
            code = 0
        return Result(output, code, messages, report, closing), read, produced, errors, warnings


def repair_file(path: Union[str, os.PathLike], **options: OptionValue) -> Result:
    """Repairs a file as ``vesk [options] FILE`` does and returns Result(output, status,
    messages): output is the bytes the command writes on standard output, status its exit
    status, and report + closing its standard error, byte for byte. A file that cannot be
    read gives empty output, status 2 and the command's message."""
    return _run_file(path, options)[0]


# The endings of the names of documents in a folder; .xml counts with input_xml.
DOCUMENT_SUFFIXES = (".html", ".htm", ".xhtml")


def _is_document(name: str, xml: bool) -> bool:
    lower = name.lower()
    suffixes = DOCUMENT_SUFFIXES + ((".xml",) if xml else ())
    return any(len(lower) > len(s) and lower.endswith(s) for s in suffixes)


def _hidden(entry: "os.DirEntry") -> bool:
    if entry.name.startswith("."):
        return True
    attributes = getattr(entry.stat(follow_symlinks=False), "st_file_attributes", 0)
    return bool(attributes & 2)  # FILE_ATTRIBUTE_HIDDEN, on Windows


def walk_documents(folder: Union[str, os.PathLike], xml: bool = False,
                   unreadable=None) -> Iterator[str]:
    """The documents under a folder as the vesk command finds them: files ending in .html,
    .htm or .xhtml (and .xml when xml is set), ignoring case, each folder's entries in the
    byte order of their names, a folder's documents where its name falls; folders whose
    names start with a dot and symbolic links to folders are passed over. Paths are the
    folder's joined with "/". unreadable, when given, is called with each folder that cannot
    be read; otherwise such a folder raises OSError."""
    folder = os.fspath(folder)
    base = folder if folder.endswith(("/", os.sep)) else folder + "/"
    try:
        with os.scandir(folder) as it:
            entries = sorted(it, key=lambda e: os.fsencode(e.name))
    except OSError:
        if unreadable is None:
            raise
        unreadable(folder)
        return
    for entry in entries:
        path = base + entry.name
        try:
            if entry.is_dir(follow_symlinks=False):
                if not _hidden(entry):
                    yield from walk_documents(path, xml, unreadable)
                continue
            if entry.is_symlink() and entry.is_dir():
                continue
            if not entry.is_file():
                continue
        except OSError:
            continue
        if _is_document(entry.name, xml):
            yield path
