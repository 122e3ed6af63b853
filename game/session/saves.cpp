// Saved games.
//
// Departures from the naive form, all where a save could be lost or a load
// go wrong:
// - a save goes through WriteFileReplacing: a slot the plain open would
//   refuse (a read-only file, something that is no regular file) is left
//   as it is, and an open, write, close or rename that fails keeps the old
//   file; each is one line naming the slot's file, and the dialog says
//   "Game NOT saved!" instead of "Game Saved.";
// - a slot whose file is there but cannot be opened or read shows the
//   dialog of a missing one and says why in a "velto: cannot read" line;
// - the level-start record this copy wrote is kept in memory, and every
//   load of it (a restart, the warp, the help menu's save) takes that copy:
//   another copy of the game on the same save folder rewrites the file at
//   its own level starts, and a failed write leaves the previous level's;
// - a record naming a level past the level list is refused like one that
//   fails its checksum, and a refused record changes no live value;
// - the help menu's save puts back the cheat flag and the stars at full
//   width as well, not only the other five values;
// - the orderly exit removes the level-start file only when it is a regular
//   file: the naive remove took whatever stood at the name (a link, an
//   empty folder, a named pipe, a socket, a device node) after the failed
//   write had said it was left as it was.
#include "game/session/saves.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/level.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/frontend/screens.h"
#include "game/gameplay/player.h"
#include "game/session/level_load.h"
#include "game/session/startup.h"
#include "platform/files/atomic_file.h"
#include "platform/files/read_file.h"
#include "platform/pc/dos_compat.h"

namespace {

constexpr int RECORD_WORDS = SAVE_RECORD_SIZE / 2;
constexpr u16 HINT_SEEN = 1;
constexpr u16 POUNCE_HINT_DONE = 2;

// The record's fields in file order.
struct SaveRecord {
    u16 health;
    u32 score;
    u16 stars;
    u16 level;
    u16 bombs;
    u16 cells;
    u16 cheat;
    u16 bombHint;
    u16 pounceHint;
    u16 healthHint;
    u16 checksum;
};

// The level-start record as this copy last wrote (or attempted) it, and
// whether it has written one yet (until then loads read the file).
u8 levelStartRecord[SAVE_RECORD_SIZE];
bool hasLevelStartRecord = false;

u16 Checksum(const SaveRecord& r) {
    return static_cast<u16>(r.level + r.health + r.bombs + r.cells + r.stars);
}

SaveRecord LiveRecord() {
    SaveRecord r{};
    r.health = playerHealth;
    r.score = gameScore;
    r.stars = static_cast<u16>(gameStars);
    r.level = levelNum;
    r.bombs = playerBombs;
    r.cells = playerHealthCells;
    r.cheat = usedCheatCode;
    r.bombHint = HINT_SEEN;
    r.pounceHint = POUNCE_HINT_DONE;
    r.healthHint = HINT_SEEN;
    r.checksum = Checksum(r);
    return r;
}

void ApplyRecord(const SaveRecord& r) {
    playerHealth = r.health;
    gameScore = r.score;
    gameStars = r.stars;
    levelNum = r.level;
    playerBombs = r.bombs;
    playerHealthCells = r.cells;
    usedCheatCode = r.cheat;
    sawBombHint = r.bombHint;
    pounceHintState = r.pounceHint;
    sawHealthHint = r.healthHint;
}

// The record as twelve words in file order and back.
void RecordToWords(const SaveRecord& r, u16 words[RECORD_WORDS]) {
    const u16 w[RECORD_WORDS] = {r.health,     static_cast<u16>(r.score), static_cast<u16>(r.score >> 16),
                                 r.stars,      r.level,                   r.bombs,
                                 r.cells,      r.cheat,                   r.bombHint,
                                 r.pounceHint, r.healthHint,              r.checksum};
    std::memcpy(words, w, sizeof w);
}

SaveRecord RecordFromWords(const u16 w[RECORD_WORDS]) {
    return {w[0], static_cast<u32>(w[1] | (static_cast<u32>(w[2]) << 16)), w[3], w[4], w[5], w[6], w[7], w[8],
            w[9], w[10], w[11]};
}

void WordsToBytes(const u16 words[RECORD_WORDS], u8 bytes[SAVE_RECORD_SIZE]) {
    for (int i = 0; i < RECORD_WORDS; i++) {
        bytes[2 * i] = static_cast<u8>(words[i]);
        bytes[2 * i + 1] = static_cast<u8>(words[i] >> 8);
    }
}

// The slot's file in the save folder (JoinPath: the bare name when it is the
// working folder, "" when the folder's path is too long to join).
const char* SaveFilePath(char slot) {
    static char name[SAVE_FILE_NAME_SIZE];
    SaveFileName(slot, name);
    return JoinPath(writePath, name);
}

// Key codes of the digits 1-9 and the slot character each stands for.
bool IsSlotKey(u8 key) { return key >= SCANCODE_1 && key < SCANCODE_1 + 9; }
char SlotOfKey(u8 key) { return static_cast<char>(key + 0x2F); }
bool IsCancelKey(u8 key) { return key == SCANCODE_ESC || key == SCANCODE_ENTER || key == SCANCODE_SPACE; }

void ShowInvalidGameNumber() {
    const u16 left = UnfoldTextFrame(11, 4, 28, "Invalid game number!", "Press ANY key.");
    WaitSpinner(static_cast<u16>(left + 25), 13);
}

}  // namespace

