"""Screen cells of the generated episode's levels, rendered from its own
entries for pixel checks: solid tiles, masked tiles over what lies under
them, the four backdrop copies (as loaded, shifted half a tile left, up, and
both ways), a level's flags, size, objects and cells, the play window the
map drawing shows for a view, and the status bar. A cell is 8 rows of 8
colour indexes (palette registers, not RGB). Also the marks that tell things
apart in a screenshot: a map's index digits in its cells, a sprite frame's
pixels with the mark of frame & 3 on each actor frame, and the frame number
written on each player frame."""
import struct

BACKDROP_SIZE = 23040
MASKED_BASE = 16000
MASKED_LAST = 55960
PLAY_COLUMNS, PLAY_ROWS = 38, 18
STATUS_COLUMNS, STATUS_ROWS, STATUS_TOP_ROW = 38, 6, 19


def solid_cell(tile):
    """A 32-byte solid tile (per pixel row planes 0-3)."""
    cell = []
    for r in range(8):
        planes = tile[r * 4:r * 4 + 4]
        cell.append([sum(((planes[p] >> (7 - x)) & 1) << p for p in range(4)) for x in range(8)])
    return cell


def masked_over(tile, under):
    """A 40-byte masked tile (per row the mask, 1 = transparent, then planes 0-3) over a cell."""
    cell = []
    for r in range(8):
        mask = tile[r * 5]
        row = []
        for x in range(8):
            bit = 0x80 >> x
            if mask & bit:
                row.append(under[r][x])
            else:
                row.append(sum(((tile[r * 5 + 1 + p] & bit) != 0) << p for p in range(4)))
        cell.append(row)
    return cell


def lightened(cell):
    """The cell with the intensity bit set on every pixel (a light beam)."""
    return [[v | 8 for v in row] for row in cell]


def wrap_horizontal(src):
    dst = bytearray(BACKDROP_SIZE)
    for tr in range(18):
        for pr in range(8):
            for p in range(4):
                base = tr * 1280 + pr * 4 + p
                row = [src[base + i * 32] for i in range(40)]
                for i in range(40):
                    dst[base + i * 32] = ((row[i] << 4) | (row[(i + 1) % 40] >> 4)) & 0xFF
    return bytes(dst)


def wrap_vertical(src):
    dst = bytearray(BACKDROP_SIZE)
    for r in range(18):
        for c in range(40):
            at = r * 1280 + c * 32
            below = ((r + 1) % 18) * 1280 + c * 32
            dst[at:at + 16] = src[at + 16:at + 32]
            dst[at + 16:at + 32] = src[below:below + 16]
    return bytes(dst)


DIGIT_TILE_VALUE = 1050 * 8  # the cell value of a digit block
DIGIT_ROWS_ABOVE_START = 10
# Rows of the 3 x 5 digit shapes, bit 2 the west column.
DIGIT_ROWS = ((7, 5, 5, 5, 7), (2, 6, 2, 2, 7), (7, 1, 7, 4, 7), (7, 1, 7, 1, 7), (5, 5, 7, 1, 1),
              (7, 4, 7, 1, 7), (7, 4, 7, 5, 7), (7, 1, 2, 2, 2), (7, 5, 7, 5, 7), (7, 5, 7, 1, 7))
ACTOR_BLOCK = 65535  # the first two blocks of ACTORS.MNI
# Where a player frame writes its number: two digits, pixels 2 x 2, from this
# pixel of the frame's picture; black on white.
PLAYER_MARK_LEFT, PLAYER_MARK_TOP, PLAYER_MARK_SCALE = 5, 15, 2
# An actor frame's mark of frame & 3: two 3 x 2 blocks from these pixels of
# the picture (west bit 0, east bit 1), a clear bit in the badge colour ^ 8
# (the badge colour read at ACTOR_BADGE_PIXEL), a set bit in another colour.
ACTOR_MARK_WEST_X, ACTOR_MARK_EAST_X, ACTOR_MARK_Y = 3, 10, 11
ACTOR_BADGE_PIXEL = (3, 3)
ACTOR_FRAME_PICTURES = 4  # frame f shows the picture of f & 3


