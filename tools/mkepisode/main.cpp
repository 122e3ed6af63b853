// velto-mkepisode DIR: writes the made-up test episodes (VELTO3.STN, VELTO3.VOL,
// VELTO1.STN, VELTO1.VOL) into DIR, creating it when missing.
#include <cstdio>
#include <string>

#include "tools/mkepisode/episode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "velto-mkepisode: usage: velto-mkepisode DIR\n");
    return 2;
  }
  std::string error;
  if (!mkepisode::WriteEpisodes(argv[1], &error)) {
    std::fprintf(stderr, "velto-mkepisode: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
