// The pieces every category and note payload is built from: 32-bit
// little-endian numbers, persisted wide strings (a 32-bit length in UTF-16
// units, then the units little-endian, no terminator) and byte blocks (a
// 32-bit length in bytes, then the bytes).
//
// PayloadWriter gathers a whole payload in memory and hands it to the
// storage directory in one Write: the inner file receives the same bytes in
// the same order as field-by-field writes would give it.
//
// PayloadReader reads fields from the open inner file and checks every
// stored length and count against the bytes the inner file still holds
// before anything is allocated, so a damaged record fails with
// DamagedRecordText instead of reading garbage or asking for gigabytes.
#ifndef PRIMARY_DBSCRIV_PERSISTEDTEXT_H
#define PRIMARY_DBSCRIV_PERSISTEDTEXT_H

#include <cstdint>
#include <vector>

#include "secondary/StringXP/StringXP.h"
#include "secondary/VectorXP/VectorXP.h"
#include "secondary/XFileSystem/XFSWrapper.h"

// Thrown (as const char*) when a stored length or count runs past the end
// of its record.
extern const char* const DamagedRecordText;

class PayloadWriter {
 public:
  // Numbers and short fields are gathered into a buffer kept from payload
  // to payload (per thread); long texts and byte blocks (pages, pictures)
  // are not copied in: the payload is written from where they are, in one
  // write of the inner file.
  PayloadWriter();
  ~PayloadWriter();
  PayloadWriter(const PayloadWriter&) = delete;
  PayloadWriter& operator=(const PayloadWriter&) = delete;
  void Number(uint32_t value);
  void Wide(const StringXP<char16_t>& text);
  void Block(const VectorXP<unsigned char>& bytes);
  // Writes the payload to the open inner file. The texts and blocks given
  // to Wide and Block must not have changed since.
  void WriteTo(XFSWrapper& storage);

 private:
  void Raw(const void* data, std::size_t n);
  // n bytes at data, written from there.
  void Refer(const void* data, std::size_t n);
  // The bytes gathered since the last part become a part.
  void EndGathered();
  // A run of the payload: the caller's bytes at `at`, or (at null) the
  // gathered bytes [from, from + length).
  struct Part {
    const unsigned char* at;
    std::size_t from;
    std::size_t length;
  };
  std::vector<unsigned char> bytes;
  std::vector<Part> parts;
  std::size_t gathered = 0;
};

class PayloadReader {
 public:
  explicit PayloadReader(XFSWrapper& storage);
  uint32_t Number();
  // A count of entries that take at least minEntryBytes each.
  uint32_t Count(uint32_t minEntryBytes);
  void Wide(StringXP<char16_t>& text);
  // A persisted wide string's units into a buffer that is reused from text
  // to text: it only ever grows (never zero-filled again) and holds the
  // units followed by a 0 unit. Returns the number of units.
  uint32_t Units(std::vector<char16_t>& buffer);
  // Moves past a persisted wide string with the checks Units makes, without
  // reading its units. Returns the number of units.
  uint32_t SkipUnits();
  void Block(VectorXP<unsigned char>& bytes);
  // n raw bytes; fails when the record holds fewer.
  void Raw(void* data, uint32_t n);

 private:
  void Need(uint64_t n);
  XFSWrapper& storage;
};

// Reads a byte block (length, then the bytes; length 0 empties the vector).
void ReadByteBlock(XFSWrapper& storage, VectorXP<unsigned char>& bytes);

// text := the n units (U+0000 included); units[n] must be 0.
void AssignUnits(StringXP<char16_t>& text, const char16_t* units, uint32_t n);

// to := a copy of from (the same count and bytes), copied in one block.
void CopyBytes(VectorXP<unsigned char>& to, const VectorXP<unsigned char>& from);

#endif
