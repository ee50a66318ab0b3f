// The open book: its two stores, CategoryList and RecordList, and every
// change of categories and notes (see DBScriv.h). A change goes to the store
// first and is then copied into the lists; where a later step of a change
// fails, the earlier steps are undone where they can be, so that no note is
// left outside every category.
#include "primary/DBScriv/DBScriv.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>

#include "secondary/XFunc/XFunc.h"

DBScriv* CurrentDB = nullptr;
CATEGORY_TRANSACTION* CategoryList = nullptr;
RECORDS_TRANSACTION* RecordList = nullptr;

namespace {

const char* const kSource = "primary/DBScriv/DBScriv";
const char* const kNotInList = "Can't retrive the needed object";
const char* const kNoObject = "XContainer object doesn't exist";
// Error-log lines that readers of the log rely on.
const unsigned kLineMoveNotInCategory = 475;
const unsigned kLineDeleteNotInCategory = 521;
const unsigned kLineDamagedRecord = 600;

const int32_t kClusterSize = 666;

[[noreturn]] void LogAndThrow(unsigned line, const char* text) {
  AppendErrorLog(kSource, line, text);
  throw text;
}

bool IsNoObject(const char* text) { return text && std::strcmp(text, kNoObject) == 0; }

// Runs an undo step after a failure; a failure of the undo itself is
// swallowed so that the original failure is the one that travels on.
template <typename F>
void TryUndo(F undo) {
  try {
    undo();
  } catch (...) {
  }
}

}  // namespace

DBScriv::DBScriv(StringXP<char> bookFolder) {
  const std::string folder = bookFolder.ToStdString();
  categories.reset(new XContainer(folder + "/cat", kClusterSize));
  notes.reset(new XContainer(folder + "/notes", kClusterSize));
  notes->factory = NewNoteObject;
  notes->matches = NoteMatches;
  categories->factory = NewCategoryObject;
  std::unique_ptr<CATEGORY_TRANSACTION> c(new CATEGORY_TRANSACTION(categories.get()));
  std::unique_ptr<RECORDS_TRANSACTION> r(new RECORDS_TRANSACTION(notes.get()));
  ownCategories = c.release();
  ownRecords = r.release();
  CategoryList = ownCategories;
  RecordList = ownRecords;
  try {
    LoadCategories();
  } catch (...) {
    CategoryList = nullptr;
    RecordList = nullptr;
    delete ownCategories;
    delete ownRecords;
    throw;
  }
}

DBScriv::~DBScriv() {
  // Only the lists this book made are freed; a newer book's lists stay.
  if (CategoryList == ownCategories) CategoryList = nullptr;
  if (RecordList == ownRecords) RecordList = nullptr;
  delete ownCategories;
  delete ownRecords;
  ownCategories = nullptr;
  ownRecords = nullptr;
  if (CurrentDB == this) CurrentDB = nullptr;
}

std::string DBScriv::DamagedRecordsText() const {
  std::string text;
  for (const DamagedRecord& d : damaged)
    text += std::string(d.isCategory ? "Category " : "Note ") + UIntToString(d.id, false) +
            " can't be read: " + d.reason + "\n";
  return text;
}

DBScriv::ReadResult DBScriv::ReadOne(XContainer& store, uint32_t id, XContainer::XObject& object, bool isCategory) {
  std::string reason;
  try {
    store.GetById(id, object);
    return ReadOk;
  } catch (const char* text) {
    if (IsNoObject(text)) return Missing;
    reason = text ? text : "unknown failure";
  } catch (int code) {
    reason = "the store failed with code " + IntToString(code);
  } catch (const std::bad_alloc&) {
    reason = "Memory allocation error";
  }
  damaged.push_back(DamagedRecord{id, isCategory, reason});
  try {
    AppendErrorLog(kSource, kLineDamagedRecord,
                   std::string(isCategory ? "Category " : "Note ") + UIntToString(id, false) + " in " +
                       store.Folder() + " can't be read: " + reason);
  } catch (...) {
    // The record stays reported through DamagedRecords.
  }
  return Damaged;
}

void DBScriv::LoadCategories() {
  damaged.clear();
  CategoryList->Clear();
  for (uint32_t i = 1; i <= categories->Storage().Count(); ++i) {
    std::unique_ptr<XContainer::XObject> c(NewCategoryObject());
    if (ReadOne(*categories, i, *c, true) != ReadOk) continue;
    CategoryList->elements.push_back(c.get());
    c.release();
  }
}

