#!/usr/bin/env python3
"""Generates library/encoding/single_byte_tables.inc: the single-byte encodings a web page
may declare that have no built-in decoder (windows-1252, ISO-8859-15 and macintosh have
one), each as the code point of every byte from 0x80 (bytes below are ASCII in all of them).

The tables come from Python's own codecs, which are fixed for a Python version and do not
depend on the machine. Where those differ from the web's index of the encoding, the index
wins; the differences are patched here, each with its reason:

  windows-1255  0xCA is U+05BA (HEBREW POINT HOLAM HASER FOR VAV); the codec, made from
                an older table of the code page, leaves the byte undefined.
  KOI8-U        0xAE is U+045E and 0xBE is U+040E (the short U of Belarusian, as in
                KOI8-RU); the codec has box-drawing characters there.
  ISO-8859-8-I  the same bytes as ISO-8859-8; only the display order of the text differs,
                which a decoder does not see.

Bytes the codec leaves undefined stay undefined (0 in the table): reading one is a decoding
error. Those from 0xA0 up are exactly the bytes the web's index leaves unmapped too (the
lists below are checked against the codecs). Those from 0x80 to 0x9F occur only in
windows-874 and windows-1250 to windows-1258, whose code pages leave them undefined; the
web's index fills them with the C1 control of the same value, but a page that holds one is
far more likely damaged or mislabelled than meant to carry an invisible control, so they
are reported as invalid bytes, as they always have been here.

Usage: tools/gen_single_byte.py [output-path]
"""

import sys
from pathlib import Path

# (web name, C++ table name, Python codec); in the order of the label table.
ENCODINGS = [
    ("IBM866", "kIbm866", "cp866"),
    ("ISO-8859-2", "kIso8859_2", "iso8859_2"),
    ("ISO-8859-3", "kIso8859_3", "iso8859_3"),
    ("ISO-8859-4", "kIso8859_4", "iso8859_4"),
    ("ISO-8859-5", "kIso8859_5", "iso8859_5"),
    ("ISO-8859-6", "kIso8859_6", "iso8859_6"),
    ("ISO-8859-7", "kIso8859_7", "iso8859_7"),
    ("ISO-8859-8", "kIso8859_8", "iso8859_8"),
    ("ISO-8859-10", "kIso8859_10", "iso8859_10"),
    ("ISO-8859-13", "kIso8859_13", "iso8859_13"),
    ("ISO-8859-14", "kIso8859_14", "iso8859_14"),
    ("ISO-8859-16", "kIso8859_16", "iso8859_16"),
    ("KOI8-R", "kKoi8R", "koi8_r"),
    ("KOI8-U", "kKoi8U", "koi8_u"),
    ("windows-874", "kWindows874", "cp874"),
    ("windows-1250", "kWindows1250", "cp1250"),
    ("windows-1251", "kWindows1251", "cp1251"),
    ("windows-1253", "kWindows1253", "cp1253"),
    ("windows-1254", "kWindows1254", "cp1254"),
    ("windows-1255", "kWindows1255", "cp1255"),
    ("windows-1256", "kWindows1256", "cp1256"),
    ("windows-1257", "kWindows1257", "cp1257"),
    ("windows-1258", "kWindows1258", "cp1258"),
    ("x-mac-cyrillic", "kXMacCyrillic", "mac_cyrillic"),
]

# Encodings read with another's table.
ALIASES = [("ISO-8859-8-I", "ISO-8859-8")]

PATCHES = {
    "windows-1255": {0xCA: 0x05BA},
    "KOI8-U": {0xAE: 0x045E, 0xBE: 0x040E},
}


def span(first, last):
    return list(range(first, last + 1))


# The bytes from 0xA0 that the web's index leaves unmapped, per encoding (none elsewhere).
UNMAPPED_HIGH = {
    "ISO-8859-3": [0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0],
    "ISO-8859-6": span(0xA1, 0xA3) + span(0xA5, 0xAB) + span(0xAE, 0xBA) + span(0xBC, 0xBE) + [0xC0]
    + span(0xDB, 0xDF) + span(0xF3, 0xFF),
    "ISO-8859-7": [0xAE, 0xD2, 0xFF],
    "ISO-8859-8": [0xA1] + span(0xBF, 0xDE) + [0xFB, 0xFC, 0xFF],
    "windows-874": span(0xDB, 0xDE) + span(0xFC, 0xFF),
    "windows-1253": [0xAA, 0xD2, 0xFF],
    "windows-1255": span(0xD9, 0xDF) + [0xFB, 0xFC, 0xFF],
    "windows-1257": [0xA1, 0xA5],
}

