// The timer interrupt service: the game clock, the music stepping and the PC
// speaker effects, driven by PIT channel 0 on vector 8.
#include "game/engine/timer.h"

#include "game/engine/buffers.h"
#include "game/engine/group_files.h"
#include "game/engine/music.h"
#include "platform/pc/dos_compat.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

// Ports and values.
static constexpr int PORT_PIC_COMMAND = 0x20;
static constexpr int PIC_END_OF_INTERRUPT = 0x20;
static constexpr int PORT_PIT_CHANNEL0 = 0x40;
static constexpr int PORT_PIT_CHANNEL2 = 0x42;
static constexpr int PORT_PIT_CONTROL = 0x43;
static constexpr int PIT_CHANNEL0_SQUARE = 0x36;  // channel 0, low then high byte, mode 3
static constexpr int PIT_CHANNEL2_SQUARE = 0xB6;  // channel 2, low then high byte, mode 3
static constexpr int PORT_KEYBOARD_DATA = 0x60;
static constexpr int PORT_SPEAKER = 0x61;  // bit 0: channel-2 gate, bit 1: speaker data
static constexpr int SPEAKER_GATE_AND_DATA = 0x03;
static constexpr int SPEAKER_DATA = 0x02;
static constexpr int PORT_ADLIB_INDEX = 0x388;
static constexpr int PORT_ADLIB_DATA = 0x389;

static constexpr u16 SOUND_END = 0xFFFF;
static constexpr u32 MUSIC_EVENT_SIZE = 4;
static constexpr u32 PIT_CHAIN_PERIOD = 0x10000;  // input clocks per old-handler call

std::atomic<u16> gameTickCount{0};
std::atomic<u32> pit0Value{0};
u32 timerTickCount = 0;
std::atomic<interrupt_handler> savedInt8{nullptr};
u16 isAdLibStarted = 0;
std::atomic<u16> isAdLibServiceRunning{0};
std::atomic<u16> enableAdLib{0};
u16 wallclock100us = 100;
std::atomic<u32> profCountCPU{0};
u16 profCountPIT = 0;
std::atomic<u16> isAdLibPresent{0};
u16 isAdLibPresentPrivate = 0;

const u8* musicDataHead = nullptr;
std::atomic<const u8*> musicDataPtr{nullptr};
u16 musicDataLength = 0;
std::atomic<u16> musicDataLeft{0};
std::atomic<u32> musicTickCount{0};
std::atomic<u32> musicNextDue{0};

const u8* soundDataPtr[SOUND_COUNT] = {};
u8 soundPriority[SOUND_COUNT + 1] = {};

std::atomic<u16> activeSoundIndex{0};
std::atomic<u16> activeSoundPriority{0};
std::atomic<u16> isNewSound{0};
std::atomic<u16> enableSpeaker{0};
std::atomic<u16> isSoundEnabled{1};
void (*startSoundTrace)(u16 n) = nullptr;
void (*waitHardTrace)(u16 ticks) = nullptr;

// Handler-side state: divides the music rate by four for the speaker
// service; the next word of the effect; where each sound's bank ends (the
// end of the bank reads as the end marker, so no cursor leaves its bank).
static u16 count = 1;
static u16 soundCursor = 0;
static const u8* soundDataEnd[SOUND_COUNT] = {};

