"""Episode one's differences end to end, headless on the generated episode,
both programs on one script: Space opens the main menu, F, five Tabs (one a
page), B, Space once the first box of the game has been read, then the
quit keys.

velto1: its main menu is one row taller (21 rows from row 2) with
" F)oreign Orders" in row 14; F opens the foreign-orders pages (the first a
frame of 19 rows and 38 columns from row 1 over "Press ANY key."), the
Tabs page through them back to the menu; B starts A1, whose first hint
globe stands on the start, so its box (hint 0: 11 rows from row 2) opens at
once; closed, the play shows A1's index digit and the lamp west of the
start lighting 10 of the 12 open rows under it.

velto3: its 20-row menu, on which F and Tab change nothing.

Screens are read back as text cells (text_cells.py) and as the episode's
own tiles (the text frames' tiles, the map's cells: map_cells.py)."""
import os
import unittest

import harness
import map_cells
from text_cells import Font, group_entry, shot_pixels

MENU_AT, FOREIGN_AT, BACK_AT, HINT_AT, PLAY_AT = 11000, 14000, 27000, 44000, 49000
PAGE_KEYS = (15000, 17500, 20000, 22500, 25000)
SCRIPT = ("9000 tap space\n12000 tap f\n" + "".join("%d tap tab\n" % ms for ms in PAGE_KEYS) +
          "28000 tap b\n46000 tap space\n" + harness.quit_lines(51000))
SHOTS = (MENU_AT, FOREIGN_AT, BACK_AT, HINT_AT, PLAY_AT)

UI_TL, UI_TR, UI_BL, UI_BR, UI_TOP, UI_BOTTOM, UI_LEFT, UI_RIGHT = range(1991, 1999)
MENU_ITEMS = {
    1: ((11, 5, " B)egin New Game"), (11, 6, " R)estore A Game"), (11, 7, " S)tory"), (11, 8, " I)nstructions"),
        (11, 9, " H)igh Scores"), (11, 10, " G)ame Redefine"), (11, 12, " O)rdering Info."),
        (11, 14, " F)oreign Orders"), (11, 15, " A)bout Our BBS"), (11, 16, " D)emo"), (11, 17, " C)redits"),
        (11, 18, " T)itle Screen"), (11, 20, " Q)uit Game")),
    3: ((11, 5, " B)egin New Game"), (11, 6, " R)estore A Game"), (11, 7, " S)tory"), (11, 8, " I)nstructions"),
        (11, 9, " H)igh Scores"), (11, 10, " G)ame Redefine"), (11, 12, " O)rdering Info."),
        (11, 14, " A)bout Our BBS"), (11, 15, " D)emo"), (11, 16, " C)redits"), (11, 17, " T)itle Screen"),
        (11, 19, " Q)uit Game")),
}
MENU_ROWS = {1: 21, 3: 20}
FOREIGN_BOTTOM = ((13, 18, "Press ANY key."),)
HINT_0_BOX = ((13, 3, "STARWARD HINT!"), (7, 5, " These hint globes will"), (7, 6, " help you along your"),
              (7, 7, " journey.  Press the up"), (7, 8, " key to reread them."),
              (7, 10, " Press SPACE to hurry or"), (9, 11, "Press any key to exit."))
A1 = "A1.MNI"
A1_BACKDROP = "bdblank.mni"  # backdrop 0: no intensity colours, so a lit cell always shows
BEAM_ROWS_EPISODE_ONE = 10


