#!/usr/bin/env python3
"""Prepares a TrueType font for the PDF export: SOURCE is read, TARGET written.

A PDF keeps the text of what it shows as a map from each glyph back to one character. Qt's PDF
writer builds that map by asking the font's cmap, for every code point from U+0001 to U+FFFF,
which glyph it draws, and gives each glyph the lowest code point that draws it. Where a font
draws several code points with one glyph, a reader of the PDF (copy, search, a screen reader,
pdftotext) therefore gets the lowest one back, whichever the text had: Nanum Gothic draws the
Kangxi radical U+2F47 and the ideograph U+65E5 (日) alike, so 日 read back as the radical; it
draws the control characters with its space glyph, so spaces read back as U+0001.

The rule applied to the cmap: afterwards every glyph is drawn for at most one code point of the
Basic Multilingual Plane, and a glyph reads back as the code point the text had.
- Control characters (U+0000-U+001F, U+007F-U+009F) lose their mappings: Qt never draws them.
  The tab is the exception. Qt draws a tab or no-break space that the font lacks with the space
  glyph, and the space glyph would then read back as the tab (U+0009 is lower than U+0020): so
  the tab and the no-break space each get a blank glyph of their own, as wide as the space.
- Kangxi radicals (U+2F00-U+2FDF) and CJK radicals supplement (U+2E80-U+2EFF) that share their
  glyph with another code point lose their mappings: they are look-alikes of the unified
  ideographs they share it with, and a scan holds the ideograph.
- Every other code point that shares its glyph with a lower one gets a copy of the glyph of its
  own (a glyph of one component, the original, so it looks the same) and so reads back as
  itself. The CJK compatibility ideographs (U+F900-U+FAFF) are among these: they share glyphs
  only with the unified ideographs they decompose to, which are lower and so already read back
  right, and with the copy a compatibility ideograph reads back as itself too. So are fullwidth
  forms, the wave dash and en dash (drawn like the tilde operator and the soft hyphen), Hangul
  compatibility jamo, the ohm and increment signs, and the no-break space. Code points above the
  BMP (the compatibility supplement from U+2F800 and the rest) are left alone: Qt reads no glyph
  back as one of them, and none of the shipped fonts draws one with a shared glyph.
Outlines, metrics and layout tables stay as they are, and the same input gives the same bytes.

With --family (and --postscript), the font also gets a name of its own: Qt finds a font by its
family name, and an installed copy of the unprepared font under the same name would otherwise
be drawn instead (and its licence may reserve the name for the original, as Nanum Gothic's
does). The description records what was changed.

Usage: prepare_pdf_font.py [--family NAME] [--postscript NAME] [--report] SOURCE TARGET
"""

import argparse
import collections
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import _g_l_y_f

TAB, SPACE, NO_BREAK_SPACE = 0x0009, 0x0020, 0x00A0
CONTROLS = [(0x0000, 0x0008), (0x000A, 0x001F), (0x007F, 0x009F)]
RADICALS = [(0x2E80, 0x2EFF), (0x2F00, 0x2FDF)]

FAMILY, SUBFAMILY, UNIQUE_ID, FULL_NAME, POSTSCRIPT, DESCRIPTION, TYPOGRAPHIC_FAMILY = 1, 2, 3, 4, 6, 10, 16


def within(code_point, ranges):
    return any(low <= code_point <= high for low, high in ranges)


def plan(cmap, notdef):
    """From the mappings code point -> glyph name: the code points whose mappings are dropped,
    and the code points that get a glyph of their own, each with the glyph it copies."""
    by_glyph = collections.defaultdict(list)
    for code_point, glyph in cmap.items():
        if glyph != notdef:
            by_glyph[glyph].append(code_point)
    dropped = sorted(code_point for code_point in cmap if within(code_point, CONTROLS))
    copied = {}
    for glyph, code_points in by_glyph.items():
        # The code point first in this order keeps the glyph; a tab sharing it gets the copy.
        kept = sorted((code_point for code_point in code_points if not within(code_point, CONTROLS)),
                      key=lambda code_point: (code_point == TAB, code_point))
        radicals = [code_point for code_point in kept if within(code_point, RADICALS)]
        if len(radicals) < len(kept):
            dropped.extend(radicals)
            kept = [code_point for code_point in kept if code_point not in radicals]
        bmp = [code_point for code_point in kept if code_point <= 0xFFFF]
        for code_point in bmp[1:]:
            copied[code_point] = glyph
    for blank in (TAB, NO_BREAK_SPACE):
        if blank not in cmap and SPACE in cmap:
            copied[blank] = cmap[SPACE]
    return sorted(dropped), copied


def count_in_maxp(maxp, glyph, glyf):
    """Raises maxp's limits for composite glyphs to cover glyph."""
    points, contours, depth = glyph.getCompositeMaxpValues(glyf)
    maxp.maxCompositePoints = max(maxp.maxCompositePoints, points)
    maxp.maxCompositeContours = max(maxp.maxCompositeContours, contours)
    maxp.maxComponentElements = max(maxp.maxComponentElements, len(glyph.components))
    maxp.maxComponentDepth = max(maxp.maxComponentDepth, depth)


