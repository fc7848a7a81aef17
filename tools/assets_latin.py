# Latin-1 Supplement, Latin Extended-A and the replacement character for the "8bit block" font.
#
# Accented letters are built from the ASCII grids of assets_glyphs.py and the marks below, so
# they share the letters' strokes; letters that are not a base plus marks are drawn here.
#
# Rows are numbered as in assets_glyphs.py (row 6 touches the baseline); row -1 is the one row
# above the capitals that the ascent leaves, rows 7 and 8 hang below the baseline. A mark stands
# one blank row above its letter when there is room; capitals and letters with an ascender lose
# one repeated row so that the mark fits inside the ascent, which keeps the line height of every
# text the same whatever the name in it.

import unicodedata

from assets_glyphs import GLYPHS

TOP_ROW = -1
BOTTOM_ROW = 8

# Marks above, each a list of rows drawn from the top; centred over the letter's ink.
MARKS_ABOVE = {
    0x0300: ["##.", ".##"],          # grave
    0x0301: [".##", "##."],          # acute
    0x0302: ["..##..", ".#..#."],    # circumflex
    0x0303: [".##.#", "#.##."],      # tilde
    0x0304: ["#####"],               # macron
    0x0306: ["#....#", ".####."],    # breve
    0x0307: ["##"],                  # dot above
    0x0308: ["##..##"],              # diaeresis
    0x030A: ["###", "#.#"],          # ring above
    0x030B: [".##.##", "##.##."],    # double acute
    0x030C: [".#..#.", "..##.."],    # caron
}

# Marks below: rows 7 and 8; the cedilla hangs under the middle, the ogonek under the right.
MARKS_BELOW = {
    0x0327: ([".##", "##."], "centre"),   # cedilla
    0x0328: (["##.", ".##"], "right"),    # ogonek
}

# The caron of d, l, L and t is written as a short stroke beside the stem.
CARON_BESIDE = set("dlLt")

