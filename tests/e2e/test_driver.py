"""The title and menu loop end to end, headless on the generated episode:
the idle cycle without a key (the title, the credits picture, the demo);
the quit question on the title, declined and confirmed; a game saved from
the help menu into slot 3, ended through the quit question and the high
scores, and restored from the main menu in a second run on its own map
without the picture a new game shows; a demo recorded through the
developer keys, with a level end, and played from the main menu."""
import os
import struct
import subprocess
import unittest

import harness
import map_cells
import sprites
from text_cells import Font, group_entry, shot_pixels

QUIT_BOX = ((12, 12, "Are you sure you"), (13, 13, "want to quit?"))
SAVED_BOX = ((15, 8, "Game Saved."),)
RESTORE_BOX = ((13, 12, "Restore a game."),)


DEMO_FILE = "PREVDEMO.MNI"
DEMO_SIGN, DEMO_SIGN_AT = 266, (18, 4)  # sprite, screen tile of its bottom-left
EAST, LEVEL_END = 0x02, 0x40
MAP_NAMES = {0: "C1.MNI", 1: "C2.MNI", 13: "C8.mni"}
ONE_MOMENT = "ONEMOMNT.MNI"  # the picture a new game shows while its first level loads


def shot_series(start, end, step=250):
    return list(range(start, end, step))


def picture_indexes(entry):
    """A full-screen picture entry (four planes of 200 rows of 40 bytes) as
    colour indexes: index(x, y)."""

    def index(x, y):
        at = y * 40 + x // 8
        return sum(((entry[p * 8000 + at] >> (7 - x % 8)) & 1) << p for p in range(4))

    return index


class DriverTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(self.folder.cleanup)
        self.save = self.folder.path("save")
        os.makedirs(self.save, exist_ok=True)
        self.font = Font(self.folder.data, 3)

    def run_velto(self, script, shots, tag, **extra):
        return harness.run_tagged(self, self.folder, self.save, script, shots, tag, **extra)

    def first_showing(self, tag, shots, lines):
        """The time of the first shot of the series that shows lines, or None."""
        for ms in shots:
            if self.font.shows(self.folder.path("%s-%dms.png" % (tag, ms)), lines):
                return ms
        return None

    def entry(self, name):
        return group_entry(self.folder.data, 3, name)

    def shot(self, tag, ms):
        """The screenshot as pixel(x, y) -> RGB bytes, or None when it was not taken."""
        path = self.folder.path("%s-%dms.png" % (tag, ms))
        return shot_pixels(path) if os.path.exists(path) else None

    def shows_picture(self, pixel, name):
        """Whether the shot shows the full-screen picture of that entry under
        the standard palette (every fourth pixel of every fourth row)."""
        index = picture_indexes(self.entry(name))
        return pixel is not None and all(pixel(x, y) == map_cells.standard_rgb(index(x, y))
                                         for y in range(0, 200, 4) for x in range(0, 320, 4))

    def shows_map(self, pixel, index):
        """Whether the shot shows the index digits of that map where its start view puts them."""
        if pixel is None:
            return False
        level = map_cells.Level(self.entry(MAP_NAMES[index]))
        digit = map_cells.Episode(self.entry).solid(map_cells.DIGIT_TILE_VALUE)
        sx, sy = level.start_view()
        (x, y), = level.objects_of(0)

        def lit(cx, cy):
            return all(pixel((cx - sx + 1) * 8 + dx, (cy - sy + 1) * 8 + dy) == map_cells.standard_rgb(digit[dy][dx])
                       for dy in range(8) for dx in range(8))

        top = max(1, y - map_cells.DIGIT_ROWS_ABOVE_START)
        return map_cells.read_digits(lit, x + 1, top, len(str(index))) == index

    def shows_demo_sign(self, pixel):
        finder = sprites.SpriteFinder(self.entry)
        return pixel is not None and finder.shows(pixel, DEMO_SIGN, 0, *DEMO_SIGN_AT)

    def test_without_a_key_the_title_the_credits_picture_then_the_demo(self):
        # The title from about 8 s, the credits picture about 13 s later, the
        # demo about 13 s after that (its level from about 37 s); Q ends the
        # demo, Q and Y on the title quit.
        title, credits, demo = shot_series(10000, 16000, 2000), shot_series(24000, 31000, 2000), \
            shot_series(39000, 45000, 1500)
        log_text = self.run_velto("46000 tap q\n48500 tap q\n50000 tap y\n", title + credits + demo, "idle")
        title_name, credits_name = "TITLE3.MNI", "CREDIT.MNI"
        self.assertTrue(any(self.shows_picture(self.shot("idle", ms), title_name) for ms in title), log_text)
        self.assertFalse(any(self.shows_picture(self.shot("idle", ms), credits_name) for ms in title))
        self.assertTrue(any(self.shows_picture(self.shot("idle", ms), credits_name) for ms in credits), log_text)
        self.assertFalse(any(self.shows_picture(self.shot("idle", ms), title_name) for ms in credits))
        playing = [ms for ms in demo if self.shows_demo_sign(self.shot("idle", ms))]
        self.assertTrue(playing, log_text)

    def test_quit_question_on_the_title_declined_then_confirmed(self):
        first, second = shot_series(9400, 11400), shot_series(14400, 16400)
        log_text = self.run_velto("9000 tap q\n11500 tap n\n14000 tap q\n16500 tap y\n", first + second, "quit")
        self.assertIsNotNone(self.first_showing("quit", first, QUIT_BOX), log_text)
        self.assertIsNotNone(self.first_showing("quit", second, QUIT_BOX), log_text)
        self.assertTrue(os.path.exists(os.path.join(self.save, "VELTO3.CFG")))

    def test_saved_game_holds_its_level_and_restores(self):
        # The game on map 1 runs from about 12.5 s, after the level box.
        saved = shot_series(18500, 20400)
        script = ("14000 tap f1\n16000 tap s\n18000 tap 3\n20500 tap space\n22000 tap esc\n23500 tap y\n"
                  "25000 tap space\n27000 tap q\n28500 tap y\n")
        log_text = self.run_velto(script, saved, "save", VELTO_LEVEL="1")
        self.assertIsNotNone(self.first_showing("save", saved, SAVED_BOX), log_text)
        with open(os.path.join(self.save, "VELTO3.SV3"), "rb") as f:
            record = f.read()
        self.assertEqual(len(record), 24)
        words = struct.unpack("<12H", record)
        health, _, _, stars, level, bombs, cells = words[:7]
        self.assertEqual(level, 1)
        self.assertEqual(words[11], (level + health + bombs + cells + stars) & 0xFFFF)
        self.assertFalse(os.path.exists(os.path.join(self.save, "VELTO3.SVT")), os.listdir(self.save))

        # The restored game loads from 14.5 s on: map 1 from its start,
        # after its level box, without the new game's picture (the host takes
        # at most 16 shots a run).
        restore, restored = shot_series(12300, 14000), shot_series(14700, 20000, 700)
        script = ("9000 tap r\n10500 tap r\n14500 tap 3\n20000 tap esc\n21500 tap y\n24000 tap space\n"
                  "26500 tap q\n28000 tap y\n")
        log_text = self.run_velto(script, restore + restored, "restore")
        self.assertIsNotNone(self.first_showing("restore", restore, RESTORE_BOX), log_text)
        self.assertTrue(any(self.shows_map(self.shot("restore", ms), 1) for ms in restored), log_text)
        self.assertFalse(any(self.shows_picture(self.shot("restore", ms), ONE_MOMENT) for ms in restored))

    def test_recorded_demo_with_a_level_end_plays_from_the_menu(self):
        # Without a demo entry in the group files the loose recording plays.
        made = subprocess.run([os.path.join(harness.BUILD, "velto-mkepisode"), "--no-demo", self.folder.data],
                              capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        # A new game on map 0 with the developer switch and Esc held until
        # its first frame has switched and asked to quit; Y, Enter past the high
        # scores, Space to the menu; F9 records from about 22 s: Right held,
        # F10 (the level end) 0.3 s later, map 13 until Esc and Y end the
        # recording; Q and Y on the title quit.
        script = ("4000 tap space\n4500 down ctrl\n4500 down backspace\n4500 down d\n4500 down esc\n"
                  "12000 up d\n12000 up backspace\n12000 up ctrl\n12000 up esc\n13000 tap y\n"
                  "16500 tap enter\n18500 tap space\n21000 tap f9\n23500 down right\n23800 tap f10\n"
                  "24100 up right\n26500 tap esc\n28000 tap y\n31500 tap q\n33000 tap y\n")
        log_text = self.run_velto(script, (), "record", VELTO_LEVEL="0")
        path = os.path.join(self.folder.data, DEMO_FILE)  # the write folder, where the episode is
        self.assertTrue(os.path.exists(path), log_text)
        with open(path, "rb") as f:
            demo = f.read()
        count = int.from_bytes(demo[:2], "little")
        commands = demo[2:]
        self.assertEqual(len(commands), count)
        ends = [i for i, c in enumerate(commands) if c & LEVEL_END]
        self.assertEqual(len(ends), 1, commands.hex())
        self.assertEqual(commands[ends[0]], EAST | LEVEL_END, commands.hex())
        self.assertIn(EAST, commands[:ends[0]], commands.hex())
        self.assertTrue(set(commands) <= {0, EAST, EAST | LEVEL_END}, commands.hex())
        self.assertGreater(count - ends[0], 1, "no frames recorded on map 13")

        # The title from about 8 s: Space, D; the demo from about 12 s, map
        # 13 after its level end, then the title again; Q and Y quit.
        shots = shot_series(13000, 21000, 500)
        log_text = self.run_velto("9000 tap space\n11000 tap d\n24000 tap q\n25500 tap y\n", shots, "play")
        on_map_13 = [ms for ms in shots if self.shows_map(self.shot("play", ms), 13)]
        self.assertTrue(on_map_13, log_text)
        self.assertTrue(all(self.shows_demo_sign(self.shot("play", ms)) for ms in on_map_13))
        title = [ms for ms in shots if self.shows_picture(self.shot("play", ms), "TITLE3.MNI")]
        self.assertTrue(title and min(title) > max(on_map_13), (on_map_13, title))


if __name__ == "__main__":
    unittest.main()
