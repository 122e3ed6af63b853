"""Actor sprites in a screenshot of a level whose view stands at the map's
top row: the view's column told by the ceiling's colours, and every place
where an actor sprite's frame shows whole, drawn normally or flipped (upside
down), as map cells. Sprites are drawn cell by cell, so a sprite's top-left
pixel lies on a cell corner of the play window (screen cell (1, 1) is map
cell (scrollX, scrollY))."""
import map_cells
import png_check

RGB_TO_INDEX = {map_cells.standard_rgb(i): i for i in range(16)}
KEY = (2, 2)  # a pixel inside every badge, the same colour drawn either way up


class Shot:
    """A screenshot as colour indexes of its 320 x 200 pixels (-1 for a
    colour outside the standard palette)."""

    def __init__(self, path):
        width, _, rgb, _ = png_check.read_png(path)
        scale = width // 320
        self.index = []
        for y in range(200):
            base = y * scale * width * 3
            self.index.append([RGB_TO_INDEX.get(rgb[base + x * scale * 3:base + x * scale * 3 + 3], -1)
                               for x in range(320)])

        self._keys = None

    def at(self, x, y):
        return self.index[y][x]

    def cells_by_key(self):
        """{colour: [(s, r)]} of the KEY pixel of every play-window cell."""
        if self._keys is None:
            self._keys = {}
            for s in range(1, 38):
                for r in range(1, 18):
                    self._keys.setdefault(self.at(s * 8 + KEY[0], r * 8 + KEY[1]), []).append((s, r))
        return self._keys


class Finder:
    """The sprite frames of an episode's actors and a level's ceiling."""

    def __init__(self, episode_entry, level, episode):
        self.info = episode_entry("ACTRINFO.MNI")
        self.tiles = episode_entry("ACTORS.MNI")
        self.level = level
        self.ceiling = [episode.solid(level.cell(x, 0))[1][1] for x in range(level.width)]
        self._templates = {}

    def templates(self, sprite):
        """[(frame, flipped, {(dx, dy): colour})] of the sprite's distinct
        pictures among frames 0-3, each also upside down."""
        if sprite not in self._templates:
            out, seen = [], []
            for frame in range(4):
                pixels, h, _ = map_cells.sprite_frame(self.info, self.tiles, sprite, frame, map_cells.ACTOR_BLOCK)
                if pixels in seen:
                    continue
                seen.append(pixels)
                out.append((frame, False, pixels))
                out.append((frame, True, {(dx, h * 8 - 1 - dy): v for (dx, dy), v in pixels.items()}))
            self._templates[sprite] = out
        return self._templates[sprite]

    def view_x(self, shot):
        """The view's column: the one scroll position whose 38 ceiling cells
        show the colours of screen row 1; None when none or several do."""
        seen = [shot.at(s * 8 + 1, 9) for s in range(1, 39)]
        found = [sx for sx in range(self.level.width - 37) if self.ceiling[sx:sx + 38] == seen]
        return found[0] if len(found) == 1 else None

    def find(self, shot, sprite, view_x):
        """[(map x, map bottom row, frame, flipped)] of every whole picture of
        the sprite in the play window (the view at row 0)."""
        hits = []
        for frame, flipped, pixels in self.templates(sprite):
            for s, r in shot.cells_by_key().get(pixels[KEY], ()):
                x0, y0 = s * 8, r * 8
                if all(shot.at(x0 + dx, y0 + dy) == v for (dx, dy), v in pixels.items()):
                    hits.append((view_x + s - 1, r, frame, flipped))
        return hits