# Letters that are not a letter plus marks, and capitals whose rows repeat nowhere,
# so that no row can be dropped to make room for a mark: drawn by hand.
# Each entry: (grid, row of the grid's first line).
DRAWN = {
    0x00C6: ("""
.######
##.##..
##.##..
#######
##.##..
##.##..
##.####
""", 0),  # AE
    0x00E6: ("""
.##.##.
...##.#
.######
##.##..
.##.###
""", 2),  # ae
    0x00D0: ("""
.#####.
.##..##
.##..##
####.##
.##..##
.##..##
.#####.
""", 0),  # Eth
    0x00F0: ("""
.##.#.
..##..
.#.##.
....##
.#####
##..##
##..##
.####.
""", -1),  # eth
    0x00D8: ("""
.####.#
##..##.
##.###.
##.###.
###.##.
.##..##
#.####.
""", 0),  # O with stroke
    0x00F8: ("""
.####.#
##..##.
##.###.
###.##.
.##..##
#.####.
""", 1),  # o with stroke
    0x00DE: ("""
##....
#####.
##..##
##..##
#####.
##....
##....
""", 0),  # Thorn
    0x00FE: ("""
##....
##....
#####.
##..##
##..##
##..##
#####.
##....
##....
""", 0),  # thorn
    0x00DF: ("""
.####.
##..##
##..##
##.##.
##..##
##..##
##.##.
""", 0),  # sharp s
    0x0110: ("""
.#####.
.##..##
.##..##
####.##
.##..##
.##..##
.#####.
""", 0),  # D with stroke
    0x0111: ("""
....##.
..######
.....##
.######
##...##
##...##
.######
""", 0),  # d with stroke
    0x0126: ("""
.##..##.
########
.##..##.
.######.
.##..##.
.##..##.
.##..##.
""", 0),  # H with stroke
    0x0127: ("""
.##....
####...
.##....
.#####.
.##..##
.##..##
.##..##
""", 0),  # h with stroke
    0x0131: ("""
##
##
##
##
##
""", 2),  # dotless i
    0x0138: ("""
##..##
##.##.
####..
##.##.
##..##
""", 2),  # kra
    0x013F: ("""
##....
##....
##....
##..##
##....
##....
######
""", 0),  # L with middle dot
    0x0140: ("""
##...
##...
##...
##.##
##...
##...
.##..
""", 0),  # l with middle dot
    0x0141: ("""
.##....
.##....
.##.#..
.####..
###....
.##....
.######
""", 0),  # L with stroke
    0x0142: ("""
.##.
.##.
.###
###.
.##.
.##.
..##
""", 0),  # l with stroke
    0x0149: ("""
##......
.#......
#.#####.
..##..##
..##..##
..##..##
..##..##
""", 0),  # n preceded by apostrophe
    0x014A: ("""
##..##
###.##
######
##.###
##..##
##..##
##..##
....##
..###.
""", 0),  # Eng
    0x014B: ("""
#####.
##..##
##..##
##..##
##..##
....##
..###.
""", 2),  # eng
    0x0152: ("""
.######
##.##..
##.##..
##.####
##.##..
##.##..
.######
""", 0),  # OE
    0x0153: ("""
.##.##.
##.##.#
##.####
##.##..
.##.###
""", 2),  # oe
    0x0166: ("""
######
..##..
..##..
.####.
..##..
..##..
..##..
""", 0),  # T with stroke
    0x0167: ("""
.##..
.##..
#####
.##..
####.
.##..
..###
""", 0),  # t with stroke
    0x017F: ("""
..###
.##..
.##..
.##..
.##..
.##..
.##..
""", 0),  # long s
    # Capitals whose rows all differ, in the six rows that leave room for a mark.
    ord('K') + 0x10000: ("""
##..##
##.##.
####..
####..
##.##.
##..##
""", 1),
    ord('S') + 0x10000: ("""
.####.
##....
.####.
....##
##..##
.####.
""", 1),
    ord('Z') + 0x10000: ("""
######
...##.
..##..
.##...
##....
######
""", 1),
    # Dotless j, the base of j with a mark.
    ord('j') + 0x20000: ("""
..##
..##
..##
..##
..##
..##
###.
""", 2),
}

