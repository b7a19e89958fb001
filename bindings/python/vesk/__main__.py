"""python3 -m vesk [options...] [file or folder...]: the vesk command's common options over the
library, run as the command runs them. Arguments are read left to right (an option applies
to every file named after it), folders stand for the documents under them, standard input
is read when no file name remains, and the documents, the messages and the exit status are
those of the command."""
import json
import os
import sys
from typing import List, Optional

import vesk
from vesk import _command


class Run:
    """The state of one run: the document every input goes through, and the totals."""

    def __init__(self) -> None:
        self.doc = vesk.Document(to_stderr=True)
        self.lib = self.doc._lib
        self.errors = 0
        self.warnings = 0
        self.unchecked_warnings = 0
        self.access_seen = 0  # the document's accessibility count runs over the whole run
        self.changed = 0
        self.unreadable = False
        self.to_stderr = True
        # [changed, unchanged, failed] for --check and for -m.
        self.checked = [0, 0, 0]
        self.written_back = [0, 0, 0]

    def value(self, name: str) -> int:
        return self.doc.option_value(name)

    def say(self, code: int, level: str, *values) -> None:
        """One of the command's own texts, in the message form of the run."""
        text = vesk.console_text(code) % values if values else vesk.console_text(code)
        if self.value("message-format") == 1:
            key = {vesk.TC_STRING_FOLDER_EMPTY: "TC_STRING_FOLDER_EMPTY",
                   vesk.TC_STRING_FOLDER_UNREADABLE: "TC_STRING_FOLDER_UNREADABLE",
                   vesk.TC_STRING_FOLDER_ONE_OUTPUT: "TC_STRING_FOLDER_ONE_OUTPUT",
                   vesk.TC_STRING_CHECK_SUMMARY: "TC_STRING_CHECK_SUMMARY",
                   vesk.TC_STRING_MODIFY_SUMMARY: "TC_STRING_MODIFY_SUMMARY"}.get(code, "UNDEFINED")
            text = json.dumps({"file": None, "line": 0, "column": 0, "level": level, "code": code,
                               "key": key, "message": text}, separators=(",", ":"), ensure_ascii=False)
        sys.stderr.write(text + "\n")
        sys.stderr.flush()

    def process(self, path: Optional[str]) -> None:
        doc, lib, handle = self.doc, self.lib, self.doc._handle
        checking = bool(self.value("check-formatted"))
        writing_back = path is not None and bool(self.value("write-back"))
        before = None
        if writing_back and not checking:
            try:
                with open(path, "rb") as f:
                    before = f.read()
            except OSError:
                pass
        first = len(doc.messages)
        if self.value("gnu-emacs") and path is not None:
            doc.set_option("gnu-emacs-file", path)
        status = lib.veskParseStdin(handle) if path is None else lib.veskParseFile(handle, os.fsencode(path))
        read = status >= 0
        if read:
            status = lib.veskRepair(handle)
            if status >= 0:
                status = lib.veskDiagnose(handle)
        if status > 1 and not self.value("force-output"):
            status = -1
        if status >= 0 and self.value("markup"):
            output_file = doc.option_text("output-file")
            sys.stdout.flush()
            if self.value("write-back") and path is not None:
                lib.veskSaveFile(handle, os.fsencode(path))
            elif output_file:
                lib.veskSaveFile(handle, os.fsencode(output_file))
            else:
                lib.veskSaveStdout(handle)
        errors, warnings = lib.veskErrorCount(handle), lib.veskWarningCount(handle)
        self.errors += errors
        self.warnings += warnings
        if not read:
            self.unreadable = True
        # Accessibility findings raise the exit status as warnings do.
        access = lib.veskAccessWarningCount(handle)
        found = access - self.access_seen if access >= self.access_seen else 0
        self.access_seen = access
        if not checking:
            self.unchecked_warnings += warnings + found
        would_change = checking and any(m.key == "STRING_WOULD_CHANGE" for m in doc.messages[first:])
        if would_change:
            self.changed += 1
        del doc.messages[:]
        tally = self.checked if checking else self.written_back if writing_back else None
        if tally is None:
            return
        if not read or errors > 0:
            tally[2] += 1
        elif would_change or (writing_back and not checking and before is not None and self._differs(path, before)):
            tally[0] += 1
        else:
            tally[1] += 1

    @staticmethod
    def _differs(path: str, before: bytes) -> bool:
        try:
            with open(path, "rb") as f:
                return f.read() != before
        except OSError:
            return True

    def process_named(self, names: List[str]) -> None:
        for name in names:
            if not os.path.isdir(name):
                self.process(name)
                continue
            xml = bool(self.value("input-xml"))
            to_one_file = (bool(self.doc.option_text("output-file")) and self.value("markup") and
                           not self.value("write-back") and not self.value("check-formatted"))
            if to_one_file:
                documents = vesk.walk_documents(name, xml, unreadable=lambda folder: None)
                if next(documents, None) is not None and next(documents, None) is not None:
                    self.say(vesk.TC_STRING_FOLDER_ONE_OUTPUT, "Document", name)
                    self.unreadable = True
                    continue
            found = 0
            failed = []

            def unreadable(folder: str) -> None:
                failed.append(folder)
                self.say(vesk.TC_STRING_FOLDER_UNREADABLE, "Document", folder)
                self.unreadable = True

            for path in vesk.walk_documents(name, xml, unreadable=unreadable):
                found += 1
                self.process(path)
            if found == 0 and not failed:
                self.say(vesk.TC_STRING_FOLDER_EMPTY, "Document", name)
                self.unreadable = True

    def finish(self) -> int:
        if self.to_stderr and self.errors == 0 and not self.value("quiet") and self.value("message-format") != 1:
            sys.stderr.write("\n")
            sys.stderr.flush()
        if self.errors + self.warnings > 0:
            self.lib.veskReportFootnotes(self.doc._handle)
        self.lib.veskReportGeneralInfo(self.doc._handle)
        for tally, code in ((self.checked, vesk.TC_STRING_CHECK_SUMMARY),
                            (self.written_back, vesk.TC_STRING_MODIFY_SUMMARY)):
            if sum(tally) > 1 and not self.value("quiet"):
                self.say(code, "Summary", *tally)
        self.doc.close()
        if self.errors > 0 or self.unreadable:
            return 2
        if self.unchecked_warnings > 0 or self.changed > 0:
            return 1
        return 0


