// velto-mkepisode [--no-demo] [--first-map N] [--seeds SEEDS] DIR: writes
// the made-up test episodes (VELTO3.STN, VELTO3.VOL, VELTO1.STN, VELTO1.VOL)
// into DIR, creating it when missing. --no-demo leaves the demo entry out of
// the group files; --first-map N (0-29) makes map 0 a copy of map N's level,
// so that a new game starts on it; --seeds SEEDS also writes the fuzzing
// seeds (the episode's entries by reader) into SEEDS.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/mkepisode/episode.h"
#include "tools/mkepisode/seeds.h"

namespace {

// A map index 0-29 written in decimal digits only, or -1.
int ParseMapIndex(const char* text) {
  int n = 0;
  if (*text == '\0' || std::strlen(text) > 2) return -1;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    n = n * 10 + (*p - '0');
  }
  return n < 30 ? n : -1;
}

}  // namespace

int main(int argc, char** argv) {
  mkepisode::EpisodeOptions options;
  const char* dir = nullptr;
  const char* seeds = nullptr;
  bool usable = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-demo") == 0) {
      options.demo = false;
    } else if (std::strcmp(argv[i], "--first-map") == 0 && i + 1 < argc && options.firstMap < 0) {
      options.firstMap = ParseMapIndex(argv[++i]);
      usable = usable && options.firstMap >= 0;
    } else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc && seeds == nullptr) {
      seeds = argv[++i];
    } else if (dir == nullptr && argv[i][0] != '-') {
      dir = argv[i];
    } else {
      usable = false;
    }
  }
  if (!usable || dir == nullptr) {
    std::fprintf(stderr, "velto-mkepisode: usage: velto-mkepisode [--no-demo] [--first-map 0-29] [--seeds SEEDS] DIR\n");
    return 2;
  }
  std::string error;
  if (!mkepisode::WriteEpisodes(dir, &error, options)) {
    std::fprintf(stderr, "velto-mkepisode: %s\n", error.c_str());
    return 1;
  }
  if (seeds != nullptr && !mkepisode::WriteFuzzSeeds(seeds, &error)) {
    std::fprintf(stderr, "velto-mkepisode: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
