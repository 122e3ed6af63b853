#!/bin/sh
# setup-deps.sh - put everything Velto builds and tests with on a Debian 12 machine:
# the build tools, SDL 3 (built from Debian's libsdl3 source package) and the
# ymfm sources (taken from Debian's mame source package).
#
# Idempotent: returns at once when everything is already in place. Uses sudo
# when not run as root.
# Names no archive host: every download goes through apt, to the Debian
# archive that this machine's apt configuration already points at. The
# deb-src index lives in a private directory, so the system's own apt
# sources, lists and caches are left as they were.
set -eu

SDL_PREFIX=${SDL_PREFIX:-/opt/sdl3}
SDL_SERIES=${SDL_SERIES:-"3.4 3.2"}        # accepted SDL series, most wanted first
SDL_SUITES=${SDL_SUITES:-"testing unstable trixie-backports trixie"}
YMFM_DIR=${YMFM_DIR-/opt/ymfm}               # empty: leave ymfm out
YMFM_SUITES=${YMFM_SUITES:-"testing unstable"}
CACHE=${DEPS_CACHE:-/var/cache/project-deps}
JOBS=${JOBS:-$(nproc)}

SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
# What the project itself builds and tests with (the SDL build adds its own below).
PROJECT_PKGS="build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev python3 clang"

say() { printf "[setup-deps %s] %s\n" "$(date +%T)" "$*" >&2; }
die() { say "ERROR: $*"; exit 1; }

sdl_version() { PKG_CONFIG_PATH="$SDL_PREFIX/lib/pkgconfig" pkg-config --modversion sdl3 2>/dev/null; }
sdl_ok() {
    v=$(sdl_version) || return 1
    for s in $SDL_SERIES; do case $v in "$s".*) return 0 ;; esac; done
    return 1
}
tools_ok() {
    for p in $PROJECT_PKGS; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || return 1; done
}
ymfm_ok() { [ -z "$YMFM_DIR" ] || { [ -f "$YMFM_DIR/src/ymfm_opl.h" ] && [ -f "$YMFM_DIR/src/ymfm_opl.cpp" ]; }; }

if tools_ok && sdl_ok && ymfm_ok; then
    say "SDL $(sdl_version) in $SDL_PREFIX and ymfm in $YMFM_DIR already present"
    exit 0
fi
if [ -n "$SUDO" ]; then
    command -v sudo >/dev/null || die "run as root or install sudo (apt-get install is needed)"
    # everything below runs as root
    exec sudo -E sh "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive

# --- 1. build tools and SDL's build dependencies, from the machine's own suite
BUILD_PKGS="build-essential cmake ninja-build pkg-config xz-utils dpkg-dev"
# X11 with its extensions, Wayland (needs EGL), GL/GLES, the three audio backends;
# SDL loads each of them at run time, so a machine without them still runs SDL.
SDL_DEV_PKGS="libx11-dev libxext-dev libxcursor-dev libxi-dev libxrandr-dev libxfixes-dev libxss-dev
 libxkbcommon-dev libwayland-dev libegl-dev libgl-dev libgles-dev libdecor-0-dev
 libasound2-dev libpulse-dev libpipewire-0.3-dev"
# optional: D-Bus (IME, screensaver inhibit, portals), udev (joystick hotplug), XTest (3.4)
SDL_EXTRA_PKGS=${SDL_EXTRA_PKGS-"libdbus-1-dev libudev-dev libxtst-dev"}
apt-get update -q >/dev/null
if ! tools_ok; then
    say "installing build and test tools"
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $PROJECT_PKGS >/dev/null
fi
if sdl_ok && ymfm_ok; then say "done"; exit 0; fi
if ! sdl_ok; then
    say "installing build tools and SDL build dependencies"
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $BUILD_PKGS $SDL_DEV_PKGS $SDL_EXTRA_PKGS >/dev/null
fi

# --- 2. a private deb-src index derived from this machine's Debian entry
say "reading source indexes"
A=$CACHE/apt
mkdir -p "$A/lists/partial" "$A/cache/archives/partial" "$A/parts" "$CACHE/src"
# shellcheck disable=SC2016  # $(REPO_URI) is apt's own format field
uri=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 'Target-Of: deb' 'Identifier: Packages' | head -n1)
[ -n "$uri" ] || die "apt knows no Debian archive (no 'Label: Debian' index after apt-get update)"
key=/usr/share/keyrings/debian-archive-keyring.gpg
opt=""; [ -f "$key" ] && opt="[signed-by=$key] "
: >"$A/sources.list"
# shellcheck disable=SC2086
for s in $(printf '%s\n' $SDL_SUITES $YMFM_SUITES | awk '!seen[$0]++'); do
    printf 'deb-src %s%s %s main\n' "$opt" "$uri" "$s" >>"$A/sources.list"
done
APTO="-o Dir::Etc::SourceList=$A/sources.list -o Dir::Etc::SourceParts=$A/parts
 -o Dir::State::Lists=$A/lists -o Dir::Cache=$A/cache -o Acquire::Check-Valid-Until=false"
# shellcheck disable=SC2086
apt-get $APTO -q update >/dev/null 2>"$A/update.err" || { cat "$A/update.err" >&2; die "deb-src update failed"; }
chown _apt "$CACHE/src" 2>/dev/null || true       # lets apt download without the sandbox warning

