// NoteFilter and NotesReadAhead (see NoteReadAhead.h).
#include "primary/DBScriv/NoteReadAhead.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace {

// Fewer notes than this a thread would not repay its start.
const std::size_t kNotesPerThread = 64;
const unsigned kMostThreads = 8;

// One thread's share: ids[from, to) through a reader of its own. Whatever
// fails here is left Later, for the book's own reading to meet and report.
void ReadSlice(XContainer* reader, const std::vector<uint32_t>& ids, std::size_t from, std::size_t to,
               const SearchNote* criteria, NotesReadAhead::Outcome* outcomes,
               std::unique_ptr<RecordedNote>* notes) noexcept {
  try {
    NoteFilter filter(criteria);
    XContainer::Batch batch(*reader);
    for (std::size_t i = from; i < to; ++i) {
      try {
        bool dropped = false;
        std::unique_ptr<RecordedNote> n = filter.ReadNote(
            [&](RecordedNote& note) {
              reader->GetById(ids[i], note);
              return true;
            },
            &dropped);
        if (n) {
          notes[i] = std::move(n);
          outcomes[i] = NotesReadAhead::Loaded;
        } else if (dropped) {
          outcomes[i] = NotesReadAhead::Dropped;
        }
      } catch (...) {
        // This note is read again in order.
      }
    }
  } catch (...) {
    // No reader: the rest of the share is read in order.
  }
}

}  // namespace

NoteFilter::NoteFilter(const SearchNote* criteria) {
  if (!criteria) return;
  search.reset(new PreparedSearch(*criteria));
  PreparedSearch* s = search.get();
  readFilter.keep = [s](const RecordedNote& head, const char16_t* page, uint32_t pageLength) {
    return s->Matches(head, page, pageLength);
  };
  readFilter.skipPage = !s->LooksAtPage();
}

void NoteFilter::Attach(RecordedNote& note) {
  if (search) note.readFilter = &readFilter;
}

unsigned NotesReadAhead::ThreadsFor(std::size_t n) {
  const unsigned processors = std::thread::hardware_concurrency();
  const std::size_t byNotes = n / kNotesPerThread;
  const std::size_t t = std::min<std::size_t>({processors == 0 ? 1u : processors, kMostThreads, byNotes});
  return t < 1 ? 1u : static_cast<unsigned>(t);
}

NotesReadAhead::NotesReadAhead(const XContainer& store, Readers& readers, const std::vector<uint32_t>& ids,
                               const SearchNote* criteria) {
  unsigned threads = ThreadsFor(ids.size());
  if (threads < 2) return;
  try {
    while (readers.size() < threads) readers.push_back(store.Reader());
  } catch (...) {
    // As many threads as there are readers.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, readers.size()));
    if (threads < 2) return;
  }
  outcomes.assign(ids.size(), Later);
  notes.resize(ids.size());
  const std::size_t share = (ids.size() + threads - 1) / threads;
  std::vector<std::thread> helpers;
  for (unsigned k = 1; k < threads; ++k) {
    const std::size_t from = k * share;
    const std::size_t to = std::min(ids.size(), from + share);
    if (from >= to) break;
    try {
      helpers.emplace_back(ReadSlice, readers[k].get(), std::cref(ids), from, to, criteria, outcomes.data(),
                           notes.data());
    } catch (...) {
      break;  // no thread: its share is read in order
    }
  }
  // The first share is read on this thread, beside the others.
  ReadSlice(readers[0].get(), ids, 0, std::min(ids.size(), share), criteria, outcomes.data(), notes.data());
  for (std::thread& h : helpers) h.join();
}
