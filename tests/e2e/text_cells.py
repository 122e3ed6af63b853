"""Reads a screenshot as text cells: a cell shows a character when its 64
pixels are the episode font's glyph drawn over the text-frame interior,
colour index for colour index through one consistent palette."""
import os
import struct

import png_check


def group_entry(folder, episode, name):
    """An entry of the episode's group files, STN before VOL."""
    for ext in ("STN", "VOL"):
        with open(os.path.join(folder, "VELTO%d.%s" % (episode, ext)), "rb") as f:
            data = f.read()
        for slot in range(48):
            raw = data[slot * 20:slot * 20 + 20]
            if raw[0] == 0:
                break
            entry = raw[:12].split(b"\0")[0].decode("ascii")
            offset, length = struct.unpack("<II", raw[12:20])
            if entry[:11] == name.upper()[:11]:
                return data[offset:offset + length]
    raise KeyError(name)


def glyph_cell(font, solid_tiles, char):
    """Colour indexes (8 rows of 8) of a font glyph over the frame interior."""
    code = ord(char)
    glyph = code - 22 if code <= 96 else code - 28
    tile = font[glyph * 40:glyph * 40 + 40]
    interior = solid_tiles[1999 * 32:2000 * 32]
    cell = []
    for r in range(8):
        mask = tile[r * 5]  # the stored mask: 1 = opaque
        row = []
        for x in range(8):
            bit = 0x80 >> x
            if mask & bit:
                row.append(sum(((tile[r * 5 + 1 + p] & bit) != 0) << p for p in range(4)))
            else:
                row.append(sum(((interior[r * 4 + p] & bit) != 0) << p for p in range(4)))
        cell.append(row)
    return cell


def shot_pixels(path):
    """A screenshot as a function (x, y) -> the RGB bytes of that 320 x 200 pixel."""
    width, height, rgb, _ = png_check.read_png(path)
    scale = width // 320

    def pixel(x, y):
        i = 3 * ((y * scale) * width + x * scale)
        return bytes(rgb[i:i + 3])

    pixel.size = (width, height, scale)
    return pixel


class Font:
    """The episode's font and tiles, to read text from screenshots."""

    def __init__(self, data_folder, episode):
        self.font = bytearray(group_entry(data_folder, episode, "FONTS.MNI"))
        self.tiles = group_entry(data_folder, episode, "TILES.MNI")

    def mismatch(self, pixel, lines, palette=None):
        """None when every (col, row, text) of lines shows, else the first
        differing cell as text. palette (index -> RGB) is filled as it goes."""
        palette = {} if palette is None else palette
        for col, row, text in lines:
            for i, char in enumerate(text):
                expected = glyph_cell(self.font, self.tiles, char)
                for r in range(8):
                    for x in range(8):
                        seen = pixel((col + i) * 8 + x, row * 8 + r)
                        index = expected[r][x]
                        palette.setdefault(index, seen)
                        if palette[index] != seen:
                            return "cell (%d, %d) '%s' pixel (%d, %d)" % (col + i, row, char, x, r)
        return None

    def shows(self, path, lines):
        """True when the screenshot at path shows every (col, row, text)."""
        if not os.path.exists(path):
            return False
        palette = {}
        return self.mismatch(shot_pixels(path), lines, palette) is None and len(set(palette.values())) >= 2