void (*saveGameStateTrace)(char) = nullptr;

void SaveFileName(char slot, char name[SAVE_FILE_NAME_SIZE]) {
    if (slot == LEVEL_START_SLOT) {
        std::snprintf(name, SAVE_FILE_NAME_SIZE, "%s", LEVEL_START_SAVE_NAME);
        return;
    }
    std::snprintf(name, SAVE_FILE_NAME_SIZE, "%s", SAVE_NAME_TEMPLATE);
    name[SAVE_NAME_SLOT_INDEX] = slot;
}

bool SaveGameState(char slot) {
    if (saveGameStateTrace != nullptr) saveGameStateTrace(slot);
    u16 words[RECORD_WORDS];
    RecordToWords(LiveRecord(), words);
    u8 record[SAVE_RECORD_SIZE];
    WordsToBytes(words, record);
    const bool isLevelStart = slot == LEVEL_START_SLOT;
    if (isLevelStart) {
        std::memcpy(levelStartRecord, record, SAVE_RECORD_SIZE);
        hasLevelStartRecord = true;
    }

    const char* path = SaveFilePath(slot);
    if (path[0] == '\0') {
        char name[SAVE_FILE_NAME_SIZE];
        SaveFileName(slot, name);
        ReportUnjoinablePath(writePath, name);
        return false;
    }
    const auto writeRecord = [&record](std::FILE* fp) {
        return std::fwrite(record, 1, SAVE_RECORD_SIZE, fp) == SAVE_RECORD_SIZE;
    };
    if (!isLevelStart) return WriteFileReplacing(path, writeRecord);
    // The level-start record's own line: the writer's would say that an old
    // file is kept, which the orderly exit then removes.
    int error = 0;
    if (WriteFileReplacing(path, writeRecord, &error)) return true;
    std::fprintf(stderr,
                 "velto: the level's start was not written to %s (%s); the game keeps it in memory for this run\n",
                 path, FileErrorText(error));
    return false;
}

