// The configuration file and the high-score table.
#include "game/frontend/config.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "platform/files/atomic_file.h"
#include "platform/files/read_file.h"

u16 isInGame = 0;

// Zero until the configuration is read, which fills every entry.
u32 highScoreValues[HIGH_SCORE_COUNT] = {};
char highScoreNames[HIGH_SCORE_COUNT][HIGH_SCORE_NAME_SIZE] = {};

// Set when the file there at start-up could not be read: the game then runs
// on the defaults, and writing those at exit would replace the player's keys
// and scores with what was never read from them.
static bool isFileUnread = false;

struct DefaultHighScore {
    u32 score;
    const char* name;
};

static constexpr DefaultHighScore defaultHighScores[HIGH_SCORE_COUNT] = {
    {1000000, "NOVA"},  {900000, "QUASAR"}, {800000, "COMET"},  {700000, "ORBIT"},
    {600000, "NEBULA"}, {500000, "PULSAR"}, {400000, "ZENITH"}, {300000, "METEOR"},
    {200000, "PHOTON"}, {0, ""},
};

static void SetDefaultHighScores() {
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        highScoreValues[i] = defaultHighScores[i].score;
        std::snprintf(highScoreNames[i], HIGH_SCORE_NAME_SIZE, "%s", defaultHighScores[i].name);
    }
}

static void SetDefaultConfiguration() {
    SetDefaultKeyCodes();
    isMusicEnabled = 1;
    isSoundEnabled = 1;
    SetDefaultHighScores();
}

// A key code is usable when it lies inside the key-name table, which the
// key display and the key redefinition index with it. Codes past the table
// (a damaged file) fall back to the key's
// default. Codes inside the table whose names are empty (85, 86, 89) are real
// keys and stay: they draw as an empty name.
static u8 ValidKeyCode(int code, u8 fallback) {
    if (code < 0 || code >= KEY_NAME_COUNT) return fallback;
    return static_cast<u8>(code);
}

static constexpr int CONFIG_HEADER_SIZE = 8;  // six key codes, two switches

static bool IsNameCharacter(int c) { return c >= 0x20 && c <= 0x7E; }

// A switch byte is on unless it is 0: a damaged byte leaves the switch on.
static u16 SwitchValue(int byte) { return byte == 0 ? 0 : 1; }

// Reads one table line: the score in decimal, one separator character, the
// name up to the end of the line. Whitespace (blank lines too) before the
// score is skipped. A line without digits keeps the entry as it was (0 and
// empty); a line with a score sets the score and the name, which is empty
// when nothing follows the separator (an erased table reads back erased).
// Only the line itself is consumed, so a long or broken line never shifts
// the entries after it; a name keeps its first 15 printable characters (a
// name is text only: a byte such as 0xFB would start a drawing escape).
static void ReadHighScoreLine(FILE* fp, u32* score, char* name) {
    int c;
    do c = std::fgetc(fp);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    if (c == EOF) return;

    bool hasDigits = false;
    u64 value = 0;
    while (c >= '0' && c <= '9') {
        hasDigits = true;
        value = value * 10 + static_cast<u64>(c - '0');
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;  // saturates like the C library
        c = std::fgetc(fp);
    }
    if (!hasDigits) {
        while (c != '\n' && c != EOF) c = std::fgetc(fp);
        return;
    }
    *score = static_cast<u32>(value);
    name[0] = '\0';
    if (c == '\n' || c == EOF) return;  // no separator: no name

    c = std::fgetc(fp);
    int length = 0;
    for (; c != '\n' && c != EOF; c = std::fgetc(fp)) {
        if (IsNameCharacter(c) && length < HIGH_SCORE_NAME_SIZE - 1) name[length++] = static_cast<char>(c);
    }
    name[length] = '\0';
}

void LoadConfigurationData(const char* path) {
    isFileUnread = false;
    errno = 0;
    FILE* fp = OpenRegularFile(path);
    // A file that is not there is a first start; one that is there but
    // cannot be opened or read, or is no regular file, is the player's, kept
    // for them.
    int error = fp == nullptr && errno != ENOENT ? errno : 0;
    if (fp != nullptr) {
        if (!LoadConfigurationFrom(fp)) error = errno != 0 ? errno : EIO;
        std::fclose(fp);
    } else {
        LoadConfigurationFrom(nullptr);
    }
    if (error != 0) {
        std::fprintf(stderr, "velto: cannot read %s (%s)\n", path, FileErrorText(error));
        isFileUnread = true;
    }
}

bool LoadConfigurationFrom(FILE* fp) {
    if (fp == nullptr) {
        SetDefaultConfiguration();
        return true;
    }
    // A file too short for the eight bytes is no configuration: it reads as
    // a missing one (a naive read gave key codes 0xFF, switches 0xFFFF and an
    // all-zero table).
    u8 header[CONFIG_HEADER_SIZE];
    errno = 0;
    if (std::fread(header, 1, sizeof header, fp) != sizeof header) {
        SetDefaultConfiguration();
        return !std::ferror(fp);
    }
    scancodeNorth = ValidKeyCode(header[0], DEFAULT_SCANCODE_NORTH);
    scancodeSouth = ValidKeyCode(header[1], DEFAULT_SCANCODE_SOUTH);
    scancodeWest = ValidKeyCode(header[2], DEFAULT_SCANCODE_WEST);
    scancodeEast = ValidKeyCode(header[3], DEFAULT_SCANCODE_EAST);
    scancodeJump = ValidKeyCode(header[4], DEFAULT_SCANCODE_JUMP);
    scancodeBomb = ValidKeyCode(header[5], DEFAULT_SCANCODE_BOMB);
    isMusicEnabled = SwitchValue(header[6]);
    isSoundEnabled = SwitchValue(header[7]);
    // Entries the file does not hold, or holds damaged, are 0 with an empty
    // name: the table stays best first, as the file's own lines are.
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        highScoreValues[i] = 0;
        highScoreNames[i][0] = '\0';
    }
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) ReadHighScoreLine(fp, &highScoreValues[i], highScoreNames[i]);
    if (std::ferror(fp)) {
        SetDefaultConfiguration();
        return false;
    }
    return true;
}