def main(argv: Optional[List[str]] = None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    steps = _command.read_arguments(argv)
    run = Run()
    doc, lib = run.doc, run.lib
    files: List[str] = []
    for step in steps:
        if step.kind != "file" and files:
            run.process_named(files)
            files = []
        if step.kind == "file":
            files.append(step.value)
        elif step.kind == "option":
            try:
                doc.set_option(step.name, step.value if step.value is not None else "")
            except vesk.OptionError:
                pass
        elif step.kind == "indent":
            doc.set_option("indent", "auto")
            if doc.option_value("indent-spaces") == 0:
                doc.set_option("indent-spaces", 2)
        elif step.kind == "encoding":
            lib.veskSetEncoding(doc._handle, step.value.encode())
        elif step.kind == "config":
            lib.veskLoadConfig(doc._handle, os.fsencode(step.value))
        elif step.kind == "language":
            lib.veskSelectLanguage(step.value.encode())
        elif step.kind == "error-file":
            run.to_stderr = False
            lib.veskOpenMessageFile(doc._handle, os.fsencode(step.value))
        elif step.kind == "unknown":
            sys.stderr.write(vesk.console_text(845) % step.value + "\n")  # TC_STRING_UNKNOWN_OPTION
        elif step.kind == "version":
            print("HTML Vesk version %s" % vesk.library_version() if not lib.veskPlatformName()
                  else "HTML Vesk for %s version %s" % (lib.veskPlatformName().decode(), vesk.library_version()))
            return 0
        elif step.kind == "help":
            _command.print_help("python3 -m vesk")
            return 0
    if files:
        run.process_named(files)
    # Standard input when no file name was given, or when options follow the last one.
    if not steps or steps[-1].kind != "file":
        run.process(None)
    sys.stdout.flush()
    return run.finish()


if __name__ == "__main__":
    sys.exit(main())