# Latin-1 symbols, drawn in the style of the ASCII punctuation.
SYMBOLS = {
    0x00A1: ("""
##
..
##
##
##
##
##
""", 2),  # inverted exclamation mark
    0x00A2: ("""
..##.
.####
##...
##...
.####
..##.
""", 1),  # cent
    0x00A3: ("""
..###.
.##..#
.##...
####..
.##...
.##...
######
""", 0),  # pound
    0x00A4: ("""
#....#
.####.
.#..#.
.####.
#....#
""", 1),  # currency
    0x00A5: ("""
##..##
##..##
.####.
######
..##..
######
..##..
""", 0),  # yen
    0x00A6: ("""
##
##
##
..
##
##
##
""", 0),  # broken bar
    0x00A7: ("""
.####
##...
.###.
##.##
.###.
...##
####.
""", 0),  # section
    0x00A8: ("""
##..##
""", 0),  # diaeresis
    0x00A9: ("""
.#####.
#.....#
#.###.#
#.#...#
#.###.#
#.....#
.#####.
""", 0),  # copyright
    0x00AA: ("""
.###.
...##
.####
##.##
.####
""", 0),  # feminine ordinal
    0x00AB: ("""
..#..#
.#..#.
#..#..
.#..#.
..#..#
""", 1),  # left guillemet
    0x00AC: ("""
######
....##
....##
""", 3),  # not
    0x00AD: ("""
#####
""", 3),  # soft hyphen
    0x00AE: ("""
.#####.
#.....#
#.##..#
#.#.#.#
#.##..#
#.#.#.#
.#####.
""", 0),  # registered
    0x00AF: ("""
#####
""", -1),  # macron
    0x00B0: ("""
.##.
#..#
.##.
""", 0),  # degree
    0x00B1: ("""
..##..
..##..
######
..##..
..##..
######
""", 1),  # plus-minus
    0x00B2: ("""
###.
..##
.##.
####
""", 0),  # superscript two
    0x00B3: ("""
###.
.###
..##
###.
""", 0),  # superscript three
    0x00B4: ("""
.##
##.
""", -1),  # acute
    0x00B5: ("""
##..##
##..##
##..##
##..##
#####.
##....
##....
""", 2),  # micro
    0x00B6: ("""
.######
####.##
####.##
.###.##
...#.##
...#.##
...#.##
""", 0),  # pilcrow
    0x00B7: ("""
##
##
""", 3),  # middle dot
    0x00B8: ("""
.##
##.
""", 7),  # cedilla
    0x00B9: ("""
.##
###
.##
.##
""", 0),  # superscript one
    0x00BA: ("""
.###.
##.##
##.##
.###.
""", 0),  # masculine ordinal
    0x00BB: ("""
#..#..
.#..#.
..#..#
.#..#.
#..#..
""", 1),  # right guillemet
    0x00BC: ("""
.#...#.
##..#..
.#.#...
.##.#..
.#.##..
.#.####
....#..
""", 0),  # one quarter
    0x00BD: ("""
.#...#.
##..#..
.#.#...
.##.##.
.#...##
....##.
...####
""", 0),  # one half
    0x00BE: ("""
##...#.
.#..#..
##.#...
.##.#..
##.##..
...####
....#..
""", 0),  # three quarters
    0x00BF: ("""
..##..
......
..##..
..##..
.##...
##..##
.####.
""", 2),  # inverted question mark
    0x00D7: ("""
##..##
.####.
..##..
.####.
##..##
""", 1),  # multiplication
    0x00F7: ("""
..##..
......
######
......
..##..
""", 1),  # division
}

# The replacement character: a solid diamond with a question mark cut out of it, drawn for
# every byte of a name that is not valid UTF-8.
REPLACEMENT = ("""
....#....
...###...
..#...#..
.###.###.
######.##
.####.##.
..##.##..
...###...
....#....
""", -1)


def grid_cells(text, first_row):
    """Returns the lit (column, row) cells of a grid whose first line is at first_row."""
    cells = []
    for r, line in enumerate(text.strip("\n").split("\n")):
        for c, ch in enumerate(line):
            if ch == '#':
                cells.append((c, r + first_row))
            elif ch != '.':
                raise ValueError("bad grid character %r in row %d" % (ch, r))
    return cells


def ascii_cells(ch):
    return grid_cells(GLYPHS[ch], 0)


def drop_row(cells, row):
    """Removes one grid row, moving the rows above it one down."""
    return [(c, r + 1 if r < row else r) for (c, r) in cells if r != row]


def make_room(cells, ch):
    """Drops one row that repeats its neighbour, so that a mark fits above the letter.

    Capitals lose a row in their lower half (the cross bars stay where the eye expects them);
    lowercase letters lose a row of their ascender.
    """
    rows = {}
    for c, r in cells:
        rows.setdefault(r, set()).add(c)
    top = min(rows)
    repeats = [r for r in range(top + 1, 6) if rows.get(r) == rows.get(r - 1)
               or rows.get(r) == rows.get(r + 1)]
    if not repeats:
        raise ValueError("no repeated row in %r" % ch)
    return drop_row(cells, repeats[0] if ch.islower() else repeats[-1])


def base_cells(ch, needs_room):
    """The cells of a base letter, made ready to take a mark above when needs_room."""
    if ch == 'i':
        return grid_cells(*DRAWN[0x0131])
    if ch == 'j':
        return grid_cells(*DRAWN[ord('j') + 0x20000])
    cells = ascii_cells(ch)
    if needs_room and min(r for _, r in cells) < 2:
        if ord(ch) + 0x10000 in DRAWN:
            return grid_cells(*DRAWN[ord(ch) + 0x10000])
        cells = make_room(cells, ch)
    return cells