# versions of source package $1 (only those of series $2 when given), newest first
versions() {
    # shellcheck disable=SC2086
    apt-cache $APTO showsrc "$1" 2>/dev/null | awk -v s="${2:-}" '/^Version: /{ if (s == "" || index($2, s ".") == 1) print $2 }' | sort -uVr
}
# download source package $1=$2 into $CACHE/src; 0 when every file arrived
fetch_src() {
    # shellcheck disable=SC2086
    (cd "$CACHE/src" && apt-get $APTO -q source --download-only "$1=$2" >"$CACHE/src/$1.log" 2>&1) &&
        ! grep -q '^E:' "$CACHE/src/$1.log"
}

# --- 3. SDL 3
if ! sdl_ok; then
    got=""
    for series in $SDL_SERIES; do
        for v in $(versions libsdl3 "$series"); do
            say "trying libsdl3 $v"
            if fetch_src libsdl3 "$v"; then got=$v; break 2; fi
            say "libsdl3 $v is listed but its files cannot be downloaded"
            rm -f "$CACHE/src/libsdl3_"*
        done
    done
    [ -n "$got" ] || die "no libsdl3 source of series $SDL_SERIES could be downloaded"
    [ "${got%%.*}.$(echo "$got" | cut -d. -f2)" = "${SDL_SERIES%% *}" ] ||
        say "WARNING: using SDL $got, not the preferred series ${SDL_SERIES%% *}"
    dsc=$(ls "$CACHE/src/libsdl3_${got#*:}.dsc")
    rm -rf "$CACHE/src/sdl-tree" "$CACHE/build-sdl"
    dpkg-source --no-check -x "$dsc" "$CACHE/src/sdl-tree" >/dev/null   # applies Debian's patches
    say "configuring SDL $got"
    cmake -S "$CACHE/src/sdl-tree" -B "$CACHE/build-sdl" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$SDL_PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_INSTALL_DOCS=OFF -DSDL_VENDOR_INFO="project setup-deps" \
        -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON -DSDL_PIPEWIRE=ON \
        -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON -DSDL_DUMMYAUDIO=ON -DSDL_DISKAUDIO=ON \
        -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_OSS=OFF -DSDL_KMSDRM=OFF -DSDL_IBUS=OFF \
        >"$CACHE/sdl-configure.log" 2>&1 || { tail -30 "$CACHE/sdl-configure.log" >&2; die "SDL configure failed"; }
    cfg=$(find "$CACHE/build-sdl" -name SDL_build_config.h | head -n1)
    for d in VIDEO_DRIVER_X11 VIDEO_DRIVER_WAYLAND VIDEO_DRIVER_OFFSCREEN VIDEO_DRIVER_DUMMY \
             AUDIO_DRIVER_PULSEAUDIO AUDIO_DRIVER_PIPEWIRE AUDIO_DRIVER_ALSA AUDIO_DRIVER_DUMMY AUDIO_DRIVER_DISK \
             VIDEO_OPENGL VIDEO_RENDER_OGL; do
        grep -q "^#define SDL_$d 1" "$cfg" || die "SDL was configured without SDL_$d"
    done
    say "building SDL with $JOBS jobs"
    cmake --build "$CACHE/build-sdl" -j "$JOBS" >"$CACHE/sdl-build.log" 2>&1 ||
        { tail -30 "$CACHE/sdl-build.log" >&2; die "SDL build failed"; }
    cmake --install "$CACHE/build-sdl" >/dev/null
    printf 'libsdl3 %s from Debian source, installed by setup-deps\n' "$got" >"$SDL_PREFIX/SOURCE"
    rm -rf "$CACHE/build-sdl" "$CACHE/src/sdl-tree"
    sdl_ok || die "SDL install in $SDL_PREFIX not found by pkg-config"
    say "SDL $(sdl_version) installed in $SDL_PREFIX"
fi

# --- 4. ymfm sources (BSD-3-Clause), from mame's source package, furnace as fallback
if ! ymfm_ok; then
    tmp="$CACHE/src/ymfm.new"; rm -rf "$tmp"; mkdir -p "$tmp/src"
    done_from=""
    for v in $(versions mame); do
        say "trying mame $v for ymfm"
        if fetch_src mame "$v"; then
            set -- "$CACHE/src/mame_"*.orig.tar.*; t=$1
            tar -xf "$t" -C "$tmp" --strip-components=3 --wildcards '*/3rdparty/ymfm/src/*' '*/3rdparty/ymfm/LICENSE'
            done_from="mame $v (3rdparty/ymfm)"; rm -f "$CACHE/src/mame_"*; break
        fi
        rm -f "$CACHE/src/mame_"*
    done
    if [ -z "$done_from" ]; then
        for v in $(versions furnace); do
            say "trying furnace $v for ymfm (a modified copy: see notes)"
            if fetch_src furnace "$v"; then
                set -- "$CACHE/src/furnace_"*.orig.tar.*; t=$1
                tar -xf "$t" -C "$tmp/src" --strip-components=6 --wildcards '*/src/engine/platform/sound/ymfm/*'
                mv "$tmp/src/LICENSE" "$tmp/LICENSE"
                done_from="furnace $v (src/engine/platform/sound/ymfm)"; rm -f "$CACHE/src/furnace_"*; break
            fi
            rm -f "$CACHE/src/furnace_"*
        done
    fi
    [ -n "$done_from" ] || die "no mame or furnace source could be downloaded for ymfm"
    [ -f "$tmp/src/ymfm_opl.cpp" ] || die "ymfm files missing from $done_from"
    printf 'ymfm from Debian source package %s\n' "$done_from" >"$tmp/SOURCE"
    rm -rf "$YMFM_DIR"; mkdir -p "$(dirname "$YMFM_DIR")"; mv "$tmp" "$YMFM_DIR"
    say "ymfm installed in $YMFM_DIR from $done_from"
fi

# the private index (about 70 MB) is only needed while fetching
rm -rf "$A/lists" "$A/cache"
say "done"
