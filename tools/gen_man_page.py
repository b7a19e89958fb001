#!/usr/bin/env python3
"""Writes the manual page vesk.1 from the command's own listings.

Usage: tools/gen_man_page.py --vesk PATH --output FILE

The switches come from `vesk -xml-help`, the configuration options from `vesk -xml-config`,
both run with a clean environment (no HTML_VESK file, the C locale), so the page is in
English and describes every option with its default value. Standard library only.
"""
import argparse
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# The switch groups of -xml-help, in the order the command's help prints them.
SWITCH_GROUPS = [
    ("file-manip", "File manipulation"),
    ("process-directives", "Processing directives"),
    ("char-encoding", "Character encodings"),
    ("misc", "Miscellaneous"),
    ("xml", "XML"),
]

# The option categories of -xml-config.
CATEGORIES = [
    ("VeskDiagnostics", "Diagnostics"),
    ("VeskDisplay", "Display"),
    ("VeskDocumentIO", "Document input and output"),
    ("VeskEncoding", "Encoding"),
    ("VeskFileIO", "File input and output"),
    ("VeskMarkupCleanup", "Markup cleanup"),
    ("VeskMarkupEntities", "Entities"),
    ("VeskMarkupRepair", "Markup repair"),
    ("VeskMarkupTeach", "Markup teaching"),
    ("VeskMarkupXForm", "Markup transformation"),
    ("VeskPrettyPrint", "Pretty printing"),
]