def centred(mark_width, cells):
    x_min = min(c for c, _ in cells)
    x_max = max(c for c, _ in cells)
    return x_min + (x_max - x_min + 1 - mark_width) // 2


def put_above(cells, mark):
    top = min(r for _, r in cells)
    height = len(mark)
    # One blank row between mark and letter when the ascent allows it, else touching.
    bottom = top - 2 if top - 1 - height >= TOP_ROW else top - 1
    if bottom - height + 1 < TOP_ROW:
        raise ValueError("mark does not fit above the letter")
    x0 = centred(len(mark[0]), cells)
    out = list(cells)
    for i, line in enumerate(mark):
        for j, chx in enumerate(line):
            if chx == '#':
                out.append((x0 + j, bottom - height + 1 + i))
    return out


def put_below(cells, mark, where):
    x_max = max(c for c, _ in cells)
    x0 = centred(len(mark[0]), cells) if where == "centre" else x_max - len(mark[0]) + 2
    out = list(cells)
    for i, line in enumerate(mark):
        for j, chx in enumerate(line):
            if chx == '#':
                out.append((x0 + j, 7 + i))
    return out


def put_beside(cells):
    """The caron of d, l, L and t: a short stroke right of the stem's top."""
    x_max = max(c for c, _ in cells)
    top = min(r for _, r in cells)
    return list(cells) + [(x_max + 2, top), (x_max + 2, top + 1), (x_max + 1, top + 1)]


def composed_cells(code):
    """Cells of a letter that decomposes into an ASCII base and marks, or None."""
    parts = unicodedata.normalize("NFD", chr(code))
    base, marks = parts[0], [ord(m) for m in parts[1:]]
    if not marks or base not in GLYPHS:
        return None
    above = [m for m in marks if m in MARKS_ABOVE]
    below = [m for m in marks if m in MARKS_BELOW]
    if len(above) + len(below) != len(marks):
        return None
    if above == [0x030C] and base in CARON_BESIDE:
        cells = put_beside(ascii_cells(base))
        above = []
    elif base == 'g' and below == [0x0327]:
        # g hangs below the baseline, so its cedilla is written above as a turned comma.
        below, above = [], [0x0301]
        cells = base_cells(base, True)
    else:
        cells = base_cells(base, bool(above) or base in "ij")
    if base == 'i' and not above:
        cells = ascii_cells('i')
    for m in above:
        cells = put_above(cells, MARKS_ABOVE[m])
    for m in below:
        cells = put_below(cells, *MARKS_BELOW[m])
    return cells


def ligature_cells(left, right):
    """Two ASCII letters side by side, one blank column apart (IJ, ij)."""
    a, b = ascii_cells(left), ascii_cells(right)
    shift = max(c for c, _ in a) + 2 - min(c for c, _ in b)
    return a + [(c + shift, r) for (c, r) in b]


def latin_cells():
    """Maps every added code point to its lit cells."""
    out = {}
    for code in list(range(0xA1, 0x180)):
        if code in DRAWN:
            out[code] = grid_cells(*DRAWN[code])
        elif code in SYMBOLS:
            out[code] = grid_cells(*SYMBOLS[code])
        elif code == 0x0132:
            out[code] = ligature_cells('I', 'J')
        elif code == 0x0133:
            out[code] = ligature_cells('i', 'j')
        else:
            cells = composed_cells(code)
            if cells is None:
                raise KeyError("no bitmap for U+%04X" % code)
            out[code] = cells
    out[0xFFFD] = grid_cells(*REPLACEMENT)
    for code, cells in out.items():
        rows = [r for _, r in cells]
        if min(rows) < TOP_ROW or max(rows) > BOTTOM_ROW:
            raise ValueError("U+%04X leaves the font's ascent or descent" % code)
    return out
