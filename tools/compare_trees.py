#!/usr/bin/python3
"""Compares the tree a browser builds from each document with the one it builds from a tool's
output, both read by html5lib (Debian's python3-html5lib), an HTML parser that follows the
browsers' parsing algorithm and is independent of ours.

Usage: tools/compare_trees.py [--vesk VESK] [--options "OPTIONS"] [--tool NAME=COMMAND]...
                              [--no-peers] [--corpus DIR]... [--markdown FILE] [--details N]

Each tool runs as `COMMAND FILE`, its standard output being the document it made and its
standard error its messages. By default the tools are vesk (build/vesk, run with
--force-output yes and the given options), `xmllint --html --format` and `hxnormalize -x`; a
tool that is not installed is left out. The documents are the files of each DIR (default:
pages/, docs/ and html5lib/ of ../shared/corpus next to the project root).

A document that declares no encoding is read as UTF-8, as vesk reads it (and writes it).
Each tree is flattened to a sequence of start tags (with their attributes), end tags, text
and comments, and the two sequences are compared. What a browser shows the same way, and the
changes vesk makes on purpose, are left out of the comparison:
  - white space as a browser lays it out: runs become one space, a space at the edge of an
    inline element or beside a comment counts as outside it, and one at the start or end of
    a line (beside an element that is not inline, br included) goes; in pre, textarea,
    listing and plaintext text stays as it is; the doctype is left out;
  - empty elements: an element with no comment, no text other than white space and no child
    element that stays is left out, on both sides (pruning them is vesk's own repair), unless
    it is void, has an attribute, or is one of those whose emptiness shows (td, th, textarea,
    iframe, ...); one that is not inline still parts the words on either side of it;
  - the title when empty (vesk infers one), the generator meta and the charset declaration
    (rewritten to match the output encoding), the namespace declared on html; in scripts and styles, the CDATA section behind
    comments that XHTML output wraps them in, and `<\\/` for `</` (escape-scripts); tabs in
    preformatted text against the spaces they become;
  - attribute values: white space normalised, the case of colours and of keyword values,
    URLs compared without their escapes, a boolean attribute written bare or as its name;
    an id or a name, or both of the same value (anchor-as-name), count as one anchor, and a
    lang beside an xml:lang of the same value as the xml:lang alone.

A document whose sequences still differ counts as changed. For vesk, a changed document
counts as reported when each difference names an element that one of vesk's messages names
(as `<b>` or `</b>`), or text that a message quotes, or is a processing instruction (which
a browser reads as a comment) that a message mentions.

Prints a table per tool (documents, the same tree, changed, and for vesk changed and not
reported), and writes it as Markdown with --markdown; --details N prints the first N
differences of each changed document. With --strict the exit status is 1 when vesk changes
a document's tree without reporting it, and 77 (skipped) when html5lib or the documents are
missing.
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import urllib.parse
from concurrent.futures import ThreadPoolExecutor

try:
    import html5lib
except ImportError:
    print("html5lib is missing: apt-get install python3-html5lib (Debian's package, for /usr/bin/python3)",
          file=sys.stderr)
    sys.exit(77 if "--strict" in sys.argv else 1)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def teach_newer_rules():
    """Debian 12's html5lib (1.1) predates the browsers' rule that `dialog` and `search` are
    blocks like `div`: their start tag closes an open p, their end tag closes what they hold.
    Without it, the reference tree keeps `<p>foo<dialog>` nested where a browser (and vesk)
    closes the p, and the difference is the reference parser's age, not a change vesk made.
    Newer versions, which know the rule, are left as they are."""
    try:
        in_body = html5lib.html5parser.getPhases(False)["inBody"]
        # The class's own dispatch tables (dicts of functions), not the bound views that
        # attribute access gives.
        starts, ends = vars(in_body)["startTagHandler"], vars(in_body)["endTagHandler"]
    except (AttributeError, KeyError, TypeError):
        return
    for name in ("dialog", "search"):
        if name not in starts and "div" in starts:
            dict.__setitem__(starts, name, dict.__getitem__(starts, "div"))
        if name not in ends and "div" in ends:
            dict.__setitem__(ends, name, dict.__getitem__(ends, "div"))


teach_newer_rules()

INLINE = {"a", "abbr", "acronym", "b", "bdi", "bdo", "big", "blink", "button", "cite", "code", "data", "del",
          "dfn", "em", "font", "i", "img", "input", "ins", "kbd", "label", "mark", "nobr", "q", "rb", "rp", "rt",
          "rtc", "ruby", "s", "samp", "select", "small", "span", "strike", "strong", "sub", "sup", "time", "tt",
          "u", "var", "wbr", "object", "embed", "audio", "video", "canvas", "svg", "math", "meter",
          "output", "progress", "textarea", "map", "area", "picture", "iframe", "slot", "image"}
# Inline elements that hold text rather than stand for a box of their own: white space
# moves across their tags.
TRANSPARENT = {"a", "abbr", "acronym", "b", "bdi", "bdo", "big", "blink", "cite", "code", "data", "del", "dfn",
               "em", "font", "i", "ins", "kbd", "label", "mark", "nobr", "q", "s", "samp", "small", "span",
               "strike", "strong", "sub", "sup", "time", "tt", "u", "var"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track",
        "wbr", "basefont", "bgsound", "frame", "keygen", "isindex", "spacer", "image"}
SHOWS_EMPTY = {"td", "th", "textarea", "iframe", "canvas", "video", "audio", "object", "script", "select",
               "option", "tr", "html", "head", "body", "frameset", "noframes", "noscript", "template"}
VERBATIM = {"pre", "textarea", "listing", "plaintext", "xmp"}
COLOURS = {"color", "bgcolor", "text", "link", "vlink", "alink"}
URLS = {"href", "src", "action", "cite", "longdesc", "usemap", "background", "codebase", "data", "profile",
        "poster", "formaction", "manifest"}
KEYWORDS = {"align", "valign", "type", "method", "shape", "dir", "scope", "clear", "frame", "rules", "nowrap",
            "checked", "selected", "disabled", "readonly", "multiple", "compact", "noshade", "defer", "async",
            "enctype", "target", "language", "scrolling", "frameborder"}
BOOLEAN = {"checked", "selected", "disabled", "readonly", "multiple", "compact", "noshade", "nowrap", "defer",
           "async", "hidden", "required", "autofocus", "novalidate", "formnovalidate", "ismap", "declare",
           "noresize", "autoplay", "controls", "loop", "muted", "open", "reversed", "default", "itemscope"}


def local(tag):
    """An element's name without its namespace, and whether it is an HTML element."""
    if tag.startswith("{"):
        ns, name = tag[1:].split("}", 1)
        return name, ns == "http://www.w3.org/1999/xhtml"
    return tag, True


