# Builds the "8bit block" TrueType font from the pixel grids in assets_glyphs.py.

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram

from assets_glyphs import FIXED_WIDTH, GLYPHS, NOTDEF, SPACE_ADVANCE
from assets_latin import latin_cells

# One font pixel in font units. Ten rows (8 above the baseline, 2 below) make exactly
# one em, so a point size equals the line height in pixels and the cap height is the
# usual 0.7 em; sizes that are multiples of 10 render perfectly crisp.
PIXEL = 100
UNITS_PER_EM = 1000
ASCENT_ROWS = 8
DESCENT_ROWS = 2
CAP_ROWS = 7
X_HEIGHT_ROWS = 5
BASELINE_ROW = 7  # rows above this index stand on the baseline

FAMILY = "8bit block"
VERSION = "1.000"

# A fixed date keeps the file byte-identical between runs.
TIMESTAMP = timestampFromString("Mon Jan  1 00:00:00 2024")


def parse_grid(text):
    """Returns the list of lit (column, row) cells of a glyph grid."""
    rows = text.strip("\n").split("\n")
    cells = []
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch == '#':
                cells.append((c, r))
            elif ch != '.':
                raise ValueError("bad grid character %r in row %d" % (ch, r))
    return cells


def trace_outline(cells):
    """Turns lit cells into closed pixel-boundary contours (font units, y up).

    Tracing the union instead of emitting one square per pixel avoids overlapping
    or edge-sharing contours, which some rasterisers show as hairline seams.
    Outer contours come out clockwise and holes counter-clockwise, as TrueType wants.
    """
    lit = set(cells)
    # Directed edges, interior on the right; an edge shared by two lit cells cancels out.
    edges = {}
    for (c, r) in lit:
        x0, x1 = c, c + 1
        y0, y1 = BASELINE_ROW - 1 - r, BASELINE_ROW - r
        for a, b, nb in (((x0, y0), (x0, y1), (c - 1, r)),   # left side, going up
                         ((x0, y1), (x1, y1), (c, r - 1)),   # top side, going right
                         ((x1, y1), (x1, y0), (c + 1, r)),   # right side, going down
                         ((x1, y0), (x0, y0), (c, r + 1))):  # bottom side, going left
            if nb not in lit:
                edges.setdefault(a, []).append(b)

    def direction(a, b):
        return (b[0] - a[0], b[1] - a[1])

    contours = []
    while edges:
        # The leftmost-lowest vertex can never be a corner junction, so a walk from it
        # that ends on its first return is one complete, simple loop.
        start = min(edges)
        contour = []
        point, heading = start, None
        while True:
            contour.append(point)
            outs = edges[point]
            nxt = outs[0]
            if len(outs) > 1:
                # Two cells meeting only at a corner: take the right turn so each
                # cell keeps its own contour and the outline never crosses itself.
                right = (heading[1], -heading[0])
                nxt = next(o for o in outs if direction(point, o) == right)
            outs.remove(nxt)
            if not outs:
                del edges[point]
            heading = direction(point, nxt)
            point = nxt
            if point == start:
                break
        contours.append(simplify(contour))
    return contours


def simplify(points):
    """Drops the points that lie in the middle of a straight run."""
    out = []
    n = len(points)
    for i in range(n):
        p, q, s = points[i - 1], points[i], points[(i + 1) % n]
        if (q[0] - p[0]) * (s[1] - q[1]) - (q[1] - p[1]) * (s[0] - q[0]) != 0:
            out.append(q)
    return out


def glyph_from_cells(cells, x_shift):
    pen = TTGlyphPen(None)
    for contour in trace_outline(cells):
        pts = [((x - x_shift) * PIXEL, y * PIXEL) for (x, y) in contour]
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph()


def glyph_name(code):
    return UV2AGL.get(code, "uni%04X" % code)


def build_glyph(text, fixed_width):
    """Returns (glyph, advance, left side bearing) for one grid."""
    cells = parse_grid(text)
    lines = text.strip("\n").split("\n")
    if fixed_width:
        x_min, x_max = 0, max(len(line) for line in lines) - 1
    else:
        x_min = min(c for c, _ in cells)
        x_max = max(c for c, _ in cells)
    glyph = glyph_from_cells(cells, x_min)
    ink_left = min(c for c, _ in cells) - x_min
    # One blank column after the ink separates neighbouring letters.
    advance = (x_max - x_min + 2) * PIXEL
    return glyph, advance, ink_left * PIXEL


