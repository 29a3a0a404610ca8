#!/usr/bin/python3
"""Builds the key-top fonts DZW01.ttf to DZW04.ttf.

Every character of the plug-in's key-font table becomes a key cap in its face: a
rounded frame (two contours) with the key's label drawn from DejaVu Sans Bold outlines,
scaled to fit. Alternate glyphs show their key names, the pseudo keys Cap.Screen and
Cap.Ans a dashed cap, PAUSE a filled cap with its label cut out, DZW03's 7 an inverted 7.
DZW03 also has a cap for each spreadsheet language file: at the file's FontCode, labelled
with the language's short name (the options show the languages this way).

The records are read from DeviceType1/KeyFontTables.cpp, the one copy of the table; the
languages from the language folder's "*.ini" files, when the folder is given and exists.
The output does not depend on the time of the build.

usage: make_key_fonts.py <KeyFontTables.cpp> <DejaVuSans.ttf> <DejaVuSans-Bold.ttf> <out folder>
                         [<language folder>]
"""

import codecs
import configparser
import glob
import os
import re
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FACES = ["DZW01", "DZW02", "DZW03", "DZW04"]
LANGUAGE_FACE = 2
# Short names of the spreadsheet languages by their file's ID (the system's primary
# language ids).
LANGUAGE_NAMES = {
    4: "ZH", 7: "DE", 9: "EN", 10: "ES", 12: "FR", 16: "IT", 17: "JA", 18: "KO", 19: "NL", 22: "PT",
    25: "RU",
}
FLAG_PAUSE = 2
FLAG_PSEUDO = 0x1000000
FLAG_NAMES = {
    "kKeyFlagNone": 0,
    "kKeyFlagACOn": 1,
    "kKeyFlagPause": 2,
    "kKeyFlagCapAns": 0x1000000,
    "kKeyFlagCapScreen": 0x1000001,
}

UPM = 2048
ASCENT = 1700
DESCENT = 420
# A cap is at least this wide and grows with a long label up to the maximum.
MIN_ADVANCE = 1500
MAX_ADVANCE = 3400
SIDE_BEARING = 70
# The cap: bottom and top, frame thickness, corner radius, label margins inside the frame.
CAP_BOTTOM, CAP_TOP = -300, 1560
FRAME = 110
RADIUS = 260
MARGIN_X, MARGIN_Y = 90, 120
# The label's largest scale from DejaVu units, and the one a long label keeps while its
# cap can still grow.
LABEL_SCALE = 0.62
LONG_LABEL_SCALE = 0.45
# 1 January 2024, in seconds since 1904 (the head table's epoch): a fixed stamp, so two
# builds give the same bytes.
FIXED_TIMESTAMP = 3786825600

RECORD = re.compile(
    r'Record\((0x[0-9A-Fa-f]+),\s*(\d),\s*\'((?:\\.|[^\'\\]))\',\s*"((?:\\.|[^"\\])*)",\s*'
    r'"((?:\\.|[^"\\])*)",\s*(\w+)\)')


def c_string(literal):
    """The bytes of a C string literal's contents."""
    return codecs.decode(literal, "unicode_escape").encode("latin-1")


def read_records(table_source):
    text = open(table_source, encoding="utf-8").read()
    start = text.index("kKeyFontTable[")
    end = text.index("EndRecord()", start)
    records = []
    for match in RECORD.finditer(text, start, end):
        code, face, char, top, name, flags = match.groups()
        records.append({
            "code": int(code, 16),
            "face": int(face),
            "char": c_string(char)[0],
            "top": c_string(top).decode("cp932"),
            "name": c_string(name).decode("ascii"),
            "flags": FLAG_NAMES[flags],
        })
    if len(records) != 57:
        sys.exit("expected 57 key-font records in %s, found %d" % (table_source, len(records)))
    return records


def read_ini_text(path):
    data = open(path, "rb").read()
    for bom, encoding in ((codecs.BOM_UTF16_LE, "utf-16-le"), (codecs.BOM_UTF16_BE, "utf-16-be"),
                          (codecs.BOM_UTF8, "utf-8")):
        if data.startswith(bom):
            return data[len(bom):].decode(encoding)
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252")


