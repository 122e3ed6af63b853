// Group files and asset access: named entries of the STN and VOL files, the
// loose-file fallback, and JoinPath for the save folder.
//
// Departures from the naive reader, all on damaged or missing data only:
// - a slot whose data would lie outside its file is not a match, and a slot
//   that the file itself ends inside (a directory shorter than 960 bytes) is
//   no slot: the walk stops before it instead of reading invented numbers;
// - readers are bounded by the entry's own length (ReadGroupEntry), so a
//   fixed-size read never runs into the next entry or past the file's end;
// - a name found nowhere gives a stream that reads as empty, not null;
// - a save-folder path too long for joinPathBuffer is refused, not overrun.

#include "game/engine/group_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "game/episode/episode.h"
#include "platform/files/read_file.h"

static_assert(sizeof(GroupDirEntry) == GROUP_DIR_ENTRY_SIZE, "a directory slot is 20 bytes");

const char* const stnGroupFilename = episode::settings.stnGroupFilename;
const char* const volGroupFilename = episode::settings.volGroupFilename;

u32 lastGroupEntryLength = 0;
const char* writePath = "";
char joinPathBuffer[JOIN_PATH_SIZE];

// The game's DOS paths used a backslash; on other hosts a backslash is just a
// character of the file name, so the host's own separator joins the folder.
#ifdef _WIN32
static constexpr char PATH_SEPARATOR = '\\';
static constexpr const char* EMPTY_DEVICE = "NUL";
#else
static constexpr char PATH_SEPARATOR = '/';
static constexpr const char* EMPTY_DEVICE = "/dev/null";
#endif

// Where each open entry stream ends (file offset one past its last byte).
// Callers close streams with fclose, so a record goes stale; it is replaced
// when its slot comes round again or its FILE* is handed out anew. A stream
// opened elsewhere may get the FILE* of a closed entry stream, so a record
// also keeps the descriptor and the file's identity, and answers only a
// stream that still has all three. A handful covers the few entry streams
// the game ever holds open at once.
static constexpr int ENTRY_STREAM_SLOTS = 8;
struct EntryStream {
    FILE* fp;
    int fd;
    dev_t dev;
    ino_t ino;
    long end;
};
static EntryStream entryStreams[ENTRY_STREAM_SLOTS];
static int nextEntryStream = 0;

// Names already reported missing, so each is logged once. The game asks for
// about a hundred names in all, so the table never fills; were it full, a
// new name would still be logged (better twice than never).
static constexpr int LOOKUP_NAME_SIZE = 20;
static constexpr int MISSING_NAME_SLOTS = 256;
static constexpr int MISSING_NAME_SIZE = 80;
static char missingNames[MISSING_NAME_SLOTS][MISSING_NAME_SIZE];
static int missingNameCount = 0;
static bool hasReportedLongPath = false;

