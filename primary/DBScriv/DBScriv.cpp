// The open book: its two stores, CategoryList and RecordList, and every
// change of categories and notes (see DBScriv.h). A change is checked first,
// then all its store writes run as one operation of the book's journal, and
// only when that has ended are the lists changed to match; a failure in the
// middle puts every store file back and leaves the lists as they were.
#include "primary/DBScriv/DBScriv.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>

#include "primary/DBScriv/NoteReadAhead.h"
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
const char* const kJournal = "/fsjournal";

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
  // A change the program died in the middle of is put back before anything is read.
  StoreJournal::Recover(folder + kJournal);
  categories.reset(new XContainer(folder + "/cat", kClusterSize));
  notes.reset(new XContainer(folder + "/notes", kClusterSize));
  journal.reset(new StoreJournal(folder + kJournal));
  categories->AttachJournal(journal.get());
  notes->AttachJournal(journal.get());
  notes->factory = NewNoteObject;
  notes->matches = NoteMatches;
  notes->idTaken = [this](uint32_t id) { return NoteIdListed(id); };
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

template <typename F>
void DBScriv::Atomically(F body) {
  journal->Begin();
  try {
    body();
    journal->Commit();
  } catch (...) {
    TryUndo([&] { journal->Rollback(); });
    throw;
  }
}

bool DBScriv::NoteIdListed(uint32_t id) const {
  if (id > highestListedNote) return false;
  for (uint32_t i = 0; i < CategoryList->Count(); ++i)
    for (uint32_t listed : CategoryList->At(i).noteIds)
      if (listed == id) return true;
  return false;
}

void DBScriv::NoteIdsListed(const NoteCategory& category) {
  for (uint32_t id : category.noteIds) highestListedNote = std::max(highestListedNote, id);
}

std::vector<uint32_t> DBScriv::AllIds(XContainer& store) {
  uint32_t count = store.Storage().Count();
  if (store.Storage().IsTornId(count + 1)) ++count;
  std::vector<uint32_t> ids;
  ids.reserve(count);
  for (uint32_t i = 1; i <= count; ++i) ids.push_back(i);
  return ids;
}

void DBScriv::LoadCategories() {
  damaged.clear();
  CategoryList->Clear();
  highestListedNote = 0;
  XContainer::Batch batch(*categories);
  for (uint32_t i : AllIds(*categories)) {
    std::unique_ptr<NoteCategory> c(static_cast<NoteCategory*>(NewCategoryObject()));
    if (ReadOne(*categories, i, *c, true) != ReadOk) continue;
    NoteIdsListed(*c);
    CategoryList->elements.push_back(c.get());
    c.release();
  }
}

void DBScriv::LoadNotes(RECORDS_TRANSACTION& list, const std::vector<uint32_t>& ids, const SearchNote* filter) {
  // The notes are read as one batch of the store: its lock and indexes once.
  XContainer::Batch batch(*notes);
  // A long run is read ahead on several threads; what they leave is read
  // here in order, and so are damaged notes reported.
  NotesReadAhead ahead(*notes, noteReaders, ids, filter);
  NoteFilter test(filter);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const NotesReadAhead::Outcome found = ahead.At(i);
    if (found == NotesReadAhead::Dropped) continue;
    std::unique_ptr<RecordedNote> n;
    if (found == NotesReadAhead::Loaded) {
      n = ahead.Take(i);
    } else {
      n = test.ReadNote([&](RecordedNote& note) { return ReadOne(*notes, ids[i], note, false) == ReadOk; });
      if (!n) continue;
    }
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
  uint32_t id = 0;
  Atomically([&] { id = categories->Add(*category); });
  std::unique_ptr<XContainer::XObject> copy(CategoryList->Clone(*category));
  CategoryList->elements.push_back(copy.get());
  copy.release();
  NoteIdsListed(*category);
  return id;
}

