"""Actor sprites in the screenshots of a level whose view stands at the
map's top row (the hazard bays): the view's column told by the ceiling's
colours, and every place where an actor sprite's frame shows whole, normal
or flipped, in map cells. The matching is sprites.SpriteFinder's; to keep a
long series of shots quick, only the play-window tiles whose pixel KEY
shows the frame's colour there are tried."""
import map_cells
import png_check
import sprites

KEY = (2, 2)  # a pixel inside every badge, of the badge's colour either way up


class Shot:
    """A screenshot: pixel(x, y) -> RGB bytes of its 320 x 200 screen."""

    def __init__(self, path):
        width, _, rgb, _ = png_check.read_png(path)
        self.pixel = sprites.screen_of(rgb, width)
        self._keys = None

    def tiles_by_key(self):
        """{rgb: [(column, row)]} of the KEY pixel of every play-window tile."""
        if self._keys is None:
            self._keys = {}
            for column in range(1, map_cells.PLAY_COLUMNS + 1):
                for row in range(1, map_cells.PLAY_ROWS + 1):
                    rgb = self.pixel(column * 8 + KEY[0], row * 8 + KEY[1])
                    self._keys.setdefault(rgb, []).append((column, row))
        return self._keys


class BayFinder:
    """The sprite finder of an episode and a level's ceiling colours."""

    def __init__(self, entry, level, episode):
        self.finder = sprites.SpriteFinder(entry)
        self.level = level
        self.ceiling = [map_cells.standard_rgb(episode.solid(level.cell(x, 0))[1][1]) for x in range(level.width)]

    def view_x(self, shot):
        """The view's column: the one scroll position whose 38 ceiling cells
        show the colours of screen row 1; None when none or several do."""
        seen = [shot.pixel(s * 8 + 1, 9) for s in range(1, map_cells.PLAY_COLUMNS + 1)]
        found = [sx for sx in range(self.level.width - map_cells.PLAY_COLUMNS + 1)
                 if self.ceiling[sx:sx + map_cells.PLAY_COLUMNS] == seen]
        return found[0] if len(found) == 1 else None

    def find(self, shot, sprite, view_x):
        """{(map x, map bottom row, frame, flipped)} of every whole frame
        0-3 of the sprite in the play window (the view at row 0)."""
        hits = set()
        for frame in range(map_cells.ACTOR_FRAME_PICTURES):
            for flip in (False, True):
                pixels, h, _ = self.finder.frame(sprite, frame, flip)
                key = dict(pixels).get(KEY)
                for column, top in shot.tiles_by_key().get(key, ()):
                    row = top + h - 1
                    if self.finder.shows(shot.pixel, sprite, frame, column, row, flip):
                        hits.add((view_x + column - 1, row - 1, frame, flip))
        return hits