def attribute_value(name, value):
    value = " ".join(value.split())
    if name in BOOLEAN and value.lower() in ("", name):
        return ""
    if name in COLOURS or name in KEYWORDS:
        return value.lower()
    if name in URLS:
        return urllib.parse.unquote(value)
    if name == "style":
        return ";".join(p.strip().replace(" :", ":").replace(": ", ":") for p in value.split(";") if p.strip())
    return value


def attributes(element):
    attrs = {}
    for key, value in element.attrib.items():
        name = key.split("}", 1)[1] if key.startswith("{") else key
        attrs[name.lower()] = attribute_value(name.lower(), value)
    # An id beside a name of the same value, and a lang beside an xml:lang, are added on
    # purpose: one anchor, one language.
    if "id" in attrs or "name" in attrs:
        if "id" not in attrs or "name" not in attrs or attrs["id"] == attrs["name"]:
            anchor = attrs.pop("id", None)
            attrs["id|name"] = attrs.pop("name", anchor)
    if element.tag == "html":
        attrs.pop("xmlns", None)  # XHTML output declares the namespace
    if "xml:lang" in attrs and attrs.get("lang") == attrs["xml:lang"]:
        del attrs["lang"]
    return tuple(sorted(attrs.items()))


def script_text(value):
    """A script or style without what XHTML output wraps it in (CDATA sections behind
    comments) and with `<\\/` read as `</` (escape-scripts)."""
    if not value:
        return value
    value = re.sub(r"(//|/\*)\s*<!\[CDATA\[\s*(\*/)?|(//|/\*)\s*\]\]>\s*(\*/)?", " ", value)
    return value.replace("<\\/", "</")