void DBScriv::UpdateCategory(NoteCategory category) {
  uint32_t i = 0;
  Atomically([&] {
    categories->Update(category);
    i = CategoryList->FindIndex(category.id);
  });
  CategoryList->At(i).CopyFrom(category);
  NoteIdsListed(category);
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
  // The category and every note its id list names go, each once; a note
  // that is already missing is passed over. Any other failure keeps them all.
  Atomically([&] {
    categories->RemoveById(categoryId);
    std::set<uint32_t> done;
    for (uint32_t noteId : copy.noteIds) {
      if (!done.insert(noteId).second) continue;
      try {
        notes->RemoveById(noteId);
      } catch (const char* text) {
        if (!IsNoObject(text)) throw;
      }
    }
  });
  {
    const uint32_t i = CategoryList->FindIndex(categoryId);
    delete CategoryList->elements[i];
    CategoryList->elements.erase(CategoryList->elements.begin() + i);
  }
  currentCategory = 0;
  for (uint32_t noteId : copy.noteIds) RemoveFromRecordList(noteId);
}

uint32_t DBScriv::AddNote(RecordedNote* note) {
  NoteCategory copy;
  const uint32_t id = StoreNewNote(*note, copy);
  ListNewNote(std::unique_ptr<XContainer::XObject>(RecordList->Clone(*note)), copy, id);
  return id;
}

uint32_t DBScriv::AddNote(std::unique_ptr<RecordedNote> note) {
  NoteCategory copy;
  const uint32_t id = StoreNewNote(*note, copy);
  // The listed note is what a copy would be: a copy carries no name and
  // no reading state.
  note->name = StringXP<char>();
  note->readFilter = nullptr;
  note->readStopped = note->readAgain = false;
  ListNewNote(std::move(note), copy, id);
  return id;
}

uint32_t DBScriv::StoreNewNote(RecordedNote& note, NoteCategory& category) {
  // The category is looked up first, so a note is never stored for a
  // category that is not there.
  CategoryList->FindIndex(note.categoryId);
  uint32_t id = 0;
  Atomically([&] {
    id = notes->Add(note);
    category.CopyFrom(CategoryList->At(CategoryList->FindIndex(note.categoryId)));
    category.noteIds.push_back(id);
    categories->Update(category);
  });
  return id;
}

void DBScriv::ListNewNote(std::unique_ptr<XContainer::XObject> listed, const NoteCategory& category, uint32_t id) {
  RecordList->elements.push_back(listed.get());
  listed.release();
  CategoryList->At(CategoryList->FindIndex(category.id)).CopyFrom(category);
  highestListedNote = std::max(highestListedNote, id);
}

void DBScriv::UpdateNote(RecordedNote note) {
  RecordList->FindIndex(note.id);
  Atomically([&] { notes->Update(note); });
  RecordList->At(RecordList->FindIndex(note.id)).CopyFrom(note);
}

void DBScriv::DeleteNote(uint32_t noteId, bool storeOnly) {
  if (storeOnly) {
    Atomically([&] { notes->RemoveById(noteId); });
    return;
  }
  const uint32_t categoryId = RecordList->At(RecordList->FindIndex(noteId)).categoryId;
  // The note goes, and with it its id from its category when the category
  // is there and lists it; otherwise that is reported once the note is gone.
  NoteCategory* category = nullptr;
  for (uint32_t i = 0; i < CategoryList->Count() && !category; ++i)
    if (CategoryList->At(i).id == categoryId) category = &CategoryList->At(i);
  NoteCategory copy;
  bool listed = false;
  Atomically([&] {
    notes->RemoveById(noteId);
    if (!category) return;
    copy.CopyFrom(*category);
    auto it = std::find(copy.noteIds.begin(), copy.noteIds.end(), noteId);
    listed = it != copy.noteIds.end();
    if (!listed) return;
    copy.noteIds.erase(it);
    categories->Update(copy);
  });
  {
    const uint32_t i = RecordList->FindIndex(noteId);
    delete RecordList->elements[i];
    RecordList->elements.erase(RecordList->elements.begin() + i);
  }
  if (!category) CategoryList->FindIndex(categoryId);
  if (!listed) LogAndThrow(kLineDeleteNotInCategory, kNotInList);
  category->CopyFrom(copy);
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
  target.noteIds.push_back(noteId);
  source.noteIds.erase(it);
  note.categoryId = categoryId;
  Atomically([&] {
    categories->Update(target);
    categories->Update(source);
    notes->Update(note);
  });
  CategoryList->At(CategoryList->FindIndex(categoryId)).CopyFrom(target);
  CategoryList->At(CategoryList->FindIndex(source.id)).CopyFrom(source);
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
  XContainer::Batch batch(*notes);
  LoadNotes(*RecordList, AllIds(*notes), &criteria);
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
