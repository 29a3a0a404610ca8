#!/usr/bin/python3
"""Turns tools/chartables/lumbra_chars.txt into the constant character tables of the
Lumbra device plug-in (C++ source in the build tree).

    gen_char_tables.py <lumbra_chars.txt> <output.cpp>

The text file keeps the tables in the form people read them: 16 x 16 grids of display
texts, the rules for the lead bytes 0xE5 and 0xE6, and three mapping lists. Everything is
checked before anything is written; a table of the wrong size stops the build with a
message that names the table and both counts.
"""

import html.entities
import re
import sys

BLANK_MARK = "\u00b7"      # middle dot: a blank inside a text
BLANK_FOLLOWS = "\u2423"   # open box at the end of a cell: flag bit 7
UNDEFINED = "\u2013"       # en dash: the calculator does not define the code
AT_SIGN = b"@"

# Display tables in the order the plug-in indexes them: the one-byte codes, then the
# lead bytes.
DISPLAY_TABLES = ["00", "7F", "F7", "F9", "E5", "E6", "E7"]
GRID_TABLES = {"one-byte codes": "00", "lead byte 0x7F": "7F", "lead byte 0xF7": "F7",
               "lead byte 0xF9": "F9", "lead byte 0xE7": "E7"}
RULE_TABLES = {"lead byte 0xE5": "E5", "lead byte 0xE6": "E6"}

EXPECTED_CODE_TO_UNICODE = 504
EXPECTED_UNICODE_TO_CODE = 488
EXPECTED_SYMBOL = 92
EXPECTED_ENTITIES = 252
CODE_TO_UNICODE_PAGES = {0x00, 0x7F, 0xE5, 0xE6, 0xE7}
UNICODE_TO_CODE_PAGES = {0x00, 0x01, 0x02, 0x03, 0x04, 0x20, 0x21, 0x22, 0x25, 0x29, 0x2A}
MAX_TEXT_BYTES = 31


class TableError(Exception):
    pass


def fail_count(table, expected, found):
    raise TableError(f"{table}: expected {expected} entries, found {found}")


# ---------------------------------------------------------------------------------
# Display texts

def parse_cell(table, code, cell):
    """Returns (bytes, flags) of one grid cell."""
    if cell == UNDEFINED:
        return AT_SIGN, 1
    if cell == "(empty)":
        return b"", 0
    if cell == "(at sign)":
        return AT_SIGN, 1
    if cell == "(quotation mark)":
        return b'"', 1
    flags = 0
    if cell.endswith(BLANK_FOLLOWS):
        flags |= 0x80
        cell = cell[:-1]
    out = bytearray()
    codes = 0
    i = 0
    while i < len(cell):
        ch = cell[i]
        if ch == "{":
            end = cell.find("}", i)
            if end < 0:
                raise TableError(f"display table {table}: code {code:02X}: unclosed brace in {cell!r}")
            digits = cell[i + 1:end]
            if not re.fullmatch(r"[0-9A-F]{2}|[0-9A-F]{4}", digits):
                raise TableError(f"display table {table}: code {code:02X}: bad code {{{digits}}}")
            out += bytes.fromhex(digits)
            i = end + 1
        elif ch == BLANK_MARK:
            out.append(0x20)
            i += 1
        elif " " < ch < "\x7f":
            out.append(ord(ch))
            i += 1
        else:
            raise TableError(f"display table {table}: code {code:02X}: unexpected character {ch!r}")
        codes += 1
    if not out and codes == 0:
        raise TableError(f"display table {table}: code {code:02X}: empty cell")
    return bytes(out), flags | codes


def parse_grid(table, lines):
    rows = []
    for line in lines:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells and set(cells[0]) <= {"-"} and cells[0]:
            continue  # the separator line under the header
        if cells and cells[0] == "":
            continue  # the header line with the column digits
        rows.append(cells)
    if len(rows) != 16:
        raise TableError(f"display table {table}: expected 16 rows, found {len(rows)}")
    entries = []
    for r, cells in enumerate(rows):
        if cells[0] != f"{r:X}":
            raise TableError(f"display table {table}: row {r:X} is labelled {cells[0]!r}")
        if len(cells) - 1 != 16:
            raise TableError(f"display table {table}: row {r:X}: expected 16 columns, found {len(cells) - 1}")
        for c, cell in enumerate(cells[1:]):
            entries.append(parse_cell(table, r * 16 + c, cell))
    return entries


def parse_byte_list(text):
    """'00, 1F, 36-3F' -> set of byte values."""
    values = set()
    for item in (x.strip() for x in text.split(",")):
        m = re.fullmatch(r"([0-9A-F]{2})(?:-([0-9A-F]{2}))?", item)
        if not m:
            raise TableError(f"bad byte list item {item!r}")
        lo = int(m.group(1), 16)
        hi = int(m.group(2), 16) if m.group(2) else lo
        if hi < lo:
            raise TableError(f"bad byte range {item!r}")
        values.update(range(lo, hi + 1))
    return values


