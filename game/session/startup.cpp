// Start-up and the orderly exit.
#include "game/session/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/config.h"
#include "game/frontend/screens.h"
#include "game/session/saves.h"
#include "platform/files/atomic_file.h"
#include "platform/files/read_file.h"
#include "platform/pc/dos_compat.h"
#include "platform/pc/game_entry.h"
#include "platform/pc/host_services.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

u32 totalMemFreeBefore = 0;
u32 totalMemFreeAfter = 0;

// Every file the game keeps in the save folder, with the writer's temporary
// ending, joins to a path that fits when the folder is as long as the host
// lets it be.
static constexpr std::size_t LongestSaveFileName() {
    std::size_t longest = 0;
    for (std::string_view name : {std::string_view(CONFIG_FILE_NAME), std::string_view(SAVE_NAME_TEMPLATE),
                                  std::string_view(LEVEL_START_SAVE_NAME)}) {
        if (name.size() > longest) longest = name.size();
    }
    return longest;
}
static_assert(SAVE_FOLDER_MAX_LENGTH + 1 + LongestSaveFileName() + ATOMIC_FILE_TEMPORARY_EXTRA <= JOIN_PATH_SIZE - 1,
              "the longest save folder the host accepts must join with every save file name");

static constexpr u32 ACTOR_TILE_BLOCK_SIZE = 65535;
static constexpr u16 STATUS_TILE_BYTES = 7296;     // 228 tiles of 32 bytes
static constexpr u16 SOLID_TILE_BYTES = 64000;     // 2000 tiles of 32 bytes
static constexpr u16 STATUS_TILE_VRAM = 0x8000;
static constexpr u16 SOLID_TILE_VRAM = 0x4000;
static constexpr u32 TEXT_SCREEN_BYTES = 4000;     // 80 x 25 character and attribute bytes

// The length of an entry as the lookup reports it; the stream is closed.
// The lookup gives null only when no descriptor is left: nothing to close.
static u32 GroupEntryLength(const char* name) {
    if (FILE* fp = GroupEntryFp(name)) std::fclose(fp);
    return lastGroupEntryLength;
}

// Solid tiles as stored (per pixel row the bytes of planes 0 to 3) go to one
// video offset per four bytes, one plane at a time through the map mask.
static void UploadSolidTiles(const u8* data, u16 vramOffset, u16 offsets) {
    outport(0x3CE, 0x0005);  // write mode 0
    outport(0x3CE, 0xFF08);  // bit mask: every bit
    for (u16 i = 0; i < offsets; i++) {
        for (u16 plane = 0; plane < 4; plane++) {
            outport(0x3C4, ((1 << plane) << 8) | 2);
            dos_vram_write(static_cast<u16>(vramOffset + i), data[i * 4 + plane]);
        }
    }
    outport(0x3C4, 0x0F02);
}

// ---- The entries start-up loads ----------------------------------------------

