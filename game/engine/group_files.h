// Group files and asset access: the game's lookup of named entries in the
// episode's two group files, and the path routine for the save folder.
//
// Group file layout (both files of an episode; numbers little-endian):
//   bytes 0-959   directory: 48 GroupDirEntry slots of 20 bytes
//   elsewhere     entry data, at the offset each slot gives
// The directory ends at the first slot whose name begins with NUL, or after
// the 48th slot; in a damaged file also before the first slot that the file
// ends inside, and a slot whose data would lie outside the file is absent.
// Names are compared on their first 11 characters.
//
// Contract for every reader of an entry (game thread only):
//   FILE* fp = GroupEntryFp("NAME.MNI");   // not null (see below)
//   u16 length = (u16)lastGroupEntryLength;
//   ReadGroupEntry(fp, buffer, length);    // or ReadGroupEntryWord(fp)
//   fclose(fp);
// - The stream is positioned at the entry's first byte. Read it through
//   ReadGroupEntry / ReadGroupEntryWord: they never read past the entry's end
//   (into the next entry or past the file's end) and zero-fill the rest of a
//   request, so a short or damaged entry gives zeros, never stale bytes.
//   Plain fread / velto_getw on the stream work too but are not bounded.
// - A name in neither group file opens the loose file of that name in the
//   working folder; lastGroupEntryLength is then that file's size.
// - A name found nowhere (no entry, no loose file) gives a stream that reads
//   as empty: lastGroupEntryLength is 0, fread gives 0, velto_getw gives -1.
//   One "velto: " line on standard error names each missing entry, once:
//   "group entry NAME not found" when nothing stands at the loose file's
//   name, else "cannot read PATH (REASON)" with the loose file's full path
//   (a folder, a named pipe or a device there is "not a regular file").
//   Only when the host cannot open even an empty stream (no descriptors
//   left) is the result null, after a "velto: " line saying so.
// - The caller closes the stream with fclose.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/pc/types.h"

inline constexpr int GROUP_DIR_SLOTS = 48;
inline constexpr int GROUP_DIR_ENTRY_SIZE = 20;
inline constexpr int GROUP_DIR_SIZE = GROUP_DIR_SLOTS * GROUP_DIR_ENTRY_SIZE;  // 960
inline constexpr int GROUP_NAME_SIZE = 12;
inline constexpr int GROUP_NAME_COMPARE = 11;
// A joined save path: folder, separator, file name and NUL, as long as the
// host's own paths.
inline constexpr int JOIN_PATH_SIZE = 1024;

// One directory slot as stored in the file (20 bytes, little-endian numbers).
struct GroupDirEntry {
    char name[GROUP_NAME_SIZE];  // upper case, NUL padded; 12 characters fill it
    u32 offset;                  // from the start of the group file
    u32 length;                  // bytes of entry data
};

// The episode's two group files, searched in this order ("VELTO3.STN",
// "VELTO3.VOL" in episode three), by bare name in the working folder.
extern const char* const stnGroupFilename;
extern const char* const volGroupFilename;

// Length of the entry found by the last GroupEntryFp (or the loose file's
// size; 0 for a name found nowhere). Several readers take its low 16 bits.
extern u32 lastGroupEntryLength;

// Folder for the configuration file and the saved games ("" = the working
// folder). Set by the session driver from the command line.
extern const char* writePath;

// JoinPath's result buffer; every call overwrites it.
extern char joinPathBuffer[JOIN_PATH_SIZE];

// Finds the named entry (upper-cased, first 11 characters, the last match of
// a directory wins, the STN file before the VOL file) and returns a binary
// stream positioned at it; sets lastGroupEntryLength. See the contract above.
FILE* GroupEntryFp(const char* name);

// GroupEntryFp(name), then count bytes into buffer (bounded by the entry,
// the rest zero-filled), then closes the stream.
void LoadGroupEntryData(const char* name, u8* buffer, u16 count);

