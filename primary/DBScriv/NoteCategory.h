// NoteCategory: one category (tab) of a book, stored in the book's "cat"
// store; its factory NewCategoryObject; the owning list CATEGORY_TRANSACTION
// behind CategoryList; and the colour rule of the category dialogs.
//
// Payload after the 16-byte record header (little-endian): colour (32-bit),
// caption and description (persisted wide strings), note count n (32-bit),
// then n note ids (32-bit each).
#ifndef PRIMARY_DBSCRIV_NOTECATEGORY_H
#define PRIMARY_DBSCRIV_NOTECATEGORY_H

#include <cstdint>
#include <vector>

#include "secondary/AbstractContainer/XContainer.h"
#include "secondary/StringXP/StringXP.h"

class NoteCategory : public XContainer::XObject {
 public:
  StringXP<char16_t> caption;      // shown on the tab
  StringXP<char16_t> description;  // the tab's hint, wrapped by the dialogs
  uint32_t colour = 0;             // 0x00BBGGRR
  std::vector<uint32_t> noteIds;   // the category's notes in display order

  NoteCategory() = default;
  void Read(XFSWrapper& storage) override;
  void Write(XFSWrapper& storage) override;
  // Copies id, created, modified, caption, description, colour and note ids
  // (never the name).
  void CopyFrom(const XContainer::XObject& other) override;
  ~NoteCategory() override;
  NoteCategory* Self() override { return this; }
};

// The factory of the "cat" store: id 0, times now, everything else empty.
XContainer::XObject* NewCategoryObject();

// The colour the category dialogs store for a picked one: 0x008000 is the
// see-through key of the skinned windows, so it becomes 0x00800A; every
// other colour is kept.
uint32_t CategoryColourToStore(uint32_t picked);

class CATEGORY_TRANSACTION : public XContainer::XObjectsList {
 public:
  explicit CATEGORY_TRANSACTION(XContainer* owner) : XContainer::XObjectsList(owner) {}
  XContainer::XObject* Clone(const XContainer::XObject& source) override;
  ~CATEGORY_TRANSACTION() override;
  NoteCategory& At(uint32_t index) { return static_cast<NoteCategory&>(*elements.at(index)); }
  uint32_t Count() const { return static_cast<uint32_t>(elements.size()); }
};

#endif
