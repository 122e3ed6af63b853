// Group file encoding: the container both files of an episode use.
//
// Layout (all numbers little-endian):
//   bytes 0-959   directory: 48 slots of 20 bytes each
//                   0-11  name, ASCII upper case, NUL padded (12 characters fill it)
//                   12-15 u32 offset of the entry's data from the start of the file
//                   16-19 u32 length of the entry's data
//                 unused slots are all zero; a name beginning with NUL ends the directory
//   bytes 960-    entry data, in the order the entries were given
#pragma once

#include <string>
#include <vector>

#include "platform/pc/types.h"

namespace mkepisode {

inline constexpr int kGroupDirSlots = 48;
inline constexpr int kGroupDirEntrySize = 20;
inline constexpr int kGroupDirSize = kGroupDirSlots * kGroupDirEntrySize;  // 960
inline constexpr int kGroupNameSize = 12;

// One entry to put in a group file.
struct GroupEntrySource {
  std::string name;       // stored upper-cased, at most 12 characters
  std::vector<u8> bytes;  // the entry's data
};

// Encodes the entries, in order, as a group file. Names are upper-cased.
// Throws std::invalid_argument for more than 48 entries, an empty name or a
// name longer than 12 characters.
std::vector<u8> EncodeGroupFile(const std::vector<GroupEntrySource>& entries);

// Writes bytes to path (binary, replacing any existing file). False on failure.
bool WriteFile(const std::string& path, const std::vector<u8>& bytes);

// Encodes the entries and writes them to path. False when the entries are
// invalid or the file cannot be written.
bool WriteGroupFile(const std::string& path, const std::vector<GroupEntrySource>& entries);

// One decoded directory slot (for tests and tools that inspect a group file).
struct GroupDirEntry {
  std::string name;  // up to the first NUL, at most 12 characters
  u32 offset = 0;
  u32 length = 0;
};

// Decodes the directory of a group file: slots in order up to the first slot
// whose name begins with NUL, at most 48. A file shorter than 960 bytes
// yields the slots that fit completely.
std::vector<GroupDirEntry> DecodeGroupDirectory(const std::vector<u8>& file);

}  // namespace mkepisode
