#!/usr/bin/env python3
"""Checks of the source tree's structure, run by CTest.

  check_tree.py layers ROOT [BUILD]   includes point only down the layers;
                                      with BUILD, so do the built objects' uses
  check_tree.py episode ROOT          only game/episode/ reads the episode number

Each prints one line per violation and exits 1 when there is any.

The layers, bottom to top: game/episode (the settings table, below all),
game/engine, game/frontend, game/gameplay, game/session. A game file may
include its own layer, the layers below it, platform/pc/ and platform/files/.
platform/files/ (the player's files on disk) includes only itself;
platform/pc/ includes itself and files/ (no SDL, no host); platform/host/
includes pc/, files/, itself and SDL. No game or platform file includes
tests/ or tools/.

The link level holds the same rule where an include check cannot see: a
declaration written by hand in a lower layer still names the upper symbol.
Every object file CMake built under BUILD/<dir>/CMakeFiles/<target>.dir/
comes from the source ROOT/<dir>/<path> (its name less ".o"); `nm` lists what
each defines and uses, and a use from a game or platform file of a symbol
that only a file it may not include defines is a violation. The seams are
the exception: the functions the headers in SEAM_HEADERS declare, the host's
services to the emulated PC and the game, and the game's entry the host
calls, are declared in platform/pc/ and defined above it by design.
"""
import pathlib
import re
import subprocess
import sys

SOURCE_SUFFIXES = {".cpp", ".h", ".hpp", ".inc", ".ipp"}
GAME_LAYERS = ["episode", "engine", "frontend", "gameplay", "session"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
PC, FILES, HOST = ["platform", "pc"], ["platform", "files"], ["platform", "host"]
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
            return None if target[:2] in (PC, FILES) else "the game sees only platform/pc/ and platform/files/"
        target_rank = game_layer(target)
        if target_rank is None:
            return "not in a layer folder"
        if target_rank > rank:
            return f"game/{GAME_LAYERS[target_rank]} lies above game/{GAME_LAYERS[rank]}"
        return None

    if own[:2] == FILES:
        return None if target[:2] == FILES else "platform/files includes only itself"
    if own[:2] == PC:
        if target[0] == "game":
            return "the emulated PC includes nothing of the game"
        return None if target[:2] in (PC, FILES) else "platform/pc includes only itself and platform/files"
    if own[:2] == HOST:
        if target[0] == "game":
            return "the host includes nothing of the game"
        return None if target[:2] in (PC, FILES, HOST) else "not a platform library"
    if own[0] == "platform":
        return "a platform file outside files/, pc/ and host/"
    return None


def use_problem(user, definer):
    """Why source `user` may not use a symbol defined in source `definer`
    (parts relative to the root), or None."""
    if user[0] == "game":
        rank = game_layer(user)
        if definer[:2] in (PC, FILES):
            return None
        target_rank = game_layer(definer)
        if rank is None or target_rank is None:
            return "the game uses only itself, platform/pc/ and platform/files/"
        if target_rank > rank:
            return f"game/{GAME_LAYERS[target_rank]} lies above game/{GAME_LAYERS[rank]}"
        return None
    if user[:2] == FILES:
        return None if definer[:2] == FILES else "platform/files uses only itself"
    if user[:2] == PC:
        return None if definer[:2] in (PC, FILES) else "platform/pc uses only itself and platform/files"
    if user[:2] == HOST:
        return None if definer[:2] in (PC, FILES, HOST) else "the host uses no game code"
    return None


SEAM_HEADERS = ["platform/pc/host_services.h", "platform/pc/game_entry.h"]
DECLARED_FUNCTION = re.compile(r"(\w+)\s*\(")


def seam_functions(root):
    names = set()
    for header in SEAM_HEADERS:
        path = root / header
        if path.is_file():
            for line in path.read_text(errors="replace").splitlines():
                if not line.lstrip().startswith("//"):
                    names.update(DECLARED_FUNCTION.findall(line.split("//")[0]))
    return names


# Definitions that bind a use: strong text, data, bss, read-only and small data.
STRONG_DEFINITION = set("TDBRGS")


def built_objects(root, build):
    """(object path, source parts) of every object built from an existing
    game or platform source."""
    found = []
    for obj in sorted(build.rglob("*.o")):
        parts = obj.relative_to(build).parts
        marks = [i for i, part in enumerate(parts) if part == "CMakeFiles"]
        if not marks or marks[-1] + 2 >= len(parts) or not parts[marks[-1] + 1].endswith(".dir"):
            continue
        source = list(parts[:marks[-1]]) + list(parts[marks[-1] + 2:])
        source[-1] = source[-1][:-len(".o")]
        if source[0] in ("game", "platform") and (root / pathlib.Path(*source)).is_file():
            found.append((obj, source))
    return found


def symbol_table(objects):
    """{object: (defined symbols, used symbols)} read with one `nm` per batch."""
    table = {obj: (set(), set()) for obj, _ in objects}
    paths = [str(obj) for obj, _ in objects]
    for start in range(0, len(paths), 200):
        batch = paths[start:start + 200]
        out = subprocess.run(["nm", "-A", "-g", "-P", *batch], check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            head, _, rest = line.rpartition(": ")
            fields = rest.split()
            if not head or len(fields) < 2:
                continue
            defined, used = table[pathlib.Path(head)]
            if fields[1] == "U":
                used.add(fields[0])
            elif fields[1] in STRONG_DEFINITION:
                defined.add(fields[0])
    return table


def demangled(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))


def link_violations(root, build):
    objects = built_objects(root, build)
    if not objects:
        return [f"{build}: no object files of game/ or platform/ sources (is it a build folder?)"]
    table = symbol_table(objects)
    definers = {}
    for obj, source in objects:
        for name in table[obj][0]:
            definers.setdefault(name, []).append(source)
    problems = {}
    for obj, source in objects:
        for name in sorted(table[obj][1]):
            places = definers.get(name, [])
            if not places or any(use_problem(source, place) is None for place in places):
                continue  # outside the tree (libraries, tests' seams) or allowed
            problems[("/".join(source), name, "/".join(places[0]))] = use_problem(source, places[0])
    names = demangled(sorted({name for _, name, _ in problems}))
    seams = seam_functions(root)
    return [f"{user}: uses {names[name]}, defined in {definer}: {problem}"
            for (user, name, definer), problem in sorted(problems.items())
            if names[name].split("(")[0] not in seams]


def layer_violations(root, build=None):
    found = []
    for path in sources(root, "game") + sources(root, "platform"):
        own = list(path.relative_to(root).parts)
        for number, delimiter, name in includes(path):
            problem = include_problem(own, delimiter, name)
            if problem:
                found.append(f"{'/'.join(own)}:{number}: includes {name}: {problem}")
    if build is not None:
        found += link_violations(root, build)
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
    if argv[1:2] == ["layers"] and len(argv) == 4:
        found = layer_violations(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
    elif len(argv) == 3 and argv[1] in CHECKS:
        found = CHECKS[argv[1]](pathlib.Path(argv[2]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} violation(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