namespace {

// How a start-up reader takes its entry, and so what the entry must hold.
enum class EntryRead {
    Fixed,      // `bytes` bytes read as a fixed size
    Low16,      // read by the low 16 bits of its length, which must reach `bytes` (a sound bank's table)
    InfoTable,  // a sprite information table, taken by the low 16 bits of its length
};

struct StartupEntry {
    const char* name;
    EntryRead read;
    u32 bytes;
};

// The rows of startupEntries, in Startup's order.
enum StartupEntryId : int {
    PRETITLE_PICTURE,
    SOUND_BANK_1,
    SOUND_BANK_2,
    SOUND_BANK_3,
    PLAYER_TILES,
    ACTOR_TILES,
    STATUS_TILES,
    SOLID_TILES,
    ACTOR_INFO,
    PLAYER_INFO,
    CARTOON_INFO,
    FONT_TILES,
    TILE_ATTRIBUTES,
    STARTUP_ENTRY_COUNT
};

// Every entry Startup loads, with what its reader takes. Startup names its
// entries and fixed sizes only through this table and the episode check
// walks the same rows, so no load goes unchecked. The pre-title picture is
// the first of fullscreenImageNames, which DrawFullscreenImage(0) reads.
// Tile attributes are read here with an AdLib and at every level start
// without one: 7000 bytes either way.
const StartupEntry startupEntries[] = {
    {fullscreenImageNames[0], EntryRead::Fixed, FULLSCREEN_IMAGE_SIZE},
    {"SOUNDS.MNI", EntryRead::Low16, SOUND_BANK_TABLE_BYTES},
    {"SOUNDS2.MNI", EntryRead::Low16, SOUND_BANK_TABLE_BYTES},
    {"SOUNDS3.MNI", EntryRead::Low16, SOUND_BANK_TABLE_BYTES},
    {"PLAYERS.MNI", EntryRead::Low16, 0},
    {"ACTORS.MNI", EntryRead::Fixed, 2 * ACTOR_TILE_BLOCK_SIZE},
    {"STATUS.MNI", EntryRead::Fixed, STATUS_TILE_BYTES},
    {"TILES.MNI", EntryRead::Fixed, SOLID_TILE_BYTES},
    {"ACTRINFO.MNI", EntryRead::InfoTable, 0},
    {"PLYRINFO.MNI", EntryRead::InfoTable, 0},
    {"CARTINFO.MNI", EntryRead::InfoTable, 0},
    {"FONTS.MNI", EntryRead::Fixed, FONT_TILE_DATA_SIZE},
    {"TILEATTR.MNI", EntryRead::Fixed, TILE_ATTRIBUTE_DATA_SIZE},
};
static_assert(sizeof startupEntries / sizeof startupEntries[0] == STARTUP_ENTRY_COUNT,
              "one row for every start-up entry");

const char* EntryName(StartupEntryId id) { return startupEntries[id].name; }

// A fixed-size entry, as many bytes as its row says, into the buffer.
void LoadFixedEntry(StartupEntryId id, u8* buffer) {
    LoadGroupEntryData(startupEntries[id].name, buffer, static_cast<u16>(startupEntries[id].bytes));
}

void LoadSoundBanks() {
    u8** const banks[3] = {&soundData1, &soundData2, &soundData3};
    const char* const names[3] = {EntryName(SOUND_BANK_1), EntryName(SOUND_BANK_2), EntryName(SOUND_BANK_3)};
    for (int i = 0; i < 3; i++) {
        soundDataSize[i] = static_cast<u16>(GroupEntryLength(names[i]));
        *banks[i] = AllocateBuffer(soundDataSize[i]);
    }
    for (int i = 0; i < 3; i++) LoadSoundData(names[i], *banks[i], static_cast<u16>(i * SOUNDS_PER_BANK));
}

void LoadActorTiles() {
    FILE* fp = GroupEntryFp(EntryName(ACTOR_TILES));
    ReadGroupEntry(fp, actorTileData[0], ACTOR_TILE_BLOCK_SIZE);
    ReadGroupEntry(fp, actorTileData[1], ACTOR_TILE_BLOCK_SIZE);
    GroupEntryLength(EntryName(ACTOR_TILES));  // lastGroupEntryLength is the entry's again
    ReadGroupEntry(fp, actorTileData[2], actorTileDataSize[2]);
    if (fp != nullptr) std::fclose(fp);
}

u8* LoadInfoTable(StartupEntryId id, u32* size) {
    *size = static_cast<u16>(GroupEntryLength(EntryName(id)));
    u8* table = AllocateBuffer(*size);
    LoadGroupEntryData(EntryName(id), table, static_cast<u16>(*size));
    return table;
}

// ---- The episode check -------------------------------------------------------

// The bytes an information table needs: its first word (the word index of
// the first frame list, so the count of list words before it) and those
// list words.
u32 InfoTableBytes(const GroupEntryPlace& place) {
    const u32 firstList = static_cast<u32>(place.head[0] | (place.head[1] << 8));
    return firstList * 2 > 2 ? firstList * 2 : 2;
}

// The refusal: what is wrong first, then the damaged file by its full path
// (the working folder is the data folder while the check runs; the player
// must see which copy is damaged), or both group files, when the fault could
// be in either.
bool Refuse(char* message, std::size_t size, const char* detail, const char* file, const char* other = nullptr) {
    const WorkingFolderPath path(file);
    if (other == nullptr) {
        std::snprintf(message, size, "The episode data is damaged.\n\n%s\n\n%s", detail, path.text);
    } else {
        const WorkingFolderPath otherPath(other);
        std::snprintf(message, size, "The episode data is damaged.\n\n%s\n\n%s\n%s", detail, path.text,
                      otherPath.text);
    }
    return false;
}

// An entry found nowhere. A group file with an empty directory (a file of
// zeros, as an unfinished or preallocated copy leaves) is then the one at
// fault and named alone.
bool RefuseMissing(char* message, std::size_t size, const char* name, const GroupFileView (&views)[2]) {
    const bool empty[2] = {views[0].isOpen && views[0].slotCount == 0, views[1].isOpen && views[1].slotCount == 0};
    char detail[256];
    const int n = std::snprintf(detail, sizeof detail, "The entry %s is in neither %s nor %s.", name,
                                stnGroupFilename, volGroupFilename);
    const std::size_t used = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof detail - 1);
    char* rest = detail + used;
    const std::size_t left = sizeof detail - used;
    if (empty[0] && empty[1]) {
        std::snprintf(rest, left, " Neither file holds any entry: their directories are empty, as in files of zeros.");
        return Refuse(message, size, detail, stnGroupFilename, volGroupFilename);
    }
    for (int which = 0; which < 2; which++) {
        if (!empty[which]) continue;
        std::snprintf(rest, left, " %s holds no entry: its directory is empty, as in a file of zeros.",
                      views[which].file);
        return Refuse(message, size, detail, views[which].file);
    }
    return Refuse(message, size, detail, stnGroupFilename, volGroupFilename);
}

