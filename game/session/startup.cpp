// Start-up and the orderly exit.
#include "game/session/startup.h"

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
#include "game/frontend/config.h"
#include "game/frontend/screens.h"
#include "game/session/saves.h"
#include "platform/pc/atomic_file.h"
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

// The entries start-up loads by name (the pre-title picture is the first
// of fullscreenImageNames).
static const char* const soundBankNames[3] = {"SOUNDS.MNI", "SOUNDS2.MNI", "SOUNDS3.MNI"};
static constexpr const char* PLAYER_TILES_NAME = "PLAYERS.MNI";
static constexpr const char* ACTOR_TILES_NAME = "ACTORS.MNI";
static constexpr const char* STATUS_TILES_NAME = "STATUS.MNI";
static constexpr const char* SOLID_TILES_NAME = "TILES.MNI";
static constexpr const char* ACTOR_INFO_NAME = "ACTRINFO.MNI";
static constexpr const char* PLAYER_INFO_NAME = "PLYRINFO.MNI";
static constexpr const char* CARTOON_INFO_NAME = "CARTINFO.MNI";
static constexpr const char* FONT_NAME = "FONTS.MNI";
static constexpr const char* TILE_ATTRIBUTES_NAME = "TILEATTR.MNI";

static void LoadSoundBanks() {
    u8** const banks[3] = {&soundData1, &soundData2, &soundData3};
    for (int i = 0; i < 3; i++) {
        soundDataSize[i] = static_cast<u16>(GroupEntryLength(soundBankNames[i]));
        *banks[i] = AllocateBuffer(soundDataSize[i]);
    }
    for (int i = 0; i < 3; i++) LoadSoundData(soundBankNames[i], *banks[i], static_cast<u16>(i * SOUNDS_PER_BANK));
}

static void LoadActorTiles() {
    FILE* fp = GroupEntryFp(ACTOR_TILES_NAME);
    ReadGroupEntry(fp, actorTileData[0], ACTOR_TILE_BLOCK_SIZE);
    ReadGroupEntry(fp, actorTileData[1], ACTOR_TILE_BLOCK_SIZE);
    GroupEntryLength(ACTOR_TILES_NAME);  // lastGroupEntryLength is the entry's again
    ReadGroupEntry(fp, actorTileData[2], actorTileDataSize[2]);
    if (fp != nullptr) std::fclose(fp);
}

static u8* LoadInfoTable(const char* name, u32* size) {
    *size = static_cast<u16>(GroupEntryLength(name));
    u8* table = AllocateBuffer(*size);
    LoadGroupEntryData(name, table, static_cast<u16>(*size));
    return table;
}

// ---- The episode check -------------------------------------------------------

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

// The bytes an information table needs: its first word (the word index of
// the first frame list, so the count of list words before it) and those
// list words.
u32 InfoTableBytes(const GroupEntryPlace& place) {
    const u32 firstList = static_cast<u32>(place.head[0] | (place.head[1] << 8));
    return firstList * 2 > 2 ? firstList * 2 : 2;
}

void Describe(char* message, std::size_t size, const char* detail) {
    std::snprintf(message, size, "The episode data is damaged.\n\n%s", detail);
}

}  // namespace