def add_copies(font, copied):
    """Adds a glyph for each code point in copied that draws the glyph it shared; returns the
    new glyphs' names by code point."""
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    vmtx = font["vmtx"] if "vmtx" in font else None
    order = list(font.getGlyphOrder())
    taken = set(order)
    names = {}
    for code_point, original in sorted(copied.items()):
        name = "uni%04X" % code_point
        while name in taken:
            name += ".pdf"
        taken.add(name)
        glyph = _g_l_y_f.Glyph()  # a blank glyph, such as a space, copies as a blank glyph
        if glyf[original].numberOfContours != 0:
            component = _g_l_y_f.GlyphComponent()
            component.glyphName = original
            component.x = component.y = 0
            component.flags = _g_l_y_f.ARGS_ARE_XY_VALUES | _g_l_y_f.ROUND_XY_TO_GRID | _g_l_y_f.USE_MY_METRICS
            glyph.numberOfContours = -1
            glyph.components = [component]
            glyph.recalcBounds(glyf)
            count_in_maxp(font["maxp"], glyph, glyf)
        glyf.glyphs[name] = glyph
        hmtx.metrics[name] = hmtx.metrics[original]
        if vmtx is not None:
            vmtx.metrics[name] = vmtx.metrics[original]
        order.append(name)
        names[code_point] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    # Tables of one record per glyph, which the new glyphs would leave short; renderers do
    # without them.
    for tag in ("hdmx", "LTSH"):
        if tag in font:
            del font[tag]
    return names


def english(record):
    return (record.platformID, record.langID) in ((3, 0x409), (1, 0))


def rename(font, family, postscript):
    """Gives the font the family name family (and the PostScript name postscript): the old
    family name is replaced in the names that hold it, and their other-language forms go."""
    name = font["name"]
    old = name.getDebugName(TYPOGRAPHIC_FAMILY) or name.getDebugName(FAMILY)
    renamed = (FAMILY, UNIQUE_ID, FULL_NAME, TYPOGRAPHIC_FAMILY) + ((POSTSCRIPT,) if postscript else ())
    kept = []
    for record in name.names:
        if record.nameID in renamed:
            if not english(record):
                continue
            text = postscript if record.nameID == POSTSCRIPT else record.toUnicode().replace(old, family)
            record.string = text
        kept.append(record)
    name.names = kept


def describe(font, text):
    font["name"].setName(text, DESCRIPTION, 3, 1, 0x409)


def prepare(source, target, family, postscript, report):
    # The glyphs are kept as they are; only the copies get their bounds and maxp counts computed,
    # which saves recomputing up to 50,000 glyphs.
    font = TTFont(source, recalcTimestamp=False, recalcBBoxes=False)
    original = "%s %s" % (font["name"].getDebugName(FULL_NAME), font["name"].getDebugName(5) or "")
    cmap = dict(font.getBestCmap())
    dropped, copied = plan(cmap, font.getGlyphOrder()[0])
    names = add_copies(font, copied) if copied else {}
    for table in font["cmap"].tables:
        if table.isUnicode() and table.format != 14:
            for code_point in dropped:
                table.cmap.pop(code_point, None)
            for code_point, name in names.items():
                table.cmap[code_point] = name
    check(font)
    if family:
        rename(font, family, postscript)
    describe(font, "Modified from %s for Scrivio's PDF export: control characters and radicals that "
                   "shared a glyph lost their character mappings, and the other characters that shared a "
                   "glyph got a copy of it of their own (tools/prepare_pdf_font.py)." % original.strip())
    font.save(target)
    if report:
        print("%s: %d glyphs, %d code points; dropped %d: %s; own glyph for %d: %s"
              % (source, len(font.getGlyphOrder()) - len(names), len(cmap), len(dropped), ranges(dropped),
                 len(names), ranges(sorted(names))))


def check(font):
    """Fails unless every glyph is drawn for at most one BMP code point."""
    seen = {}
    for code_point, glyph in font.getBestCmap().items():
        if code_point > 0xFFFF:
            continue
        if glyph in seen:
            sys.exit("glyph %s is still drawn for U+%04X and U+%04X" % (glyph, seen[glyph], code_point))
        seen[glyph] = code_point


def ranges(code_points):
    """Code points as runs such as U+2F00-U+2F04, for the report."""
    runs = []
    for code_point in code_points:
        if runs and code_point == runs[-1][1] + 1:
            runs[-1][1] = code_point
        else:
            runs.append([code_point, code_point])
    return " ".join("U+%04X" % low if low == high else "U+%04X-U+%04X" % (low, high) for low, high in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--family", help="the prepared font's family name")
    parser.add_argument("--postscript", help="the prepared font's PostScript name")
    parser.add_argument("--report", action="store_true", help="print what was changed")
    parser.add_argument("source")
    parser.add_argument("target")
    arguments = parser.parse_args()
    prepare(arguments.source, arguments.target, arguments.family, arguments.postscript, arguments.report)


if __name__ == "__main__":
    main()
