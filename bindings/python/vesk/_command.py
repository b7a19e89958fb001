"""The command line of the vesk command, as far as the Python front ends take it: the common
switches, --name value pairs and file names, read left to right into steps."""
import sys
from typing import List, NamedTuple, Optional

# Switches that set one option to one value (the command's own spellings, any case).
FLAGS = {
    "xml": ("input-xml", "yes"),
    "asxml": ("output-xhtml", "yes"), "asxhtml": ("output-xhtml", "yes"),
    "ashtml": ("output-html", "yes"),
    "omit": ("omit-optional-tags", "yes"),
    "upper": ("uppercase-tags", "yes"),
    "clean": ("clean", "yes"),
    "gdoc": ("gdoc", "yes"),
    "bare": ("bare", "yes"),
    "numeric": ("numeric-entities", "yes"),
    "modify": ("write-back", "yes"), "change": ("write-back", "yes"), "update": ("write-back", "yes"),
    "errors": ("markup", "no"),
    "quiet": ("quiet", "yes"),
    "-check": ("check-formatted", "yes"), "check": ("check-formatted", "yes"),
}
LETTERS = {"b": "bare", "c": "clean", "e": "errors", "g": "gdoc", "m": "modify", "n": "numeric",
           "q": "quiet", "u": "upper"}
ENCODINGS = ("raw", "ascii", "latin0", "latin1", "utf8", "iso2022", "utf16le", "utf16be", "utf16",
             "shiftjis", "big5", "mac", "win1252", "ibm858")
VALUED = {"wrap": "wrap", "-wrap": "wrap", "w": "wrap", "access": "accessibility-check",
          "output": "output-file", "-output-file": "output-file", "o": "output-file"}


class Step(NamedTuple):
    """One thing the command line asks for, in its order.

    kind is "option" (name, value), "indent", "encoding" (value: the word), "config"
    (value: the file), "language" (value), "error-file" (value), "file" (value: the
    path), "unknown" (value: the letter), "version" or "help"."""
    kind: str
    name: Optional[str] = None
    value: Optional[str] = None


def read_arguments(argv: List[str]) -> List[Step]:
    """The steps of a command line (without the program name)."""
    steps: List[Step] = []
    i = 0
    while i < len(argv):
        a = argv[i]
        has_value = i + 1 < len(argv)
        value = argv[i + 1] if has_value else None
        if not a.startswith("-"):
            steps.append(Step("file", value=a))
            i += 1
            continue
        w = a[1:].lower()
        if w in FLAGS:
            name, v = FLAGS[w]
            steps.append(Step("option", name, v))
        elif w == "indent":
            steps.append(Step("indent"))
        elif w in ENCODINGS:
            steps.append(Step("encoding", value=w))
        elif w in ("help", "-help", "h") or w.startswith("?"):
            steps.append(Step("help"))
        elif w in ("version", "-version", "v"):
            steps.append(Step("version"))
        elif w in ("language", "lang", "config", "file", "-file", "f") or w in VALUED:
            if not has_value:
                i += 1
                continue
            if w in VALUED:
                name = VALUED[w]
                if name in ("wrap", "accessibility-check"):
                    digits = ""
                    for c in value:
                        if not c.isdigit() or not c.isascii():
                            break
                        digits += c
                    steps.append(Step("option", name, str(min(int(digits), 0x7FFFFFFF)) if digits else "0"))
                    i += 2 if digits else 1
                    continue
                steps.append(Step("option", name, value))
            elif w in ("language", "lang"):
                steps.append(Step("language", value=value))
            elif w == "config":
                steps.append(Step("config", value=value))
            else:
                steps.append(Step("error-file", value=value))
            i += 2
            continue
        elif a.startswith("--"):
            steps.append(Step("option", a[2:], value))
            i += 2 if has_value else 1
            continue
        else:
            for letter in a[1:]:
                if letter == "i":
                    steps.append(Step("indent"))
                elif letter in LETTERS:
                    name, v = FLAGS[LETTERS[letter]]
                    steps.append(Step("option", name, v))
                else:
                    steps.append(Step("unknown", value=letter))
        i += 1
    return steps


def print_help(program: str, extra: str = "") -> None:
    print("usage: %s [options...] [file or folder...] [options...] [file or folder...]\n\n"
          "Repairs, cleans and pretty-prints HTML, XHTML and XML documents like the vesk command,\n"
          "through the vesk library, with the command's common options: -indent (-i), -wrap N (-w),\n"
          "-upper (-u), -clean (-c), -bare (-b), -gdoc (-g), -numeric (-n), -errors (-e), -quiet\n"
          "(-q), -omit, -xml, -asxhtml, -ashtml, -access N, -modify (-m), --check, -output FILE\n"
          "(-o), -file FILE (-f), -config FILE, -language LANG, the encoding switches (-utf8,\n"
          "-latin1, ...) and --name value for every configuration option.\n"
          "Folders are walked for documents as the command walks them.%s" % (program, extra))
    sys.stdout.flush()
