"""The structure checks on small trees: each rule fires on its own breach
and stays quiet on what the layers allow."""
import pathlib
import tempfile
import unittest

import check_tree


class TreeTest(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self._folder.name)

    def tearDown(self):
        self._folder.cleanup()

    def write(self, path, *lines):
        file = self.root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text("\n".join(lines) + "\n")


class LayerTest(TreeTest):
    def violations_of(self, path, include):
        self.write(path, "// a file", include, "int x;")
        return check_tree.layer_violations(self.root)

    def test_allowed_includes_pass(self):
        allowed = [
            ("game/engine/a.cpp", '#include "game/engine/b.h"'),
            ("game/engine/a.cpp", '#include "game/episode/episode.h"'),
            ("game/engine/a.cpp", '#include "platform/pc/ports.h"'),
            ("game/frontend/a.cpp", '#include "game/engine/draw.h"'),
            ("game/gameplay/a.cpp", '#include "game/frontend/hints.h"'),
            ("game/session/a.cpp", '#include "game/gameplay/actors.h"'),
            ("game/session/a_e1.cpp", '#include "game/session/a.h"'),
            ("game/engine/a.cpp", "#include <atomic>"),
            ("platform/pc/opl.cpp", '#include "ymfm_opl.h"'),
            ("platform/pc/a.cpp", '#include "platform/pc/types.h"'),
            ("platform/host/a.cpp", '#include "platform/pc/ega.h"'),
            ("platform/host/a.cpp", "#include <SDL3/SDL.h>"),
        ]
        for path, include in allowed:
            with self.subTest(path=path, include=include):
                self.assertEqual(self.violations_of(path, include), [])
                (self.root / path).unlink()

    def test_upward_and_cross_boundary_includes_fail(self):
        refused = [
            ("game/engine/a.cpp", '#include "game/frontend/config.h"'),
            ("game/engine/a.h", '#include "game/session/startup.h"'),
            ("game/frontend/a.cpp", '#include "game/gameplay/actors.h"'),
            ("game/gameplay/a.cpp", '#include "game/session/levels.h"'),
            ("game/episode/episode.h", '#include "game/engine/draw.h"'),
            ("game/engine/a.cpp", '#include "platform/host/video.h"'),
            ("game/engine/a.cpp", "#include <SDL3/SDL.h>"),
            ("game/engine/a.cpp", '#include "tests/support/fake_host.h"'),
            ("game/engine/a.cpp", '#include "game/unknown/x.h"'),
            ("game/a.cpp", '#include "game/engine/draw.h"'),
            ("platform/pc/a.cpp", "#include <SDL3/SDL.h>"),
            ("platform/pc/a.cpp", '#include "SDL3/SDL_audio.h"'),
            ("platform/pc/a.cpp", '#include "platform/host/video.h"'),
            ("platform/pc/a.cpp", '#include "game/engine/input.h"'),
            ("platform/host/a.cpp", '#include "game/session/session.h"'),
            ("platform/a.cpp", '#include "platform/pc/types.h"'),
        ]
        for path, include in refused:
            with self.subTest(path=path, include=include):
                found = self.violations_of(path, include)
                self.assertEqual(len(found), 1, found)
                self.assertIn(path + ":2:", found[0])
                (self.root / path).unlink()

    def test_main_reports_and_fails(self):
        self.write("game/engine/a.cpp", '#include "game/session/startup.h"')
        self.assertEqual(check_tree.main(["check_tree.py", "layers", str(self.root)]), 1)
        (self.root / "game/engine/a.cpp").unlink()
        self.assertEqual(check_tree.main(["check_tree.py", "layers", str(self.root)]), 0)


class EpisodeReadTest(TreeTest):
    def test_reads_outside_the_episode_folder_fail(self):
        reads = ["#if EPISODE == 1", "constexpr int n = episode::number;", "if (episode :: number == 3) {}",
                 "return episode::settings.number;"]
        for line in reads:
            with self.subTest(line=line):
                self.write("game/frontend/a.cpp", "// a file", line)
                found = check_tree.episode_violations(self.root)
                self.assertEqual(len(found), 1, found)
                self.assertIn("game/frontend/a.cpp:2:", found[0])

    def test_the_episode_folder_and_the_settings_table_pass(self):
        self.write("game/episode/episode.h", "inline constexpr int number = EPISODE;")
        self.write("game/engine/a.cpp", "const char* n = episode::settings.configFileName;",
                   "int NO_EPISODE_TEXT; int episodeNumberOfPlayer;")
        self.assertEqual(check_tree.episode_violations(self.root), [])


if __name__ == "__main__":
    unittest.main()