def is_empty(element):
    """No text but white space, and no child that stays: a list of empty items is as empty
    as the items, which vesk prunes with it."""
    if (element.text or "").strip():
        return False
    for child in element:
        if not isinstance(child.tag, str):
            return False  # a comment
        name, html = local(child.tag)
        if not leaves_out(child, name, html) or (child.tail or "").strip():
            return False
    return True


def leaves_out(element, name, html):
    if not html:
        return False
    if name == "meta":
        a = {k.lower(): v.lower() for k, v in element.attrib.items()}
        return a.get("name") == "generator" or "charset" in a or a.get("http-equiv") == "content-type"
    if name == "title":
        return not (element.text or "").strip() and not len(element)
    if name in VOID or name in SHOWS_EMPTY or element.attrib:
        return False
    return is_empty(element)


def flatten(root):
    """The tree as a list of events: ('<', name, attributes), ('>', name), ('t', text),
    ('c', comment), ('b',) where a block was left out."""
    events = []

    def text(value, verbatim):
        if value:
            # Tabs in preformatted text become spaces unless keep-tabs is set.
            value = "\n".join(line.expandtabs(8) for line in value.split("\n")) if verbatim else \
                re.sub(r"[ \t\n\f\r]+", " ", value)
            events.append(("t", value, verbatim))

    def walk(element, verbatim):
        if not isinstance(element.tag, str):  # a comment (or a processing instruction)
            events.append(("c", " ".join((element.text or "").split())))
        else:
            name, html = local(element.tag)
            if leaves_out(element, name, html):
                # What follows the element stays; an empty block still parts the words
                # on either side of it, as the space vesk leaves where it prunes one.
                if name not in INLINE and name not in ("meta", "title") and not verbatim:
                    events.append(("b",))
                text(element.tail, verbatim)
                return
            inner = verbatim or (html and name in VERBATIM)
            events.append(("<", name, attributes(element)))
            if html and name in ("script", "style"):
                text(script_text(element.text), inner)
            else:
                text(element.text, inner)
            for child in element:
                walk(child, inner)
            events.append((">", name))
        text(element.tail, verbatim)

    walk(root, False)
    return tidy(events)


def tidy(events):
    """Drops the white space a browser does not show, and puts what it shows in one place: a
    space at the edge of an inline element (or beside a comment) moves out of it, spaces that
    meet become one, and a space at the start or end of a line (beside an element that is not
    inline, or at either end of the document) goes."""
    tokens = []  # events, with each collapsible text split into ('w', word) and ('s',)
    for e in events:
        if e[0] == "t" and not e[2]:
            for piece in re.split(r"( )", e[1]):
                if piece == " ":
                    tokens.append(("s",))
                elif piece:
                    tokens.append(("w", piece))
        elif e[0] == "t":
            tokens.append(("t", e[1]))
        elif e[0] == "b":
            tokens.append(e)
        else:
            tokens.append(e)

    # A left-out block parts two words; anywhere else it stands for nothing.
    def word_beside(i, step):
        while 0 <= i < len(tokens) and tokens[i][0] in "<>cbs" and not (
                tokens[i][0] in "<>" and tokens[i][1] not in INLINE):
            i += step
        return 0 <= i < len(tokens) and tokens[i][0] in "wt"

    tokens = [("s",) if e == ("b",) and word_beside(i - 1, -1) and word_beside(i + 1, 1) else e
              for i, e in enumerate(tokens) if e != ("b",) or (word_beside(i - 1, -1) and word_beside(i + 1, 1))]

    def inline_start(e):
        return e[0] == "<" and e[1] in TRANSPARENT

    def inline_end(e):
        return e[0] == ">" and e[1] in TRANSPARENT

    changed = True
    while changed:
        changed = False
        for i in range(len(tokens) - 1):
            a, b = tokens[i], tokens[i + 1]
            # A space after an inline start tag or a comment goes before it; one before an
            # inline end tag goes after it.
            if b == ("s",) and (inline_start(a) or a[0] == "c"):
                tokens[i], tokens[i + 1] = b, a
                changed = True
            elif a == ("s",) and inline_end(b):
                tokens[i], tokens[i + 1] = b, a
                changed = True

    def breaks(e):
        return e is None or (e[0] in "<>" and e[1] not in INLINE)

    out = []
    for i, e in enumerate(tokens):
        if e == ("s",):
            # Back over inline tags and comments to what the space follows.
            j = len(out) - 1
            while j >= 0 and (inline_start(out[j]) or inline_end(out[j]) or out[j][0] == "c"):
                j -= 1
            before = out[j] if j >= 0 else None
            if before == ("s",) or breaks(before):
                continue
            k = i + 1
            while k < len(tokens) and (inline_start(tokens[k]) or inline_end(tokens[k]) or tokens[k][0] == "c"
                                       or tokens[k] == ("s",)):
                k += 1
            if breaks(tokens[k] if k < len(tokens) else None):
                continue
        out.append(e)

    joined = []
    for e in out:
        if e[0] in "ws":
            piece = e[1] if e[0] == "w" else " "
            if joined and joined[-1][0] == "t":
                joined[-1] = ("t", joined[-1][1] + piece)
            else:
                joined.append(("t", piece))
        elif e[0] == "t" and joined and joined[-1][0] == "t":
            joined[-1] = ("t", joined[-1][1] + e[1])
        else:
            joined.append(e)
    return joined