// Reads count bytes of an entry stream from GroupEntryFp into buffer, never
// past the entry's end; the part of the request beyond it is zero-filled.
// Returns the number of entry bytes read. Streams not from GroupEntryFp
// (also one that reuses the FILE* of a closed entry stream) are bounded by
// the end of their file only; a null stream reads as empty.
std::size_t ReadGroupEntry(FILE* fp, void* buffer, std::size_t count);

// One 16-bit little-endian word of an entry stream; -1 when fewer than two
// bytes of the entry are left.
int ReadGroupEntryWord(FILE* fp);

// folder + separator + file in joinPathBuffer; the file argument itself when
// the folder is empty. The separator is the host's ('/' here, a backslash on
// DOS-style hosts); a folder that already ends in one gets a second. A join
// that would not fit JOIN_PATH_SIZE - 1 characters is refused: the result is
// "" (every open of it fails) and one "velto: " line says so, once a run.
const char* JoinPath(const char* folder, const char* file);

// A file of the working folder (the data folder: the group files, the loose
// files, the demo) by its full path, so that a line names the copy it means.
// The bare name when the folder cannot be told.
inline constexpr std::size_t WORKING_FOLDER_SIZE = 4096;
struct WorkingFolderPath {
    char text[WORKING_FOLDER_SIZE + GROUP_NAME_SIZE + 2];
    explicit WorkingFolderPath(const char* name);
};

// The line for a file that could not be written because JoinPath refused
// its folder: "velto: cannot write FILE in FOLDER: the folder's path is too
// long".
void ReportUnjoinablePath(const char* folder, const char* file);

// ---- The start-up check's view of the group files ----------------------------
// What the lookup sees, judged without opening an entry stream, a log
// line or any change to the lookup's state (lastGroupEntryLength, the
// missing-name table). Any thread, before the game thread runs; the memory
// group files when they are set, else the working folder's.

// One group file's directory as the lookup walks it: the slots before the
// first one whose name begins with NUL, at most 48, and only those the file
// holds whole (a file shorter than 960 bytes ends its directory early).
struct GroupSlotView {
    char name[GROUP_NAME_SIZE + 1];  // NUL-terminated, non-printable bytes as '?'
    u32 offset;
    u32 length;
    bool isPastEnd;                  // its data would lie past the file's end: never served
};
struct GroupFileView {
    const char* file;                // the group file's name
    bool isOpen;                     // false: absent (memory) or not openable (disk); only error set
    int error;                       // why the file did not open (errno or FILE_NOT_REGULAR); 0 when open or memory
    u64 size;                        // the file's size in bytes
    int slotCount;
    GroupSlotView slots[GROUP_DIR_SLOTS];
};
// which: 0 the STN file, 1 the VOL file.
void ViewGroupFile(int which, GroupFileView& view);

// Where the directories put `name`, with the entry's first bytes: the last
// slot of that name in the STN file, else in the VOL file, else the loose
// file of that name on disk.
inline constexpr int GROUP_ENTRY_HEAD_SIZE = 4;
struct GroupEntryPlace {
    const char* file;                  // the group file's name; null: the loose file of that name
    u32 length;                        // what lastGroupEntryLength would be
    u8 head[GROUP_ENTRY_HEAD_SIZE];    // the entry's first bytes, zeros past its end
    bool isPastEnd;                    // the slot's data lies past the file's end (head all zeros):
                                       // the lookup would serve another slot or nothing
};
// False when the name is found nowhere (no slot of that name in either
// group file nor, on disk, a loose file).
bool FindGroupEntryPlace(const char* name, GroupEntryPlace& place);

// Serves entries from group files held in memory instead of the working
// folder's (tests and fuzzing): the same directory rules, STN before VOL; the
// stream of an entry covers its bytes only; no loose-file fallback. A null
// file is absent. The caller keeps the bytes alive and unchanged until
// ClearGroupFilesInMemory (or ResetGroupFilesGlobals).
void SetGroupFilesInMemory(const u8* stn, std::size_t stnSize, const u8* vol, std::size_t volSize);
void ClearGroupFilesInMemory();

// Program-start values of this module's globals (for tests).
void ResetGroupFilesGlobals();
