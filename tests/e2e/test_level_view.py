"""Levels opened directly (VELTO_LEVEL) headless on the generated episode: a
key ends the credits box, the level loads and the game's frames run; a
screenshot after the fade-in is checked cell by cell against the episode's
own tiles (map_cells.py): every play-window cell over the backdrop copy its
scroll flags and the odd view choose, the status bar's tiles, a still
platform's five tiles, and a lamp's beam brightening the cells down to its
floor. The player, standing at its start, covers its own box of 3 x 5 cells:
those are left out of the map check and must differ from the map. Esc ends
the game and the program with status 0."""
import os
import unittest

import harness
import map_cells
from text_cells import group_entry

# After the blinking of the player that follows a level start.
SHOT_MS = 12000
# Then Esc and Y end the game, a key closes the high scores, Q and Y on the
# title end the program.
SCRIPT = "4000 tap space\n13000 tap esc\n14500 tap y\n17000 tap space\n20000 tap q\n21500 tap y\n"
BACKDROP_NAMES = [
    "bdblank.mni", "bdpipe.MNI", "bdredsky.MNI", "bdrocktk.MNI", "bdjungle.MNI", "bdstar.MNI", "bdwierd.mni",
    "bdcave.mni", "bdice.mni", "bdshrum.mni", "bdtechms.mni", "bdnewsky.mni", "bdstar2.mni", "bdstar3.mni",
    "bdforest.mni", "bdmountn.mni", "bdguts.mni", "bdbrktec.mni", "bdclouds.mni", "bdfutcty.mni", "bdice2.mni",
    "bdcliff.mni", "bdspooky.mni", "bdcrystl.mni", "bdcircut.mni", "bdcircpc.mni"]
MAP_NAMES_3 = {2: "bonus5.mni", 13: "C8.mni"}
PLATFORM_FIRST_CELL = 15824


class LevelViewTest(unittest.TestCase):
    def run_level(self, level):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        pixel = harness.run_scripted_shot(self, folder, os.path.join(harness.BUILD, "velto3"), SCRIPT, SHOT_MS,
                                          VELTO_LEVEL=str(level))

        def entry(name):
            return group_entry(folder.data, 3, name)

        episode = map_cells.Episode(entry)
        lvl = map_cells.Level(entry(MAP_NAMES_3[level]))
        return lvl, episode, pixel

    def cell_matches(self, cell, pixel, s, r):
        return all(pixel(s * 8 + x, r * 8 + y) == map_cells.standard_rgb(cell[y][x])
                   for y in range(8) for x in range(8))

    def take_player_box(self, lvl, window, pixel, sx, sy):
        """Removes the start box of the player (columns x .. x + 2, rows
        y - 4 .. y) from window and checks that the player is drawn there."""
        (x, y), = lvl.objects_of(0)
        box = [(x + c - sx + 1, y - r - sy + 1) for c in range(3) for r in range(5)]
        covered = [key for key in box if key in window and not self.cell_matches(window.pop(key), pixel, *key)]
        self.assertGreaterEqual(len(covered), 10, "the player is drawn over its start box")

    def check_cells(self, expected, pixel, what):
        """Every pixel of the expected cells shows its colour under the standard palette."""
        wrong = [key for key, cell in sorted(expected.items()) if not self.cell_matches(cell, pixel, *key)]
        self.assertEqual(wrong[:20], [], what)
        return {v for cell in expected.values() for row in cell for v in row}

    def test_both_ways_backdrop_at_odd_scroll(self):
        lvl, episode, pixel = self.run_level(2)
        self.assertTrue(lvl.h_scroll and lvl.v_scroll)
        sx, sy = lvl.start_view()
        self.assertEqual((sx % 2, sy % 2), (1, 1), "the start gives an odd view both ways")
        window = episode.play_window(lvl, BACKDROP_NAMES[lvl.backdrop], sx, sy)
        # The same window over the unshifted copy would not match: the shift shows.
        plain = episode.play_window(lvl, BACKDROP_NAMES[lvl.backdrop], sx - 1, sy - 1)
        self.assertNotEqual(window, plain)
        self.take_player_box(lvl, window, pixel, sx, sy)
        colours = self.check_cells(window, pixel, "play-window cells that differ from map and backdrop")
        self.assertGreaterEqual(len(colours), 4)

        status = episode.status_cells()
        matching = [key for key, cell in status.items() if self.cell_matches(cell, pixel, *key)]
        # The numbers drawn over the bar cover some of its tiles; its frame rows hold none.
        self.assertGreaterEqual(len(matching), len(status) * 8 // 10, "the status bar shows its tiles")
        for s in range(1, 39):
            for r in (19, 24):
                self.assertIn((s, r), matching, "status frame cell %d,%d" % (s, r))

    def test_still_platform_and_lamp_beam_in_view(self):
        lvl, episode, pixel = self.run_level(13)
        sx, sy = lvl.start_view()
        window = episode.play_window(lvl, BACKDROP_NAMES[lvl.backdrop], sx, sy)
        # The platform standing over marker 0 (object code 1) shows its five tiles.
        still = [(x, y) for x, y in lvl.objects_of(1) if lvl.cell(x, y) == 0]
        self.assertEqual(len(still), 1)
        px, py = still[0]
        platform_cells = []
        for c in range(5):
            key = (px - 2 + c - sx + 1, py - sy + 1)
            self.assertIn(key, window)
            window[key] = episode.solid(PLATFORM_FIRST_CELL + 8 * c)
            platform_cells.append(key)
        # The lamp (code 7: a whole lit tile) and its beam down to the first floor.
        (lx, ly), = lvl.objects_of(7)
        attributes = episode.entry("TILEATTR.MNI")
        lit = [(lx, ly)]
        for row in range(ly + 1, ly + 13):
            if attributes[lvl.cell(lx, row) // 8] & 0x01:
                break
            lit.append((lx, row))
        self.assertGreaterEqual(len(lit), 3, "the beam reaches down to a floor")
        self.assertTrue(attributes[lvl.cell(lx, ly + len(lit)) // 8] & 0x01)
        for x, y in lit:
            key = (x - sx + 1, y - sy + 1)
            window[key] = map_cells.lightened(window[key])
        self.take_player_box(lvl, window, pixel, sx, sy)
        self.check_cells(window, pixel, "play-window cells that differ from map, platform and beam")
        # Spelled out: the floor under the beam stays dark, the beam's cells are brighter.
        below = (lx - sx + 1, ly + len(lit) - sy + 1)
        self.assertNotEqual(window[below], map_cells.lightened(window[below]))


if __name__ == "__main__":
    unittest.main()
