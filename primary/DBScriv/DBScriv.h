// DBScriv: the open book. It opens the book folder's two object stores,
// "cat" (categories) and "notes", keeps every category in CategoryList and
// the notes on show in RecordList, and carries out every change of
// categories and notes, store first, so that store and lists stay in step.
// Every change is one operation of the book's rollback journal ("fsjournal"
// in the book folder): it is stored whole or not at all, also when the
// program dies in the middle; opening the book puts back an unfinished one.
// CurrentDB is the one open book (null when there is none).
#ifndef PRIMARY_DBSCRIV_DBSCRIV_H
#define PRIMARY_DBSCRIV_DBSCRIV_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "primary/DBScriv/NoteCategory.h"
#include "primary/DBScriv/RecordedNote.h"
#include "primary/DBScriv/SearchNote.h"
#include "secondary/AbstractContainer/XContainer.h"
#include "secondary/StringXP/StringXP.h"
#include "secondary/XFileSystem/StoreJournal.h"

class DBScriv {
 public:
  // Puts back a change the journal holds unfinished, opens the stores
  // bookFolder + "/cat" and bookFolder + "/notes" (both folders must exist)
  // and loads every category into CategoryList.
  explicit DBScriv(StringXP<char> bookFolder);
  virtual ~DBScriv();

  void LoadCategories();
  // RecordList := the notes of the category, in its stored order; ids whose
  // note is missing are skipped. Id 0 or an unlisted id throws.
  void SelectCategory(uint32_t categoryId);

  uint32_t AddCategory(NoteCategory* category);
  void UpdateCategory(NoteCategory category);
  // Removes the category and every note its id list names.
  void DeleteCategory(uint32_t categoryId);

  // Stores the note, puts a copy at the end of RecordList and its id at the
  // end of its category's note ids.
  uint32_t AddNote(RecordedNote* note);
  // The same for a note its maker hands over: the note itself goes to the
  // end of RecordList instead of a copy (a note with pictures is not copied
  // a second time). When the store fails, nothing is listed and the note is
  // freed.
  uint32_t AddNote(std::unique_ptr<RecordedNote> note);
  // The note must be on show (in RecordList).
  void UpdateNote(RecordedNote note);
  // storeOnly: the notes store alone. Otherwise the note must be on show; it
  // leaves the store, RecordList and its category's note ids (a category
  // that does not list it is reported after the note is gone).
  void DeleteNote(uint32_t noteId, bool storeOnly);
  // The note must be on show; it moves to the end of the target category and
  // leaves RecordList.
  void MoveNote(uint32_t noteId, uint32_t categoryId);

  // RecordList in memory, ascending; the stored order is not changed.
  void SortByCreated();
  void SortByModified();
  void SortByName();

  // RecordList := every note of the book that the criteria keep, in id order.
  void FindNotes(SearchNote criteria);
  // RecordList := the notes on show that the criteria keep, in list order.
  void FindInResults(SearchNote criteria);

  // The category whose notes RecordList holds; 0 when none or after a search.
  uint32_t CurrentCategory() const { return currentCategory; }
  void SetCurrentCategory(uint32_t categoryId) { currentCategory = categoryId; }

  // Records met by the last load (LoadCategories, SelectCategory, FindNotes,
  // FindInResults) that could not be read: they were left out of the list,
  // every other record was loaded, and each has an error-log entry.
  struct DamagedRecord {
    uint32_t id;
    bool isCategory;
    std::string reason;
  };
  const std::vector<DamagedRecord>& DamagedRecords() const { return damaged; }
  // One line a damaged record, for a message box; empty when none.
  std::string DamagedRecordsText() const;

  XContainer& NotesStore() { return *notes; }
  XContainer& CategoriesStore() { return *categories; }

 private:
  DBScriv(const DBScriv&) = delete;
  DBScriv& operator=(const DBScriv&) = delete;

  // Runs the store writes of one change as one operation of the journal:
  // all of them, or (when one fails) none, the failure passed on as it was.
  template <typename F>
  void Atomically(F body);
  // True when a category lists the note id: such an id is never given to a
  // new note (the index may have lost it to damage).
  bool NoteIdListed(uint32_t id) const;
  void NoteIdsListed(const NoteCategory& category);
  // The ids of a store's records, with the id of a torn last record.
  static std::vector<uint32_t> AllIds(XContainer& store);

  enum ReadResult { Missing, ReadOk, Damaged };
  ReadResult ReadOne(XContainer& store, uint32_t id, XContainer::XObject& object, bool isCategory);
  // Appends to list the notes of ids (in that order) that keep accepts;
  // missing ids are skipped, damaged ones recorded. With a filter, a note
  // it rejects is read only as far as the filter needs.
  void LoadNotes(RECORDS_TRANSACTION& list, const std::vector<uint32_t>& ids, const SearchNote* filter);
  void RemoveFromRecordList(uint32_t noteId);
  // The two halves of AddNote: the note stored and its id put in its
  // category's copy, then the listed note appended to RecordList and the
  // copy put in CategoryList.
  uint32_t StoreNewNote(RecordedNote& note, NoteCategory& category);
  void ListNewNote(std::unique_ptr<XContainer::XObject> listed, const NoteCategory& category, uint32_t id);

  std::unique_ptr<StoreJournal> journal;
  std::unique_ptr<XContainer> notes;
  std::unique_ptr<XContainer> categories;
  // Views of the notes store that long lists and searches read on other threads.
  std::vector<std::unique_ptr<XContainer>> noteReaders;
  uint32_t currentCategory = 0;
  // No category lists a note id above this.
  uint32_t highestListedNote = 0;
  // The lists this book made (CategoryList and RecordList point at them).
  CATEGORY_TRANSACTION* ownCategories = nullptr;
  RECORDS_TRANSACTION* ownRecords = nullptr;
  std::vector<DamagedRecord> damaged;
};

extern DBScriv* CurrentDB;
extern CATEGORY_TRANSACTION* CategoryList;
extern RECORDS_TRANSACTION* RecordList;

#endif