static bool WriteConfiguration(FILE* fp) {
    const u8 header[CONFIG_HEADER_SIZE] = {
        scancodeNorth, scancodeSouth, scancodeWest, scancodeEast, scancodeJump, scancodeBomb,
        static_cast<u8>(isMusicEnabled), static_cast<u8>(isSoundEnabled.load()),
    };
    bool ok = std::fwrite(header, 1, sizeof header, fp) == sizeof header;
    for (int i = 0; i < HIGH_SCORE_COUNT && ok; i++) {
        ok = std::fprintf(fp, "%" PRIu32 " %s\n", highScoreValues[i], highScoreNames[i]) > 0;
    }
    return ok;
}

void SaveConfigurationData(const char* path) {
    if (isFileUnread) {
        std::fprintf(stderr, "velto: %s is left as it was, since it could not be read at start\n", path);
        return;
    }
    WriteFileReplacing(path, WriteConfiguration);
}

// Draws a name as plain text: only printable characters, never an escape.
static void DrawNameText(u16 x, u16 y, const char* name) {
    char text[HIGH_SCORE_NAME_SIZE];
    int length = 0;
    for (int i = 0; name[i] != '\0' && i < HIGH_SCORE_NAME_SIZE - 1; i++) {
        if (IsNameCharacter(static_cast<u8>(name[i]))) text[length++] = name[i];
    }
    text[length] = '\0';
    DrawTextLine(x, y, text);
}

void CheckHighScoreAndShow() {
    FadeOut();
    SelectDrawPage(0);
    SelectActivePage(0);
    ClearScreen();

    int k = 0;
    while (k < HIGH_SCORE_COUNT && !(highScoreValues[k] < gameScore)) k++;
    if (k < HIGH_SCORE_COUNT) {
        for (int i = HIGH_SCORE_COUNT - 1; i > k; i--) {
            highScoreValues[i] = highScoreValues[i - 1];
            std::memcpy(highScoreNames[i], highScoreNames[i - 1], HIGH_SCORE_NAME_SIZE);
        }
        highScoreValues[k] = gameScore;
        highScoreNames[k][0] = '\0';

        UnfoldTextFrame(5, 7, 36, "You made it into the hall of fame!", "Press ESC to quit.");
        DrawTextLine(3, 8, "Enter your name:");
        FadeIn();
        StartSound(52);
        ReadAndEchoText(19, 8, highScoreNames[k], HIGH_SCORE_NAME_TYPED);
    }

    FadeOut();
    ClearScreen();
    StartSound(51);
    ShowHighScoreTable();
}

static void DrawHighScoreBox() {
    // The vertical half of an unfolding frame: from a 2-row box at rows 10-11
    // up to 16 rows, one row up and one down per tick, then the full box.
    constexpr u16 left = 5, top = 2, rows = 17, cols = 30;
    u16 height = 2;
    for (u16 row = 10; row > top; row--, height = static_cast<u16>(height + 2)) {
        DrawTextFrame(left, row, height, cols, "", "", true);
        WaitHard(1);
    }
    DrawTextFrame(left, top, rows, cols, "Hall of Fame", "any other key to exit.", true);
}

void DrawHighScoreRow(int index) {
    if (index < 0 || index >= HIGH_SCORE_COUNT) return;
    const u16 rank = static_cast<u16>(index + 1);
    const u16 row = static_cast<u16>(rank + 4);
    DrawNumberFlushRight(8, row, rank);
    DrawTextLine(9, row, ".");
    DrawNumberFlushRight(17, row, highScoreValues[index]);
    DrawNameText(19, row, highScoreNames[index]);
}

void ShowHighScoreTable() {
    for (;;) {
        DrawHighScoreBox();
        for (int i = 0; i < HIGH_SCORE_COUNT; i++) DrawHighScoreRow(i);
        DrawTextLine(9, 16, "Press 'F10' to erase or");
        if (!isInGame) FadeIn();

        if (WaitSpinner(33, 17) != SCANCODE_F10) return;

        UnfoldTextFrame(5, 4, 28, "", "");
        DrawTextLine(8, 6, "Are you sure you want to");
        DrawTextLine(11, 7, "ERASE High Scores?");
        if (WaitSpinner(29, 7) == SCANCODE_Y) {
            for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
                highScoreValues[i] = 0;
                highScoreNames[i][0] = '\0';
            }
        }
        if (!isInGame) {
            FadeOut();
            ClearScreen();
        }
    }
}

void ResetConfigGlobals() {
    isFileUnread = false;
    SetDefaultKeyCodes();
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        highScoreValues[i] = 0;
        std::memset(highScoreNames[i], 0, HIGH_SCORE_NAME_SIZE);
    }
}
