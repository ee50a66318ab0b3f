// NoteCategory payload, factory, owning list and colour rule.
#include "primary/DBScriv/NoteCategory.h"

#include <ctime>
#include <memory>

#include "primary/DBScriv/PersistedText.h"

// Takes the fields in the order Write puts them out, so the two must change together. A stored
// length or count past the record's end throws; colour and the texts may then already be replaced,
// while noteIds still holds its old list.
void NoteCategory::Read(XFSWrapper& storage) {
  PayloadReader in(storage);
  colour = in.Number();
  in.Wide(caption);
  in.Wide(description);
  // Four bytes an id: a count of 300 needs 1200 bytes left in the record, checked before either
  // vector is sized.
  const uint32_t n = in.Count(4);
  std::vector<uint32_t> ids(n);
  if (n > 0) {
    std::vector<unsigned char> raw(4 * static_cast<std::size_t>(n));
    in.Raw(raw.data(), static_cast<uint32_t>(raw.size()));
    // Ids are built low byte first, whatever the machine's byte order: 2C 01 00 00 gives 0x2C +
    // 0x01 * 256 = 300.
    for (uint32_t i = 0; i < n; ++i)
      ids[i] = static_cast<uint32_t>(raw[4 * i]) | (static_cast<uint32_t>(raw[4 * i + 1]) << 8) |
               (static_cast<uint32_t>(raw[4 * i + 2]) << 16) | (static_cast<uint32_t>(raw[4 * i + 3]) << 24);
  }
  noteIds.swap(ids);
}

void NoteCategory::Write(XFSWrapper& storage) {
  PayloadWriter out;
  out.Number(colour);
  out.Wide(caption);
  out.Wide(description);
  out.Number(static_cast<uint32_t>(noteIds.size()));
  for (uint32_t id : noteIds) out.Number(id);
  out.WriteTo(storage);
}

void NoteCategory::CopyFrom(const XContainer::XObject& other) {
  const NoteCategory& o = static_cast<const NoteCategory&>(other);
  if (&o == this) return;
  id = o.id;
  created = o.created;
  modified = o.modified;
  caption = o.caption;
  description = o.description;
  colour = o.colour;
  noteIds = o.noteIds;
}

NoteCategory::~NoteCategory() = default;

XContainer::XObject* NewCategoryObject() {
  NoteCategory* c = new NoteCategory();
  c->created = c->modified = static_cast<uint32_t>(time(nullptr));
  return c;
}

uint32_t CategoryColourToStore(uint32_t picked) { return picked == 0x008000u ? 0x00800Au : picked; }

XContainer::XObject* CATEGORY_TRANSACTION::Clone(const XContainer::XObject& source) {
  // Held here so that a throwing copy frees the new object; release then hands it to the caller.
  std::unique_ptr<XContainer::XObject> c(NewCategoryObject());
  c->CopyFrom(source);
  return c.release();
}

CATEGORY_TRANSACTION::~CATEGORY_TRANSACTION() { Clear(); }
