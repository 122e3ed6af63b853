// The game's entry: the title and its idle cycle, the main menu, the games it
// starts, the order of the levels and the end of each game.
#include "game/session/session.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/config.h"
#include "game/frontend/menus.h"
#include "game/frontend/screens.h"
#include "game/gameplay/player.h"
#include "game/session/frame_loop.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "game/session/startup.h"
#include "platform/pc/game_entry.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

namespace {

// The atomics read here with this order are each used as a single value, so no ordering with other
// memory is asked for.
constexpr auto relaxed = std::memory_order_relaxed;

constexpr u16 IMAGE_TITLE = 1;
constexpr u16 IMAGE_CREDITS = 2;
constexpr u16 IMAGE_BONUS = 3;
constexpr u16 TITLE_POLL_TICKS = 3;
// The idle limits count polls, not ticks: with 3 ticks asked for per poll, the credits come after
// 600 polls (1800 ticks of waiting) and the demo after 1200 (3600 ticks).
constexpr u16 TITLE_POLLS_CREDITS = 600;
constexpr u16 TITLE_POLLS_DEMO = 1200;
constexpr u8 HIGHEST_MENU_KEY = 0x57;
constexpr u16 SOUND_NEW_GAME = 48;
constexpr u16 SOUND_BONUS_PICTURE = 45;
constexpr u16 BONUS_PICTURE_TICKS = 150;
constexpr u16 BONUS_STARS_FIRST = 25;
constexpr u16 BONUS_STARS_SECOND = 50;
// Maps 0-27 form seven groups of four, and a map's place in its group is level % 4. Maps 28 and 29
// lie outside this scheme.
constexpr u16 LAST_REPLAYED_GROUP_MAP = 27;

void Trace(const char* call) {
    if (sessionTrace != nullptr) sessionTrace(call);
}

void Picture(u16 index, const char* name) {
    Trace(name);
    DrawFullscreenImage(index);
}

// Waits until lastScancode holds a break code (a key was released) and
// returns its make code.
u8 WaitForRelease() {
    // Clearing the old code first makes the wait depend on a new release; a break code left from
    // an earlier key would end it at once.
    lastScancode.store(0, relaxed);
    u8 code;
    cpu_wait_begin("WaitForRelease");
    while (((code = lastScancode.load(relaxed)) & 0x80) == 0) cpu_halt("WaitForRelease");
    // Dropping bit 7 turns a break code into its make code, for example 0x81 into 0x01, so callers
    // can compare with the SCANCODE constants.
    return static_cast<u8>(code & 0x7F);
}

bool ConfirmQuit() {
    Trace("PromptQuitConfirm");
    return PromptQuitConfirm() != 0;
}

// The main menu until a game starts (its kind), or empty for the title.
std::optional<GameKind> RunMainMenu() {
    // Each outer turn draws the menu once; the inner loop then takes keys until one of them has an
    // action. Leaving the function is done only by the returns inside the switch.
    for (;;) {
        Trace("DrawMainMenu");
        DrawMainMenu();
        const episode::MainMenu& menu = episode::settings.mainMenu;
        bool redraw = false;
        while (!redraw) {
            const u8 key = static_cast<u8>(WaitSpinner(menu.spinnerX, menu.spinnerY) & 0x7F);
            // redraw is still false here, so the loop goes straight to the next key with the menu
            // left as it is.
            if (key > HIGHEST_MENU_KEY) continue;
            // Set ahead of the switch, so a case that does nothing has to set it back to false.
            redraw = true;
            switch (key) {
                case SCANCODE_ESC:
                case SCANCODE_Q:
                    if (ConfirmQuit()) return GameKind::Quit;
                    break;
                case SCANCODE_R: {
                    Trace("PromptRestoreGame");
                    // A result of 1 means the record is already the live state, and StartGame then
                    // reads levelNum from it. A result of 2 (cancelled or not a digit 1-9) needs
                    // no message here, so the menu is just drawn again.
                    const u8 restored = PromptRestoreGame();
                    if (restored == 1) return GameKind::Restored;
                    if (restored == 0) {
                        Trace("ShowRestoreGameError");
                        ShowRestoreGameError();
                    }
                    break;
                }
                case SCANCODE_T:
                    // The empty result sends RunTitleAndMenu round its loop, which restarts the
                    // menu music and the idle count.
                    return std::nullopt;
                case SCANCODE_I:
                    Trace("ShowInstructions");
                    ShowInstructions();
                    break;
                case SCANCODE_O:
                    Trace("ShowOrderingInformation");
                    ShowOrderingInformation();
                    break;
                case SCANCODE_F:
                    if (!menu.foreignOrdersKey) {
                        redraw = false;
                        break;
                    }
                    Trace("ShowForeignOrders");
                    ShowForeignOrders();
                    break;
                case SCANCODE_ENTER:
                case SCANCODE_B:
                case SCANCODE_SPACE:
                    return GameKind::NewGame;
                case SCANCODE_A:
                    Trace("ShowPublisherBBS");
                    ShowPublisherBBS();
                    break;
                case SCANCODE_S:
                    Trace("ShowStory");
                    ShowStory();
                    break;
                case SCANCODE_D:
                    return GameKind::Playback;
                case SCANCODE_G:
                    Trace("ShowGameRedefineMenu");
                    ShowGameRedefineMenu();
                    break;
                case SCANCODE_H:
                    FadeOut();
                    ClearScreen();
                    Trace("ShowHighScoreTable");
                    ShowHighScoreTable();
                    break;
                case SCANCODE_C:
                    Picture(IMAGE_CREDITS, "credits picture");
                    WaitForRelease();
                    break;
                case DEV_DEMO_RECORD_KEY:
                    if (isDebugMode.load(relaxed) != 0) return GameKind::Recording;
                    break;
                default:
                    redraw = false;  // no action: the next key, the menu as it is
                    break;
            }
        }
        // Covers what the action left on the screen before the menu is drawn over it again.
        Picture(IMAGE_TITLE, "title picture");
    }
}

// The box after a won group map or bonus map, then the star bonus.
void ShowSectionBox(const char* title) {
    // The page change, the clearing and the drawing of the box happen between fade-out and
    // fade-in, so the player sees only the finished box. On return the screen is faded out and
    // cleared again.
    FadeOut();
    SelectDrawPage(0);
    SelectActivePage(0);
    ClearScreen();
    Trace(title);
    const u16 left = UnfoldTextFrame(6, 4, 30, title, "Press ANY key.");
    FadeIn();
    WaitSpinner(static_cast<u16>(left + 27), 8);
    Trace("ShowStarBonus");
    ShowStarBonus();
    FadeOut();
    ClearScreen();
}

}  // namespace

