// AdLib music: detection, loading a song into a music buffer and starting
// and stopping its playback by the timer service.
#include "game/engine/music.h"

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

static constexpr int PORT_ADLIB_INDEX = 0x388;  // write: register index; read: status
static constexpr int PORT_ADLIB_DATA = 0x389;
static constexpr int PORT_PIT_CHANNEL0 = 0x40;
static constexpr int PORT_PIT_CONTROL = 0x43;
static constexpr int PIT_CHANNEL0_SQUARE = 0x36;

// OPL2 registers and values used here.
static constexpr u8 OPL_TEST = 0x01;              // 0x20: waveform selection on
static constexpr u8 OPL_TIMER1 = 0x02;
static constexpr u8 OPL_TIMER_CONTROL = 0x04;     // 0x60 masks both timers, 0x80 clears the flags
static constexpr u8 OPL_CSM_KEYSPLIT = 0x08;
static constexpr u8 OPL_KEY_ON_FIRST = 0xB0;      // 0xB0-0xB8: key-on and block per channel
static constexpr u8 OPL_KEY_ON_LAST = 0xB8;
static constexpr u8 OPL_RHYTHM = 0xBD;
static constexpr u8 OPL_LAST_REGISTER = 0xF5;
static constexpr u8 OPL_STATUS_MASK = 0xE0;
static constexpr u8 OPL_STATUS_TIMER1 = 0xC0;     // a timer expired + timer 1

static constexpr u16 MISC_DATA_STALE = 0xFFFF;  // miscData's picture cache no longer valid
static constexpr u32 MUSIC_EVENT_SIZE = 4;
static constexpr u32 MUSIC_LENGTH_WORD = 2;

const char* const musicNames[MUSIC_COUNT] = {
    "mcaves.mni",  "mscarry.mni", "mboss.mni",   "mrunaway.mni", "mcircus.mni",
    "mtekwrd.mni", "measylev.mni", "mrockit.mni", "mhappy.mni",  "mdevo.mni",
    "mdadoda.mni", "mbells.mni",  "mdrums.mni",  "mbanjo.mni",   "measy2.mni",
    "mteck2.mni",  "mteck3.mni",  "mteck4.mni",  "mzztop.mni",
};

u8* activeMusic = nullptr;
u16 isMusicEnabled = 1;
void (*startGameMusicTrace)(u16) = nullptr;
void (*startMenuMusicTrace)(u16) = nullptr;
void (*stopMusicTrace)() = nullptr;

// One register pair with delivery masked, so the timer service's own writes
// never fall between an index and its data.
static void WriteAdLib(u8 reg, u8 value) {
    int flag = SaveInterruptFlag();
    disable();
    outportb(PORT_ADLIB_INDEX, reg);
    outportb(PORT_ADLIB_DATA, value);
    RestoreInterruptFlag(flag);
}

u16 DetectAdLib() {
    WriteAdLib(OPL_TIMER_CONTROL, 0x60);
    WriteAdLib(OPL_TIMER_CONTROL, 0x80);
    int status1 = inportb(PORT_ADLIB_INDEX);
    WriteAdLib(OPL_TIMER1, 0xFF);
    WriteAdLib(OPL_TIMER_CONTROL, 0x21);
    if (wallclock100us) PlatformDelayMicroseconds(wallclock100us);
    int status2 = inportb(PORT_ADLIB_INDEX);
    WriteAdLib(OPL_TIMER_CONTROL, 0x60);
    WriteAdLib(OPL_TIMER_CONTROL, 0x80);
    if ((status1 & OPL_STATUS_MASK) != 0 || (status2 & OPL_STATUS_MASK) != OPL_STATUS_TIMER1) return 0;

    for (int reg = OPL_TEST; reg <= OPL_LAST_REGISTER; ++reg) WriteAdLib(static_cast<u8>(reg), 0);
    WriteAdLib(OPL_TEST, 0x20);
    WriteAdLib(OPL_CSM_KEYSPLIT, 0);
    return 1;
}

// Bytes a music buffer holds, length word included; an unknown buffer gets
// the smaller of the two rooms.
static u32 MusicBufferRoom(const u8* buffer) {
    if (maskedTileData && buffer == maskedTileData) return MENU_MUSIC_ROOM;
    return LEVEL_MUSIC_ROOM;
}

