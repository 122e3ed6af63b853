// The timer interrupt service (the game clock, the music stepping, the PC
// speaker effects) and the tick waits.
//
// Threads: the handlers (TimerInterruptService, ProfileCPUService and the
// PCSpeakerService it calls) run on the host's main thread inside interrupt
// delivery; everything else runs on the game thread. Globals that both reach
// are atomic; requests that span several of them are made with interrupt
// delivery masked.
#pragma once

#include <atomic>

#include "platform/pc/interrupts.h"
#include "platform/pc/types.h"

// PIT channel 0 divisors (input clock 1193181.8 Hz; 0 stands for 65536).
inline constexpr u16 PIT_DIVISOR_GAME = 8514;    // about 140.14 Hz
inline constexpr u16 PIT_DIVISOR_MUSIC = 2128;   // about 560.71 Hz, the music rate
inline constexpr u16 PIT_DIVISOR_PROFILE = 1192; // about 1001 Hz, inside StartAdLib only
inline constexpr u16 PIT_DIVISOR_DOS = 0;        // 65536: the standard 18.2 Hz

// Sound numbers run 1..69: three banks of 23.
inline constexpr u16 SOUND_COUNT = 69;
inline constexpr u16 SOUNDS_PER_BANK = 23;
// A sound bank: a 16-byte header, then entry k (16 bytes) at 16 + 16k, of
// which LoadSoundData reads the data offset and the priority words.
inline constexpr u32 SOUND_BANK_TABLE = 16;
inline constexpr u32 SOUND_ENTRY_SIZE = 16;
inline constexpr u32 SOUND_ENTRY_READ = 4;
// The bytes of a bank's table LoadSoundData reads: up to the last entry's priority.
inline constexpr u32 SOUND_BANK_TABLE_BYTES = SOUND_BANK_TABLE + SOUND_ENTRY_SIZE * (SOUNDS_PER_BANK - 1) + SOUND_ENTRY_READ;

// The game clock: +1 per speaker step, about 140 a second in every mode.
extern std::atomic<u16> gameTickCount;
// Divisor now programmed in PIT channel 0 (0 while it is 65536).
extern std::atomic<u32> pit0Value;
// PIT input clocks accumulated for chaining the old vector-8 handler (low 16 bits).
extern u32 timerTickCount;
// The vector-8 handler found by StartAdLib.
extern std::atomic<interrupt_handler> savedInt8;
extern u16 isAdLibStarted;
// 1 while the music rate is on, 0 at the 140 Hz rate.
extern std::atomic<u16> isAdLibServiceRunning;
// Music stepping on (the music module sets and clears it).
extern std::atomic<u16> enableAdLib;
// Microseconds DetectAdLib waits for the OPL2 timer.
extern u16 wallclock100us;
extern std::atomic<u32> profCountCPU;
extern u16 profCountPIT;
// Results of the second and the first OPL2 detection.
extern std::atomic<u16> isAdLibPresent;
extern u16 isAdLibPresentPrivate;

// Music playback cursor over a song's 4-byte records (register, value, u16
// delay). The game thread writes it only with delivery masked.
extern const u8* musicDataHead;                // first record of the song
extern std::atomic<const u8*> musicDataPtr;    // next record
extern u16 musicDataLength;                    // byte length of the records
extern std::atomic<u16> musicDataLeft;         // bytes not yet played in this pass
extern std::atomic<u32> musicTickCount;        // music ticks since start or loop
extern std::atomic<u32> musicNextDue;          // musicTickCount at which the next record is due

// Sound slots: sound n's first word at index n - 1 (null: its bank is not
// loaded); priority of sound n at index n. soundPriority[0] is not a priority
// (the player's jump-step counter shares the table's first byte).
extern const u8* soundDataPtr[SOUND_COUNT];
extern u8 soundPriority[SOUND_COUNT + 1];

// Speaker-effect state.
extern std::atomic<u16> activeSoundIndex;      // sound number - 1 of the effect selected
extern std::atomic<u16> activeSoundPriority;   // 0 when nothing plays
extern std::atomic<u16> isNewSound;            // the next speaker step restarts the cursor
extern std::atomic<u16> enableSpeaker;         // the selected effect is sounding
extern std::atomic<u16> isSoundEnabled;        // the configuration's sound switch

// Installs the timer service at about 140 Hz and detects the OPL2 twice;
// nothing when already started. Game thread (Startup).
void StartAdLib();
// Stops the music, puts back the 18.2 Hz rate and the saved vector 8;
// nothing when not started. Game thread (the exits).
void StopAdLib();
// The vector-8 handler (main thread, inside delivery).
void TimerInterruptService();
// The vector-8 handler used for an instant inside StartAdLib.
void ProfileCPUService();
// One speaker step; called by TimerInterruptService only.
void PCSpeakerService();

// Tests only: when set, StartSound reports every request here first, whatever
// its number or priority (null in the game).
extern void (*startSoundTrace)(u16 n);

// Requests sound effect n (1..69; other numbers are ignored). It starts when
// its priority is at least that of the effect playing.
void StartSound(u16 n);
// Reads the bank entry `name` into `bank` (at most soundDataSize[first / 23]
// bytes) and fills the slots of sounds first + 1 .. first + 23
// (first = 0, 23, 46). Game thread (Startup).
void LoadSoundData(const char* name, u8* bank, u16 first);

// Waits `ticks` ticks of gameTickCount (resetting it first).
void WaitHard(u16 ticks);
// Tests only: when set, WaitHard reports every wait here, after resetting
// the count and before waiting (null in the game); a trace that advances
// gameTickCount to `ticks` ends the wait without a halt.
extern void (*waitHardTrace)(u16 ticks);
// The same wait, ended early when port 0x60 holds a make code. Returns the
// last value read from port 0x60, or 0 when the wait never ran.
int WaitSoft(u16 ticks);

// Puts every global of this module back to its program-start value (tests).
void ResetTimerGlobals();