def build_glyph_from_cells(cells):
    """Returns (glyph, advance, left side bearing) for a proportional glyph given by its cells."""
    x_min = min(c for c, _ in cells)
    x_max = max(c for c, _ in cells)
    return glyph_from_cells(cells, x_min), (x_max - x_min + 2) * PIXEL, 0


def build_font(path):
    order = [".notdef"]
    cmap = {}
    glyphs = {}
    metrics = {}

    glyph, adv, lsb = build_glyph(NOTDEF, False)
    glyphs[".notdef"], metrics[".notdef"] = glyph, (adv, lsb)

    for code in range(32, 127):
        ch = chr(code)
        name = glyph_name(code)
        order.append(name)
        cmap[code] = name
        if ch == ' ':
            glyphs[name] = TTGlyphPen(None).glyph()
            metrics[name] = (SPACE_ADVANCE * PIXEL, 0)
            continue
        if ch not in GLYPHS:
            raise KeyError("no bitmap for %r" % ch)
        glyph, adv, lsb = build_glyph(GLYPHS[ch], ch in FIXED_WIDTH)
        glyphs[name], metrics[name] = glyph, (adv, lsb)

    # No-break space shares the space glyph so formatted numbers never show .notdef.
    cmap[0xA0] = glyph_name(32)

    for code, cells in sorted(latin_cells().items()):
        name = glyph_name(code)
        order.append(name)
        cmap[code] = name
        glyph, adv, lsb = build_glyph_from_cells(cells)
        glyphs[name], metrics[name] = glyph, (adv, lsb)

    ascent = ASCENT_ROWS * PIXEL
    descent = DESCENT_ROWS * PIXEL

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    fb.setupNameTable({
        "copyright": "Copyright the Kanvel Boxing authors",
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": "KanvelBoxing: %s Regular: %s" % (FAMILY, VERSION),
        "fullName": FAMILY + " Regular",
        "psName": "8bitBlock-Regular",
        "version": "Version " + VERSION,
        "designer": "Kanvel Boxing",
        "description": "Blocky pixel font drawn for Kanvel Boxing",
    })
    fb.setupOS2(
        version=4,
        achVendID="KNVL",
        fsType=0,  # installable: the game and its packages may embed it freely
        fsSelection=0x40 | 0x80,  # REGULAR, USE_TYPO_METRICS
        sTypoAscender=ascent,
        sTypoDescender=-descent,
        sTypoLineGap=0,
        usWinAscent=ascent,
        usWinDescent=descent,
        sxHeight=X_HEIGHT_ROWS * PIXEL,
        sCapHeight=CAP_ROWS * PIXEL,
        yStrikeoutSize=PIXEL,
        yStrikeoutPosition=3 * PIXEL,
        ulUnicodeRange1=0b111,  # Basic Latin, Latin-1 Supplement, Latin Extended-A
        ulCodePageRange1=0b11,  # Latin 1, Latin 2
        usMaxContext=1,
    )
    fb.setupPost(underlinePosition=-PIXEL, underlineThickness=PIXEL)
    # flags: baseline at y=0, integer ppem (bits 0 and 3)
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP, fontRevision=1.0,
                  lowestRecPPEM=10, flags=0x0009)
    # FreeType gives a font without hinting instructions to its auto-hinter, which
    # stretches each glyph so that the cap height lands on a whole pixel; a mark
    # above a capital then rises past the ascent, and a name with an accent is
    # drawn one pixel lower, in a taller texture, than the same name without.
    # Any control program makes FreeType run the font's own hinting instead, and
    # this one does nothing, so the outlines stay as drawn.
    prep = newTable("prep")
    prep.program = ttProgram.Program()
    prep.program.fromAssembly("PUSHB[ ] 0\nPOP[ ]")
    fb.font["prep"] = prep
    fb.font["maxp"].maxStackElements = 1
    fb.save(path)