# Rows the result must have, from the web's indexes: a check on the codecs and the patches.
EXPECT = {
    "IBM866": {0x80: 0x0410, 0xF0: 0x0401, 0xFF: 0x00A0},
    "ISO-8859-2": {0x80: 0x0080, 0xA3: 0x0141, 0xFF: 0x02D9},
    "ISO-8859-6": {0xC7: 0x0627, 0xF2: 0x0652},
    "ISO-8859-7": {0xA4: 0x20AC, 0xA5: 0x20AF, 0xAA: 0x037A, 0xC1: 0x0391},
    "ISO-8859-8": {0xE0: 0x05D0, 0xFD: 0x200E, 0xFE: 0x200F},
    "ISO-8859-16": {0xA4: 0x20AC, 0xAA: 0x0218},
    "KOI8-R": {0x80: 0x2500, 0xC1: 0x0430, 0xFF: 0x042A},
    "KOI8-U": {0xA4: 0x0454, 0xAD: 0x0491, 0xAE: 0x045E, 0xBE: 0x040E},
    "windows-874": {0x80: 0x20AC, 0xA1: 0x0E01, 0xFB: 0x0E5B},
    "windows-1250": {0x80: 0x20AC, 0x8A: 0x0160, 0xA3: 0x0141},
    "windows-1251": {0x80: 0x0402, 0x88: 0x20AC, 0xC0: 0x0410},
    "windows-1253": {0xA2: 0x0386, 0xC1: 0x0391},
    "windows-1254": {0xD0: 0x011E, 0xFE: 0x015F},
    "windows-1255": {0xA4: 0x20AA, 0xCA: 0x05BA, 0xE0: 0x05D0},
    "windows-1256": {0x80: 0x20AC, 0x81: 0x067E, 0xC7: 0x0627, 0xFF: 0x06D2},
    "windows-1257": {0xC0: 0x0104, 0xFF: 0x02D9},
    "windows-1258": {0xCC: 0x0300, 0xFE: 0x20AB},
    "x-mac-cyrillic": {0x80: 0x0410, 0xA2: 0x0490, 0xB6: 0x0491, 0xFF: 0x20AC},
}


def table(web, codec):
    rows = []
    for byte in range(0x80, 0x100):
        try:
            text = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            rows.append(0)
            continue
        if len(text) != 1 or ord(text) > 0xFFFF:
            sys.exit(f"{web}: byte {byte:02X} decodes to {text!r}")
        rows.append(ord(text))
    for byte, code in PATCHES.get(web, {}).items():
        rows[byte - 0x80] = code
    for b in range(0x80):
        if bytes([b]).decode(codec) != chr(b):
            sys.exit(f"{web}: byte {b:02X} is not ASCII")
    return rows


def check(web, rows):
    undefined = [0x80 + i for i, code in enumerate(rows) if code == 0]
    high = [b for b in undefined if b >= 0xA0]
    if high != UNMAPPED_HIGH.get(web, []):
        sys.exit(f"{web}: undefined bytes {[f'{b:02X}' for b in high]} are not the index's unmapped ones")
    if any(b < 0xA0 for b in undefined) and not web.startswith("windows-"):
        sys.exit(f"{web}: undefined bytes below 0xA0")
    for byte, code in EXPECT.get(web, {}).items():
        if rows[byte - 0x80] != code:
            sys.exit(f"{web}: byte {byte:02X} is U+{rows[byte - 0x80]:04X}, expected U+{code:04X}")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "library/encoding/single_byte_tables.inc"
    lines = [
        "// Generated by tools/gen_single_byte.py from Python's codecs, with the patches listed",
        "// there. Do not edit; run the generator again instead.",
        "//",
        "// The code point of each byte from 0x80 of the single-byte encodings a document may",
        "// declare that have no built-in decoder; 0 where the byte is not a character.",
        "",
    ]
    for web, name, codec in ENCODINGS:
        rows = table(web, codec)
        check(web, rows)
        lines.append(f"// {web}")
        lines.append(f"inline constexpr uint16_t {name}[128] = {{")
        for row in range(0, 128, 8):
            cells = ", ".join(f"0x{c:04X}" for c in rows[row:row + 8])
            lines.append(f"    {cells},  // {0x80 + row:02X}")
        lines.append("};")
        lines.append("")
    names = {web: name for web, name, _ in ENCODINGS}
    rows = [(web, name) for web, name, _ in ENCODINGS] + [(alias, names[of]) for alias, of in ALIASES]
    lines.append("// Each encoding by its web name, as the label table spells it.")
    lines.append(f"inline constexpr SingleByteTable kSingleByteTables[{len(rows)}] = {{")
    for web, name in rows:
        lines.append(f'    {{"{web}", {name}}},')
    lines.append("};")
    lines.append("")
    out.write_text("\n".join(lines))
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