def read_digits(lit, left, top, count, scale=1):
    """The number written in count digits from (left, top), each shape pixel
    scale x scale, lit(x, y) telling whether a pixel (or cell) is ink; None
    when a digit matches no shape."""
    number = 0
    for d in range(count):
        for digit, rows in enumerate(DIGIT_ROWS):
            if all(lit(left + (d * 4 + col) * scale + dx, top + row * scale + dy) == bool(rows[row] & (4 >> col))
                   for row in range(5) for col in range(3) for dy in range(scale) for dx in range(scale)):
                number = number * 10 + digit
                break
        else:
            return None
    return number


def sprite_frame(info, tiles, sprite, frame, block=0):
    """{(dx, dy): colour index} of the opaque pixels of a sprite frame ((0, 0)
    its top-left pixel) and its height and width in tiles. block: the byte
    size of the tile data's blocks (ACTOR_BLOCK for actors, 0 for players)."""
    (lst,) = struct.unpack_from("<H", info, sprite * 2)
    h, w, offset, chunk = struct.unpack_from("<HHHH", info, ((lst + 4 * frame) & 0xFFFF) * 2)
    base = chunk * block + offset
    pixels = {}
    for k in range(h * w):
        tile = tiles[base + 40 * k:base + 40 * (k + 1)]
        tr, tc = divmod(k, w)
        for r in range(8):
            mask = tile[r * 5]
            for x in range(8):
                bit = 0x80 >> x
                if not mask & bit:
                    pixels[(tc * 8 + x, tr * 8 + r)] = sum(((tile[r * 5 + 1 + p] & bit) != 0) << p for p in range(4))
    return pixels, h, w


def actor_frame_mark(pixels):
    """frame & 3 read from the mark of an actor frame's pixels ({(dx, dy):
    colour}, as sprite_frame gives them, unflipped); None when the blocks do
    not read as a mark."""
    badge = pixels.get(ACTOR_BADGE_PIXEL)
    if badge is None:
        return None
    mark = 0
    for bit, left in enumerate((ACTOR_MARK_WEST_X, ACTOR_MARK_EAST_X)):
        block = {pixels.get((left + dx, ACTOR_MARK_Y + dy)) for dx in range(3) for dy in range(2)}
        if len(block) != 1 or None in block or badge in block:
            return None
        mark |= (block != {badge ^ 8}) << bit
    return mark


def read_player_frame(pixel, left, top, black=b"\0\0\0"):
    """The frame number written on a player drawn with its top-left pixel at
    (left, top) of a screenshot (pixel(x, y) -> RGB bytes); None when no
    number shows there."""
    return read_digits(lambda x, y: bytes(pixel(x, y)) == black, left + PLAYER_MARK_LEFT, top + PLAYER_MARK_TOP, 2,
                       PLAYER_MARK_SCALE)