void RemoveLevelStartFile() {
    const char* path = SaveFilePath(LEVEL_START_SLOT);
    // lstat: a link is not followed, so neither it nor what it leads to
    // goes; unlink never takes a folder put there since.
    struct stat st;
    if (path[0] == '\0' || lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return;
    unlink(path);
}

bool ApplySaveRecord(const u8* bytes, std::size_t size) {
    // A word the record ends inside reads as 0xFFFF, and the checksum judges it.
    u16 words[RECORD_WORDS];
    for (int i = 0; i < RECORD_WORDS; i++) {
        const std::size_t at = static_cast<std::size_t>(2 * i);
        words[i] = at + 1 < size ? static_cast<u16>(bytes[at] | (bytes[at + 1] << 8)) : 0xFFFF;
    }
    const SaveRecord record = RecordFromWords(words);
    if (record.checksum != Checksum(record) || record.level >= LEVEL_COUNT) return false;
    ApplyRecord(record);
    return true;
}

u8 LoadGameState(char slot) {
    u8 bytes[SAVE_RECORD_SIZE];
    std::size_t size = SAVE_RECORD_SIZE;
    if (slot == LEVEL_START_SLOT && hasLevelStartRecord) {
        std::memcpy(bytes, levelStartRecord, SAVE_RECORD_SIZE);
    } else {
        const char* path = SaveFilePath(slot);
        if (path[0] == '\0') return 0;
        errno = 0;
        std::FILE* fp = OpenRegularFile(path);
        int error = fp == nullptr && errno != ENOENT ? errno : 0;
        if (fp != nullptr) {
            size = std::fread(bytes, 1, SAVE_RECORD_SIZE, fp);
            if (std::ferror(fp)) error = errno != 0 ? errno : EIO;
            std::fclose(fp);
        }
        // A file that is there but cannot be read, or is no regular file, is
        // no altered record: the player is told why, and the game goes on as
        // for a missing one.
        if (error != 0) std::fprintf(stderr, "velto: cannot read %s (%s)\n", path, FileErrorText(error));
        if (fp == nullptr || error != 0) return 0;
    }
    if (!ApplySaveRecord(bytes, size)) {
        ShowAlteredFileError();
        ExitClean();
    }
    return 1;
}

u8 PromptRestoreGame() {
    const u16 left = UnfoldTextFrame(11, 7, 28, "Restore a game.", "Press ESC to quit.");
    DrawTextLine(left, 14, " What game number (1-9)?");
    const u8 key = WaitSpinner(static_cast<u16>(left + 24), 14);
    if (IsCancelKey(key)) return 2;
    if (!IsSlotKey(key)) {
        ShowInvalidGameNumber();
        return 2;
    }
    DrawScancodeCharacter(static_cast<u16>(left + 24), 14, key);
    return LoadGameState(SlotOfKey(key));
}

void ShowSaveGameDialog() {
    const u16 left = UnfoldTextFrame(8, 10, 28, "Save a game.", "Press ESC to quit.");
    DrawTextLine(left, 11, " What game number (1-9)?");
    DrawTextLine(left, 13, " NOTE: Game is saved at");
    DrawTextLine(left, 14, " BEGINNING of level.");
    const u8 key = WaitSpinner(static_cast<u16>(left + 24), 11);
    if (IsCancelKey(key)) return;
    if (!IsSlotKey(key)) {
        ShowInvalidGameNumber();
        return;
    }
    DrawScancodeCharacter(static_cast<u16>(left + 24), 11, key);

    // The slot gets the level-start record; the live game goes on as it was.
    // The naive form put back only five values and the stars' low 16 bits,
    // so a save mid-level re-armed a used cheat and cut the stars.
    const u16 bombs = playerBombs, level = levelNum, cells = playerHealthCells, health = playerHealth;
    const u16 cheat = usedCheatCode;
    const u32 score = gameScore, stars = gameStars;
    LoadGameState(LEVEL_START_SLOT);
    const bool saved = SaveGameState(SlotOfKey(key));
    playerBombs = bombs;
    levelNum = level;
    playerHealthCells = cells;
    gameScore = score;
    playerHealth = health;
    gameStars = stars;
    usedCheatCode = cheat;

    if (saved) {
        const u16 boxLeft = UnfoldTextFrame(7, 4, 20, "Game Saved.", "Press ANY key.");
        WaitSpinner(static_cast<u16>(boxLeft + 17), 9);
    } else {
        const u16 boxLeft = UnfoldTextFrame(7, 4, 20, "Game NOT saved!", "Press ANY key.");
        WaitSpinner(static_cast<u16>(boxLeft + 17), 9);
    }
}

void ResetSavesGlobals() {
    saveGameStateTrace = nullptr;
    usedCheatCode = 0;  // the in-game keys' flag, which the records carry
    std::memset(levelStartRecord, 0, sizeof levelStartRecord);
    hasLevelStartRecord = false;
}