void (*sessionTrace)(const char*) = nullptr;
// Set to 1 only by StartGame for a new game and cleared on each pass through the title, so
// restored and demo games run with 0.
u16 isNewGame = 0;

const char* SaveFolderOfArguments(int argc, char* const argv[]) {
    if (argc == 2) return argv[1];
    if (argc > 2) {
        std::fprintf(stderr,
                     "velto: %d arguments given, the game takes one (the save folder; quote a folder with "
                     "spaces); all are ignored and the data folder keeps the saves\n",
                     argc - 1);
    }
    return "";
}

int InnerMain(int argc, char* argv[]) {
    // The returned pointer is argv's own string, not a copy. It is set before Startup and before
    // any game can write a save.
    writePath = SaveFolderOfArguments(argc, argv);
    Startup();
    u16 wanted = 0;
    if (StartLevelWanted(wanted)) {
        // A level chosen through the environment is played once as a new game; when it ends,
        // control falls into the normal title loop.
        StartGame(GameKind::NewGame, wanted);
        RunFrameLoop();
        EndGame();
    }
    for (;;) {
        const GameKind kind = RunTitleAndMenu();
        if (kind == GameKind::Quit) ExitClean();
        StartGame(kind);
        RunFrameLoop();
        EndGame();
    }
}

