// NoteFilter and NotesReadAhead: how a list or a search reads its notes.
// NoteFilter sets a note up to be tested by the search while it is read;
// NotesReadAhead reads a long run of notes on several threads at once, each
// through a reader of its own of the notes store, while the book's batch of
// that store holds the lock. What a thread could not read is left to the
// book's own reading in order, which reports damaged notes as it always has.
#ifndef SCRIVALON_PRIMARY_DBSCRIV_NOTEREADAHEAD_H
#define SCRIVALON_PRIMARY_DBSCRIV_NOTEREADAHEAD_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "primary/DBScriv/RecordedNote.h"
#include "primary/DBScriv/SearchNote.h"
#include "secondary/AbstractContainer/XContainer.h"

// A search's test made ready once for many notes: its words cut once, one
// page buffer for every note. Without criteria it tests nothing.
class NoteFilter {
 public:
  explicit NoteFilter(const SearchNote* criteria);
  NoteFilter(const NoteFilter&) = delete;
  NoteFilter& operator=(const NoteFilter&) = delete;

  // Reads note id through read(note) (false or a throw: not read; a throw
  // travels on) with the test applied while it is read. Returns the note to
  // keep, whole; null when it was not read or the test dropped it (then
  // *dropped is set, when given).
  template <class Read>
  std::unique_ptr<RecordedNote> ReadNote(Read read, bool* dropped = nullptr);

 private:
  void Attach(RecordedNote& note);

  std::unique_ptr<PreparedSearch> search;
  RecordedNote::ReadFilter readFilter;
};

template <class Read>
std::unique_ptr<RecordedNote> NoteFilter::ReadNote(Read read, bool* dropped) {
  if (dropped) *dropped = false;
  std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
  Attach(*n);
  const bool ok = read(*n);
  n->readFilter = nullptr;
  if (!ok) return nullptr;
  if (n->readStopped) {
    if (dropped) *dropped = true;
    return nullptr;
  }
  if (n->readAgain) {
    // Kept by a test that passed its page over: now the whole note.
    n.reset(static_cast<RecordedNote*>(NewNoteObject()));
    if (!read(*n)) return nullptr;
  }
  return n;
}

class NotesReadAhead {
 public:
  enum Outcome : uint8_t { Later, Dropped, Loaded };
  typedef std::vector<std::unique_ptr<XContainer>> Readers;

  // Reads the notes of ids (tested by criteria, when given) on several
  // threads, each through one of readers (made from store as needed and
  // kept there for the next run); store's batch must be held while this
  // runs. A short run of ids, a machine of one processor, or readers that
  // cannot be made leave every id Later.
  NotesReadAhead(const XContainer& store, Readers& readers, const std::vector<uint32_t>& ids,
                 const SearchNote* criteria);
  NotesReadAhead(const NotesReadAhead&) = delete;
  NotesReadAhead& operator=(const NotesReadAhead&) = delete;

  // What was found for ids[i]: Later (read it in order), Dropped (read
  // cleanly and not kept by the test) or Loaded (Take it).
  Outcome At(std::size_t i) const { return outcomes.empty() ? Later : outcomes[i]; }
  std::unique_ptr<RecordedNote> Take(std::size_t i) { return std::move(notes[i]); }

  // Threads used for n ids (1: none besides the caller's own reading).
  static unsigned ThreadsFor(std::size_t n);

 private:
  std::vector<Outcome> outcomes;
  std::vector<std::unique_ptr<RecordedNote>> notes;
};

#endif
