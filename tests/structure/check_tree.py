#!/usr/bin/env python3
"""Checks of the source tree's structure, run by CTest.

  check_tree.py layers ROOT    includes point only down the layers
  check_tree.py episode ROOT   only game/episode/ reads the episode number

Each prints one line per violation and exits 1 when there is any.

The layers, bottom to top: game/episode (the settings table, below all),
game/engine, game/frontend, game/gameplay, game/session. A game file may
include its own layer, the layers below it and platform/pc/. platform/pc/
includes only itself (no SDL, no host); platform/host/ includes pc/, itself
and SDL. No game or platform file includes tests/ or tools/.
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".cpp", ".h", ".hpp", ".inc", ".ipp"}
GAME_LAYERS = ["episode", "engine", "frontend", "gameplay", "session"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
EPISODE_READ = re.compile(r"\bEPISODE\b|\bepisode\s*::\s*number\b|\bsettings\s*\.\s*number\b")


def sources(root, top):
    base = root / top
    if not base.is_dir():
        return []
    return sorted(p for p in base.rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def includes(path):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1), m.group(2)


def is_sdl(delimiter, name):
    return name.split("/")[0].startswith("SDL")


def game_layer(parts):
    """Rank of game/<layer>/... in GAME_LAYERS, or None outside every layer."""
    if len(parts) >= 3 and parts[0] == "game" and parts[1] in GAME_LAYERS:
        return GAME_LAYERS.index(parts[1])
    return None


def include_problem(own, delimiter, name):
    """Why file `own` (parts relative to the root) may not include `name`, or None."""
    target = name.split("/")
    if is_sdl(delimiter, name):
        if own[:2] == ["platform", "host"]:
            return None
        return "SDL is the host's alone"
    if delimiter == "<" or target[0] not in ("game", "platform", "tests", "tools"):
        return None  # the standard library, ymfm and other outside headers
    if target[0] in ("tests", "tools"):
        return "the program includes nothing of tests/ or tools/"

    if own[0] == "game":
        rank = game_layer(own)
        if rank is None:
            return "a game file outside every layer folder"
        if target[0] == "platform":
            return None if target[:2] == ["platform", "pc"] else "the game sees only platform/pc/"
        target_rank = game_layer(target)
        if target_rank is None:
            return "not in a layer folder"
        if target_rank > rank:
            return f"game/{GAME_LAYERS[target_rank]} lies above game/{GAME_LAYERS[rank]}"
        return None

    if own[:2] == ["platform", "pc"]:
        if target[0] == "game":
            return "the emulated PC includes nothing of the game"
        return None if target[:2] == ["platform", "pc"] else "platform/pc includes only itself"
    if own[:2] == ["platform", "host"]:
        if target[0] == "game":
            return "the host includes nothing of the game"
        return None if target[:2] in (["platform", "pc"], ["platform", "host"]) else "not a platform library"
    if own[0] == "platform":
        return "a platform file outside pc/ and host/"
    return None


def layer_violations(root):
    found = []
    for path in sources(root, "game") + sources(root, "platform"):
        own = list(path.relative_to(root).parts)
        for number, delimiter, name in includes(path):
            problem = include_problem(own, delimiter, name)
            if problem:
                found.append(f"{'/'.join(own)}:{number}: includes {name}: {problem}")
    return found


def episode_violations(root):
    found = []
    for path in sources(root, "game"):
        own = path.relative_to(root).parts
        if own[:2] == ("game", "episode"):
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            if EPISODE_READ.search(line):
                found.append(f"{'/'.join(own)}:{number}: reads the episode number outside game/episode/: "
                             f"{line.strip()}")
    return found


CHECKS = {"layers": layer_violations, "episode": episode_violations}


def main(argv):
    if len(argv) != 3 or argv[1] not in CHECKS:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[2])
    found = CHECKS[argv[1]](root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} violation(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