// The descriptor and file identity of an open stream; false when unknown.
static bool StreamIdentity(FILE* fp, int& fd, dev_t& dev, ino_t& ino)
{
    fd = fileno(fp);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

static void RememberEntryStream(FILE* fp, long end)
{
    EntryStream record{fp, -1, {}, {}, end};
    StreamIdentity(fp, record.fd, record.dev, record.ino);
    for (EntryStream& s : entryStreams) {
        if (s.fp == fp) {
            s = record;
            return;
        }
    }
    entryStreams[nextEntryStream] = record;
    nextEntryStream = (nextEntryStream + 1) % ENTRY_STREAM_SLOTS;
}

static long EntryStreamEnd(FILE* fp)
{
    for (const EntryStream& s : entryStreams) {
        if (s.fp != fp) continue;
        int fd;
        dev_t dev;
        ino_t ino;
        if (!StreamIdentity(fp, fd, dev, ino) || fd != s.fd || dev != s.dev || ino != s.ino) break;
        return s.end;
    }
    return -1;  // not an entry stream: bounded by its file only
}

static u32 ReadLittleU32(const u8* bytes)
{
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 |
           static_cast<u32>(bytes[2]) << 16 | static_cast<u32>(bytes[3]) << 24;
}

static long FileSize(FILE* fp)
{
    if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
    return std::ftell(fp);
}

// Searches a directory (the first `got` bytes of a group file of `size`
// bytes) for the upper-cased name; on a match sets offset and length.
static bool FindGroupSlot(const u8* directory, std::size_t got, u64 size, const char* upperName, u32& offset,
                          u32& length)
{
    // Only the slots that lie wholly inside the file are slots: a file that
    // ends inside a slot has no numbers for it, so the directory ends there.
    const int slots = static_cast<int>(got / GROUP_DIR_ENTRY_SIZE);
    bool found = false;
    for (int slot = 0; slot < slots; slot++) {
        const u8* record = directory + slot * GROUP_DIR_ENTRY_SIZE;
        if (record[0] == '\0') break;
        if (std::strncmp(reinterpret_cast<const char*>(record), upperName, GROUP_NAME_COMPARE) != 0) {
            continue;
        }
        const u32 slotOffset = ReadLittleU32(record + 12);
        const u32 slotLength = ReadLittleU32(record + 16);
        // A slot pointing outside the file is damage, not an entry.
        if (static_cast<u64>(slotOffset) + slotLength > size) continue;
        // No break: when a name occurs twice, the later slot wins.
        found = true;
        offset = slotOffset;
        length = slotLength;
    }
    return found;
}

// Searches one group file's directory for the upper-cased name. On a match
// the stream is left at the entry and true is returned.
static bool FindGroupEntry(FILE* fp, const char* upperName)
{
    u8 directory[GROUP_DIR_SIZE] = {};
    const std::size_t got = std::fread(directory, 1, sizeof directory, fp);
    const long size = FileSize(fp);
    u32 offset = 0;
    u32 length = 0;
    if (size < 0 || !FindGroupSlot(directory, got, static_cast<u64>(size), upperName, offset, length) ||
        std::fseek(fp, static_cast<long>(offset), SEEK_SET) != 0) {
        return false;
    }
    lastGroupEntryLength = length;
    RememberEntryStream(fp, static_cast<long>(offset) + static_cast<long>(length));
    return true;
}

// The group files held in memory (SetGroupFilesInMemory); null data: none.
struct MemoryGroupFile {
    const u8* data;
    std::size_t size;
};
static MemoryGroupFile memoryGroupFiles[2] = {};
static bool useMemoryGroupFiles = false;

// A read-only stream over bytes in memory that seeks like a file: a seek
// past the end succeeds and reads there give nothing (fmemopen refuses it).
struct MemoryStream {
    const u8* data;
    std::size_t size;
    std::size_t pos;
    char buffer[1024];  // the stream's buffer, allocated with it
};

static ssize_t MemoryStreamRead(void* cookie, char* buffer, std::size_t count)
{
    MemoryStream& m = *static_cast<MemoryStream*>(cookie);
    const std::size_t left = m.pos < m.size ? m.size - m.pos : 0;
    const std::size_t n = count < left ? count : left;
    if (n != 0) std::memcpy(buffer, m.data + m.pos, n);
    m.pos += n;
    return static_cast<ssize_t>(n);
}

static int MemoryStreamSeek(void* cookie, off64_t* offset, int whence)
{
    MemoryStream& m = *static_cast<MemoryStream*>(cookie);
    const i64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<i64>(m.pos) : static_cast<i64>(m.size);
    const i64 target = base + static_cast<i64>(*offset);
    if (target < 0) return -1;
    m.pos = static_cast<std::size_t>(target);
    *offset = target;
    return 0;
}

static int MemoryStreamClose(void* cookie)
{
    delete static_cast<MemoryStream*>(cookie);
    return 0;
}

static FILE* OpenMemoryStream(const u8* data, std::size_t size)
{
    MemoryStream* m = new MemoryStream;  // the buffer needs no clearing
    m->data = data;
    m->size = size;
    m->pos = 0;
    FILE* fp = fopencookie(m, "rb", {MemoryStreamRead, nullptr, MemoryStreamSeek, MemoryStreamClose});
    if (fp == nullptr) {
        delete m;
        return nullptr;
    }
    std::setvbuf(fp, m->buffer, _IOFBF, sizeof m->buffer);
    return fp;
}

// The entry of the upper-cased name in the memory group files, as a stream
// over its bytes alone; null when it is in neither.
static FILE* MemoryGroupEntryFp(const char* upperName)
{
    for (const MemoryGroupFile& file : memoryGroupFiles) {
        if (file.data == nullptr) continue;
        const std::size_t got = file.size < GROUP_DIR_SIZE ? file.size : GROUP_DIR_SIZE;
        u32 offset = 0;
        u32 length = 0;
        if (!FindGroupSlot(file.data, got, file.size, upperName, offset, length)) continue;
        FILE* fp = OpenMemoryStream(file.data + offset, length);
        if (fp == nullptr) return nullptr;
        lastGroupEntryLength = length;
        RememberEntryStream(fp, static_cast<long>(length));
        return fp;
    }
    return nullptr;
}

void SetGroupFilesInMemory(const u8* stn, std::size_t stnSize, const u8* vol, std::size_t volSize)
{
    memoryGroupFiles[0] = {stn, stn == nullptr ? 0 : stnSize};
    memoryGroupFiles[1] = {vol, vol == nullptr ? 0 : volSize};
    useMemoryGroupFiles = true;
}

void ClearGroupFilesInMemory()
{
    memoryGroupFiles[0] = {};
    memoryGroupFiles[1] = {};
    useMemoryGroupFiles = false;
}

// The name as the lookup compares it: upper case, cut to the lookup's size.
static void LookupName(const char* name, char (&upperName)[LOOKUP_NAME_SIZE])
{
    std::strncpy(upperName, name, LOOKUP_NAME_SIZE - 1);
    upperName[LOOKUP_NAME_SIZE - 1] = '\0';
    for (char* c = upperName; *c != '\0'; c++) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
}

// The size of an opened loose file; false when it is no loose file. A folder
// of that name opens on some hosts but cannot be read, and its "size" is
// meaningless.
static bool LooseFileSize(FILE* fp, u32& size)
{
    const bool readable = std::fgetc(fp) != EOF || !std::ferror(fp);
    const long bytes = FileSize(fp);
    if (!readable || bytes < 0 || static_cast<u64>(bytes) > 0xFFFFFFFFu) return false;
    size = static_cast<u32>(bytes);
    return true;
}

// ---- The start-up check's view -------------------------------------------------

// One group file's directory bytes and size, from memory or from disk.
struct GroupDirectory {
    const char* name;
    u64 size;
    std::size_t got;  // directory bytes present (at most 960)
    u8 bytes[GROUP_DIR_SIZE];
};

// False when the group file is absent (memory) or cannot be opened (disk),
// with the open's reason in `error` (0 for memory).
static bool ReadGroupDirectory(int which, GroupDirectory& dir, int* error = nullptr)
{
    dir.name = which == 0 ? stnGroupFilename : volGroupFilename;
    std::memset(dir.bytes, 0, sizeof dir.bytes);
    if (error != nullptr) *error = 0;
    if (useMemoryGroupFiles) {
        const MemoryGroupFile& file = memoryGroupFiles[which];
        if (file.data == nullptr) return false;
        dir.size = file.size;
        dir.got = file.size < GROUP_DIR_SIZE ? file.size : GROUP_DIR_SIZE;
        std::memcpy(dir.bytes, file.data, dir.got);
        return true;
    }
    FILE* fp = OpenRegularFile(dir.name);
    if (fp == nullptr) {
        if (error != nullptr) *error = errno;
        return false;
    }
    dir.got = std::fread(dir.bytes, 1, sizeof dir.bytes, fp);
    const long size = FileSize(fp);
    std::fclose(fp);
    if (size < 0) return false;
    dir.size = static_cast<u64>(size);
    return true;
}

// Up to GROUP_ENTRY_HEAD_SIZE bytes at `offset` of a group file (or of the
// loose file `name` when file < 0), the rest zeros.
static void ReadEntryHead(int file, const char* name, u64 offset, u32 length, u8 head[GROUP_ENTRY_HEAD_SIZE])
{
    std::memset(head, 0, GROUP_ENTRY_HEAD_SIZE);
    const std::size_t want = length < GROUP_ENTRY_HEAD_SIZE ? length : GROUP_ENTRY_HEAD_SIZE;
    if (want == 0) return;
    if (useMemoryGroupFiles) {
        std::memcpy(head, memoryGroupFiles[file].data + offset, want);
        return;
    }
    FILE* fp = OpenRegularFile(file < 0 ? name : file == 0 ? stnGroupFilename : volGroupFilename);
    if (fp == nullptr) return;
    if (std::fseek(fp, static_cast<long>(offset), SEEK_SET) == 0) {
        if (std::fread(head, 1, want, fp) != want) std::memset(head, 0, GROUP_ENTRY_HEAD_SIZE);
    }
    std::fclose(fp);
}

void ViewGroupFile(int which, GroupFileView& view)
{
    GroupDirectory dir;
    view.file = which == 0 ? stnGroupFilename : volGroupFilename;
    view.isOpen = ReadGroupDirectory(which, dir, &view.error);
    view.size = view.isOpen ? dir.size : 0;
    view.slotCount = 0;
    if (!view.isOpen) return;
    const int slots = static_cast<int>(dir.got / GROUP_DIR_ENTRY_SIZE);
    for (int slot = 0; slot < slots; slot++) {
        const u8* record = dir.bytes + slot * GROUP_DIR_ENTRY_SIZE;
        if (record[0] == '\0') break;
        GroupSlotView& out = view.slots[view.slotCount++];
        std::memset(out.name, 0, sizeof out.name);
        for (int i = 0; i < GROUP_NAME_SIZE && record[i] != '\0'; i++) {
            out.name[i] = record[i] >= 0x20 && record[i] <= 0x7E ? static_cast<char>(record[i]) : '?';
        }
        out.offset = ReadLittleU32(record + 12);
        out.length = ReadLittleU32(record + 16);
        out.isPastEnd = static_cast<u64>(out.offset) + out.length > dir.size;
    }
}

bool FindGroupEntryPlace(const char* name, GroupEntryPlace& place)
{
    char upperName[LOOKUP_NAME_SIZE];
    LookupName(name, upperName);

    GroupDirectory dir;
    for (int which = 0; which < 2; which++) {
        if (!ReadGroupDirectory(which, dir)) continue;
        // The directory's own choice, the last slot of the name, whole or
        // not: the lookup skips a slot past the end, but then it serves
        // some other data than the directory names.
        const int slots = static_cast<int>(dir.got / GROUP_DIR_ENTRY_SIZE);
        const u8* named = nullptr;
        for (int slot = 0; slot < slots; slot++) {
            const u8* record = dir.bytes + slot * GROUP_DIR_ENTRY_SIZE;
            if (record[0] == '\0') break;
            if (std::strncmp(reinterpret_cast<const char*>(record), upperName, GROUP_NAME_COMPARE) == 0) {
                named = record;
            }
        }
        if (named == nullptr) continue;
        const u32 offset = ReadLittleU32(named + 12);
        const u32 length = ReadLittleU32(named + 16);
        place = GroupEntryPlace{dir.name, length, {}, static_cast<u64>(offset) + length > dir.size};
        if (!place.isPastEnd) ReadEntryHead(which, name, offset, length, place.head);
        return true;
    }
    if (useMemoryGroupFiles) return false;

    // The loose file, as the lookup takes it: one that opens and reads.
    FILE* fp = OpenRegularFile(name);
    if (fp == nullptr) return false;
    u32 size = 0;
    const bool isLoose = LooseFileSize(fp, size);
    std::fclose(fp);
    if (!isLoose) return false;
    place = GroupEntryPlace{nullptr, size, {}, false};
    ReadEntryHead(-1, name, 0, place.length, place.head);
    return true;
}

// `error` is why the loose file did not open or read: nothing there
// (ENOENT) is a missing entry; anything else at the name is named with the
// reason, so the player does not look for a file that is there.
static void ReportMissingEntry(const char* name, int error)
{
    for (int i = 0; i < missingNameCount; i++) {
        if (std::strncmp(missingNames[i], name, MISSING_NAME_SIZE - 1) == 0) return;
    }
    if (error == ENOENT) {
        std::fprintf(stderr, "velto: group entry %s not found\n", name);
    } else {
        const WorkingFolderPath path(name);
        std::fprintf(stderr, "velto: cannot read %s (%s)\n", path.text, FileErrorText(error));
    }
    if (missingNameCount == MISSING_NAME_SLOTS) return;
    std::strncpy(missingNames[missingNameCount], name, MISSING_NAME_SIZE - 1);
    missingNameCount++;
}

FILE* GroupEntryFp(const char* name)
{
    char upperName[LOOKUP_NAME_SIZE];
    LookupName(name, upperName);

    if (useMemoryGroupFiles) {
        if (FILE* fp = MemoryGroupEntryFp(upperName)) return fp;
        ReportMissingEntry(name, ENOENT);
        lastGroupEntryLength = 0;
        FILE* fp = OpenMemoryStream(nullptr, 0);
        if (fp != nullptr) RememberEntryStream(fp, 0);
        return fp;
    }

    // The STN file first, so a name present in both is served from it.
    static const char* const groupNames[2] = {stnGroupFilename, volGroupFilename};
    for (const char* groupName : groupNames) {
        FILE* fp = OpenRegularFile(groupName);
        if (fp == nullptr) continue;
        if (FindGroupEntry(fp, upperName)) return fp;
        std::fclose(fp);
    }

    // The loose file, by the name exactly as given.
    FILE* fp = OpenRegularFile(name);
    int looseError = fp == nullptr ? errno : 0;
    if (fp != nullptr) {
        u32 size = 0;
        errno = 0;
        if (LooseFileSize(fp, size)) {
            std::rewind(fp);
            lastGroupEntryLength = size;
            RememberEntryStream(fp, static_cast<long>(size));
            return fp;
        }
        looseError = errno != 0 ? errno : EIO;
        std::fclose(fp);
    }

    // Found nowhere: every reader reads from the stream unchecked, so hand out
    // one that is empty rather than null.
    ReportMissingEntry(name, looseError);
    lastGroupEntryLength = 0;
    fp = std::fopen(EMPTY_DEVICE, "rb");
    if (fp == nullptr) fp = std::tmpfile();
    if (fp == nullptr) {
        std::fprintf(stderr, "velto: no stream left for group entry %s\n", name);
        return nullptr;
    }
    RememberEntryStream(fp, 0);
    return fp;
}

std::size_t ReadGroupEntry(FILE* fp, void* buffer, std::size_t count)
{
    if (count == 0) return 0;
    u8* bytes = static_cast<u8*>(buffer);
    std::size_t got = 0;
    if (fp != nullptr) {
        std::size_t want = count;
        const long end = EntryStreamEnd(fp);
        if (end >= 0) {
            const long pos = std::ftell(fp);
            const long left = pos < 0 || pos >= end ? 0 : end - pos;
            if (static_cast<unsigned long>(left) < want) want = static_cast<std::size_t>(left);
        }
        got = std::fread(bytes, 1, want, fp);
    }
    // The rest of the request reads as zeros, never as stale buffer bytes.
    std::memset(bytes + got, 0, count - got);
    return got;
}

int ReadGroupEntryWord(FILE* fp)
{
    u8 word[2];
    if (ReadGroupEntry(fp, word, 2) != 2) return -1;
    return word[0] | word[1] << 8;
}

void LoadGroupEntryData(const char* name, u8* buffer, u16 count)
{
    FILE* fp = GroupEntryFp(name);
    ReadGroupEntry(fp, buffer, count);
    if (fp != nullptr) std::fclose(fp);
}

const char* JoinPath(const char* folder, const char* file)
{
    if (folder[0] == '\0') return file;

    const std::size_t folderLength = std::strlen(folder);
    const std::size_t fileLength = std::strlen(file);
    // Folder, separator, file and the terminator must fit the buffer.
    if (folderLength + 1 + fileLength + 1 > sizeof joinPathBuffer) {
        if (!hasReportedLongPath) {
            std::fprintf(stderr, "velto: save folder %s is too long (at most %d characters with a file name)\n",
                         folder, JOIN_PATH_SIZE - 1);
            hasReportedLongPath = true;
        }
        joinPathBuffer[0] = '\0';
        return joinPathBuffer;
    }
    std::memcpy(joinPathBuffer, folder, folderLength);
    joinPathBuffer[folderLength] = PATH_SEPARATOR;
    std::memcpy(joinPathBuffer + folderLength + 1, file, fileLength + 1);
    return joinPathBuffer;
}

WorkingFolderPath::WorkingFolderPath(const char* name)
{
    char folder[WORKING_FOLDER_SIZE];
    if (getcwd(folder, sizeof folder) == nullptr) {
        std::snprintf(text, sizeof text, "%s", name);
        return;
    }
    const std::size_t length = std::strlen(folder);
    if (length > 0 && folder[length - 1] == PATH_SEPARATOR) {
        std::snprintf(text, sizeof text, "%s%s", folder, name);
    } else {
        std::snprintf(text, sizeof text, "%s%c%s", folder, PATH_SEPARATOR, name);
    }
}

void ReportUnjoinablePath(const char* folder, const char* file)
{
    std::fprintf(stderr, "velto: cannot write %s in %s: the folder's path is too long\n", file, folder);
}

void ResetGroupFilesGlobals()
{
    lastGroupEntryLength = 0;
    writePath = "";
    std::memset(joinPathBuffer, 0, sizeof joinPathBuffer);
    std::memset(entryStreams, 0, sizeof entryStreams);
    nextEntryStream = 0;
    std::memset(missingNames, 0, sizeof missingNames);
    missingNameCount = 0;
    hasReportedLongPath = false;
    ClearGroupFilesInMemory();
}
