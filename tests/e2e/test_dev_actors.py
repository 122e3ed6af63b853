"""The actor developer view (VELTO_DEV_ACTORS) headless on the generated
episode: a key ends the credits box, the view builds its scene and runs its
frames, and a screenshot after the effects have run out shows exactly the
constructed actors: each listed type's sprite at its constructed place, the
barrel gone, its content standing under the ceiling that stopped its
spawner, the bonus bubble of the last barrel, the repeating decoration, and
nothing of the explosion or the shards. A second key ends the program."""
import os
import struct
import unittest

import harness
from test_startup import group_entry

SHOT_MS = 10000
SCRIPT = "4000 tap space\n11000 tap space\n"

ACTOR_BLOCK = 65535  # the first two blocks of ACTORS.MNI

# (sprite, left column, bottom row) of everything the last frame draws, as
# the constructor places it: type 213 shows sprite 194; type 6 sprite 5 one
# column west; type 145 seven rows lower; type 4 four columns west; type 104
# sprite 105 one column west and two rows lower; the barrel's content (type
# 32) released at row 5 under the ceiling of row 3; the bonus bubble (246)
# at (playerX - 1, playerY - 5); the decoration (sprite 21) where it began.
EXPECTED = [
    (194, 3, 8),
    (5, 8, 8),
    (145, 14, 9),
    (4, 18, 8),
    (105, 25, 8),
    (32, 31, 5),
    (246, 19, 11),
    (21, 34, 16),
]


def frame_record(info, sprite, frame):
    (lst,) = struct.unpack_from("<H", info, sprite * 2)
    return struct.unpack_from("<HHHH", info, (lst + 4 * frame) * 2)


def sprite_pixels(info, tiles, sprite, frame=0):
    """{(dx, dy): colour index} of the opaque pixels of a frame, (0, 0) its
    top-left pixel, and its size in tiles."""
    h, w, offset, chunk = frame_record(info, sprite, frame)
    base = chunk * ACTOR_BLOCK + offset
    pixels = {}
    for k in range(h * w):
        tile = tiles[base + 40 * k:base + 40 * (k + 1)]
        tr, tc = divmod(k, w)
        for r in range(8):
            mask = tile[r * 5]
            for x in range(8):
                bit = 0x80 >> x
                if mask & bit:
                    continue
                index = sum(((tile[r * 5 + 1 + p] & bit) != 0) << p for p in range(4))
                pixels[(tc * 8 + x, tr * 8 + r)] = index
    return pixels, h, w


class DevActorsTest(unittest.TestCase):
    def test_velto3_scene_after_the_effects(self):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        pixel = harness.run_scripted_shot(self, folder, os.path.join(harness.BUILD, "velto3"), SCRIPT, SHOT_MS,
                                          VELTO_DEV_ACTORS="1")

        info = group_entry(folder.data, 3, "ACTRINFO.MNI")
        tiles = group_entry(folder.data, 3, "ACTORS.MNI")
        # Every frame of the decoration's sprite looks alike in the generated
        # episode, so the frame it shows at the shot does not matter.
        self.assertEqual(len({frame_record(info, 21, f) for f in range(6)}), 1)

        # The play window (screen tiles 1..38 x 1..18) as colour indexes:
        # black (0) where nothing is drawn.
        expected = {}
        for sprite, col, bottom in EXPECTED:
            pixels, h, _ = sprite_pixels(info, tiles, sprite)
            left, top = (col + 1) * 8, (bottom - h + 2) * 8
            for (dx, dy), index in pixels.items():
                expected[(left + dx, top + dy)] = index

        palette, seen_by_rgb = {}, {}
        mismatches = []
        for y in range(8, 19 * 8):
            for x in range(8, 39 * 8):
                index = expected.get((x, y), 0)
                seen = pixel(x, y)
                palette.setdefault(index, seen)
                seen_by_rgb.setdefault(seen, index)
                if palette[index] != seen or seen_by_rgb[seen] != index:
                    mismatches.append((x // 8, y // 8))
        self.assertEqual(sorted(set(mismatches))[:20], [], "play-window cells that differ from the scene")
        self.assertGreaterEqual(len(palette), 4, "the sprites show in their colours")

        # Spelled out: the barrel's place and the explosion's are empty, the
        # content stands under the ceiling.
        black = palette[0]
        for x in range(31 * 8, 33 * 8):
            for y in range(14 * 8, 16 * 8):
                self.assertEqual(pixel(x, y), black, "the barrel is gone")
        for x in range(9 * 8, 11 * 8):
            for y in range(15 * 8, 17 * 8):
                self.assertEqual(pixel(x, y), black, "the explosion is over")
        self.assertNotEqual(pixel(32 * 8 + 4, 5 * 8 + 4), black, "the content stands under the ceiling")


if __name__ == "__main__":
    unittest.main()