class Level:
    """A map entry: flags, width, objects and cells as the loader reads them."""

    def __init__(self, entry):
        self.flags, self.width, n = struct.unpack_from("<HHH", entry, 0)
        words = struct.unpack_from("<%dH" % n, entry, 6)
        self.objects = [tuple(words[i:i + 3]) for i in range(0, n - n % 3, 3)]
        raw = bytearray(entry[6 + 2 * n:6 + 2 * n + 65535]) + b"\0"
        self.cells = struct.unpack("<32768H", bytes(raw))
        self.rows = 32768 // self.width

    backdrop = property(lambda self: self.flags & 0x1F)
    h_scroll = property(lambda self: (self.flags & 0x40) != 0)
    v_scroll = property(lambda self: (self.flags & 0x80) != 0)

    def cell(self, x, y):
        if x >= self.width or y >= self.rows:
            return 0
        return self.cells[y * self.width + x]

    def objects_of(self, code):
        return [(x, y) for c, x, y in self.objects if c == code]

    def index_digits(self):
        """The map index written in digit blocks over the player start."""
        (x, y), = self.objects_of(0)
        top = max(1, y - DIGIT_ROWS_ABOVE_START)
        count = 2 if any(self.cell(x + c, top) == DIGIT_TILE_VALUE for c in (5, 6, 7)) else 1
        return read_digits(lambda cx, cy: self.cell(cx, cy) == DIGIT_TILE_VALUE, x + 1, top, count)

    def start_view(self):
        """(scrollX, scrollY) that the player start gives."""
        (x, y), = self.objects_of(0)
        if self.width < 38:
            sx = 0
        elif x >= self.width - 14:
            sx = self.width - 38
        elif x > 14 and self.width > 32:
            sx = x - 15
        else:
            sx = 0
        return sx, (y - 10 if y >= 10 else 0)


class Episode:
    """The entries the map drawing uses: solid tiles, masked tiles, status tiles."""

    def __init__(self, entry):
        self.entry = entry  # entry(name) -> bytes
        self.tiles = entry("TILES.MNI")
        self.masked = entry("MASKTILE.MNI")
        self.status = entry("STATUS.MNI")

    def solid(self, value):
        """Cell value 80-15999: solid tile value / 8."""
        t = value // 8
        return solid_cell(self.tiles[t * 32:t * 32 + 32])

    def masked_tile(self, value):
        o = value - MASKED_BASE
        return self.masked[o:o + 40]

    def backdrop_copy(self, name, h, v):
        src = self.entry(name)
        src = wrap_horizontal(src) if h else src
        return wrap_vertical(src) if v else src

    def play_window(self, level, backdrop_name, scroll_x, scroll_y):
        """{(screen column, screen row): cell} of the play window (1..38 x 1..18)."""
        copy = self.backdrop_copy(backdrop_name, level.h_scroll and scroll_x % 2 == 1,
                                  level.v_scroll and scroll_y % 2 == 1)
        k = ((scroll_y // 2) % 18 * 80 if level.v_scroll else 0) + ((scroll_x // 2) % 40 if level.h_scroll else 0)
        out = {}
        for r in range(1, PLAY_ROWS + 1):
            for s in range(1, PLAY_COLUMNS + 1):
                entry = k + (r - 1) * 80 + (s - 1)
                tile = (entry // 80 % 18) * 40 + (entry % 80) % 40
                back = solid_cell(copy[tile * 32:tile * 32 + 32])
                v = level.cell(scroll_x + s - 1, scroll_y + r - 1)
                if 80 <= v < MASKED_BASE:
                    out[(s, r)] = self.solid(v)
                elif MASKED_BASE <= v <= MASKED_LAST:
                    out[(s, r)] = masked_over(self.masked_tile(v), back)
                else:
                    out[(s, r)] = back
        return out

    def status_cells(self):
        """{(screen column, screen row): cell} of the status bar's tiles."""
        out = {}
        for row in range(STATUS_ROWS):
            for col in range(STATUS_COLUMNS):
                t = row * STATUS_COLUMNS + col
                out[(col + 1, STATUS_TOP_ROW + row)] = solid_cell(self.status[t * 32:t * 32 + 32])
        return out


def standard_rgb(index):
    """RGB bytes of colour index 0-15 under the standard palette (registers
    0-7 hold 0-7, registers 8-15 hold 16-23), as the adapter shows it."""
    value = index if index < 8 else index + 8
    blue, green, red, bright = value & 1, value & 2, value & 4, 0x55 if value & 0x10 else 0
    rgb = [(0xAA if red else 0) + bright, (0xAA if green else 0) + bright, (0xAA if blue else 0) + bright]
    if red and green and not blue and not bright:
        rgb[1] = 0x55  # dark yellow shows as brown
    return bytes(rgb)
