// Categories and notes written into a test book through DBScriv: a note described by its
// title, page and pictures, the page of a title and body, and a category by caption.
#pragma once

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFunc/XFunc.h"

namespace scrivtest {

// A note to store: its title, its page and its pictures (name, bytes) in this order.
struct NoteSpec {
  std::string title;
  std::string html;
  std::vector<std::pair<std::string, std::string>> files;
};

inline std::string PageOf(const std::string& title, const std::string& body) {
  return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

inline uint32_t AddCategory(DBScriv& db, const std::string& caption, const std::string& description = "",
                            uint32_t colour = 0xFF0000) {
  NoteCategory c;
  c.caption = StringXP<char16_t>(AnsiToWide(caption));
  c.description = StringXP<char16_t>(AnsiToWide(description));
  c.colour = colour;
  return db.AddCategory(&c);
}

// The record of the note in the category, made now, not yet stored.
inline RecordedNote NoteOf(uint32_t category, const NoteSpec& wanted) {
  RecordedNote n;
  n.created = n.modified = static_cast<uint32_t>(time(nullptr));
  n.categoryId = category;
  n.title = StringXP<char16_t>(AnsiToWide(wanted.title));
  n.text = StringXP<char16_t>(AnsiToWide(wanted.html));
  for (const auto& f : wanted.files) {
    VectorXP<unsigned char> bytes;
    bytes.Resize(static_cast<uint32_t>(f.second.size()));
    std::copy(f.second.begin(), f.second.end(), bytes.Data());
    n.files.push_back(RecordedNote::File(StringXP<char16_t>(AnsiToWide(f.first)), bytes));
  }
  return n;
}

// Stores the note in the category (chosen first when another one is current); its id.
inline uint32_t AddNote(DBScriv& db, uint32_t category, const NoteSpec& wanted) {
  if (db.CurrentCategory() != category) db.SelectCategory(category);
  RecordedNote n = NoteOf(category, wanted);
  return db.AddNote(&n);
}

}  // namespace scrivtest
