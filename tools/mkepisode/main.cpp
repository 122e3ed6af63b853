// velto-mkepisode [--no-demo] DIR: writes the made-up test episodes (VELTO3.STN,
// VELTO3.VOL, VELTO1.STN, VELTO1.VOL) into DIR, creating it when missing.
// --no-demo leaves the demo entry out of the group files.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/mkepisode/episode.h"

int main(int argc, char** argv) {
  mkepisode::EpisodeOptions options;
  const char* dir = nullptr;
  bool usable = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-demo") == 0) {
      options.demo = false;
    } else if (dir == nullptr && argv[i][0] != '-') {
      dir = argv[i];
    } else {
      usable = false;
    }
  }
  if (!usable || dir == nullptr) {
    std::fprintf(stderr, "velto-mkepisode: usage: velto-mkepisode [--no-demo] DIR\n");
    return 2;
  }
  std::string error;
  if (!mkepisode::WriteEpisodes(dir, &error, options)) {
    std::fprintf(stderr, "velto-mkepisode: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
