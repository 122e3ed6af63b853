// Fuzzing seeds: the episode's own entries, one file each, sorted into a
// folder per reader (the fuzz targets of tests/fuzz take them as inputs).
#pragma once

#include <string>

namespace mkepisode {

// Writes dir/<reader>/<entry name> for every entry of episode three that a
// fuzz target reads: map, sound, music, sprite (the info tables), font,
// picture, demo; dir/level/<map name> for every map, in the level target's
// input form (the entry, the command bytes, their count in one byte): the
// map cut around its player start, sized to play under its own map index;
// dir/level/<map 2's name>.full, its cut grown to the level target's input
// limit; dir/level/<map 0's name>.hurts, its cut with spikes under the start
// played until the restart after a death by lost health, and .dying, the
// same with a level's exit line under the start, which ends the level while
// the body floats up; and
// dir/group/ with both group files' directories over
// short entry bodies, in the group target's input form (a 16-bit
// little-endian STN length, the STN file, the VOL file). False (with
// *error) when a file cannot be written.
bool WriteFuzzSeeds(const std::string& dir, std::string* error);

}  // namespace mkepisode