def parse_rule(table, text):
    """The 0xE5 / 0xE6 rule: every code stands for itself, listed second bytes are
    undefined, and a few codes have texts of their own."""
    m = re.search(r"the at sign for the second bytes ([^;.]+)[;.](.*)$", text)
    if not m:
        raise TableError(f"display table {table}: rule not understood")
    undefined = parse_byte_list(m.group(1))
    exceptions = {}
    rest = m.group(2).strip().rstrip(".")
    if rest:
        if not rest.startswith("exceptions:"):
            raise TableError(f"display table {table}: rule not understood: {rest!r}")
        for item in rest[len("exceptions:"):].split(";"):
            key, _, cell = item.strip().partition(":")
            if not re.fullmatch(r"[0-9A-F]{2}", key.strip()):
                raise TableError(f"display table {table}: bad exception {item!r}")
            second = int(key, 16)
            exceptions[second] = parse_cell(table, second, cell.strip())
    lead = int(table, 16)
    entries = []
    for second in range(256):
        if second in exceptions:
            entries.append(exceptions[second])
        elif second in undefined:
            entries.append((AT_SIGN, 1))
        else:
            entries.append((bytes([lead, second]), 2))
    return entries


# ---------------------------------------------------------------------------------
# Mapping lists

def parse_hex_range(item, prefix=""):
    m = re.fullmatch(prefix + r"([0-9A-F]{2,4})(?:-" + prefix + r"([0-9A-F]{2,4}))?", item)
    if not m:
        return None
    lo = int(m.group(1), 16)
    hi = int(m.group(2), 16) if m.group(2) else lo
    return lo, hi


def parse_mapping(table, text, left_prefix, right_prefix, expected):
    body = text.split(":", 1)[1].strip().rstrip(".")
    mapping = {}
    for item in (x.strip() for x in body.split(";")):
        parts = item.split()
        if len(parts) != 2:
            raise TableError(f"{table}: bad entry {item!r}")
        left = parse_hex_range(parts[0], left_prefix)
        right = parse_hex_range(parts[1], right_prefix)
        if left is None or right is None:
            raise TableError(f"{table}: bad entry {item!r}")
        if left[1] < left[0] or right[1] < right[0]:
            raise TableError(f"{table}: reversed range in {item!r}")
        if left[1] - left[0] != right[1] - right[0]:
            raise TableError(f"{table}: range lengths differ in {item!r}: "
                             f"{left[1] - left[0] + 1} and {right[1] - right[0] + 1}")
        for k in range(left[1] - left[0] + 1):
            key = left[0] + k
            if key in mapping:
                raise TableError(f"{table}: {key:04X} listed twice")
            mapping[key] = right[0] + k
    if len(mapping) != expected:
        fail_count(table, expected, len(mapping))
    return mapping


def check_pages(table, keys, expected):
    pages = {k >> 8 for k in keys}
    if pages != expected:
        names = lambda s: ", ".join(f"{p:02X}" for p in sorted(s))
        raise TableError(f"{table}: pages {names(pages)}, expected {names(expected)}")


def html_entities():
    entities = {}
    for codepoint in html.entities.name2codepoint.values():
        # The space stands in for the no-break space: "&#160;" is written for U+0020 and
        # U+00A0 itself has no entry.
        key = 0x20 if codepoint == 0xA0 else codepoint
        entities[key] = f"&#{codepoint};"
    if len(entities) != EXPECTED_ENTITIES:
        fail_count("HTML entity table", EXPECTED_ENTITIES, len(entities))
    return entities


# ---------------------------------------------------------------------------------
# Reading the file

def read_tables(path):
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
    display = {}
    lists = {}
    i = 0
    while i < len(lines):
        line = lines[i]
        m = re.match(r"Display texts, (one-byte codes|lead byte 0x[0-9A-F]{2})", line)
        if m and m.group(1) in GRID_TABLES:
            table = GRID_TABLES[m.group(1)]
            j = i + 1
            while j < len(lines) and not lines[j].startswith("|"):
                j += 1
            grid = []
            while j < len(lines) and lines[j].startswith("|"):
                grid.append(lines[j])
                j += 1
            display[table] = parse_grid(table, grid)
            i = j
            continue
        if m and m.group(1) in RULE_TABLES:
            table = RULE_TABLES[m.group(1)]
            display[table] = parse_rule(table, line)
        elif line.startswith("Code-to-Unicode table"):
            lists["c2u"] = parse_mapping("code-to-Unicode table", line, "", r"U\+",
                                         EXPECTED_CODE_TO_UNICODE)
        elif line.startswith("Unicode-to-code table"):
            lists["u2c"] = parse_mapping("Unicode-to-code table", line, r"U\+", "",
                                         EXPECTED_UNICODE_TO_CODE)
        elif line.startswith("Symbol-font table"):
            lists["symbol"] = parse_mapping("Symbol-font table", line, "", "", EXPECTED_SYMBOL)
        i += 1
    for table in DISPLAY_TABLES:
        if table not in display:
            raise TableError(f"display table {table}: missing")
    for key, name in (("c2u", "code-to-Unicode table"), ("u2c", "Unicode-to-code table"),
                      ("symbol", "Symbol-font table")):
        if key not in lists:
            raise TableError(f"{name}: missing")
    for table in DISPLAY_TABLES:
        if len(display[table]) != 256:
            fail_count(f"display table {table}", 256, len(display[table]))
        for code, (text, _) in enumerate(display[table]):
            if len(text) > MAX_TEXT_BYTES:
                raise TableError(f"display table {table}: code {code:02X}: text of {len(text)} bytes, "
                                 f"at most {MAX_TEXT_BYTES}")
    check_pages("code-to-Unicode table", lists["c2u"], CODE_TO_UNICODE_PAGES)
    check_pages("Unicode-to-code table", lists["u2c"], UNICODE_TO_CODE_PAGES)
    if any(k > 0xFF for k in lists["symbol"]):
        raise TableError("Symbol-font table: character above FF")
    return display, lists


