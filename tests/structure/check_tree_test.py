"""The structure checks on small trees: each rule fires on its own breach
and stays quiet on what the layers allow."""
import os
import pathlib
import subprocess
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
            ("game/frontend/a.cpp", '#include "platform/files/atomic_file.h"'),
            ("platform/pc/a.h", '#include "platform/files/atomic_file.h"'),
            ("platform/host/a.cpp", '#include "platform/files/atomic_file.h"'),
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
            ("platform/files/a.cpp", '#include "platform/pc/types.h"'),
            ("platform/files/a.cpp", "#include <SDL3/SDL.h>"),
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


class LinkTest(TreeTest):
    """Objects built from small sources, laid out as CMake lays them out."""

    def build(self, *sources):
        build = self.root / "build"
        for source, text in sources:
            self.write(source, text)
            top = 2 if source.startswith("platform/") else 1
            parts = pathlib.Path(source).parts
            obj = build.joinpath(*parts[:top], "CMakeFiles", "t.dir", *parts[top:]).with_suffix(".cpp.o")
            obj.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run([os.environ.get("CXX", "c++"), "-c", "-o", str(obj), str(self.root / source)], check=True)
        return build

    def test_a_hidden_upward_use_fails_naming_both_files_and_the_symbol(self):
        build = self.build(("game/engine/draw.cpp", "extern int playerBlink; int Visible() { return playerBlink; }"),
                           ("game/gameplay/player.cpp", "int playerBlink = 1;"))
        found = check_tree.layer_violations(self.root, build)
        self.assertEqual(found, ["game/engine/draw.cpp: uses playerBlink, defined in game/gameplay/player.cpp: "
                                 "game/gameplay lies above game/engine"])
        self.assertEqual(check_tree.main(["check_tree.py", "layers", str(self.root), str(build)]), 1)

    def test_downward_uses_and_outside_symbols_pass(self):
        build = self.build(("game/gameplay/player.cpp", "void DrawFrame(int); void DrawPlayer() { DrawFrame(1); }"),
                           ("game/engine/draw.cpp", "#include <cstdio>\nvoid DrawFrame(int f) { std::printf(\"%d\", f); }"),
                           ("platform/host/video.cpp", "int Port(); int Show() { return Port(); }"),
                           ("platform/pc/ports.cpp", "int Port() { return 0; }"))
        self.assertEqual(check_tree.layer_violations(self.root, build), [])

    def test_the_host_and_the_emulated_pc_use_no_game_code(self):
        build = self.build(("platform/pc/ports.cpp", "int Tick(); int Port() { return Tick(); }"),
                           ("game/session/session.cpp", "int Tick() { return 1; }"))
        found = check_tree.layer_violations(self.root, build)
        self.assertEqual(len(found), 1, found)
        self.assertIn("platform/pc/ports.cpp: uses Tick(), defined in game/session/session.cpp", found[0])

    def test_the_seams_declared_for_the_host_pass(self):
        self.write("platform/pc/host_services.h", "// the host's services", "unsigned long host_ticks_ns();")
        self.write("platform/pc/game_entry.h", "int InnerMain(int argc, char* argv[]);")
        build = self.build(("platform/pc/ports.cpp", "unsigned long host_ticks_ns(); long Now() { return host_ticks_ns(); }"),
                           ("platform/host/main.cpp", "int InnerMain(int, char**); unsigned long host_ticks_ns() { return 0; }"
                            "\nint main(int c, char** v) { return InnerMain(c, v); }"),
                           ("game/session/session.cpp", "int InnerMain(int, char**) { return 0; }"))
        self.assertEqual(check_tree.layer_violations(self.root, build), [])

    def test_a_folder_without_objects_fails(self):
        self.assertEqual(len(check_tree.link_violations(self.root, self.root)), 1)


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
