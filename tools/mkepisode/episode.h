// The episode table: every entry the game opens, which of the two group
// files holds it and how it is made; and the writer of both files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pc/types.h"
#include "tools/mkepisode/group_writer.h"

namespace mkepisode {

enum class GroupFile { kStn, kVol };

struct EpisodeEntry {
  std::string name;  // as the game names it; stored upper-cased
  GroupFile file;
  u32 minimumSize;   // the most the game reads of it
  std::function<std::vector<u8>()> make;
};

// What may be left out of the episode.
struct EpisodeOptions {
  bool demo = true;   // false: no PREVDEMO.MNI entry
  int firstMap = -1;  // 0-29: map 0's entry holds this map's level (as built for its own index)
};

// The entries of episode 1 or 3, in directory order.
std::vector<EpisodeEntry> EpisodeEntries(int episode, const EpisodeOptions& options = {});

// Group file names of an episode: "VELTO3.STN" / "VELTO3.VOL" and so on.
std::string GroupFileName(int episode, GroupFile file);

// The level list of an episode: 30 map names by map index.
std::vector<std::string> MapNames(int episode);
// The 19 song names by music number and the 26 backdrop names by number.
const std::vector<std::string>& MusicNames();
const std::vector<std::string>& BackdropNames();

// Builds the entries of one of the episode's group files.
std::vector<GroupEntrySource> BuildGroupFile(int episode, GroupFile file, const EpisodeOptions& options = {});

// Writes both group files of both episodes into dir (created when missing).
// On failure returns false and puts a message into *error.
bool WriteEpisodes(const std::string& dir, std::string* error, const EpisodeOptions& options = {});

}  // namespace mkepisode