GameKind RunTitleAndMenu() {
    for (;;) {
        isNewGame = 0;
        StartMenuMusic(MUSIC_MENU);
        Picture(IMAGE_TITLE, "title picture");
        gameTickCount = 0;
        // A byte with bit 7 clear on the keyboard port (a make code, or 0) ends
        // the idle cycle; polls, not time, move it on.
        u16 polls = 0;
        // Each turn waits before polling again, and the counter passes each limit once, so the
        // credits are drawn a single time per cycle.
        while ((inportb(0x60) & 0x80) != 0) {
            WaitHard(TITLE_POLL_TICKS);
            ++polls;
            if (polls == TITLE_POLLS_CREDITS) Picture(IMAGE_CREDITS, "credits picture");
            if (polls == TITLE_POLLS_DEMO) return GameKind::Playback;
        }
        // The key that ended the idle cycle is acted on at its release: Q or Esc asks about
        // quitting, another key opens the menu. A refused quit starts the cycle again from the
        // title with zero polls.
        const u8 released = WaitForRelease();
        if (released == SCANCODE_Q || released == SCANCODE_ESC) {
            if (ConfirmQuit()) return GameKind::Quit;
            continue;
        }
        if (std::optional<GameKind> kind = RunMainMenu()) return *kind;
    }
}

// Leaves pounceHintState, isNewGame and demoState alone; StartGame sets those as the kind of game
// needs. The levelNum of 0 is replaced there too, before the level loads.
void InitializeEpisode() {
    playerHealth = 4;
    playerHealthCells = 3;
    playerBombs = 0;
    gameScore = 0;
    gameStars = 0;
    levelNum = 0;
    demoDataPos = 0;
    demoDataLength = 0;
    usedCheatCode = 0;
    sawBombHint = 0;
    sawHealthHint = 0;
}

// Settles the live values first and loads the level after them, because InitializeLevel writes the
// level-start save from those globals. Setting them later would leave stale values in the record
// that a restart reads back.
void StartGame(GameKind kind, u16 level) {
    switch (kind) {
        case GameKind::NewGame:
            InitializeEpisode();
            isNewGame = 1;
            pounceHintState = 0;
            StartSound(SOUND_NEW_GAME);
            demoState = DEMO_STATE_NONE;
            break;
        case GameKind::Playback:
            InitializeEpisode();
            demoState = DEMO_STATE_PLAY;
            break;
        case GameKind::Recording:
            InitializeEpisode();
            demoState = DEMO_STATE_RECORD;
            break;
        case GameKind::Restored:
            demoState = DEMO_STATE_NONE;
            // The restored record has already filled levelNum, so the level argument is ignored
            // for this kind.
            level = levelNum;
            break;
        case GameKind::Quit:  // starts no game (InnerMain leaves through ExitClean before this)
            return;
    }
    levelNum = level;
    InitializeLevel(level);
    // The menu music shares this buffer: the masked tiles are read again.
    LoadGroupEntryData("MASKTILE.MNI", maskedTileData, static_cast<u16>(MASKED_TILE_DATA_SIZE));
    // Only playback reads demo data; a recording starts from the zero position and length that
    // InitializeEpisode set.
    if (demoState == DEMO_STATE_PLAY) LoadDemoData();
    isInGame = 1;
}

// A normal game goes on to the high scores and a recording is saved; a played-back demo does
// neither.
void EndGame() {
    isInGame = 0;
    StopMusic();
    if (demoState == DEMO_STATE_NONE) {
        Trace("CheckHighScoreAndShow");
        CheckHighScoreAndShow();
    } else if (demoState == DEMO_STATE_RECORD) {
        Trace("SaveDemoData");
        SaveDemoData();
    }
}

