// The kill campaign: one book, changed by child processes that run random
// operations (adds of up to 200,000 characters and three pictures of up to
// 300 KB, growing and shrinking updates, picture changes, deletes, moves,
// category changes) and report each one they finish; the parent kills each
// child with SIGKILL at a random moment, or the child kills itself in the
// middle of a large write, and then reopens the book and compares it with
// its own model: every finished operation must be there, the one in flight
// all or nothing, and nothing else changed. Damage would build up, as every
// cycle goes on with the same book. Runs SCRIV_CAMPAIGN_SECONDS (default 40)
// and prints how the kills went.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "secondary/XFileSystem/StoreStream.h"
#include "tests/primary/DBScriv/BookFixture.h"
#include "tests/primary/DBScriv/BookImage.h"

namespace {

struct Picture {
  std::u16string name;
  std::vector<unsigned char> bytes;
};

struct Note {
  uint32_t id = 0, category = 0;
  std::u16string title, text;
  std::vector<Picture> pictures;
};

// The order of ids counts: Shows prints notes in this order, so a note in the wrong place in its
// category is a difference too.
struct Category {
  uint32_t id = 0, colour = 0;
  std::u16string caption, description;
  std::vector<uint32_t> ids;
};

// The book as it must be: categories in id order, notes by id, and the
// counts of records ever made (the next ids).
struct Model {
  std::vector<Category> categories;
  std::map<uint32_t, Note> notes;
  // These only grow. A deleted note's id is not given out again, and as ids start at 1, 0 can
  // stand for "no note".
  uint32_t noteRecords = 0, categoryRecords = 0;