bool RefusePastEnd(char* message, std::size_t size, const char* file, const char* name) {
    char detail[256];
    std::snprintf(detail, sizeof detail, "In %s the data of the entry %s lies past the end of the file.", file, name);
    return Refuse(message, size, detail, file);
}

}  // namespace

bool game_check_episode(char* message, std::size_t size) {
    GroupFileView views[2];
    for (int which = 0; which < 2; which++) {
        ViewGroupFile(which, views[which]);
        const GroupFileView& view = views[which];
        // A folder, a named pipe or a device at the name is never read: it
        // is named, so the player does not look for a missing entry.
        if (!view.isOpen && view.error == FILE_NOT_REGULAR) {
            char detail[256];
            std::snprintf(detail, sizeof detail, "%s is not a regular file.", view.file);
            return Refuse(message, size, detail, view.file);
        }
        if (view.isOpen && view.size < static_cast<u64>(GROUP_DIR_SIZE)) {
            char detail[256];
            std::snprintf(detail, sizeof detail, "%s holds %llu bytes, less than its %d-byte directory.", view.file,
                          static_cast<unsigned long long>(view.size), GROUP_DIR_SIZE);
            return Refuse(message, size, detail, view.file);
        }
    }

    // What Startup loads, there and whole, and holding what its reader takes.
    for (const StartupEntry& entry : startupEntries) {
        GroupEntryPlace place;
        if (!FindGroupEntryPlace(entry.name, place)) return RefuseMissing(message, size, entry.name, views);
        if (place.isPastEnd) return RefusePastEnd(message, size, place.file, entry.name);
        const u32 length = entry.read == EntryRead::Fixed ? place.length : static_cast<u16>(place.length);
        const u32 needed = entry.read == EntryRead::InfoTable ? InfoTableBytes(place) : entry.bytes;
        if (length >= needed) continue;
        char detail[256];
        if (place.file != nullptr) {
            std::snprintf(detail, sizeof detail, "In %s the entry %s holds %u bytes; the game needs %u.", place.file,
                          entry.name, static_cast<unsigned>(length), static_cast<unsigned>(needed));
            return Refuse(message, size, detail, place.file);
        }
        std::snprintf(detail, sizeof detail, "The file %s holds %u bytes; the game needs %u.", entry.name,
                      static_cast<unsigned>(length), static_cast<unsigned>(needed));
        return Refuse(message, size, detail, entry.name);
    }

    // Every map of the level list, there and whole. What a map holds is the
    // level start's to judge: a malformed one runs as an empty level.
    for (const char* name : episode::settings.mapNames) {
        GroupEntryPlace place;
        if (!FindGroupEntryPlace(name, place)) return RefuseMissing(message, size, name, views);
        if (place.isPastEnd) return RefusePastEnd(message, size, place.file, name);
    }

    return true;
}

