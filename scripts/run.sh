#!/bin/sh
# Builds Velto and starts the episode-three program. Installs what is missing
# first. Without episode files of your own (VELTO_DATA_DIR, or VELTO3.STN and
# VELTO3.VOL in the current folder) it plays the generated test episode.
# Arguments are passed to the game (the folder for saved games, taken from
# the folder this command is started in). Builds only what the game needs:
# the two programs, the episode generator and the generated episode; the
# test command (scripts/test.sh) builds the rest.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sh "$top/scripts/setup-deps.sh"
(cd "$top" && cmake --preset default >/dev/null &&
    cmake --build --preset default -j "$(nproc)" --target velto3 velto1 velto-mkepisode generated_episode)
if [ -z "${VELTO_DATA_DIR:-}" ] && ! [ -f VELTO3.STN ] && ! [ -f VELTO3.VOL ]; then
    VELTO_DATA_DIR="$top/build/episode"
    export VELTO_DATA_DIR
fi
exec "$top/build/velto3" "$@"