void DBScriv::LoadNotes(RECORDS_TRANSACTION& list, const std::vector<uint32_t>& ids, const SearchNote* filter) {
  // A search tests each note as soon as the parts it looks at are read;
  // its words are made once, and one page buffer serves every note.
  std::unique_ptr<PreparedSearch> search;
  RecordedNote::ReadFilter readFilter;
  if (filter) {
    search.reset(new PreparedSearch(*filter));
    PreparedSearch* s = search.get();
    readFilter.keep = [s](const RecordedNote& head, const char16_t* page, uint32_t pageLength) {
      return s->Matches(head, page, pageLength);
    };
  }
  for (uint32_t id : ids) {
    std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
    if (filter) n->readFilter = &readFilter;
    if (ReadOne(*notes, id, *n, false) != ReadOk) continue;
    n->readFilter = nullptr;
    if (n->readStopped) continue;
    list.elements.push_back(n.get());
    n.release();
  }
}

void DBScriv::SelectCategory(uint32_t categoryId) {
  const uint32_t i = CategoryList->FindIndex(categoryId);
  currentCategory = categoryId;
  damaged.clear();
  const std::vector<uint32_t> ids = CategoryList->At(i).noteIds;
  RecordList->Clear();
  LoadNotes(*RecordList, ids, nullptr);
}

uint32_t DBScriv::AddCategory(NoteCategory* category) {
  const uint32_t id = categories->Add(*category);
  std::unique_ptr<XContainer::XObject> copy(CategoryList->Clone(*category));
  CategoryList->elements.push_back(copy.get());
  copy.release();
  return id;
}

void DBScriv::UpdateCategory(NoteCategory category) {
  categories->Update(category);
  CategoryList->At(CategoryList->FindIndex(category.id)).CopyFrom(category);
}

void DBScriv::RemoveFromRecordList(uint32_t noteId) {
  auto& e = RecordList->elements;
  for (auto it = e.begin(); it != e.end();) {
    if ((*it)->id == noteId) {
      delete *it;
      it = e.erase(it);
    } else {
      ++it;
    }
  }
}

void DBScriv::DeleteCategory(uint32_t categoryId) {
  NoteCategory copy;
  copy.CopyFrom(CategoryList->At(CategoryList->FindIndex(categoryId)));
  categories->RemoveById(categoryId);
  {
    const uint32_t i = CategoryList->FindIndex(categoryId);
    delete CategoryList->elements[i];
    CategoryList->elements.erase(CategoryList->elements.begin() + i);
  }
  currentCategory = 0;
  // Every note the id list names goes, each once. A note that is already
  // missing is passed over, and a note that cannot be removed does not keep
  // the others: the first such failure is reported after all were tried.
  std::set<uint32_t> done;
  std::exception_ptr failure;
  for (uint32_t noteId : copy.noteIds) {
    if (!done.insert(noteId).second) continue;
    try {
      notes->RemoveById(noteId);
    } catch (const char* text) {
      if (!IsNoObject(text) && !failure) failure = std::current_exception();
      if (!IsNoObject(text)) continue;
    } catch (...) {
      if (!failure) failure = std::current_exception();
      continue;
    }
    RemoveFromRecordList(noteId);
  }
  if (failure) std::rethrow_exception(failure);
}

uint32_t DBScriv::AddNote(RecordedNote* note) {
  // The category is looked up first, so a note is never stored for a
  // category that is not there.
  CategoryList->FindIndex(note->categoryId);
  const uint32_t id = notes->Add(*note);
  std::unique_ptr<XContainer::XObject> listed(RecordList->Clone(*note));
  RecordList->elements.push_back(listed.get());
  listed.release();
  NoteCategory copy;
  try {
    copy.CopyFrom(CategoryList->At(CategoryList->FindIndex(note->categoryId)));
    copy.noteIds.push_back(id);
    categories->Update(copy);
  } catch (...) {
    // Without its place in the category the note could never be reached:
    // take it out again rather than leave it stored outside every category.
    TryUndo([&] { notes->RemoveById(id); });
    RemoveFromRecordList(id);
    throw;
  }
  CategoryList->At(CategoryList->FindIndex(note->categoryId)).CopyFrom(copy);
  return id;
}