// Slots past the end that the check let pass name data the game does
// without (an unused backdrop, a slot some tool added): one line each, said
// here rather than by the check so that it reaches the log.
static void LogSlotsPastEnd() {
    GroupFileView view;
    for (int which = 0; which < 2; which++) {
        ViewGroupFile(which, view);
        for (int slot = 0; slot < view.slotCount; slot++) {
            if (!view.slots[slot].isPastEnd) continue;
            const WorkingFolderPath path(view.file);
            std::fprintf(stderr,
                         "velto: in %s the data of the entry %s lies past the end of the file; the game goes on "
                         "without it\n",
                         path.text, view.slots[slot].name);
        }
    }
}

// The temporary files that killed writers left beside the files the game
// keeps in the save folder. A write sweeps those of its own file only, and a
// run writes the configuration at its exit but perhaps no slot, nor the
// level-start record: here every name is swept once a run. A living writer
// (another copy of the game on the same folder) holds its file locked, and
// that file stays.
static void RemoveDeadSaveFolderTemporaries() {
    const auto sweep = [](const char* name) {
        const char* path = JoinPath(writePath, name);
        if (path[0] != '\0') RemoveDeadTemporaries(path);
    };
    sweep(CONFIG_FILE_NAME);
    for (const char* slot = SAVE_SLOTS; *slot != '\0'; slot++) {
        char name[SAVE_FILE_NAME_SIZE];
        SaveFileName(*slot, name);
        sweep(name);
    }
}