# ---------------------------------------------------------------------------------
# Writing C++

def c_bytes(data):
    return '"' + "".join(f"\\x{b:02x}" for b in data) + '"'


def write_cpp(path, display, lists, entities):
    out = []
    w = out.append
    w("// Generated by tools/gen_char_tables.py from tools/chartables/lumbra_chars.txt.")
    w("// Do not edit: change the text file and rebuild.")
    w('#include "CharTables.h"')
    w("")
    w("namespace LumbraTables {")
    w("")

    # One pool of zero-terminated texts, shared by equal texts.
    pool = bytearray()
    offsets = {}
    for table in DISPLAY_TABLES:
        for text, _ in display[table]:
            if text not in offsets:
                offsets[text] = len(pool)
                pool += text + b"\x00"
    w("namespace {")
    w("constexpr uint8_t kTextPool[] = {")
    for start in range(0, len(pool), 16):
        w("    " + ", ".join(f"0x{b:02x}" for b in pool[start:start + 16]) + ",")
    w("};")
    w("} // namespace")
    w("")
    w("const DisplayEntry kDisplayTables[kDisplayTableCount][256] = {")
    for table in DISPLAY_TABLES:
        w(f"    {{ // {table}")
        for code, (text, flags) in enumerate(display[table]):
            if code in (0x0C, 0x0D) and table == "00":
                flags |= 0x40
            w(f"        {{kTextPool + {offsets[text]}, 0x{flags:02x}, {len(text)}}}, // {code:02X}")
        w("    },")
    w("};")
    w("")

    c2u = lists["c2u"]
    for page in sorted({k >> 8 for k in c2u}):
        w(f"static const char16_t kCodeToUnicode{page:02X}[256] = {{")
        values = [c2u.get((page << 8) | low, 0) for low in range(256)]
        for start in range(0, 256, 8):
            w("    " + ", ".join(f"0x{v:04x}" for v in values[start:start + 8]) + ",")
        w("};")
    w("const char16_t* const kCodeToUnicode[256] = {")
    pages = {k >> 8 for k in c2u}
    for page in range(256):
        w(f"    kCodeToUnicode{page:02X}," if page in pages else "    nullptr,")
    w("};")
    w("")

    u2c = lists["u2c"]
    for page in sorted({k >> 8 for k in u2c}):
        w(f"static const uint16_t kUnicodeToCode{page:02X}[256] = {{")
        values = [u2c.get((page << 8) | low, 0) for low in range(256)]
        for start in range(0, 256, 8):
            w("    " + ", ".join(f"0x{v:04x}" for v in values[start:start + 8]) + ",")
        w("};")
    w("const uint16_t* const kUnicodeToCode[256] = {")
    pages = {k >> 8 for k in u2c}
    for page in range(256):
        w(f"    kUnicodeToCode{page:02X}," if page in pages else "    nullptr,")
    w("};")
    w("")

    for page in sorted({k >> 8 for k in entities}):
        w(f"static const HtmlEntity kHtmlEntities{page:02X}[256] = {{")
        for low in range(256):
            text = entities.get((page << 8) | low)
            w(f'    {{u"{text}", {len(text)}}},' if text else "    {nullptr, 0},")
        w("};")
    w("const HtmlEntity* const kHtmlEntities[256] = {")
    pages = {k >> 8 for k in entities}
    for page in range(256):
        w(f"    kHtmlEntities{page:02X}," if page in pages else "    nullptr,")
    w("};")
    w("")

    symbol = lists["symbol"]
    w("const SymbolEntry kSymbolFont[256] = {")
    for ch in range(256):
        flag = 1 if 0x20 <= ch <= 0x7E else 0
        w(f"    {{{flag}, 0x{symbol.get(ch, 0):04x}}}, // {ch:02X}")
    w("};")
    w("")
    w("} // namespace LumbraTables")
    w("")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        display, lists = read_tables(argv[1])
        entities = html_entities()
    except TableError as error:
        print(f"gen_char_tables: {argv[1]}: {error}", file=sys.stderr)
        return 1
    write_cpp(argv[2], display, lists, entities)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