static u16 ReadWord(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

static void SetPit0Divisor(u16 divisor) {
    outportb(PORT_PIT_CONTROL, PIT_CHANNEL0_SQUARE);
    outportb(PORT_PIT_CHANNEL0, divisor & 0xFF);
    outportb(PORT_PIT_CHANNEL0, divisor >> 8);
    pit0Value = divisor;
}

void StartAdLib() {
    if (isAdLibStarted) return;
    savedInt8 = getvect(8);
    setvect(8, ProfileCPUService);
    SetPit0Divisor(PIT_DIVISOR_PROFILE);
    wallclock100us = 100;
    // Kept: nothing waits here, so the profiling handler only runs if a tick
    // happens to arrive in this moment, and its counts are never used.
    SetPit0Divisor(PIT_DIVISOR_DOS);
    setvect(8, savedInt8);
    setvect(8, TimerInterruptService);
    musicTickCount = 0;
    if (isAdLibServiceRunning == 1) StopAdLibPlayback();
    isAdLibServiceRunning = 0;
    SetPit0Divisor(PIT_DIVISOR_GAME);
    isAdLibPresentPrivate = DetectAdLib();
    isAdLibStarted = 1;
    isAdLibPresent = DetectAdLib();
}

void StopAdLib() {
    if (!isAdLibStarted) return;
    StopAdLibPlayback();
    int flag = SaveInterruptFlag();
    disable();
    SetPit0Divisor(PIT_DIVISOR_DOS);
    setvect(8, savedInt8);
    RestoreInterruptFlag(flag);
    isAdLibStarted = 0;
}

// Puts the playback cursor back on the song's first record, due at once.
static void RewindMusicCursor() {
    musicDataPtr = musicDataHead;
    musicNextDue = 0;
    musicTickCount = 0;
    musicDataLeft = musicDataLength;
}

// Plays every record due at this music tick; a record's delay counts ticks
// until the next one, so delay-0 records chain within one tick.
static void StepMusic() {
    // Lengths are whole records (LoadMusicData); "fewer than one record
    // left" also covers a song of length 0, which restarts and never plays.
    if (musicDataLeft < MUSIC_EVENT_SIZE) {
        RewindMusicCursor();
        return;
    }
    for (;;) {
        if (musicTickCount < musicNextDue) {
            musicTickCount += 1;
            return;
        }
        const u8* record = musicDataPtr;
        musicDataPtr = record + MUSIC_EVENT_SIZE;
        musicNextDue = musicTickCount + ReadWord(record + 2);
        int flag = SaveInterruptFlag();
        disable();
        outportb(PORT_ADLIB_INDEX, record[0]);
        outportb(PORT_ADLIB_DATA, record[1]);
        RestoreInterruptFlag(flag);
        musicDataLeft = static_cast<u16>(musicDataLeft - MUSIC_EVENT_SIZE);
        if (musicDataLeft < MUSIC_EVENT_SIZE) {
            RewindMusicCursor();
            return;
        }
    }
}

void TimerInterruptService() {
    if (isAdLibServiceRunning == 1) {
        if (enableAdLib) StepMusic();
        // The speaker service keeps about 140 Hz at the fourfold music rate.
        // The ticks between change neither the game clock nor the keys, so
        // they wake no halted wait.
        if ((count & 3) == 0) PCSpeakerService();
        else interrupt_keep_halts();
    } else {
        PCSpeakerService();
    }
    count = static_cast<u16>(count + 1);

    // Feed the old handler once per 65536 input clocks, as the standard
    // 18.2 Hz timer would; it acknowledges the interrupt itself.
    u32 clocks = (timerTickCount & 0xFFFF) + (pit0Value & 0xFFFF);
    timerTickCount = (timerTickCount & 0xFFFF0000u) | (clocks & 0xFFFF);
    if (clocks >= PIT_CHAIN_PERIOD) {
        interrupt_handler old = savedInt8;
        if (old) old();
    } else {
        outportb(PORT_PIC_COMMAND, PIC_END_OF_INTERRUPT);
    }
}

void ProfileCPUService() {
    profCountCPU = _CX;
    profCountPIT = static_cast<u16>(profCountPIT + 1);
    outportb(PORT_PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

// The effect's next word to the speaker.
static void StepSpeaker() {
    if (isNewSound) {
        isNewSound = 0;
        soundCursor = 0;
        enableSpeaker = 1;
    }
    u16 index = activeSoundIndex;
    if (index >= SOUND_COUNT) return;
    const u8* sound = soundDataPtr[index];
    if (!sound) return;

    const u8* at = sound + 2u * soundCursor;
    u16 word = at + 2 <= soundDataEnd[index] ? ReadWord(at) : SOUND_END;
    if (word == SOUND_END) {
        enableSpeaker = 0;
        activeSoundPriority = 0;
        outportb(PORT_SPEAKER, inportb(PORT_SPEAKER) & ~SPEAKER_DATA);
    }
    if (!enableSpeaker) {
        outportb(PORT_SPEAKER, inportb(PORT_SPEAKER) & ~SPEAKER_DATA);
        return;
    }
    // With sound switched off the effect still runs its course, silently.
    if (word != 0) {
        if (isSoundEnabled) {
            outportb(PORT_PIT_CONTROL, PIT_CHANNEL2_SQUARE);
            outportb(PORT_PIT_CHANNEL2, word & 0xFF);
            outportb(PORT_PIT_CHANNEL2, word >> 8);
            outportb(PORT_SPEAKER, inportb(PORT_SPEAKER) | SPEAKER_GATE_AND_DATA);
        }
    } else if (isSoundEnabled) {
        outportb(PORT_SPEAKER, inportb(PORT_SPEAKER) & ~SPEAKER_GATE_AND_DATA);
    }
    soundCursor = static_cast<u16>(soundCursor + 1);
}

void PCSpeakerService() {
    StepSpeaker();
    // Counted after the step: a game thread that goes on at this tick (a
    // halt ends at its bound too) finds the tick's speaker writes made.
    gameTickCount.fetch_add(1);
}

void StartSound(u16 n) {
    if (startSoundTrace != nullptr) startSoundTrace(n);
    if (n < 1 || n > SOUND_COUNT) return;
    // One request of four stores: the speaker step must see it whole.
    int flag = SaveInterruptFlag();
    disable();
    if (soundPriority[n] >= activeSoundPriority) {
        activeSoundPriority = soundPriority[n];
        isNewSound = 1;
        activeSoundIndex = static_cast<u16>(n - 1);
        enableSpeaker = 0;
    }
    RestoreInterruptFlag(flag);
}

void LoadSoundData(const char* name, u8* bank, u16 first) {
    u32 bankIndex = first / SOUNDS_PER_BANK;
    if (bankIndex > 2) bankIndex = 2;
    FILE* fp = GroupEntryFp(name);
    u32 want = static_cast<u16>(lastGroupEntryLength);
    if (want > soundDataSize[bankIndex]) want = soundDataSize[bankIndex];
    u32 got = 0;
    if (fp) {
        if (bank && want) got = static_cast<u32>(ReadGroupEntry(fp, bank, want));
        std::fclose(fp);
    }
    if (!bank) return;

    // The timer may already be ticking: publish the slots with delivery masked.
    const u8* end = bank + got;
    int flag = SaveInterruptFlag();
    disable();
    for (u32 k = 0; k < SOUNDS_PER_BANK && first + k < SOUND_COUNT; ++k) {
        u32 entry = SOUND_BANK_TABLE + SOUND_ENTRY_SIZE * k;
        // A table cut short, or an offset outside the bank, gives an empty sound.
        u32 offset = got;
        u8 priority = 0;
        if (entry + SOUND_ENTRY_READ <= got) {
            offset = ReadWord(bank + entry) & 0xFFFEu;
            priority = bank[entry + 2];
            if (offset > got) offset = got;
        }
        soundDataPtr[first + k] = bank + offset;
        soundDataEnd[first + k] = end;
        soundPriority[first + k + 1] = priority;
    }
    RestoreInterruptFlag(flag);
}

void WaitHard(u16 ticks) {
    cpu_wait_begin("WaitHard");
    gameTickCount = 0;
    // After the reset: a test's trace may stand in for the ticks as well.
    if (waitHardTrace != nullptr) waitHardTrace(ticks);
    while (gameTickCount < ticks) cpu_halt("WaitHard");
}

int WaitSoft(u16 ticks) {
    cpu_wait_begin("WaitSoft");
    gameTickCount = 0;
    int last = 0;
    while (gameTickCount < ticks) {
        last = inportb(PORT_KEYBOARD_DATA);
        if (!(last & 0x80)) break;  // a make code: a key is down
        cpu_halt("WaitSoft");
    }
    return last;
}

void ResetTimerGlobals() {
    startSoundTrace = nullptr;
    waitHardTrace = nullptr;
    gameTickCount = 0;
    pit0Value = 0;
    timerTickCount = 0;
    savedInt8 = nullptr;
    isAdLibStarted = 0;
    isAdLibServiceRunning = 0;
    enableAdLib = 0;
    wallclock100us = 100;
    profCountCPU = 0;
    profCountPIT = 0;
    isAdLibPresent = 0;
    isAdLibPresentPrivate = 0;
    musicDataHead = nullptr;
    musicDataPtr = nullptr;
    musicDataLength = 0;
    musicDataLeft = 0;
    musicTickCount = 0;
    musicNextDue = 0;
    for (u32 i = 0; i < SOUND_COUNT; ++i) {
        soundDataPtr[i] = nullptr;
        soundDataEnd[i] = nullptr;
    }
    for (u8& p : soundPriority) p = 0;
    activeSoundIndex = 0;
    activeSoundPriority = 0;
    isNewSound = 0;
    enableSpeaker = 0;
    isSoundEnabled = 1;
    count = 1;
    soundCursor = 0;
}