class EpisodeOneTest(unittest.TestCase):
    runs = {}

    @classmethod
    def tearDownClass(cls):
        for folder, _ in cls.runs.values():
            folder.cleanup()
        cls.runs = {}

    def run_episode(self, episode):
        """The folder and log of the script's run of velto<episode> (run once)."""
        if episode not in self.runs:
            folder = harness.RunFolder(copy_episodes=True)
            save = folder.path("save")
            os.makedirs(save)
            try:
                log_text = harness.run_tagged_episode(self, episode, folder, save, SCRIPT, SHOTS, "e%d" % episode,
                                                      timeout=200)
            except BaseException:
                folder.cleanup()
                raise
            self.runs[episode] = (folder, log_text)
        return self.runs[episode]

    def shot(self, episode, ms):
        folder, log_text = self.run_episode(episode)
        path = folder.path("e%d-%dms.png" % (episode, ms))
        self.assertTrue(os.path.exists(path), log_text)
        return shot_pixels(path)

    def tiles(self, episode):
        return group_entry(self.run_episode(episode)[0].data, episode, "TILES.MNI")

    def tile_mismatch(self, pixel, tiles, tile, col, row, palette):
        """None when screen cell (col, row) shows solid tile `tile` through
        palette (colour index -> RGB, filled as it goes), else what differs."""
        cell = map_cells.solid_cell(tiles[tile * 32:tile * 32 + 32])
        for y in range(8):
            for x in range(8):
                seen = pixel(col * 8 + x, row * 8 + y)
                if palette.setdefault(cell[y][x], seen) != seen:
                    return "tile %d at cell (%d, %d) pixel (%d, %d)" % (tile, col, row, x, y)
        return None

    def frame_mismatch(self, episode, pixel, top, rows, cols, palette):
        """None when a text frame of top row `top`, `rows` rows and `cols`
        columns (left column 20 - cols / 2) shows its corners and the edges
        next to them, else what differs."""
        left, bottom = 20 - cols // 2, top + rows - 1
        right = left + cols - 1
        tiles = self.tiles(episode)
        for tile, col, row in ((UI_TL, left, top), (UI_TR, right, top), (UI_BL, left, bottom), (UI_BR, right, bottom),
                               (UI_LEFT, left, bottom - 1), (UI_RIGHT, right, bottom - 1), (UI_TOP, left + 1, top),
                               (UI_BOTTOM, left + 1, bottom), (UI_LEFT, left, top + 1)):
            failed = self.tile_mismatch(pixel, tiles, tile, col, row, palette)
            if failed is not None:
                return failed
        return None

    def check_screen(self, episode, ms, frame, lines):
        """The shot at ms shows the text frame (top, rows, cols) and the lines."""
        pixel = self.shot(episode, ms)
        palette = {}
        self.assertIsNone(self.frame_mismatch(episode, pixel, *frame, palette), "velto%d at %d ms" % (episode, ms))
        font = Font(self.run_episode(episode)[0].data, episode)
        self.assertIsNone(font.mismatch(pixel, lines, palette), "velto%d at %d ms" % (episode, ms))

    def check_menu(self, episode, ms):
        self.check_screen(episode, ms, (2, MENU_ROWS[episode], 20), ((16, 3, "MAIN MENU"),) + MENU_ITEMS[episode])

    def test_velto1_main_menu_has_twenty_one_rows_and_the_foreign_orders_item(self):
        self.check_menu(1, MENU_AT)
        # Not the 20-row frame: row 21 holds the left edge, not the corner.
        pixel = self.shot(1, MENU_AT)
        self.assertIsNotNone(self.tile_mismatch(pixel, self.tiles(1), UI_BL, 10, 21, {}))

    def test_velto1_f_opens_the_foreign_orders_pages_and_keys_return_to_the_menu(self):
        self.check_screen(1, FOREIGN_AT, (1, 19, 38), FOREIGN_BOTTOM)
        self.check_menu(1, BACK_AT)

    def test_velto1_new_game_starts_a1_with_the_box_of_hint_zero(self):
        self.check_screen(1, HINT_AT, (2, 11, 28), HINT_0_BOX)

    def a1_play_window(self, episode):
        data = self.run_episode(episode)[0].data

        def entry(name):
            return group_entry(data, episode, name)

        lvl = map_cells.Level(entry(A1))
        self.assertEqual(lvl.backdrop, 0)
        sx, sy = lvl.start_view()
        return lvl, sx, sy, map_cells.Episode(entry).play_window(lvl, A1_BACKDROP, sx, sy)

    def cell_shows(self, pixel, cell, s, r):
        return all(pixel(s * 8 + x, r * 8 + y) == map_cells.standard_rgb(cell[y][x])
                   for y in range(8) for x in range(8))

    def test_velto1_a1_in_play_shows_its_index_and_a_beam_of_ten_rows(self):
        pixel = self.shot(1, PLAY_AT)
        lvl, sx, sy, window = self.a1_play_window(1)
        # A1's index digit where its start view puts it.
        digit = map_cells.Episode(lambda name: group_entry(self.run_episode(1)[0].data, 1, name)).solid(
            map_cells.DIGIT_TILE_VALUE)
        (x, y), = lvl.objects_of(0)
        top = max(1, y - map_cells.DIGIT_ROWS_ABOVE_START)
        self.assertEqual(map_cells.read_digits(lambda cx, cy: self.cell_shows(pixel, digit, cx - sx + 1, cy - sy + 1),
                                               x + 1, top, 1), 0, "A1's index in view")
        # The lamp (code 7) and the cells under it down to the first floor:
        # the lamp's cell and ten rows lit, the other open rows and the floor dark.
        (lx, ly), = lvl.objects_of(7)
        attributes = group_entry(self.run_episode(1)[0].data, 1, "TILEATTR.MNI")
        open_rows = 0
        while not attributes[lvl.cell(lx, ly + 1 + open_rows) // 8] & 0x01:
            open_rows += 1
        self.assertEqual(open_rows, 12)
        seen = []
        for row in range(ly, ly + open_rows + 2):
            key = (lx - sx + 1, row - sy + 1)
            plain, lit = window[key], map_cells.lightened(window[key])
            self.assertNotEqual(plain, lit, "row %d: a lit cell must look different" % row)
            shows_lit, shows_plain = self.cell_shows(pixel, lit, *key), self.cell_shows(pixel, plain, *key)
            self.assertTrue(shows_lit or shows_plain, "row %d shows neither the cell nor the lit cell" % row)
            seen.append(shows_lit)
        self.assertEqual(seen, [True] * (1 + BEAM_ROWS_EPISODE_ONE) + [False] * (open_rows + 1 - BEAM_ROWS_EPISODE_ONE))

    def test_velto3_menu_has_twenty_rows_and_f_changes_nothing(self):
        self.check_menu(3, MENU_AT)
        menu = self.shot(3, MENU_AT)
        spinner = (28, 20)
        for ms in (FOREIGN_AT, BACK_AT):
            later = self.shot(3, ms)
            differ = [(x, y) for y in range(200) for x in range(320)
                      if (x // 8, y // 8) != spinner and later(x, y) != menu(x, y)]
            self.assertEqual(differ[:5], [], "velto3's menu changed by %d ms" % ms)


if __name__ == "__main__":
    unittest.main()
