/*
 * Builds a group file in memory, writes it to disk and reads a directory back. Encoding checks the
 * entries first, then fills each directory slot just before appending that entry's data. Writing a
 * group file encodes before opening the path, so rejected entries leave an existing file
 * untouched.
 */
#include "tools/mkepisode/group_writer.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace mkepisode {
namespace {

void PutU32(std::vector<u8>& out, size_t at, u32 value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<u8>(value >> (8 * i));
}

// The cast to u32 comes before the shift because a byte of 128 or more shifted by 24 would
// overflow a signed int.
u32 GetU32(const std::vector<u8>& in, size_t at) {
  u32 value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<u32>(in[at + i]) << (8 * i);
  return value;
}

}  // namespace

std::vector<u8> EncodeGroupFile(const std::vector<GroupEntrySource>& entries) {
  if (entries.size() > static_cast<size_t>(kGroupDirSlots)) {
    throw std::invalid_argument("a group file holds at most 48 entries");
  }
  size_t total = kGroupDirSize;
  for (const GroupEntrySource& e : entries) {
    if (e.name.empty() || e.name.size() > static_cast<size_t>(kGroupNameSize)) {
      throw std::invalid_argument("bad group entry name \"" + e.name + "\"");
    }
    total += e.bytes.size();
  }
  // Keeps the u32 casts of offsets and lengths below lossless.
  if (total > 0xFFFFFFFFull) throw std::invalid_argument("group file too large");

  // The zero fill supplies the name padding and the end mark after the last used slot.
  std::vector<u8> out(kGroupDirSize, 0);
  out.reserve(total);
  for (size_t i = 0; i < entries.size(); ++i) {
    const GroupEntrySource& e = entries[i];
    const size_t slot = i * kGroupDirEntrySize;
    for (size_t c = 0; c < e.name.size(); ++c) {
      out[slot + c] = static_cast<u8>(std::toupper(static_cast<unsigned char>(e.name[c])));
    }
    // Must precede the insert: entries of 10 and 5 bytes get offsets 960 and 970.
    PutU32(out, slot + 12, static_cast<u32>(out.size()));
    PutU32(out, slot + 16, static_cast<u32>(e.bytes.size()));
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  return out;
}

bool WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool wrote = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here.
  const bool closed = std::fclose(f) == 0;
  return wrote && closed;
}

bool WriteGroupFile(const std::string& path, const std::vector<GroupEntrySource>& entries) {
  std::vector<u8> bytes;
  try {
    bytes = EncodeGroupFile(entries);
  } catch (const std::invalid_argument&) {
    return false;
  }
  return WriteFile(path, bytes);
}

std::vector<GroupDirEntry> DecodeGroupDirectory(const std::vector<u8>& file) {
  std::vector<GroupDirEntry> dir;
  for (int i = 0; i < kGroupDirSlots; ++i) {
    const size_t slot = static_cast<size_t>(i) * kGroupDirEntrySize;
    // The size test comes first, so a 50-byte file yields at most two slots.
    if (slot + kGroupDirEntrySize > file.size() || file[slot] == 0) break;
    GroupDirEntry e;
    for (int c = 0; c < kGroupNameSize && file[slot + c] != 0; ++c) {
      e.name.push_back(static_cast<char>(file[slot + c]));
    }
    e.offset = GetU32(file, slot + 12);
    e.length = GetU32(file, slot + 16);
    dir.push_back(e);
  }
  return dir;
}

}  // namespace mkepisode