def parse(data):
    # A document that declares no encoding is read as UTF-8, as vesk reads it and writes it.
    return html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False, default_encoding="utf-8",
                         useChardet=False)


def show(e):
    if e[0] == "<":
        attrs = "".join(f' {k}="{v}"' for k, v in e[2])
        return f"<{e[1]}{attrs}>"
    if e[0] == ">":
        return f"</{e[1]}>"
    if e[0] == "c":
        return f"<!--{e[1]}-->"
    return repr(e[1])


def differences(a, b):
    """The stretches where the two event lists part: (events of a, events of b, the event
    before them)."""
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    return [(a[i1:i2], b[j1:j2], a[i1 - 1] if i1 else None)
            for op, i1, i2, j1, j2 in matcher.get_opcodes() if op != "equal"]


def reported(diff, messages):
    events = diff[0] + diff[1]
    before = diff[2]
    # A title or textarea whose end tag never comes ends where its text stops, and the
    # repair says so: what a browser would have swallowed into it stays outside.
    if before and before[0] in "<>" and before[1] in ("title", "textarea") and f"missing </{before[1]}>" in messages:
        return True
    if events and all(e[0] == "t" for e in events):
        # A character a numeric reference gave that the reader discarded or replaced: the
        # message gives its number.
        old, new = "".join(e[1] for e in diff[0]), "".join(e[1] for e in diff[1])
        changed = [c for op, i1, i2, j1, j2 in difflib.SequenceMatcher(None, old, new, autojunk=False).get_opcodes()
                   if op != "equal" for c in old[i1:i2] + new[j1:j2]]
        if changed and all(re.search(rf"character reference {ord(c)}\b", messages) for c in changed):
            return True
    if events and all(e[0] == "c" for e in events):
        # What a browser makes of a processing instruction is a comment.
        return all(e[1].startswith("?") for e in events) and (
            "XML declaration" in messages or "processing instruction" in messages)
    names = {e[1] for e in events if e[0] in "<>"}
    if names:
        return any(f"<{n}>" in messages or f"</{n}>" in messages or f"<{n} " in messages for n in names)
    words = [w for e in events if e[0] == "t" for w in e[1].split()]
    return bool(words) and all(w in messages for w in words)