def read_languages(folder, taken):
    """Caps for the language files: (character, short name), one per font code."""
    records = []
    if not folder or not os.path.isdir(folder):
        return records
    seen = set(taken)
    for path in sorted(glob.glob(os.path.join(folder, "*.ini"))):
        parser = configparser.ConfigParser(strict=False, interpolation=None)
        try:
            parser.read_string(read_ini_text(path))
            language_id = int(parser.get("Language", "ID"))
            font_code = int(parser.get("Language", "FontCode")) & 0xFF
        except (configparser.Error, ValueError):
            continue
        name = LANGUAGE_NAMES.get(language_id)
        if name is None or font_code == 0 or font_code in seen:
            continue
        seen.add(font_code)
        records.append({"code": 0, "face": 0, "char": font_code, "top": name, "name": name, "flags": 0})
    return records


def label_runs(text):
    """The label as runs of (text, scale, raise): a superscript is a small raised run."""
    if text.endswith("^x"):
        return [(text[:-2].replace("*", "\u00d7"), 1.0, 0.0), ("x", 0.62, 0.48)]
    if text == "x^2":
        return [("x\u00b2", 1.0, 0.0)]
    if text in ("-", "(-)"):
        text = text.replace("-", "\u2212")
    return [(text.replace("<>", "\u21d4"), 1.0, 0.0)]


def glyph_label(record):
    """Key-top text for plain keys, the key name for the alternate glyphs."""
    if record["face"] == 0 or record["name"] == record["top"]:
        return record["top"]
    return record["name"]


class Outlines:
    """DejaVu outlines, decomposed, laid out as label runs."""

    def __init__(self, path):
        self.font = TTFont(path)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.hmtx = self.font["hmtx"]

    def layout(self, runs):
        """[(recording, dx, dy, scale)] and the label's bounds in label units."""
        placed = []
        x = 0.0
        bounds = BoundsPen(None)
        for text, scale, lift in runs:
            for ch in text:
                name = self.cmap.get(ord(ch))
                if name is None:
                    sys.exit("DejaVu has no glyph for %r" % ch)
                pen = DecomposingRecordingPen(self.glyphs)
                self.glyphs[name].draw(pen)
                dy = lift * 1490
                placed.append((pen, x, dy, scale))
                pen.replay(TransformPen(bounds, (scale, 0, 0, scale, x, dy)))
                x += self.hmtx[name][0] * scale
        return placed, bounds.bounds


def rounded_rect(pen, left, bottom, right, top, radius, clockwise=True):
    r = min(radius, (right - left) / 2, (top - bottom) / 2)
    corners = [
        ((left, bottom + r), (left, bottom), (left + r, bottom)),
        ((right - r, bottom), (right, bottom), (right, bottom + r)),
        ((right, top - r), (right, top), (right - r, top)),
        ((left + r, top), (left, top), (left, top - r)),
    ]
    if clockwise:
        # TrueType fills clockwise outer contours: walk left edge up, top, right down.
        corners = [tuple(reversed(c)) for c in reversed(corners)]
    pen.moveTo(corners[0][0])
    for i, (start, control, end) in enumerate(corners):
        if i:
            pen.lineTo(start)
        pen.qCurveTo(control, end)
    pen.closePath()


def rect(pen, left, bottom, right, top):
    pen.moveTo((left, bottom))
    pen.lineTo((left, top))
    pen.lineTo((right, top))
    pen.lineTo((right, bottom))
    pen.closePath()


def dashed_frame(pen, left, right):
    """A cap outline of dashes: drawn for keys that exist only in key logs."""
    dash, gap = 190, 120
    x = left
    while x < right:
        end = min(x + dash, right)
        rect(pen, x, CAP_BOTTOM, end, CAP_BOTTOM + FRAME)
        rect(pen, x, CAP_TOP - FRAME, end, CAP_TOP)
        x += dash + gap
    y = CAP_BOTTOM + FRAME + gap // 2
    while y < CAP_TOP - FRAME:
        end = min(y + dash, CAP_TOP - FRAME)
        rect(pen, left, y, left + FRAME, end)
        rect(pen, right - FRAME, y, right, end)
        y += dash + gap


def label_advance(width):
    """Advance width of a cap whose label is width DejaVu units wide."""
    needed = width * LONG_LABEL_SCALE + 2 * (FRAME + MARGIN_X + SIDE_BEARING)
    return int(round(min(max(needed, MIN_ADVANCE), MAX_ADVANCE)))


