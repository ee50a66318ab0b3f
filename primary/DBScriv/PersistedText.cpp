// Payload fields of the category and note records (see PersistedText.h).
#include "primary/DBScriv/PersistedText.h"

#include <algorithm>
#include <cstring>
#include <string>

const char* const DamagedRecordText = "The record is damaged: a stored length runs past its end";

namespace {

std::vector<unsigned char>& SpareBuffer() {
  thread_local std::vector<unsigned char> spare;
  return spare;
}

// A buffer grown beyond this by a huge payload is let go.
const std::size_t kKeepBuffer = std::size_t(16) << 20;
// Texts and blocks of this many bytes or more are written from where they are.
const std::size_t kReferFrom = 1024;

}  // namespace

PayloadWriter::PayloadWriter() {
  bytes.swap(SpareBuffer());
  bytes.clear();
}

PayloadWriter::~PayloadWriter() {
  if (bytes.capacity() > kKeepBuffer) return;
  bytes.clear();
  SpareBuffer().swap(bytes);
}

void PayloadWriter::Raw(const void* data, std::size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  bytes.insert(bytes.end(), p, p + n);
}

void PayloadWriter::Number(uint32_t value) {
  unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  Raw(b, 4);
}

void PayloadWriter::Wide(const StringXP<char16_t>& text) {
  const uint32_t n = text.Length();
  Number(n);
  if (n == 0) return;
  const char16_t* units = text.c_str();
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // This machine's units are already the stored little-endian ones.
  const std::size_t size = 2 * static_cast<std::size_t>(n);
  if (size >= kReferFrom) {
    Refer(units, size);
    return;
  }
  Raw(units, size);
#else
  std::size_t at = bytes.size();
  bytes.resize(at + 2 * static_cast<std::size_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    bytes[at + 2 * i] = static_cast<unsigned char>(units[i]);
    bytes[at + 2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
  }
#endif
}

void PayloadWriter::Block(const VectorXP<unsigned char>& block) {
  Number(block.Count());
  if (block.Count() >= kReferFrom)
    Refer(block.Data(), block.Count());
  else if (block.Count() > 0)
    Raw(block.Data(), block.Count());
}

void PayloadWriter::Refer(const void* data, std::size_t n) {
  EndGathered();
  parts.push_back(Part{static_cast<const unsigned char*>(data), 0, n});
}

void PayloadWriter::EndGathered() {
  if (bytes.size() == gathered) return;
  parts.push_back(Part{nullptr, gathered, bytes.size() - gathered});
  gathered = bytes.size();
}

void PayloadWriter::WriteTo(XFSWrapper& storage) {
  EndGathered();
  // The storage directory takes 32-bit lengths: a longer part goes in
  // several pieces (no inner file can take that much, and the write says so).
  std::vector<XFileSystem::Piece> pieces;
  pieces.reserve(parts.size());
  for (const Part& p : parts) {
    const unsigned char* at = p.at ? p.at : bytes.data() + p.from;
    for (std::size_t done = 0; done < p.length;) {
      const std::size_t n = std::min<std::size_t>(p.length - done, 0x40000000u);
      pieces.push_back(XFileSystem::Piece{at + done, static_cast<uint32_t>(n)});
      done += n;
    }
  }
  storage.WriteGather(pieces.data(), pieces.size());
}

PayloadReader::PayloadReader(XFSWrapper& s) : storage(s) {}

void PayloadReader::Need(uint64_t n) {
  if (n > storage.Remaining()) throw DamagedRecordText;
}

void PayloadReader::Raw(void* data, uint32_t n) {
  if (n == 0) return;
  Need(n);
  storage.Read(data, n);
}

uint32_t PayloadReader::Number() {
  unsigned char b[4];
  Raw(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

uint32_t PayloadReader::Count(uint32_t minEntryBytes) {
  uint32_t n = Number();
  Need(static_cast<uint64_t>(n) * minEntryBytes);
  return n;
}

uint32_t PayloadReader::Units(std::vector<char16_t>& buffer) {
  const uint32_t n = Number();
  // Checked before the buffer grows; 2 * n then fits the 32-bit read.
  Need(2ull * n);
  if (buffer.size() < static_cast<std::size_t>(n) + 1) buffer.resize(static_cast<std::size_t>(n) + 1);
  char16_t* units = buffer.data();
  if (n != 0) {
    storage.Read(units, 2 * n);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The stored little-endian units are already this machine's.
#else
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(units);
    for (uint32_t i = 0; i < n; ++i) {
      const unsigned char lo = raw[2 * i], hi = raw[2 * i + 1];
      units[i] = static_cast<char16_t>(lo | (hi << 8));
    }
#endif
  }
  units[n] = 0;
  return n;
}

uint32_t PayloadReader::SkipUnits() {
  const uint32_t n = Number();
  Need(2ull * n);
  if (n != 0) storage.Skip(2 * n);
  return n;
}

void PayloadReader::Wide(StringXP<char16_t>& text) {
  // One buffer per thread serves every text read; a huge one is let go.
  thread_local std::vector<char16_t> buffer;
  const uint32_t n = Units(buffer);
  AssignUnits(text, buffer.data(), n);
  if (buffer.size() > (1u << 20)) std::vector<char16_t>().swap(buffer);
}

void PayloadReader::Block(VectorXP<unsigned char>& block) {
  const uint32_t n = Number();
  if (n == 0) {
    block.Resize(0);
    return;
  }
  Need(n);
  block.ResizeForOverwrite(n);
  storage.Read(block.Data(), n);
}

void ReadByteBlock(XFSWrapper& storage, VectorXP<unsigned char>& bytes) {
  PayloadReader(storage).Block(bytes);
}

void AssignUnits(StringXP<char16_t>& text, const char16_t* units, uint32_t n) {
  if (n == 0) {
    text = StringXP<char16_t>();
    return;
  }
  // Every unit is kept, U+0000 included: the text is never cut at a zero.
  // Assign stops at the first zero, so a text holding one goes the long way.
  text.Assign(units);
  if (text.Length() != n) text.Assign(std::u16string(units, n));
}

void CopyBytes(VectorXP<unsigned char>& to, const VectorXP<unsigned char>& from) {
  if (&to == &from) return;
  to.ResizeForOverwrite(from.Count());
  if (from.Count() != 0) std::memcpy(to.Data(), from.Data(), from.Count());
}
