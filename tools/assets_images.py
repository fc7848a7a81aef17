# Draws the arrows, the tint dot and the icon, and writes them as RGBA PNG files.
#
# Shapes are rasterised here and PNGs are written with zlib directly rather than with
# an imaging library, so the bytes depend only on this code and zlib, not on the
# drawing or encoder details of some library version.

import math
import struct
import zlib

MENU_DARK = (0, 51, 25)
MENU_GREEN = (20, 170, 40)

# Samples per pixel along each axis; enough for smooth edges on small images.
SUPERSAMPLE = 4


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        r, g, b, a = background
        a /= 255.0
        # Premultiplied floats, so compositing is plain arithmetic.
        self.px = [[r / 255.0 * a, g / 255.0 * a, b / 255.0 * a, a]
                   for _ in range(width * height)]

    def fill(self, inside, colour, bbox=None, opacity=1.0):
        """Paints colour wherever inside(x, y) holds, x/y in pixel units, y down."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        r, g, b = (c / 255.0 for c in colour[:3])
        n = SUPERSAMPLE
        step = 1.0 / n
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(n):
                    y = py + (sy + 0.5) * step
                    for sx in range(n):
                        if inside(px + (sx + 0.5) * step, y):
                            hits += 1
                if hits:
                    a = hits / (n * n) * opacity
                    p = self.px[py * self.width + px]
                    p[0] = r * a + p[0] * (1 - a)
                    p[1] = g * a + p[1] * (1 - a)
                    p[2] = b * a + p[2] * (1 - a)
                    p[3] = a + p[3] * (1 - a)

    def rgba_rows(self):
        rows = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                if a <= 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes((to_byte(r / a), to_byte(g / a), to_byte(b / a), to_byte(a)))
            rows.append(bytes(row))
        return rows


def to_byte(v):
    return max(0, min(255, int(math.floor(v * 255 + 0.5))))


def write_png(path, width, height, rows):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", ihdr))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def save(canvas, path):
    write_png(path, canvas.width, canvas.height, canvas.rgba_rows())


# --- shape predicates -------------------------------------------------------

def polygon(points):
    """Even-odd point-in-polygon test."""
    pts = list(points)

    def inside(x, y):
        hit = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u = dx * ca + dy * sa
        v = -dx * sa + dy * ca
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + radius - x, 0, x - (x1 - radius))
        dy = max(y0 + radius - y, 0, y - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def mirror_x(shape, width):
    return lambda x, y: shape(width - x, y)


def mirror_y(shape, height):
    return lambda x, y: shape(x, height - y)


# --- the assets -------------------------------------------------------------

def arrow_right_shape(w, h):
    """A chunky arrow pointing right, filling a w x h box with a small margin."""
    m = h * 0.1
    mid = h / 2.0
    shaft = h * 0.17          # half the shaft thickness
    neck = w * 0.52           # where the head starts
    return polygon([
        (m, mid - shaft), (neck, mid - shaft), (neck, m),
        (w - m, mid),
        (neck, h - m), (neck, mid + shaft), (m, mid + shaft),
    ])


def draw_horizontal_arrows(out_dir):
    w, h = 64, 40
    right = arrow_right_shape(w, h)
    c = Canvas(w, h)
    c.fill(right, MENU_DARK)
    save(c, out_dir + "/to_right.png")
    c = Canvas(w, h)
    c.fill(mirror_x(right, w), MENU_DARK)
    save(c, out_dir + "/to_left.png")


def draw_vertical_arrows(out_dir):
    w, h = 40, 24
    up = polygon([(w / 2.0, 2), (w - 3, h - 3), (3, h - 3)])
    c = Canvas(w, h)
    c.fill(up, MENU_DARK)
    save(c, out_dir + "/up.png")
    c = Canvas(w, h)
    c.fill(mirror_y(up, h), MENU_DARK)
    save(c, out_dir + "/down.png")


def draw_dot(out_dir):
    # Exactly white and opaque, so colour modulation reproduces the palette unchanged.
    c = Canvas(8, 8, (255, 255, 255, 255))
    save(c, out_dir + "/dot.png")


def glove_shapes(grow):
    """The parts of a boxing glove, each widened by grow pixels (for the outline)."""
    g = grow
    fist = ellipse(70, 50, 33 + g, 31 + g)
    thumb = ellipse(38, 64, 13 + g, 21 + g, angle=-0.35)
    palm = rounded_rect(40 - g, 46 - g, 100 + g, 92 + g, 16 + g)
    cuff = rounded_rect(44 - g, 86 - g, 98 + g, 116 + g, 6 + g)
    return fist, thumb, palm, cuff


def draw_icon(out_dir):
    size = 128
    c = Canvas(size, size)
    c.fill(rounded_rect(0, 0, size, size, 18), MENU_GREEN)
    # A darker ring of the same green frames the icon on light desktops.
    ring = rounded_rect(0, 0, size, size, 18)
    inner = rounded_rect(5, 5, size - 5, size - 5, 14)
    c.fill(lambda x, y: ring(x, y) and not inner(x, y), (10, 110, 25))

    outline = (40, 8, 12)
    red = (210, 30, 36)
    light_red = (245, 95, 95)
    cuff_white = (242, 240, 228)

    # Soft shadow under the glove.
    c.fill(ellipse(72, 114, 38, 7), (0, 60, 15), opacity=0.45)

    fist, thumb, palm, cuff = glove_shapes(4)
    c.fill(union(fist, thumb, palm, cuff), outline)
    fist, thumb, palm, cuff = glove_shapes(0)
    c.fill(union(fist, palm), red)
    c.fill(cuff, cuff_white)
    # A red band across the cuff.
    c.fill(rounded_rect(44, 97, 98, 104, 0), red)
    # The thumb gets its own outline so it reads as a separate part of the glove.
    c.fill(ellipse(38, 64, 17, 25, angle=-0.35), outline,
           bbox=(15, 35, 62, 95))
    c.fill(thumb, red)
    # Highlights give the leather some volume.
    c.fill(ellipse(62, 34, 16, 8, angle=-0.5), light_red)
    c.fill(ellipse(33, 56, 4, 8, angle=-0.35), light_red)
    # The seam between cuff and glove.
    c.fill(rounded_rect(42, 84, 100, 88, 2), outline)
    save(c, out_dir + "/icon.png")


def build_images(out_dir):
    draw_horizontal_arrows(out_dir)
    draw_vertical_arrows(out_dir)
    draw_dot(out_dir)
    draw_icon(out_dir)