u8* LoadMusicData(u16 music, u8* buffer) {
    miscDataContents = MISC_DATA_STALE;
    // The interrupt may be playing this very buffer: stop it (under the mask)
    // before the read overwrites it, not after.
    StopAdLibPlayback();

    // A song is cut to the buffer's room in whole records, so the timer
    // service never plays past its end; a music number without a name
    // loads an empty song.
    u32 length = 0;
    if (music < MUSIC_COUNT) {
        FILE* fp = GroupEntryFp(musicNames[music]);
        u32 want = lastGroupEntryLength;
        u32 room = MusicBufferRoom(buffer) - MUSIC_LENGTH_WORD;
        if (want > room) want = room;
        want -= want % MUSIC_EVENT_SIZE;
        if (fp) {
            length = static_cast<u32>(ReadGroupEntry(fp, buffer + MUSIC_LENGTH_WORD, want));
            std::fclose(fp);
        }
        length -= length % MUSIC_EVENT_SIZE;
    }
    buffer[0] = static_cast<u8>(length & 0xFF);
    buffer[1] = static_cast<u8>(length >> 8);

    // The music rate, for the rest of the run.
    isAdLibServiceRunning = 1;
    outportb(PORT_PIT_CONTROL, PIT_CHANNEL0_SQUARE);
    outportb(PORT_PIT_CHANNEL0, PIT_DIVISOR_MUSIC & 0xFF);
    outportb(PORT_PIT_CHANNEL0, PIT_DIVISOR_MUSIC >> 8);
    pit0Value = PIT_DIVISOR_MUSIC;
    return buffer;
}

void StartGameMusic(u16 music) {
    if (startGameMusicTrace != nullptr) startGameMusicTrace(music);
    if (!isAdLibPresentPrivate) return;
    activeMusic = LoadMusicData(music, miscData + LEVEL_MUSIC_OFFSET);
    if (!isMusicEnabled) return;
    StartAdLibPlayback(activeMusic);
}

void StartMenuMusic(u16 music) {
    if (startMenuMusicTrace != nullptr) startMenuMusicTrace(music);
    if (!isAdLibPresentPrivate) return;
    activeMusic = LoadMusicData(music, maskedTileData);
    if (!isMusicEnabled) return;
    StartAdLibPlayback(activeMusic);
}

void StartAdLibPlayback(u8* buffer) {
    StopAdLibPlayback();
    // One request of several globals: the timer service sees all or none.
    int flag = SaveInterruptFlag();
    disable();
    if (isAdLibServiceRunning) {
        musicNextDue = 0;
        musicDataHead = buffer + MUSIC_LENGTH_WORD;
        musicDataPtr = musicDataHead;
        musicTickCount = 0;
        musicDataLength = static_cast<u16>(buffer[0] | (buffer[1] << 8));
        musicDataLeft = musicDataLength;
        enableAdLib = 1;
    }
    RestoreInterruptFlag(flag);
}

void StopMusic() {
    if (stopMusicTrace != nullptr) stopMusicTrace();
    if (isAdLibPresentPrivate) StopAdLibPlayback();
}

void StopAdLibPlayback() {
    // The stepping stops first (masked, so no tick is still reading the song
    // once this is set): a tick that fell between the releases below could
    // otherwise key a note on again and leave it sounding.
    int flag = SaveInterruptFlag();
    disable();
    enableAdLib = 0;
    RestoreInterruptFlag(flag);
    if (isAdLibServiceRunning) {
        WriteAdLib(OPL_RHYTHM, 0);
        for (int reg = OPL_KEY_ON_FIRST; reg <= OPL_KEY_ON_LAST; ++reg) WriteAdLib(static_cast<u8>(reg), 0);
    }
}

void FadeOutAdLibPlayback() {
    if (isAdLibServiceRunning) StopAdLibPlayback();
}

void ResetMusicGlobals() {
    activeMusic = nullptr;
    isMusicEnabled = 1;
    startGameMusicTrace = nullptr;
    startMenuMusicTrace = nullptr;
    stopMusicTrace = nullptr;
}
