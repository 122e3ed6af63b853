"""Finds actor sprite frames in a screenshot. The frames are built from the
episode's ACTRINFO.MNI and ACTORS.MNI (map_cells.sprite_frame), normal or
flipped (upside down within their box, as the game's flipped draw mode shows
them); a frame is found where every one of its opaque pixels shows its
colour under the standard palette (transparent pixels are ignored). Actors
stand on whole tiles, so the search runs over the play window's tile grid:
a find names the screen tile column and row of the frame's bottom-left tile
(the play window is columns 1-38 and rows 1-18) and the pixel of its
top-left corner."""
import collections

import map_cells

Found = collections.namedtuple("Found", "column row x y flipped")
PLAY_LEFT, PLAY_TOP = 8, 8
PLAY_RIGHT, PLAY_BOTTOM = 8 + 8 * map_cells.PLAY_COLUMNS, 8 + 8 * map_cells.PLAY_ROWS  # exclusive


class SpriteFinder:
    def __init__(self, entry, rgb=map_cells.standard_rgb):
        """entry(name) -> bytes of an episode entry; rgb(index) -> the RGB
        bytes a colour index shows as."""
        self.info = entry("ACTRINFO.MNI")
        self.tiles = entry("ACTORS.MNI")
        self.rgb = [bytes(rgb(i)) for i in range(16)]
        self.cache = {}

    def frame(self, sprite, frame, flipped=False):
        """([((dx, dy), rgb)], height, width) of a frame's opaque pixels."""
        key = (sprite, frame, flipped)
        if key not in self.cache:
            pixels, h, w = map_cells.sprite_frame(self.info, self.tiles, sprite, frame, map_cells.ACTOR_BLOCK)
            if flipped:
                pixels = {(dx, 8 * h - 1 - dy): v for (dx, dy), v in pixels.items()}
            # The badge's inside first: a wrong place fails on its first pixels.
            ordered = sorted(pixels.items(), key=lambda item: (item[0][1] in (0, 8 * h - 1), item[0]))
            self.cache[key] = ([(xy, self.rgb[v]) for xy, v in ordered], h, w)
        return self.cache[key]

    def shows(self, pixel, sprite, frame, column, row, flipped=False):
        """Whether the frame is drawn with its bottom-left tile at screen tile
        (column, row), wholly inside the play window."""
        pixels, h, w = self.frame(sprite, frame, flipped)
        x, y = column * 8, (row - h + 1) * 8
        if x < PLAY_LEFT or y < PLAY_TOP or x + 8 * w > PLAY_RIGHT or y + 8 * h > PLAY_BOTTOM:
            return False
        return all(bytes(pixel(x + dx, y + dy)) == want for (dx, dy), want in pixels)

    def find(self, pixel, sprite, frame, flipped=(False, True)):
        """Every place the frame shows, normal and/or flipped, in screen order."""
        out = []
        for flip in flipped:
            _, h, w = self.frame(sprite, frame, flip)
            for row in range(h, map_cells.PLAY_ROWS + 1):
                for column in range(1, map_cells.PLAY_COLUMNS + 2 - w):
                    if self.shows(pixel, sprite, frame, column, row, flip):
                        out.append(Found(column, row, column * 8, (row - h + 1) * 8, flip))
        return sorted(out)

    def find_frames(self, pixel, sprite, frames=range(map_cells.ACTOR_FRAME_PICTURES), flipped=(False, True)):
        """{frame: [Found]} for the frames that show somewhere (frame numbers
        4 and up draw the picture of frame & 3, so frames 0-3 cover them)."""
        out = {}
        for frame in frames:
            found = self.find(pixel, sprite, frame, flipped)
            if found:
                out[frame] = found
        return out


def screen_of(rgb, width):
    """pixel(x, y) -> RGB bytes of a 320 x 200 screen from a PNG's RGB rows
    (png_check.read_png), whatever its scale."""
    scale = width // 320

    def pixel(x, y):
        i = 3 * ((y * scale) * width + x * scale)
        return bytes(rgb[i:i + 3])

    return pixel
