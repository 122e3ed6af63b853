#!/bin/sh
# Rewrites the golden tours' records (tests/golden/*.golden) from a build:
#   sh tests/golden/update.sh [TOUR...]     every tour without names
# The build is build/ of this checkout, or the one named by VELTO_BUILD_DIR
# (VELTO_BUILD_DIR=build-asan sh tests/golden/update.sh). The build is
# brought up to date first; a tour whose program does not end with status 0
# leaves its record as it was and fails the update.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${VELTO_BUILD_DIR:-$here/../../build}" && pwd)
cmake --build "$build" --target velto3 velto1 velto-mkepisode generated_episode >/dev/null
export VELTO_BUILD_DIR="$build" VELTO_EPISODE_DIR="$build/episode"
export SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
exec python3 "$here/golden.py" update "$@"