def run_tool(command, path):
    env = {k: v for k, v in os.environ.items() if k not in ("HTML_VESK", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "C"
    try:
        p = subprocess.run(command + [path], capture_output=True, timeout=300, env=env)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, str(e)
    return p.stdout, p.stderr.decode("utf-8", "replace")


def compare(command, path, is_vesk):
    with open(path, "rb") as f:
        raw = f.read()
    out, messages = run_tool(command, path)
    if out is None or not out.strip():
        return None
    before, after = flatten(parse(raw)), flatten(parse(out))
    diffs = differences(before, after)
    unreported = [d for d in diffs if not (is_vesk and reported(d, messages))]
    return diffs, unreported


def main():
    corpus = os.path.join(ROOT, "..", "shared", "corpus")
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--vesk", default=os.path.join(ROOT, "build", "vesk"))
    ap.add_argument("--options", default="", help="options for vesk beyond the defaults")
    ap.add_argument("--tool", action="append", default=[], metavar="NAME=COMMAND",
                    help="a tool to measure instead of the default peers (repeatable)")
    ap.add_argument("--no-peers", action="store_true", help="measure vesk alone")
    ap.add_argument("--corpus", action="append", metavar="DIR",
                    help="a folder of documents (repeatable; default pages, docs and html5lib of the corpus)")
    ap.add_argument("--markdown", help="also write the table as Markdown to this file")
    ap.add_argument("--details", type=int, default=0, help="differences to print per changed document")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--strict", action="store_true", help="exit 1 when vesk changes a tree without a message")
    opts = ap.parse_args()

    if not os.path.exists(opts.vesk):
        sys.exit(f"no vesk command at {opts.vesk}")
    folders = opts.corpus or [os.path.join(corpus, d) for d in ("pages", "docs", "html5lib")]
    folders = [d for d in folders if os.path.isdir(d)]
    if not folders:
        print("no documents to compare", file=sys.stderr)
        sys.exit(77 if opts.strict else 1)
    vesk_label = f"vesk {opts.options}".strip()
    tools = [(vesk_label, [opts.vesk, "-q", "--force-output", "yes"] + shlex.split(opts.options), True)]
    peers = [t.split("=", 1) for t in opts.tool] if opts.tool else [
        ("xmllint --html --format", "xmllint --html --format"), ("hxnormalize -x", "hxnormalize -x")]
    for name, command in ([] if opts.no_peers else peers):
        words = command.split()
        if shutil.which(words[0]):
            tools.append((name, words, False))
        else:
            print(f"{name}: not installed, left out", file=sys.stderr)

    rows = []
    unreported_total = 0
    with ThreadPoolExecutor(opts.jobs) as pool:
        for folder in folders:
            files = sorted(os.path.join(folder, n) for n in os.listdir(folder)
                           if not n.endswith(".md") and os.path.getsize(os.path.join(folder, n)) > 0)
            for name, command, is_vesk in tools:
                results = list(pool.map(lambda p: compare(command, p, is_vesk), files))
                same = changed = unreported = failed = 0
                for path, result in zip(files, results):
                    if result is None:
                        failed += 1
                        continue
                    diffs, unrep = result
                    if not diffs:
                        same += 1
                        continue
                    changed += 1
                    unreported += bool(unrep)
                    if is_vesk and unrep:
                        unreported_total += 1
                    if opts.details:
                        print(f"{name}, {os.path.relpath(path, corpus)}: {len(diffs)} difference(s)"
                              f"{'' if unrep or not is_vesk else ', all reported'}")
                        for a, b, before in (unrep or diffs)[:opts.details]:
                            print("   after: ", show(before)[:100] if before else "(the start)")
                            print("   input: ", " ".join(show(e) for e in a)[:300] or "(nothing)")
                            print("   output:", " ".join(show(e) for e in b)[:300] or "(nothing)")
                rows.append((os.path.basename(folder), name, len(files), same, changed,
                             unreported if is_vesk else None, failed))

    lines = ["| documents | tool | files | same tree | changed | changed, not reported | no output |",
             "|---|---|---:|---:|---:|---:|---:|"]
    for folder, name, files, same, changed, unreported, failed in rows:
        lines.append(f"| {folder} | {name} | {files} | {same} | {changed} | "
                     f"{'-' if unreported is None else unreported} | {failed} |")
    table = "\n".join(lines)
    print(table)
    if opts.markdown:
        with open(opts.markdown, "w", encoding="utf-8") as f:
            f.write(table + "\n")
    if opts.strict and unreported_total:
        sys.exit(1)


if __name__ == "__main__":
    main()