  // The pointer goes into the vector, so it holds only until a category is added or erased. Apply
  // uses the result unchecked, because each operation was planned against the very model it is
  // applied to.
  Category* Find(uint32_t id) {
    for (Category& c : categories)
      if (c.id == id) return &c;
    return nullptr;
  }
};

// kKindNames is indexed by these values, so the two lists must keep the same order.
enum Kind { AddNote, UpdateNote, DeleteNote, MoveNote, AddCategory, ChangeCategory, DeleteCategory };

struct Op {
  Kind kind;
  uint32_t note = 0, category = 0;  // the note (and its category), or the category
  uint32_t target = 0;              // MoveNote: the target category
  Note content;                     // AddNote, UpdateNote
  Category header;                  // AddCategory, ChangeCategory
};

const char* const kKindNames[] = {"add note", "update note", "delete note", "move note",
                                  "add category", "change category", "delete category"};

// The creation time is not set here, as the model does not keep one; RunOp fills it in for
// updates.
std::unique_ptr<RecordedNote> ToRecord(const Note& n) {
  std::unique_ptr<RecordedNote> r(static_cast<RecordedNote*>(NewNoteObject()));
  r->id = n.id;
  r->categoryId = n.category;
  r->title = StringXP<char16_t>(n.title);
  r->text = StringXP<char16_t>(n.text);
  for (const Picture& p : n.pictures) {
    RecordedNote::File f;
    f.first = StringXP<char16_t>(p.name);
    f.second.Resize(static_cast<uint32_t>(p.bytes.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for a size
    // of 0.
    if (!p.bytes.empty()) std::memcpy(f.second.Data(), p.bytes.data(), p.bytes.size());
    r->files.push_back(f);
  }
  return r;
}

std::unique_ptr<NoteCategory> ToRecord(const Category& c) {
  std::unique_ptr<NoteCategory> r(static_cast<NoteCategory*>(NewCategoryObject()));
  r->id = c.id;
  r->caption = StringXP<char16_t>(c.caption);
  r->description = StringXP<char16_t>(c.description);
  r->colour = c.colour;
  r->noteIds = c.ids;
  return r;
}

// What DBScriv must show for the model (as bookimage::BookText shows a book).
std::string Shows(const Model& m) {
  std::ostringstream o;
  for (const Category& c : m.categories) {
    o << bookimage::CategoryText(*ToRecord(c)) << '\n';
    for (uint32_t id : c.ids) {
      auto it = m.notes.find(id);
      if (it != m.notes.end()) o << "  " << bookimage::NoteText(*ToRecord(it->second)) << '\n';
    }
  }
  o << "search";
  // The map yields ids in ascending order, so the book's search is expected to list them that way,
  // whatever their order in the categories.
  for (const auto& n : m.notes) o << ' ' << n.first;
  o << '\n';
  return o.str();
}

// Keeps the model in step with what RunOp makes the book do. A change to how DBScriv numbers,
// orders or removes records needs the same change here, or every later comparison fails.
void Apply(Model& m, const Op& op) {
  switch (op.kind) {
    case AddNote: {
      Note n = op.content;
      // Predicts the id the book will give: with 7 records ever made the new note is 8, even if
      // some of the 7 are deleted.
      n.id = ++m.noteRecords;
      n.category = op.category;
      m.notes[n.id] = n;
      m.Find(op.category)->ids.push_back(n.id);
      break;
    }
    case UpdateNote: {
      Note n = op.content;
      n.id = op.note;
      // Read before the next line overwrites the stored note, so an update cannot move a note to
      // another category.
      n.category = m.notes[op.note].category;
      m.notes[op.note] = n;
      break;
    }
    case DeleteNote: {
      std::vector<uint32_t>& ids = m.Find(op.category)->ids;
      ids.erase(std::find(ids.begin(), ids.end(), op.note));
      m.notes.erase(op.note);
      break;
    }
    case MoveNote: {
      std::vector<uint32_t>& from = m.Find(op.category)->ids;
      from.erase(std::find(from.begin(), from.end(), op.note));
      // A moved note goes to the end of the target's list, and the text comparison holds the book
      // to that.
      m.Find(op.target)->ids.push_back(op.note);
      m.notes[op.note].category = op.target;
      break;
    }
    case AddCategory: {
      Category c = op.header;
      c.id = ++m.categoryRecords;
      m.categories.push_back(c);
      break;
    }
    case ChangeCategory: {
      Category* c = m.Find(op.category);
      c->caption = op.header.caption;
      c->description = op.header.description;
      c->colour = op.header.colour;
      break;
    }
    case DeleteCategory: {
      Category* c = m.Find(op.category);
      // The notes go first, while c still points at a live element; the next line turns that
      // pointer into an index and erases the category.
      for (uint32_t id : c->ids) m.notes.erase(id);
      m.categories.erase(m.categories.begin() + (c - m.categories.data()));
      break;
    }
  }
}

// Runs one operation the way the windows do (the note on show first).
void RunOp(DBScriv& db, const Op& op) {
  switch (op.kind) {
    case AddNote: {
      Note n = op.content;
      n.category = op.category;
      db.AddNote(ToRecord(n).get());
      break;
    }
    case UpdateNote: {
      // Selecting the category brings its notes into RecordList, where the lookup of the creation
      // time below needs to find this one.
      db.SelectCategory(op.category);
      Note n = op.content;
      n.id = op.note;
      n.category = op.category;
      std::unique_ptr<RecordedNote> r = ToRecord(n);
      // The record built from the model has no creation time, so the stored one is carried over.
      r->created = RecordList->At(RecordList->FindIndex(op.note)).created;
      db.UpdateNote(*r);
      break;
    }
    case DeleteNote:
      db.SelectCategory(op.category);
      db.DeleteNote(op.note, false);
      break;
    case MoveNote:
      db.SelectCategory(op.category);
      db.MoveNote(op.note, op.target);
      break;
    case AddCategory:
      db.AddCategory(ToRecord(op.header).get());
      break;
    case ChangeCategory: {
      NoteCategory c;
      // Starts from the listed category so that its id and note list stay, then replaces the three
      // fields that Apply changes as well.
      c.CopyFrom(CategoryList->At(CategoryList->FindIndex(op.category)));
      c.caption = StringXP<char16_t>(op.header.caption);
      c.description = StringXP<char16_t>(op.header.description);
      c.colour = op.header.colour;
      db.UpdateCategory(c);
      break;
    }
    case DeleteCategory:
      db.DeleteCategory(op.category);
      break;
  }
}

// Makes random content and operations from one generator. Every choice draws from rng in turn, so
// adding or removing a draw changes all that follows for a given seed.
class Planner {
 public:
  explicit Planner(uint32_t seed) : rng(seed) {}
  // Gives 0 to n - 1. For n = 0 it returns 0 without a draw, which avoids a division by zero.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng() % n); }

  // Takes one draw from rng and stretches it with a cheap generator, so long texts cost little.
  // The length is exact and counted in UTF-16 units, so 200,000 units are 400,000 bytes.
  std::u16string Text(size_t units) {
    std::u16string t;
    t.reserve(units);
    uint32_t x = static_cast<uint32_t>(rng());
    while (t.size() < units) {
      x = x * 1103515245u + 12345u;
      t += static_cast<char16_t>((x >> 24) % 9 == 0 ? u' ' : u'a' + (x >> 16) % 26);
    }
    return t;
  }
  // Mostly small notes with a few huge ones: 70% have 100 to 5,099 units, 25% have 5,000 to 39,999
  // and 5% have 40,000 to 199,999.
  size_t TextUnits() {
    const uint32_t r = Below(100);
    if (r < 70) return 100 + Below(5000);
    if (r < 95) return 5000 + Below(35000);
    return 40000 + Below(160000);
  }
  // The digit k names the picture, so it must stay below 10. The size is never 0: 85% have 1 to
  // 40,000 bytes, the others 40,000 to 299,999.
  Picture MakePicture(uint32_t k) {
    Picture p;
    p.name = std::u16string(1, static_cast<char16_t>(u'0' + k)) + u".jpg";
    const size_t n = Below(100) < 85 ? 1 + Below(40000) : 40000 + Below(260000);
    p.bytes.resize(n);
    uint32_t x = static_cast<uint32_t>(rng());
    for (size_t i = 0; i < n; ++i) {
      x = x * 1664525u + 1013904223u;
      // Takes the top byte, since the low bits of such a generator repeat after short periods.
      // Varied bytes make misplaced or stale blocks show up in the comparison.
      p.bytes[i] = static_cast<unsigned char>(x >> 24);
    }
    return p;
  }
  Note MakeNote() {
    Note n;
    n.title = u"note " + Text(4 + Below(20));
    n.text = Text(TextUnits());
    const uint32_t pictures = Below(4);
    for (uint32_t k = 0; k < pictures; ++k) n.pictures.push_back(MakePicture(k));
    return n;
  }
  Category MakeCategory() {
    Category c;
    c.caption = u"cat " + Text(3 + Below(12));
    c.description = Text(Below(300));
    c.colour = static_cast<uint32_t>(rng()) & 0xFFFFFF;
    return c;
  }

  // A random operation that fits the model (which it then changes).
  Op Next(Model& m) {
    // Estimates the live content, with two bytes for each text unit. Above 40 notes or 6 MB the
    // book counts as crowded: adds stop and deletes become likelier, so the book stays of a size
    // that can be compared in every cycle.
    size_t bytes = 0;
    for (const auto& n : m.notes) {
      bytes += 2 * n.second.text.size();
      for (const Picture& p : n.second.pictures) bytes += p.bytes.size();
    }
    const bool crowded = m.notes.size() > 40 || bytes > (6u << 20);
    Op op;
    for (;;) {
      const uint32_t r = Below(100);
      // Keeps at least two categories, so that a move has somewhere to go; an empty model
      // therefore starts with two category adds. Above that, 3 draws in 100 add one, up to six.
      if (m.categories.size() < 2 || (r < 3 && m.categories.size() < 6)) {
        op.kind = AddCategory;
        op.header = MakeCategory();
        break;
      }
      const Category& c = m.categories[Below(static_cast<uint32_t>(m.categories.size()))];
      if (r < 6) {
        op.kind = ChangeCategory;
        op.category = c.id;
        op.header = MakeCategory();
        break;
      }
      // Unless the book is crowded, only a category with fewer than six notes may go, so that one
      // rare draw does not empty much of the book.
      if (r < 8 && m.categories.size() > 2 && (crowded || c.ids.size() < 6)) {
        op.kind = DeleteCategory;
        op.category = c.id;
        break;
      }
      // In a book that is not crowded, draws up to 39 that get here add a note, 40 to 54 delete,
      // 55 to 64 move and 65 to 99 update. An empty category can only be given a note.
      if (c.ids.empty() || (!crowded && r < 40)) {
        // A crowded book takes no adds, so another category is drawn. This ends, because a crowded
        // book has notes in some category.
        if (crowded) continue;
        op.kind = AddNote;
        op.category = c.id;
        op.content = MakeNote();
        break;
      }
      const uint32_t id = c.ids[Below(static_cast<uint32_t>(c.ids.size()))];
      op.note = id;
      op.category = c.id;
      // When crowded, the wider delete range swallows the move range below, which leaves only
      // deletes and updates from here on.
      if (r < (crowded ? 70u : 55u)) {
        op.kind = DeleteNote;
        break;
      }
      if (r < 65) {
        op.kind = MoveNote;
        // Draws until the target differs from the source, which ends because there are at least
        // two categories here.
        do op.target = m.categories[Below(static_cast<uint32_t>(m.categories.size()))].id;
        while (op.target == c.id);
        break;
      }
      op.kind = UpdateNote;
      // A copy is edited and then stored whole in the operation; the model itself changes only in
      // Apply.
      Note n = m.notes[id];
      const uint32_t how = Below(4);
      if (how == 0) {  // grow
        n.text += Text(TextUnits());
        // Pictures are added and removed only at the end, so the count is also the next free digit
        // for a name.
        if (n.pictures.size() < 3) n.pictures.push_back(MakePicture(static_cast<uint32_t>(n.pictures.size())));
      } else if (how == 1) {  // shrink
        // A text of 3,000 units becomes 1,000, so the record has to give up space.
        n.text.resize(n.text.size() / 3);
        if (!n.pictures.empty()) n.pictures.pop_back();
      } else if (how == 2 && !n.pictures.empty()) {  // a picture alone
        Picture& p = n.pictures[Below(static_cast<uint32_t>(n.pictures.size()))];
        // Flips bytes at random steps of 1 to 64 and leaves the size alone. The mask is not 0 and
        // byte 0 is always hit, so the picture really changes.
        for (size_t i = 0; i < p.bytes.size(); i += 1 + Below(64)) p.bytes[i] ^= 0xA5;
      } else {  // the title and a few words
        n.title = u"renamed " + Text(5);
        n.text.insert(n.text.size() / 2, Text(1 + Below(40)));
      }
      op.content = n;
      break;
    }
    // Applied at once, so that the next operation of the plan is chosen for the state this one
    // leaves.
    Apply(m, op);
    return op;
  }

  std::mt19937_64 rng;
};

// The child: writes left before it kills itself in a large write (-1: never).
long selfKillAt = -1;

void KillInsideLargeWrite(int fd, int64_t offset, const void* data, size_t n) {
  // Only writes of 8,192 bytes or more are counted down. With selfKillAt = 2 two large writes pass
  // and the third goes on to the kill below.
  if (n < 8192 || selfKillAt < 0 || selfKillAt-- > 0) return;
  // Puts the first half in place and dies before the rest, which leaves a torn write that a kill
  // from outside would rarely hit. Exit code 4 tells the parent that even this half failed.
  if (pwrite(fd, data, n / 2, static_cast<off_t>(offset)) < 0) _exit(4);
  raise(SIGKILL);
}

// The rows of the table of what a kill may leave.
enum Finding {
  // The values index kFindingNames, and FindingCount must stay last, as it bounds the loop that
  // prints the table.
  LostEarlierNote,
  MixedNote,
  UnreadableNote,
  ListedButMissing,
  HalfMoved,
  Unlisted,
  LaterOpFailed,
  OtherDifference,
  FindingCount
};
const char* const kFindingNames[] = {
    "notes saved earlier, lost later",
    "a note being saved read back mixed",
    "a note being saved left unreadable",
    "a category listing a note that no longer exists",
    "a note half-moved (two tabs, or the wrong category)",
    "records no category lists, or damaged records in a whole-book search",
    "a later operation failing",
    "any other difference from before-or-after",
};

// What the reopened book holds, read record by record.
struct Actual {
  std::map<uint32_t, std::vector<uint32_t>> listed;  // category -> ids
  std::map<uint32_t, std::string> notes;             // readable listed notes
  // damaged gathers ids from the category reads and from the search; searched holds what the
  // whole-book search found.
  std::set<uint32_t> damaged, searched;
  std::map<uint32_t, uint32_t> noteCategory;
};

Actual ReadBook(DBScriv& db) {
  Actual a;
  for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
    const NoteCategory& c = CategoryList->At(i);
    a.listed[c.id] = c.noteIds;
    db.SelectCategory(c.id);
    for (const auto& d : db.DamagedRecords()) a.damaged.insert(d.id);
    for (uint32_t k = 0; k < RecordList->Count(); ++k) {
      // Keyed by id, so a note that two categories show keeps only the last reading; the double
      // entry is still seen in listed.
      a.notes[RecordList->At(k).id] = bookimage::NoteText(RecordList->At(k));
      a.noteCategory[RecordList->At(k).id] = RecordList->At(k).categoryId;
    }
  }
  // Run after the loop over categories, as the search puts its own results into RecordList.
  db.FindNotes(SearchNote());
  for (const auto& d : db.DamagedRecords()) a.damaged.insert(d.id);
  for (uint32_t id : RecordList->GetIds()) a.searched.insert(id);
  return a;
}

// Sorts a difference into the rows of the table.
std::set<Finding> Classify(const Actual& a, const Model& before, const Model& after, const Op* inFlight) {
  std::set<Finding> f;
  // The id of the one note allowed to be in between. An add has no id in its operation, but it is
  // the newest record of the after state. For category operations, or with nothing in flight, it
  // is 0.
  const uint32_t flying = inFlight && (inFlight->kind == UpdateNote || inFlight->kind == MoveNote ||
                                       inFlight->kind == DeleteNote)
                              ? inFlight->note
                              : (inFlight && inFlight->kind == AddNote ? after.noteRecords : 0);
  for (const auto& n : before.notes) {
    if (n.first == flying) continue;
    auto it = a.notes.find(n.first);
    const auto later = after.notes.find(n.first);
    const bool asBefore = it != a.notes.end() && it->second == bookimage::NoteText(*ToRecord(n.second));
    const bool asAfter = later != after.notes.end() && it != a.notes.end() &&
                         it->second == bookimage::NoteText(*ToRecord(later->second));
    // A note may be gone only if the operation in flight removes it, as when its category is
    // deleted. Otherwise it must read exactly as before or after.
    const bool goneAfter = later == after.notes.end() && it == a.notes.end();
    if (!asBefore && !asAfter && !goneAfter) f.insert(LostEarlierNote);
  }
  if (flying) {
    auto it = a.notes.find(flying);
    const auto b = before.notes.find(flying), c = after.notes.find(flying);
    // Unreadable goes before mixed. A note that reads well is mixed only if it matches neither its
    // old nor its new text; a state in which the note does not exist matches nothing.
    if (a.damaged.count(flying)) f.insert(UnreadableNote);
    else if (it != a.notes.end() && (b == before.notes.end() || it->second != bookimage::NoteText(*ToRecord(b->second))) &&
             (c == after.notes.end() || it->second != bookimage::NoteText(*ToRecord(c->second))))
      f.insert(MixedNote);
  }
  std::map<uint32_t, int> listings;
  for (const auto& c : a.listed)
    for (uint32_t id : c.second) {
      ++listings[id];
      // notes and noteCategory are filled together, so at() finds an entry once the first test has
      // passed.
      if (!a.notes.count(id)) f.insert(ListedButMissing);
      else if (a.noteCategory.at(id) != c.first) f.insert(HalfMoved);
    }
  // Counts listings over all categories, so an id seen twice is a move that added the note to one
  // list without taking it from the other.
  for (const auto& l : listings)
    if (l.second > 1) f.insert(HalfMoved);
  for (uint32_t id : a.searched)
    if (!listings.count(id)) f.insert(Unlisted);
  // A damaged record counts here even if it is the one in flight, so it can raise two rows at
  // once.
  if (!a.damaged.empty()) f.insert(Unlisted);
  // Reached, for example, when only a caption or the order of a list differs.
  if (f.empty()) f.insert(OtherDifference);
  return f;
}

class KillCampaign : public BookTest {};

TEST_F(KillCampaign, KilledOperationsAreAllOrNothing) {
  // The time is checked only between cycles, so the last one may run over.
  const double seconds =
      std::getenv("SCRIV_CAMPAIGN_SECONDS") ? std::atof(std::getenv("SCRIV_CAMPAIGN_SECONDS")) : 40;
  // The seed is printed at the end. It repeats the random draws, but not the whole run: where a
  // kill lands depends on timing, and later plans depend on the state it left.
  const uint32_t seed = std::getenv("SCRIV_KILL_SEED") ? static_cast<uint32_t>(std::atoi(std::getenv("SCRIV_KILL_SEED")))
                                                        : static_cast<uint32_t>(std::random_device()());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  Planner planner(seed);
  Model model;
  std::map<Finding, int> table;
  int cycles = 0, killsInFlight = 0, killsInWrites = 0, finishedPlans = 0, endedBefore = 0, endedAfter = 0;
  int ops = 0;
  double msPerOp = 3.0;
  std::string firstProblem;
  while (std::chrono::steady_clock::now() < end && firstProblem.empty()) {
    // Plan a few operations on a copy of the model.
    std::vector<Op> plan;
    // states[i] is the model after i operations, so a plan of 4 has 5 states, and after a kill
    // only states[done] and states[done + 1] are allowed.
    std::vector<Model> states{model};
    const size_t length = 1 + planner.Below(6);
    for (size_t i = 0; i < length; ++i) {
      Model next = states.back();
      plan.push_back(planner.Next(next));
      states.push_back(next);
    }
    const bool selfKill = planner.Below(100) < 30;
    const long killAt = selfKill ? static_cast<long>(planner.Below(4)) : -1;
    // The delay spans the expected run time plus one more operation's worth for opening and
    // closing the book. At 3 ms and a plan of 4 it is anywhere from 0 to just under 15 ms.
    const auto delay = std::chrono::microseconds(
        static_cast<long>(planner.Below(static_cast<uint32_t>(1000.0 * msPerOp * (static_cast<double>(length) + 1)))));
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    // Empties the stdio buffers first, or the child would inherit a copy of pending output.
    fflush(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipefd[0]);
      selfKillAt = killAt;
      // Set after the fork, so only the child carries the hook and the parent's own writes stay
      // whole.
      if (killAt >= 0) storestream::BeforeWrite = KillInsideLargeWrite;
      try {
        DBScriv db{StringXP<char>(book.c_str())};
        CurrentDB = &db;
        for (uint32_t i = 0; i < plan.size(); ++i) {
          RunOp(db, plan[i]);
          // Reported only once the operation has returned. A kill between the two leaves a
          // finished operation unreported, which the parent accepts as the after state.
          if (write(pipefd[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(6);
        }
        CurrentDB = nullptr;
      } catch (...) {
        _exit(5);
      }
      // Leaves without running exit handlers or static destructors, which belong to the parent's
      // test run.
      _exit(0);
    }
    // Without this the parent would hold a write end itself, and the read loop below would never
    // see the end of the pipe.
    close(pipefd[1]);
    if (!selfKill) {
      std::this_thread::sleep_for(delay);
      // A child that has already finished stays a zombie until waitpid, so the signal cannot reach
      // another process and the status still shows a normal exit.
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Reading after the wait is enough: at most six reports of 4 bytes fit in the pipe, so the
    // child never blocks on it. The last index read plus one is the number finished.
    uint32_t done = 0, index;
    while (read(pipefd[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) done = index + 1;
    close(pipefd[0]);
    ++cycles;
    ops += static_cast<int>(done);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ++finishedPlans;
      // A slow running average that keeps the kill delays matched to the machine. From 3.0, a plan
      // of 3 that took 16 ms counts as 4 ms each and gives 3.1.
      msPerOp = 0.9 * msPerOp + 0.1 * ms / static_cast<double>(length + 1);
    } else if (WIFEXITED(status)) {
      ++table[LaterOpFailed];
      firstProblem = "a child's operation " + std::string(kKindNames[plan[done].kind]) + " failed (exit " +
                     std::to_string(WEXITSTATUS(status)) + ")";
    } else {
      // With every operation reported, the kill came while the book was being closed, and only the
      // last state is allowed.
      if (done < plan.size()) ++killsInFlight;
      if (selfKill) ++killsInWrites;
    }
    // Reopen (putting back what was in flight) and compare.
    Open();
    const std::string shown = bookimage::BookText(*CurrentDB);
    const std::string asBefore = Shows(states[done]);
    if (shown == asBefore) {
      // Goes on with the old record counts as well, so an add that was put back must not use up an
      // id, or the next added note would not match.
      model = states[done];
      if (done < plan.size()) ++endedBefore;
    } else if (done < plan.size() && shown == Shows(states[done + 1])) {
      model = states[done + 1];
      ++endedAfter;
    } else {
      // Reads the book again in detail while it is still open, to sort the difference into rows.
      const Actual a = ReadBook(*CurrentDB);
      const Op* flying = done < plan.size() ? &plan[done] : nullptr;
      // With nothing in flight there is no later state, so min makes before and after the same
      // one.
      for (Finding f : Classify(a, states[done], states[std::min(done + 1, static_cast<uint32_t>(plan.size()))], flying))
        ++table[f];
      // Keeps the message of a child that failed in this same cycle, as that came first.
      if (firstProblem.empty())
        firstProblem = "cycle " + std::to_string(cycles) + ", " + std::to_string(done) + " of " +
                       std::to_string(plan.size()) + " finished" +
                       (flying ? std::string(", in flight: ") + kKindNames[flying->kind] : std::string()) +
                       "\nshown:\n" + shown + "expected:\n" + asBefore;
    }
    // The next child opens the same book for itself, so the parent lets go of it before the fork.
    Close();
  }
  std::cout << "kill campaign (seed " << seed << "): " << cycles << " cycles, " << ops << " operations finished, "
            << killsInFlight << " kills with an operation in flight (" << endedBefore << " put back, " << endedAfter
            << " finished), " << killsInWrites << " kills inside a large write, " << finishedPlans
            << " children not killed\n";
  // Indexing the map makes a 0 for a row that was never hit, so the table is always complete.
  for (int f = 0; f < FindingCount; ++f)
    std::cout << "  | " << kFindingNames[f] << " | " << table[static_cast<Finding>(f)] << " |\n";
  EXPECT_EQ(firstProblem, "");
  // A run in which no kill met an unfinished operation has proved nothing, so it fails as well.
  EXPECT_GT(killsInFlight, 0);
}

}  // namespace
