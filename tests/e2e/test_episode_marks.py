"""The marks of the generated episode that screenshots are read by, read
back with map_cells.py's readers from the built episode files (no program
runs): every map's index digits, and the frame number on each player frame
drawn as the screen would show it (black and white under the standard
palette)."""
import unittest

import harness
import map_cells
from text_cells import group_entry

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


if __name__ == "__main__":
    unittest.main()
