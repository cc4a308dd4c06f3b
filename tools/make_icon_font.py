#!/usr/bin/python3
"""Builds the toolkit's icon font "elements_basic.ttf" from Font Awesome 4.7.

Keeps only the icons the program draws, moves each to the code point the
element library asks for, and names the family "elements_basic". The output
depends only on the input file: timestamps are left as they are, so two
builds give the same bytes.

usage: make_icon_font.py FONTAWESOME_TTF OUTPUT_TTF
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Code point in the icon font -> code point of the icon in Font Awesome 4.7.
ICONS = {
    0xE807: 0xF0D7,  # down arrow (caret-down), drop-down menus
    0xE849: 0xF05A,  # information (info-circle)
    0xE84B: 0xF071,  # warning (exclamation-triangle)
    0xE84C: 0xF059,  # question (question-circle)
    0xF256: 0xF256,  # open hand (hand-paper-o)
}

FAMILY = "elements_basic"
STYLE = "Regular"
VERSION = "Version 1.0"


def glyph_names(font):
    cmap = font.getBestCmap()
    names = {}
    for target, source in ICONS.items():
        if source not in cmap:
            sys.exit(f"icon U+{source:04X} is missing from the source font")
        names[target] = cmap[source]
    return names


def keep_only(font, names):
    options = subset.Options()
    options.glyph_names = True
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = []
    options.recalc_timestamp = False
    options.drop_tables += ["FFTM"]  # the source editor's own stamp
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(glyphs=sorted(set(names.values())))
    subsetter.subset(font)


def remap(font, names):
    # One format-4 table for the BMP code points, for both platforms.
    from fontTools.ttLib.tables._c_m_a_p import CmapSubtable, table__c_m_a_p

    cmap = table__c_m_a_p()
    cmap.tableVersion = 0
    cmap.tables = []
    for platform, encoding in ((0, 3), (3, 1)):
        sub = CmapSubtable.newSubtable(4)
        sub.platformID = platform
        sub.platEncID = encoding
        sub.language = 0
        sub.cmap = dict(names)
        cmap.tables.append(sub)
    font["cmap"] = cmap

    os2 = font["OS/2"]
    os2.usFirstCharIndex = min(names)
    os2.usLastCharIndex = max(names)
    os2.recalcUnicodeRanges(font)


def rename(font):
    name = font["name"]
    name.names = []
    values = {
        1: FAMILY,
        2: STYLE,
        3: f"{FAMILY}:{STYLE}:{VERSION}",
        4: FAMILY,
        5: VERSION,
        6: FAMILY,
    }
    for name_id, text in values.items():
        name.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode BMP, en-US
        name.setName(text, name_id, 1, 0, 0)      # Macintosh, Roman, English


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    font = TTFont(argv[1], recalcTimestamp=False)
    names = glyph_names(font)
    keep_only(font, names)
    remap(font, names)
    rename(font)
    font.save(argv[2])


if __name__ == "__main__":
    main(sys.argv)