u16 NextLevelNumber(u16 level, u16 stars, u8 demo) {
    if (demo != DEMO_STATE_NONE) {
        switch (level) {
            // Demos follow the fixed route 0, 13, 5, 9, 16 whatever the stars; a level that is not
            // a step of it, 16 included, returns itself.
            case 0: return 13;
            case 13: return 5;
            case 5: return 9;
            case 9: return 16;
            default: return level;
        }
    }
    if (level > LAST_REPLAYED_GROUP_MAP) return level;
    // In the group 4-7, map 4 leads to 5. From 5, fewer than 25 stars lead to 8, 25-49 to bonus
    // map 6 and 50 or more to bonus map 7. Both 6 and 7 lead on to 8, so at most one bonus map is
    // played per group.
    switch (level % 4) {
        case 0: return static_cast<u16>(level + 1);
        case 1:
            if (stars < BONUS_STARS_FIRST) return static_cast<u16>(level + 3);
            return static_cast<u16>(stars < BONUS_STARS_SECOND ? level + 1 : level + 2);
        case 2: return static_cast<u16>(level + 2);
        default: return static_cast<u16>(level + 1);
    }
}

// Takes the level just won, not the next one. The first map of a group shows nothing, and demos
// and maps above 27 return at once.
void ShowLevelEndScreens(u16 level, u16 stars, u8 demo) {
    if (demo != DEMO_STATE_NONE || level > LAST_REPLAYED_GROUP_MAP) return;
    switch (level % 4) {
        case 1:
            ShowSectionBox("Section Completed!");
            // The same limit as in NextLevelNumber, so the bonus picture appears exactly when a
            // bonus map follows.
            if (stars >= BONUS_STARS_FIRST) {
                FadeOutCustom(0);
                ClearScreen();
                Picture(IMAGE_BONUS, "bonus picture");
                StartSound(SOUND_BONUS_PICTURE);
                WaitHard(BONUS_PICTURE_TICKS);
            }
            break;
        case 2:
        case 3:
            ShowSectionBox("Bonus Level Completed!!");
            break;
        default:
            break;
    }
}

void StartNextLevel() {
    const u16 level = levelNum;
    // Level and stars are read once before the screens, so the bonus picture and the choice of the
    // next map rest on the same count, whatever the star bonus does to gameStars.
    const u16 stars = static_cast<u16>(gameStars);
    ShowLevelEndScreens(level, stars, demoState);
    // Must be set before InitializeLevel, since the level-start record takes its level from
    // levelNum.
    levelNum = NextLevelNumber(level, stars, demoState);
    InitializeLevel(levelNum);
}

bool StartLevelWanted(u16& level) {
    const char* value = std::getenv("VELTO_LEVEL");
    if (value == nullptr) return false;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // The whole text must be a number: "12x" leaves end at the x and is refused, as is an empty
    // value. 29 passes and 30 does not; a number too large for long is clamped by strtol and fails
    // the range test. On refusal the caller's level stays unchanged.
    if (*value == '\0' || end == nullptr || *end != '\0' || n < 0 || n >= LEVEL_COUNT) {
        std::fprintf(stderr, "velto: VELTO_LEVEL=%s is not a map index 0-%u; ignored\n", value, LEVEL_COUNT - 1);
        return false;
    }
    level = static_cast<u16>(n);
    return true;
}

episode_files game_episode_files() { return {stnGroupFilename, volGroupFilename}; }

// Every field is loaded separately, so the values need not all belong to the same instant.
game_status game_status_read() {
    game_status status{};
    status.adlib_present = static_cast<u8>(isAdLibPresent.load());
    status.key_space = isKeyDown[SCANCODE_SPACE].load();
    status.key_ctrl = isKeyDown[SCANCODE_CTRL].load();
    status.key_alt = isKeyDown[SCANCODE_ALT].load();
    status.key_left = isKeyDown[SCANCODE_LEFT].load();
    status.key_right = isKeyDown[SCANCODE_RIGHT].load();
    status.cmd_jump = cmdJump.load();
    status.cmd_west = cmdWest.load();
    status.cmd_east = cmdEast.load();
    status.cmd_bomb = cmdBomb.load();
    return status;
}

// Resets only the globals defined or owned here; the player's values and demoState keep what they
// hold.
void ResetSessionGlobals() {
    isInGame = 0;
    isNewGame = 0;
    sessionTrace = nullptr;
}
