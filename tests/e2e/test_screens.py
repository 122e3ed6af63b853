"""The information screens end to end, headless on the generated episode: the
main menu's S pages through the six story pages (title, a text row and the
numbered cartoons read back from screenshots), I through the five
instruction pages to the hints and the key definitions; a restored game won
with the developer keys through the ending's pages, its two boxes, the
congratulations, the ordering notice, the star bonus and a new high score
back to the title. Each run ends with Q and Y."""
import os
import struct
import unittest

import harness
from text_cells import Font, group_entry, shot_pixels

STORY_PAGES = [  # (first line, cartoons as (number, left column, bottom row))
    ((18, 5, "Velto's birthday is"), ((0, 3, 8), (2, 3, 20))),
    ((5, 5, "Halfway to Earth, alarms blare!"), ((3, 5, 12), (4, 27, 12))),
    ((17, 7, "CRASH! The comet hits"), ((5, 4, 7), (6, 27, 20))),
    ((4, 5, "Safe on the"), ((7, 19, 9), (8, 3, 20))),
    ((8, 7, "An hour later, Velto returns,"), ((9, 5, 15),)),
    ((4, 5, "Could a hungry alien monster have"), ((10, 23, 19),)),
]

ENDING_PAGES = [  # (first line, cartoons)
    ((19, 6, "With a last roar"), ((18, 3, 17),)),
    ((12, 3, "\"Welcome, Velto!\" says"), ((19, 3, 16),)),
    ((4, 7, "There stand Velto's mom and dad,"), ((20, 29, 14),)),
    ((14, 6, "After saying goodbye to"), ((3, 29, 19), (11, 3, 10))),
    ((4, 5, "A few galactic hours later they"), ((12, 15, 19),)),
    ((4, 15, "Zorbaloo Park has always been a"), ((13, 14, 12),)),
]

INSTRUCTION_TITLES = [
    (5, 1, "Instructions  Page One of Five"),
    (5, 1, "Instructions  Page Two of Five"),
    (4, 1, "Instructions  Page Three of Five"),
    (5, 1, "Instructions  Page Four of Five"),
    (5, 1, "Instructions  Page Five of Five"),
    (13, 4, "Starward Hints"),
    (10, 4, "Key Definition Screen"),
]


class Cartoons:
    """The episode's cartoons as colour indexes, to find them in screenshots."""

    def __init__(self, data_folder, episode):
        self.info = group_entry(data_folder, episode, "CARTINFO.MNI")
        self.tiles = group_entry(data_folder, episode, "CARTOON.MNI")

    def frame(self, number):
        """Rows of colour indexes of cartoon `number` (all its pixels are opaque)."""
        base = struct.unpack_from("<H", self.info, 0)[0]
        height, width, offset, _ = struct.unpack_from("<4H", self.info, 2 * (base + 4 * number))
        rows = [[0] * (width * 8) for _ in range(height * 8)]
        for k in range(height * width):
            tile = self.tiles[offset + k * 40:offset + k * 40 + 40]
            ty, tx = divmod(k, width)
            for r in range(8):
                for x in range(8):
                    bit = 0x80 >> x
                    rows[ty * 8 + r][tx * 8 + x] = sum(((tile[r * 5 + 1 + p] & bit) != 0) << p for p in range(4))
        return rows

    def mismatch(self, pixel, number, col, bottom, palette):
        """None when cartoon `number` shows with its left column col and bottom
        row `bottom`, colour for colour through palette (one colour per index
        and one index per colour), else the first differing pixel."""
        rows = self.frame(number)
        top = (bottom + 1) * 8 - len(rows)
        for y, row in enumerate(rows):
            for x, index in enumerate(row):
                seen = pixel(col * 8 + x, top + y)
                palette.setdefault(index, seen)
                if palette[index] != seen:
                    return "cartoon %d pixel (%d, %d)" % (number, x, y)
        if len(set(palette.values())) != len(palette):
            return "cartoon %d: two colour indexes look the same" % number
        return None


class ScreensTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(self.folder.cleanup)
        self.save = self.folder.path("save")
        os.makedirs(self.save, exist_ok=True)
        self.font = Font(self.folder.data, 3)
        self.cartoons = Cartoons(self.folder.data, 3)

    def run_velto(self, script, shots, tag):
        return harness.run_tagged(self, self.folder, self.save, script, shots, tag, timeout=200)

    def shot(self, tag, ms):
        return self.folder.path("%s-%dms.png" % (tag, ms))

    def story_page_shows(self, path, page):
        line, cartoons = STORY_PAGES[page]
        if not os.path.exists(path):
            return False
        pixel = shot_pixels(path)
        palette = {}
        if self.font.mismatch(pixel, [(18, 2, "STORY"), (13, 22, "Press ANY key."), line], palette) is not None:
            return False
        return all(self.cartoons.mismatch(pixel, *c, palette) is None for c in cartoons)

    def test_story_pages_through_the_main_menu(self):
        # Space opens the main menu, S the story; a key every 2.5 s turns the
        # pages, the sixth leaves for the title and menu.
        keys = [13000 + 2500 * k for k in range(6)]
        script = "9000 tap space\n10500 tap s\n" + "".join("%d tap space\n" % ms for ms in keys)
        script += "%d tap q\n%d tap y\n" % (keys[-1] + 3000, keys[-1] + 4500)
        shots = [ms - d for ms in keys for d in (1000, 400)]
        log_text = self.run_velto(script, shots, "story")
        for page, end in enumerate(keys):
            shown = [ms for ms in (end - 1000, end - 400) if self.story_page_shows(self.shot("story", ms), page)]
            self.assertTrue(shown, "story page %d not seen before %d ms\n%s" % (page + 1, end, log_text))
        # Cartoon 0 is not cartoon 7 (same colours, another number).
        pixel = shot_pixels(self.shot("story", keys[0] - 400))
        self.assertIsNotNone(self.cartoons.mismatch(pixel, 7, 3, 8, {}))

    def page_shows(self, path, pages, page, fixed):
        line, cartoons = pages[page]
        if not os.path.exists(path):
            return False
        pixel = shot_pixels(path)
        palette = {}
        if self.font.mismatch(pixel, fixed + [line], palette) is not None:
            return False
        return all(self.cartoons.mismatch(pixel, *c, palette) is None for c in cartoons)

    def test_won_game_through_the_ending_to_the_title(self):
        # Slot 1 holds a game on map 0 with 5000 points and 3 stars.
        health, score, stars, level, bombs, cells = 4, 5000, 3, 0, 0, 3
        words = [health, score & 0xFFFF, score >> 16, stars, level, bombs, cells, 0, 1, 2, 1,
                 (level + health + bombs + cells + stars) & 0xFFFF]
        # The title's key opens the menu, R the restore prompt, 1 the game;
        # the developer mode switch, then Tab + Z + X + C wins the episode.
        script = "9000 tap r\n10500 tap r\n14500 tap 1\n"
        script += "".join("19000 down %s\n19150 up %s\n" % (k, k) for k in ("ctrl", "backspace", "d"))
        script += "".join("20500 down %s\n20800 up %s\n" % (k, k) for k in ("tab", "z", "x", "c"))
        keys = [23500 + 2500 * k for k in range(6)]  # the six pages
        keys += [39500, 42500, 45000, 47500]  # WEEEEEEEE!, The End!, congratulations, ordering
        script += "".join("%d tap space\n" % ms for ms in keys)
        script += "55500 tap a\n55800 tap b\n56100 tap c\n56600 tap enter\n59500 tap space\n"
        script += "62000 tap q\n63500 tap y\n"

        # The same run three times (the clock is the emulated one), each with
        # its own shots and a fresh save folder.
        runs = [
            sorted(ms - d for ms in keys[:6] for d in (1200, 600)),
            sorted([ms - d for ms in keys[6:] for d in (1500, 900, 300)] + [49000, 50500, 52000, 53500]),
            [55000, 55300, 56400, 57500, 58500, 59200, 63000, 63300],
        ]
        logs = []
        for n, shots in enumerate(runs):
            self.save = self.folder.path("save%d" % n)
            os.makedirs(self.save)
            with open(os.path.join(self.save, "VELTO3.SV1"), "wb") as f:
                f.write(struct.pack("<12H", *words))
            logs.append(self.run_velto(script, shots, "end%d" % n))

        def seen(run, window, check):
            return [ms for ms in runs[run] if window[0] <= ms < window[1] and check(self.shot("end%d" % run, ms))]

        press = [(13, 21, "Press ANY key.")]
        starts = [21000] + keys
        for page in range(6):
            shown = seen(0, (starts[page], keys[page]), lambda p: self.page_shows(p, ENDING_PAGES, page, press))
            self.assertTrue(shown, "ending page %d not seen before %d ms\n%s" % (page + 1, keys[page], logs[0]))
        stages = [
            ((15, 1, "WEEEEEEEE!"),),
            ((11, 1, "Velto has the best"), (10, 2, "birthday of his life."), (16, 3, "The End!")),
            ((12, 1, "CONGRATULATIONS!"), (13, 21, "Press ANY key.")),
            ((10, 1, "Ordering Information"), (2, 4, "      VELTO'S STARWARD JOURNEY")),
        ]
        for i, lines in enumerate(stages):
            shown = seen(1, (keys[5 + i], keys[6 + i]), lambda p: self.font.shows(p, list(lines)))
            self.assertTrue(shown, "%r not seen before %d ms\n%s" % (lines[0][2], keys[6 + i], logs[1]))
        bonus = seen(1, (keys[9], 55000), lambda p: self.font.shows(p, [(10, 3, "Super Star Bonus!!!!")]))
        self.assertTrue(bonus, logs[1])
        fame = seen(2, (55000, 56500), lambda p: self.font.shows(p, [(3, 6, "You made it into the hall of fame!")]))
        self.assertTrue(fame, logs[2])
        table = seen(2, (57000, 59500), lambda p: self.font.shows(p, [(14, 3, "Hall of Fame")]))
        self.assertTrue(table, logs[2])
        quit_box = seen(2, (62000, 63500), lambda p: self.font.shows(p, [(12, 12, "Are you sure you")]))
        self.assertTrue(quit_box, "the quit question over the title\n" + logs[2])
        with open(os.path.join(self.save, "VELTO3.CFG"), "rb") as f:
            config = f.read().decode(errors="replace")
        self.assertIn("8000 ABC", config, "the score with the star bonus under the typed name")

    def test_instructions_to_the_key_definitions(self):
        keys = [12500 + 2000 * k for k in range(5)]  # PgDn five times
        keys += [keys[-1] + 2000, keys[-1] + 4000, keys[-1] + 6000]  # the hints, the keys, the in-game keys
        script = "9000 tap space\n10500 tap i\n"
        script += "".join("%d tap %s\n" % (ms, "pagedown" if i < 5 else "space") for i, ms in enumerate(keys))
        script += "%d tap q\n%d tap y\n" % (keys[-1] + 3000, keys[-1] + 4500)
        shots = [ms - d for ms in keys[:7] for d in (800, 300)]
        log_text = self.run_velto(script, shots, "instr")
        for page, end in enumerate(keys[:7]):
            title = INSTRUCTION_TITLES[page]
            shown = [ms for ms in (end - 800, end - 300) if self.font.shows(self.shot("instr", ms), [title])]
            self.assertTrue(shown, "%r not seen before %d ms\n%s" % (title[2], end, log_text))
        key_screen = self.shot("instr", keys[6] - 300)
        self.assertTrue(self.font.shows(key_screen, [(2, 10, "  Jump  Drop  LEFT"),
                                                     (4, 17, "SPACE"), (10, 17, "ALT")]))


if __name__ == "__main__":
    unittest.main()