void Startup() {
    LogSlotsPastEnd();
    SetVideoMode(0x0D);
    StartAdLib();

    dos_regs regs{};
    regs.h.ah = 0x0F;
    int86(0x10, &regs, &regs);
    if (regs.h.al != 0x0D) {
        StopAdLib();  // the timer vector and rate go back before the process ends
        textmode(3);
        std::printf("EGA Card not detected!\n");
        platform_exit(0);
    }

    u32 needed = isAdLibPresent ? MEMORY_NEEDED_ADLIB : MEMORY_NEEDED_NO_ADLIB;
    if (coreleft() <= needed) {
        StopAdLib();
        textmode(3);
        DrawFullscreenText("NOMEMORY.mni");
        platform_exit(0);
    }
    totalMemFreeBefore = coreleft();

    disable();
    savedInt9 = getvect(9);
    setvect(9, KeyboardInterruptService);
    enableSpeaker = 0;
    isSoundEnabled = 1;
    activeSoundPriority = 0;
    gameTickCount = 0;
    enable();

    miscData = AllocateBuffer(MISC_DATA_SIZE);
    DrawFullscreenImage(0);  // the pre-title picture, startupEntries' first row
    WaitSoft(200);

    RemoveDeadSaveFolderTemporaries();
    LoadConfigurationData(JoinPath(writePath, CONFIG_FILE_NAME));
    // From here a closed window leaves through the orderly exit, which
    // saves what was just loaded.
    interrupts_set_quit_handler(ExitClean);
    SetBorderColorRegister(0);

    for (int r = 0; r < BACKDROP_TABLE_ROWS; r++) {
        for (int c = 0; c < BACKDROP_TABLE_COLUMNS; c++) {
            backdropTable[r][c] = static_cast<u16>((r % 18) * 320 + (c % 40) * 8);
        }
    }

    maskedTileData = AllocateBuffer(MASKED_TILE_DATA_SIZE);
    LoadSoundBanks();

    playerTileDataSize = static_cast<u16>(GroupEntryLength(EntryName(PLAYER_TILES)));
    playerTileData = AllocateBuffer(playerTileDataSize);

    mapData = new u16[(MAP_DATA_SIZE + 1) / 2]();
    actorTileDataSize[0] = ACTOR_TILE_BLOCK_SIZE;
    actorTileDataSize[1] = ACTOR_TILE_BLOCK_SIZE;
    actorTileData[0] = AllocateBuffer(ACTOR_TILE_BLOCK_SIZE);
    actorTileData[1] = AllocateBuffer(ACTOR_TILE_BLOCK_SIZE);
    // The third block holds what lies beyond the first two, measured in 32
    // bits: the 16-bit "length + 2" of the original sizing wraps for entries
    // outside 131072..196607 bytes.
    u32 actorsLength = GroupEntryLength(EntryName(ACTOR_TILES));
    actorTileDataSize[2] = actorsLength > 2 * ACTOR_TILE_BLOCK_SIZE ? actorsLength - 2 * ACTOR_TILE_BLOCK_SIZE : 0;
    actorTileData[2] = AllocateBuffer(actorTileDataSize[2]);

    // actorTileData[0] stages the status-bar and solid tiles on their way to video memory.
    LoadFixedEntry(STATUS_TILES, actorTileData[0]);
    UploadSolidTiles(actorTileData[0], STATUS_TILE_VRAM, static_cast<u16>(startupEntries[STATUS_TILES].bytes / 4));
    LoadFixedEntry(SOLID_TILES, actorTileData[0]);
    UploadSolidTiles(actorTileData[0], SOLID_TILE_VRAM, static_cast<u16>(startupEntries[SOLID_TILES].bytes / 4));

    LoadActorTiles();
    LoadGroupEntryData(EntryName(PLAYER_TILES), playerTileData, static_cast<u16>(playerTileDataSize));

    actorInfoData = LoadInfoTable(ACTOR_INFO, &actorInfoDataSize);
    playerInfoData = LoadInfoTable(PLAYER_INFO, &playerInfoDataSize);
    cartoonInfoData = LoadInfoTable(CARTOON_INFO, &cartoonInfoDataSize);

    // The font is stored with inverted masks (1 = opaque): flip them once so
    // the glyphs draw as ordinary masked tiles.
    fontTileData = AllocateBuffer(FONT_TILE_DATA_SIZE);
    LoadFixedEntry(FONT_TILES, fontTileData);
    for (u32 i = 0; i < FONT_TILE_DATA_SIZE; i += 5) fontTileData[i] = static_cast<u8>(~fontTileData[i]);

    if (isAdLibPresent) {
        AllocateTileAttributeData();
        LoadFixedEntry(TILE_ATTRIBUTES, tileAttributeData);
    }

    totalMemFreeAfter = coreleft();
    ClearScreen();
    ShowCopyright();
    isJoystickReady = 0;
}

void ExitClean() {
    // The configuration first: a quit after a damaged saved game keeps it too.
    const char* configPath = JoinPath(writePath, CONFIG_FILE_NAME);
    if (configPath[0] == '\0') {
        ReportUnjoinablePath(writePath, CONFIG_FILE_NAME);
    } else {
        SaveConfigurationData(configPath);
    }
    disable();
    setvect(9, savedInt9);
    enable();
    FadeOut();
    textmode(3);
    outportb(0x61, inportb(0x61) & 0xFD);
    StopAdLib();
    RemoveLevelStartFile();
    DrawFullscreenText(EXIT_TEXT_SCREEN_NAME);
    platform_exit(0);
}

void DrawFullscreenText(const char* name) {
    FILE* fp = GroupEntryFp(name);
    u8 screen[TEXT_SCREEN_BYTES] = {};
    ReadGroupEntry(fp, screen, TEXT_SCREEN_BYTES);
    if (fp != nullptr) std::fclose(fp);
    if (u8* text = dos_map_segment(0xB800, 0)) std::memcpy(text, screen, TEXT_SCREEN_BYTES);
    std::fputs("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", stdout);
}

void ResetStartupGlobals() {
    ResetBufferGlobals();
    totalMemFreeBefore = totalMemFreeAfter = 0;
}