def run_listing(vesk, switch):
    env = {k: v for k, v in os.environ.items()
           if k != "HTML_VESK" and not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    env["LC_ALL"] = "C"
    p = subprocess.run([vesk, switch], capture_output=True, env=env, stdin=subprocess.DEVNULL)
    if p.returncode != 0:
        sys.exit("gen_man_page: %s %s ended with status %d" % (vesk, switch, p.returncode))
    return p.stdout.decode("utf-8", "replace")


def parse_listing(text, switch):
    """The root element of a listing, or None when the command printed nothing."""
    if not text.strip():
        return None
    try:
        return ET.fromstring(text.encode("utf-8"))
    except ET.ParseError as e:
        sys.exit("gen_man_page: the %s listing is not well-formed: %s" % (switch, e))


def escape(text):
    """Text for a roff line: backslashes printed as such, hyphens as minus signs that a
    terminal shows as "-" (so option names can be copied)."""
    text = text.replace("\\", "\\e")
    return text.replace("-", "\\-")


def guard(line):
    """A line that starts with a control character would be read as a request."""
    return "\\&" + line if line.startswith((".", "'")) else line


def inline(element):
    """The text of an option description: its small markup as fonts and line breaks."""
    parts = []

    def walk(node):
        tag = node.tag.lower() if isinstance(node.tag, str) else ""
        font = {"code": "B", "strong": "B", "b": "B", "var": "I", "em": "I", "i": "I"}.get(tag)
        if tag == "br":
            parts.append("\n.br\n")
        if font:
            parts.append("\\f" + font)
        if node.text:
            parts.append(escape(node.text))
        for child in node:
            walk(child)
            if child.tail:
                parts.append(escape(child.tail))
        if font:
            parts.append("\\fR")

    if element is not None:
        if element.text:
            parts.append(escape(element.text))
        for child in element:
            walk(child)
            if child.tail:
                parts.append(escape(child.tail))
    text = "".join(parts)
    # A break in a description ends a paragraph, as on the console: the paragraphs become
    # blocks of their own within the option's entry, their white space one blank each.
    out = []
    for chunk in text.split("\n.br\n"):
        chunk = re.sub(r"\s+", " ", chunk).strip()
        if not chunk:
            continue
        if out:
            out.append(".sp")
        out.append(guard(chunk))
    return out


def plain(element):
    return "".join(element.itertext()).strip() if element is not None else ""


def switch_entries(root):
    groups = {}
    for option in root.findall("option"):
        names = [plain(n) for n in option.findall("name")]
        groups.setdefault(option.get("class", ""), []).append({
            "names": names,
            "description": plain(option.find("description")),
            "eqconfig": plain(option.find("eqconfig")),
        })
    return groups


def format_switch_name(name):
    """"-output <file>" as the switch in bold and its argument in italics."""
    m = re.match(r"^(\S+)(?:\s+(.*))?$", name)
    if not m:
        return escape(name)
    text = "\\fB\\%" + escape(m.group(1)) + "\\fR"
    if m.group(2):
        text += " \\fI" + escape(m.group(2)) + "\\fR"
    return text


def write_page(out, help_root, config_root):
    listing = config_root if config_root is not None else help_root
    version = listing.get("version", "") if listing is not None else ""
    w = out.append
    w('.TH VESK 1 "2017-11-25" "vesk %s" "User Commands"' % escape(version))
    w(".SH NAME")
    w("vesk \\- repair, clean and pretty\\-print HTML, XHTML and XML documents")
    w(".SH SYNOPSIS")
    w(".B vesk")
    w("[\\fIoption\\fR ...] [\\fIfile\\fR ...] [\\fIoption\\fR ...] [\\fIfile\\fR ...]")
    w(".SH DESCRIPTION")
    w(".B vesk")
    w("reads each named file (standard input when no file name remains), repairs its markup, "
      "and writes the corrected document, indented and wrapped as the options ask, to standard "
      "output. Every problem it finds is reported on standard error as a message with its line "
      "and column; a summary follows each document.")
    w(".PP")
    w("Arguments are processed from left to right: an option applies to every file named after "
      "it. Options are given as switches (below), as \\fB\\-\\-\\fR\\fIname value\\fR pairs with "
      "the name of a configuration option, or in a configuration file of \\fIname\\fB:\\fR "
      "\\fIvalue\\fR lines read with \\fB\\-config\\fR \\fIfile\\fR.")
    w(".PP")
    w("A document with errors is not written unless \\fBforce\\-output\\fR is set.")
    w(".SS Folders")
    w("A folder named as an input stands for the documents under it: the files ending in "
      "\\fB.html\\fR, \\fB.htm\\fR or \\fB.xhtml\\fR (and \\fB.xml\\fR with \\fB\\-xml\\fR), "
      "found in it and in the folders under it in the byte order of their names (a folder's "
      "documents where its name falls), each processed as if named in turn, with "
      "\\fB\\-\\-check\\fR, \\fB\\-modify\\fR and \\fB\\-\\-jobs\\fR as for named files. "
      "Folders whose names start with a dot and symbolic links to folders are passed over. "
      "A folder without a document is reported and makes the exit status 2; "
      "\\fB\\-output\\fR with a folder of more than one document is refused (for files named "
      "one by one the last one written stays in the file).")
    w(".PP")
    w("With more than one document, \\fB\\-\\-check\\fR and \\fB\\-modify\\fR end with one "
      "line on standard error that counts the documents that would change (or changed), those "
      "unchanged and those with errors or not read; \\fB\\-quiet\\fR leaves it out.")

    w(".SH OPTIONS")
    groups = switch_entries(help_root) if help_root is not None else {}
    known = [g for g, _ in SWITCH_GROUPS]
    order = SWITCH_GROUPS + [(g, g) for g in groups if g not in known]
    for group, title in order:
        entries = groups.get(group)
        if not entries:
            continue
        w('.SS "%s"' % title)
        for entry in entries:
            w(".TP")
            w(guard(", ".join(format_switch_name(n) for n in entry["names"])))
            w(guard(escape(re.sub(r"\s+", " ", entry["description"]))))
            if entry["eqconfig"]:
                w(".br")
                w("Same as the configuration line \\fB%s\\fR." % escape(entry["eqconfig"]))

    w(".SH CONFIGURATION OPTIONS")
    w("Each option is set with \\fB\\-\\-\\fR\\fIname value\\fR on the command line or a "
      "\\fIname\\fB:\\fR \\fIvalue\\fR line in a configuration file. Names are compared "
      "without regard to case.")
    categories = {}
    if config_root is not None:
        for option in config_root.findall("option"):
            categories.setdefault(option.get("class", ""), []).append(option)
    known = [c for c, _ in CATEGORIES]
    order = CATEGORIES + [(c, c) for c in categories if c not in known]
    for category, title in order:
        options = categories.get(category)
        if not options:
            continue
        w('.SS "%s"' % title)
        for option in options:
            name = plain(option.find("name"))
            kind = plain(option.find("type"))
            default = option.find("default")
            w(".TP")
            head = "\\fB\\%%%s\\fR \\fI%s\\fR" % (escape(name), escape(kind))
            if default is not None and plain(default):
                head += " (default: %s)" % escape(plain(default))
            w(guard(head))
            description = inline(option.find("description"))
            out.extend(description if description else ["(not documented)"])
            # Values, switches and related options in a block of their own.
            facts = []
            example = plain(option.find("example"))
            if example:
                facts.append(guard("Values: " + escape(example)))
            consoles = [plain(e) for e in option.findall("eqconsole") if plain(e)]
            if consoles:
                facts.append("Switches: " + ", ".join("\\fB%s\\fR" % escape(c) for c in consoles))
            related = [plain(e) for e in option.findall("seealso") if plain(e)]
            if related:
                facts.append("See also: " + ", ".join("\\fB\\%%%s\\fR" % escape(r) for r in related))
            for i, fact in enumerate(facts):
                w(".sp" if i == 0 else ".br")
                w(fact)

    w(".SH ENVIRONMENT")
    w(".TP")
    w(".B HTML_VESK")
    w("A configuration file read before the command line.")
    w(".TP")
    w(".B HOME")
    w("Stands for a leading \\fB~/\\fR in configuration file names.")
    w(".TP")
    w(".BR LANG \", \" LC_ALL")
    w("Choose the language of the messages, unless \\fB\\-language\\fR does.")
    w(".SH EXIT STATUS")
    w("2 when any document had errors, 1 when any had warnings, 0 otherwise.")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vesk", required=True, help="the vesk command")
    parser.add_argument("--output", required=True, help="the page to write")
    args = parser.parse_args()
    help_root = parse_listing(run_listing(args.vesk, "-xml-help"), "-xml-help")
    config_root = parse_listing(run_listing(args.vesk, "-xml-config"), "-xml-config")
    out = []
    write_page(out, help_root, config_root)
    text = "\n".join(out) + "\n"
    tmp = args.output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, args.output)


if __name__ == "__main__":
    main()