def draw_label(pen, placed, bounds, left, right, inverted):
    x0, y0, x1, y1 = bounds
    inner_width = right - left - 2 * (FRAME + MARGIN_X)
    inner_height = CAP_TOP - CAP_BOTTOM - 2 * (FRAME + MARGIN_Y)
    scale = min(inner_width / max(x1 - x0, 1), inner_height / max(y1 - y0, 1), LABEL_SCALE)
    cx = (left + right) / 2 - (x0 + x1) / 2 * scale
    cy = (CAP_BOTTOM + CAP_TOP) / 2 - (y0 + y1) / 2 * scale
    # A label cut out of a filled cap runs the other way round, so it stays unfilled.
    target = ReverseContourPen(pen) if inverted else pen
    for recording, dx, dy, run_scale in placed:
        s = scale * run_scale
        recording.replay(TransformPen(target, (s, 0, 0, s, cx + dx * scale, cy + dy * scale)))


def key_glyph(record, outlines):
    """The glyph and its advance width."""
    placed, bounds = outlines.layout(label_runs(glyph_label(record)))
    advance = label_advance(bounds[2] - bounds[0])
    left, right = SIDE_BEARING, advance - SIDE_BEARING
    pen = TTGlyphPen(None)
    if record["flags"] & FLAG_PSEUDO:
        dashed_frame(pen, left, right)
        draw_label(pen, placed, bounds, left, right, inverted=False)
    elif record["flags"] == FLAG_PAUSE or record["face"] == 2:
        rounded_rect(pen, left, CAP_BOTTOM, right, CAP_TOP, RADIUS)
        draw_label(pen, placed, bounds, left, right, inverted=True)
    else:
        rounded_rect(pen, left, CAP_BOTTOM, right, CAP_TOP, RADIUS)
        rounded_rect(pen, left + FRAME, CAP_BOTTOM + FRAME, right - FRAME, CAP_TOP - FRAME, RADIUS - FRAME,
                     clockwise=False)
        draw_label(pen, placed, bounds, left, right, inverted=False)
    return pen.glyph(), advance


def notdef_glyph():
    pen = TTGlyphPen(None)
    rect(pen, 150, 0, MIN_ADVANCE - 150, 1400)
    pen.moveTo((250, 100))
    pen.lineTo((MIN_ADVANCE - 250, 100))
    pen.lineTo((MIN_ADVANCE - 250, 1300))
    pen.lineTo((250, 1300))
    pen.closePath()
    return pen.glyph(), MIN_ADVANCE


def licence_names(dejavu):
    names = {}
    for record in dejavu["name"].names:
        if record.platformID == 3 and record.nameID in (0, 13, 14):
            names[record.nameID] = record.toUnicode()
    return names


def build_face(face_index, records, outlines, licence, out_folder, extra=()):
    face = FACES[face_index]
    mine = sorted([r for r in records if r["face"] == face_index] + list(extra), key=lambda r: r["char"])
    order = [".notdef"] + ["key%02X" % r["char"] for r in mine]
    glyphs = {}
    advances = {}
    glyphs[".notdef"], advances[".notdef"] = notdef_glyph()
    cmap = {}
    for record in mine:
        name = "key%02X" % record["char"]
        glyphs[name], advances[name] = key_glyph(record, outlines)
        cmap[record["char"]] = name

    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (advances[name], getattr(glyphs[name], "xMin", 0)) for name in order})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    names = {
        "familyName": face,
        "styleName": "Regular",
        "uniqueFontIdentifier": face + " key tops 1.0",
        "fullName": face,
        "psName": face,
        "version": "Version 1.000",
        "licenseDescription": "Key-top labels are drawn from DejaVu Sans outlines. " + licence.get(13, ""),
    }
    if 0 in licence:
        names["copyright"] = licence[0]
    if 14 in licence:
        names["licenseInfoURL"] = licence[14]
    fb.setupNameTable(names)
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT, usWinDescent=DESCENT,
                achVendID="TAVR", fsType=0)
    fb.setupPost()
    fb.setupHead(unitsPerEm=UPM, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    fb.font.recalcTimestamp = False
    path = os.path.join(out_folder, face + ".ttf")
    fb.save(path)
    return path


def main(argv):
    if len(argv) not in (5, 6):
        sys.exit(__doc__)
    table_source, regular, bold, out_folder = argv[1:5]
    records = read_records(table_source)
    taken = [r["char"] for r in records if r["face"] == LANGUAGE_FACE]
    languages = read_languages(argv[5] if len(argv) == 6 else None, taken)
    outlines = Outlines(bold)
    licence = licence_names(TTFont(regular))
    os.makedirs(out_folder, exist_ok=True)
    for face_index in range(len(FACES)):
        build_face(face_index, records, outlines, licence, out_folder,
                   languages if face_index == LANGUAGE_FACE else ())


if __name__ == "__main__":
    main(sys.argv)