void DBScriv::UpdateNote(RecordedNote note) {
  RecordList->FindIndex(note.id);
  notes->Update(note);
  RecordList->At(RecordList->FindIndex(note.id)).CopyFrom(note);
}

void DBScriv::DeleteNote(uint32_t noteId, bool storeOnly) {
  if (storeOnly) {
    notes->RemoveById(noteId);
    return;
  }
  const uint32_t categoryId = RecordList->At(RecordList->FindIndex(noteId)).categoryId;
  notes->RemoveById(noteId);
  {
    const uint32_t i = RecordList->FindIndex(noteId);
    delete RecordList->elements[i];
    RecordList->elements.erase(RecordList->elements.begin() + i);
  }
  NoteCategory copy;
  copy.CopyFrom(CategoryList->At(CategoryList->FindIndex(categoryId)));
  auto it = std::find(copy.noteIds.begin(), copy.noteIds.end(), noteId);
  if (it == copy.noteIds.end()) LogAndThrow(kLineDeleteNotInCategory, kNotInList);
  copy.noteIds.erase(it);
  categories->Update(copy);
  CategoryList->At(CategoryList->FindIndex(categoryId)).CopyFrom(copy);
}

void DBScriv::MoveNote(uint32_t noteId, uint32_t categoryId) {
  RecordedNote note;
  note.CopyFrom(RecordList->At(RecordList->FindIndex(noteId)));
  if (note.categoryId == categoryId) return;
  NoteCategory target, source;
  target.CopyFrom(CategoryList->At(CategoryList->FindIndex(categoryId)));
  source.CopyFrom(CategoryList->At(CategoryList->FindIndex(note.categoryId)));
  // Checked before anything is written: a note its category does not list
  // is refused whole instead of ending up listed in two categories.
  auto it = std::find(source.noteIds.begin(), source.noteIds.end(), noteId);
  if (it == source.noteIds.end()) LogAndThrow(kLineMoveNotInCategory, kNotInList);
  const NoteCategory targetBefore = target;
  const NoteCategory sourceBefore = source;

  target.noteIds.push_back(noteId);
  categories->Update(target);
  CategoryList->At(CategoryList->FindIndex(categoryId)).CopyFrom(target);

  source.noteIds.erase(it);
  try {
    categories->Update(source);
  } catch (...) {
    TryUndo([&] {
      NoteCategory undo = targetBefore;
      categories->Update(undo);
      CategoryList->At(CategoryList->FindIndex(categoryId)).CopyFrom(undo);
    });
    throw;
  }
  CategoryList->At(CategoryList->FindIndex(sourceBefore.id)).CopyFrom(source);

  note.categoryId = categoryId;
  try {
    notes->Update(note);
  } catch (...) {
    TryUndo([&] {
      NoteCategory undoTarget = targetBefore;
      NoteCategory undoSource = sourceBefore;
      categories->Update(undoTarget);
      CategoryList->At(CategoryList->FindIndex(categoryId)).CopyFrom(undoTarget);
      categories->Update(undoSource);
      CategoryList->At(CategoryList->FindIndex(sourceBefore.id)).CopyFrom(undoSource);
    });
    throw;
  }
  const uint32_t i = RecordList->FindIndex(noteId);
  delete RecordList->elements[i];
  RecordList->elements.erase(RecordList->elements.begin() + i);
}

void DBScriv::SortByCreated() { RecordList->Sort(LessCreated); }
void DBScriv::SortByModified() { RecordList->Sort(LessModified); }
void DBScriv::SortByName() { RecordList->Sort(LessTitle); }

void DBScriv::FindNotes(SearchNote criteria) {
  damaged.clear();
  RecordList->Clear();
  const uint32_t count = notes->Storage().Count();
  std::vector<uint32_t> ids;
  ids.reserve(count);
  for (uint32_t i = 1; i <= count; ++i) ids.push_back(i);
  LoadNotes(*RecordList, ids, &criteria);
}

void DBScriv::FindInResults(SearchNote criteria) {
  damaged.clear();
  const std::vector<uint32_t> ids = RecordList->GetIds();
  std::unique_ptr<RECORDS_TRANSACTION> found(new RECORDS_TRANSACTION(notes.get()));
  LoadNotes(*found, ids, &criteria);
  delete ownRecords;
  ownRecords = found.release();
  RecordList = ownRecords;
}
