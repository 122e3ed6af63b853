"""The marks of the generated episode that screenshots are read by, read
back with map_cells.py's readers from the built episode files (no program
runs): every map's index digits, the frame number on each player frame
drawn as the screen would show it (black and white under the standard
palette), the mark of frame & 3 on every actor frame, and the sprite finder
on a made-up screen holding frames normal and flipped."""
import unittest

import harness
import map_cells
import sprites
from test_startup import group_entry

def map_name(index):
    """Episode three's level list (the bonus names recur)."""
    if index < 28 and index % 4 == 2:
        return "bonus5.mni"
    if index < 28 and index % 4 == 3:
        return "bonus6.mni"
    regular = index // 4 * 2 + index % 4 + 1
    return "C%d.%s" % (regular, "MNI" if regular <= 2 else "mni")


class EpisodeMarksTest(unittest.TestCase):
    def test_every_map_shows_its_index(self):
        for index in range(30):
            if map_name(index) in ("bonus5.mni", "bonus6.mni") and index > 3:
                continue  # the same entry as index 2 or 3
            with self.subTest(index=index):
                level = map_cells.Level(group_entry(harness.EPISODE_DIR, 3, map_name(index)))
                self.assertEqual(level.index_digits(), index)

    def test_player_frames_read_back_their_numbers(self):
        info = group_entry(harness.EPISODE_DIR, 3, "PLYRINFO.MNI")
        tiles = group_entry(harness.EPISODE_DIR, 3, "PLAYERS.MNI")
        for frame in range(48):
            pixels, h, w = map_cells.sprite_frame(info, tiles, 0, frame)
            self.assertEqual((h, w), (5, 3))
            screen = {(10 + dx, 20 + dy): map_cells.standard_rgb(v) for (dx, dy), v in pixels.items()}
            self.assertEqual(map_cells.read_player_frame(lambda x, y: screen.get((x, y), b"\1\1\1"), 10, 20), frame)
        # Elsewhere no number shows.
        self.assertIsNone(map_cells.read_player_frame(lambda x, y: screen.get((x, y), b"\1\1\1"), 11, 20))

    def test_actor_frames_carry_their_mark(self):
        info = group_entry(harness.EPISODE_DIR, 3, "ACTRINFO.MNI")
        tiles = group_entry(harness.EPISODE_DIR, 3, "ACTORS.MNI")
        for sprite in range(266):
            pictures = set()
            for frame in range(16):
                pixels, h, w = map_cells.sprite_frame(info, tiles, sprite, frame, map_cells.ACTOR_BLOCK)
                self.assertEqual(map_cells.actor_frame_mark(pixels), frame & 3, (sprite, frame))
                pictures.add(tuple(sorted(pixels.items())))
            self.assertEqual(len(pictures), 4, sprite)

    def test_finder_tells_frames_places_and_flips_apart(self):
        finder = sprites.SpriteFinder(lambda name: group_entry(harness.EPISODE_DIR, 3, name))
        # A backdrop of every colour in stripes, sprite 57 frame 2 drawn at
        # tile (5, 9), frame 3 flipped at (20, 18) (the window's last row), a
        # third copy half off the window's east edge, and sprite 58 frame 2
        # at (30, 4) with sprite 57's frame 1 at (12, 12) partly covered.
        screen = {(x, y): map_cells.standard_rgb((x // 3 + y) % 16) for x in range(320) for y in range(200)}

        def draw(sprite, frame, column, row, flip=False, skip=()):
            pixels, _, _ = finder.frame(sprite, frame, flip)
            for (dx, dy), rgb in pixels:
                if (dx, dy) not in skip:
                    screen[(column * 8 + dx, (row - 1) * 8 + dy)] = rgb

        draw(57, 2, 5, 9)
        draw(57, 3, 20, 18, flip=True)
        draw(57, 2, 38, 6)
        draw(58, 2, 30, 4)
        draw(57, 1, 12, 12, skip={(7, 7)})
        pixel = lambda x, y: screen[(x, y)]
        self.assertEqual(finder.find(pixel, 57, 2), [sprites.Found(5, 9, 40, 64, False)])
        self.assertEqual(finder.find(pixel, 57, 3), [sprites.Found(20, 18, 160, 136, True)])
        self.assertEqual(finder.find(pixel, 57, 3, flipped=(False,)), [])
        self.assertEqual(finder.find(pixel, 57, 1), [])
        self.assertEqual(finder.find(pixel, 58, 2), [sprites.Found(30, 4, 240, 24, False)])
        self.assertEqual(finder.find_frames(pixel, 57), {2: [sprites.Found(5, 9, 40, 64, False)],
                                                         3: [sprites.Found(20, 18, 160, 136, True)]})


if __name__ == "__main__":
    unittest.main()