bool game_check_episode(char* message, std::size_t size) {
    char detail[256];
    GroupFileDamage damage;
    if (FindGroupFileDamage(damage)) {
        if (damage.isShortDirectory) {
            std::snprintf(detail, sizeof detail, "%s holds %llu bytes, less than its %d-byte directory.",
                          damage.file, static_cast<unsigned long long>(damage.size), GROUP_DIR_SIZE);
        } else {
            std::snprintf(detail, sizeof detail, "In %s the data of the entry %s lies past the end of the file.",
                          damage.file, damage.entry);
        }
        Describe(message, size, detail);
        return false;
    }

    // What Startup loads, in its order. Tile attributes are read here with an
    // AdLib and at every level start without one: 7000 bytes either way.
    const StartupEntry entries[] = {
        {fullscreenImageNames[0], EntryRead::Fixed, FULLSCREEN_IMAGE_SIZE},
        {soundBankNames[0], EntryRead::Low16, SOUND_BANK_TABLE_BYTES},
        {soundBankNames[1], EntryRead::Low16, SOUND_BANK_TABLE_BYTES},
        {soundBankNames[2], EntryRead::Low16, SOUND_BANK_TABLE_BYTES},
        {PLAYER_TILES_NAME, EntryRead::Low16, 0},
        {ACTOR_TILES_NAME, EntryRead::Fixed, 2 * ACTOR_TILE_BLOCK_SIZE},
        {STATUS_TILES_NAME, EntryRead::Fixed, STATUS_TILE_BYTES},
        {SOLID_TILES_NAME, EntryRead::Fixed, SOLID_TILE_BYTES},
        {ACTOR_INFO_NAME, EntryRead::InfoTable, 0},
        {PLAYER_INFO_NAME, EntryRead::InfoTable, 0},
        {CARTOON_INFO_NAME, EntryRead::InfoTable, 0},
        {FONT_NAME, EntryRead::Fixed, FONT_TILE_DATA_SIZE},
        {TILE_ATTRIBUTES_NAME, EntryRead::Fixed, TILE_ATTRIBUTE_DATA_SIZE},
    };
    for (const StartupEntry& entry : entries) {
        GroupEntryPlace place;
        if (!FindGroupEntryPlace(entry.name, place)) {
            std::snprintf(detail, sizeof detail, "The entry %s is in neither %s nor %s.", entry.name,
                          stnGroupFilename, volGroupFilename);
            Describe(message, size, detail);
            return false;
        }
        const u32 length = entry.read == EntryRead::Fixed ? place.length : static_cast<u16>(place.length);
        const u32 needed = entry.read == EntryRead::InfoTable ? InfoTableBytes(place) : entry.bytes;
        if (length >= needed) continue;
        if (place.file != nullptr) {
            std::snprintf(detail, sizeof detail, "In %s the entry %s holds %u bytes; the game needs %u.",
                          place.file, entry.name, static_cast<unsigned>(length), static_cast<unsigned>(needed));
        } else {
            std::snprintf(detail, sizeof detail, "The file %s holds %u bytes; the game needs %u.", entry.name,
                          static_cast<unsigned>(length), static_cast<unsigned>(needed));
        }
        Describe(message, size, detail);
        return false;
    }
    return true;
}

void Startup() {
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
    DrawFullscreenImage(0);
    WaitSoft(200);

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

    playerTileDataSize = static_cast<u16>(GroupEntryLength(PLAYER_TILES_NAME));
    playerTileData = AllocateBuffer(playerTileDataSize);

    mapData = new u16[(MAP_DATA_SIZE + 1) / 2]();
    actorTileDataSize[0] = ACTOR_TILE_BLOCK_SIZE;
    actorTileDataSize[1] = ACTOR_TILE_BLOCK_SIZE;
    actorTileData[0] = AllocateBuffer(ACTOR_TILE_BLOCK_SIZE);
    actorTileData[1] = AllocateBuffer(ACTOR_TILE_BLOCK_SIZE);
    // The third block holds what lies beyond the first two, measured in 32
    // bits: the 16-bit "length + 2" of the original sizing wraps for entries
    // outside 131072..196607 bytes.
    u32 actorsLength = GroupEntryLength(ACTOR_TILES_NAME);
    actorTileDataSize[2] = actorsLength > 2 * ACTOR_TILE_BLOCK_SIZE ? actorsLength - 2 * ACTOR_TILE_BLOCK_SIZE : 0;
    actorTileData[2] = AllocateBuffer(actorTileDataSize[2]);

    // actorTileData[0] stages the status-bar and solid tiles on their way to video memory.
    LoadGroupEntryData(STATUS_TILES_NAME, actorTileData[0], STATUS_TILE_BYTES);
    UploadSolidTiles(actorTileData[0], STATUS_TILE_VRAM, STATUS_TILE_BYTES / 4);
    LoadGroupEntryData(SOLID_TILES_NAME, actorTileData[0], SOLID_TILE_BYTES);
    UploadSolidTiles(actorTileData[0], SOLID_TILE_VRAM, SOLID_TILE_BYTES / 4);

    LoadActorTiles();
    LoadGroupEntryData(PLAYER_TILES_NAME, playerTileData, static_cast<u16>(playerTileDataSize));

    actorInfoData = LoadInfoTable(ACTOR_INFO_NAME, &actorInfoDataSize);
    playerInfoData = LoadInfoTable(PLAYER_INFO_NAME, &playerInfoDataSize);
    cartoonInfoData = LoadInfoTable(CARTOON_INFO_NAME, &cartoonInfoDataSize);

    // The font is stored with inverted masks (1 = opaque): flip them once so
    // the glyphs draw as ordinary masked tiles.
    fontTileData = AllocateBuffer(FONT_TILE_DATA_SIZE);
    LoadGroupEntryData(FONT_NAME, fontTileData, FONT_TILE_DATA_SIZE);
    for (u32 i = 0; i < FONT_TILE_DATA_SIZE; i += 5) fontTileData[i] = static_cast<u8>(~fontTileData[i]);

    if (isAdLibPresent) {
        AllocateTileAttributeData();
        LoadGroupEntryData(TILE_ATTRIBUTES_NAME, tileAttributeData, TILE_ATTRIBUTE_DATA_SIZE);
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
    std::remove(JoinPath(writePath, LEVEL_START_SAVE_NAME));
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
