// notedb_bench: runs the same note-keeping work through DBScriv, SQLite (four set-ups) and
// plain files on generated books and prints the time of each step (median, min and max of
// several runs) with its ratio to SQLite; with --results it also writes the tables to a
// Markdown file.
//
//   notedb_bench [--results FILE] [--dir FOLDER] [--only NAME] [--runs R] [--fdatasync] [N ...]
//
// --fdatasync adds a DBScriv column whose every change ends with an fdatasync of the book's
// files (what durability against power loss would cost).
//
// N defaults to 1000 and 10000 notes, R to 5 runs. Each note has about 10 KB of HTML and
// 0 to 3 pictures of 100 KB; the book has 10 categories. The runs go round the back-ends
// (run 1 of each, then run 2 of each, ...), so that a change of the machine's load hits all
// alike.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "bench/BenchBook.h"
#include "bench/ChainWalk.h"
#include "bench/DBScrivBook.h"
#include "bench/NoteGenerator.h"
#include "bench/PlainFilesBook.h"
#include "bench/SqliteBook.h"
#include "platform/os/Heap.h"

using namespace bench;

namespace {

// A step shorter than this is repeated until its repetitions take this long in all.
const double kMinStepSeconds = 0.1;
// The largest "fs" of a store: its offsets are signed 32-bit numbers.
const double kFsLimit = 2147483647.0;

enum Step {
  kAdd,
  kList,
  kUpdate,
  kSearchText,
  kSearchTitle,
  kListCold,
  kSearchTextCold,
  kSearchTitleCold,
  kDeleteReadd,
  kReopen,
  kSteps
};
const char* const kStepNames[kSteps] = {
    "1. add N notes",
    "2. open + list a category",
    "3. update one note (grow, shrink)",
    "4a. search a word in the page",
    "4b. search a word in the title",
    "2c. open + list a category, cold",
    "4ac. open + page-word search, cold",
    "4bc. open + title-word search, cold",
    "5a. delete + re-add 10%",
    "5b. re-open",
};

struct Samples {
  std::vector<double> v;
  double Median() const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    std::size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  double Max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

struct Figures {
  std::string name;
  Samples step[kSteps];
  int repetitions[kSteps] = {};  // of the last run
  std::uint64_t sizeAfterAdd = 0, sizeAfterDelete = 0;
  std::uint64_t fsBytes = 0;  // DBScriv: the notes store's "fs" after step 1
  // DBScriv: the bare walks of bench/ChainWalk.h on its book, after step 4b.
  Samples walkToLists, copyListed;
  LoadTally listed, foundText, foundTitle;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs prepare (not timed) and step (timed) again and again until the steps took
// kMinStepSeconds in all; the time of one step. reps receives the number of repetitions.
double Repeat(const std::function<void()>& prepare, const std::function<void()>& step, int& reps) {
  double total = 0;
  reps = 0;
  do {
    prepare();
    double t0 = Now();
    step();
    total += Now() - t0;
    ++reps;
  } while (total < kMinStepSeconds);
  return total / reps;
}

// One run of every step on a new book of n notes in folder; the book is removed at the end.
void RunOnce(BenchBook& book, const std::string& folder, int n, const Generator& gen, Figures& f) {
  auto record = [&](Step s, double seconds) { f.step[s].v.push_back(seconds); };
  auto nothing = [] {};
  auto closeBook = [&] { book.Close(); };
  auto closeCold = [&] {
    book.Close();
    DropFromPageCache(folder);
  };

  // 1. Add N notes to 10 categories: each made from what the user typed, stored and kept on
  //    show; the notes on show are let go every 100 notes.
  std::vector<GenNote> notes;
  notes.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) notes.push_back(gen.Make(i));
  double t0 = Now();
  book.Create(folder, kCategories);
  for (int i = 0; i < n; ++i) {
    book.AddNote(notes[static_cast<std::size_t>(i)]);
    if (i % 100 == 99) book.Trim();
  }
  book.Trim();
  record(kAdd, Now() - t0);
  f.repetitions[kAdd] = 1;
  notes.clear();
  book.Close();
  f.sizeAfterAdd = DiskUsage(folder);
  f.fsBytes = FileLength(folder + "/notes/fs");

  // 2. Open the book and list a category (N / 10 notes).
  auto openList = [&] {
    book.Open(folder);
    book.ListCategory(0);
  };
  record(kList, Repeat(closeBook, openList, f.repetitions[kList]));
  f.listed = book.Tally();

  // 3. Update one listed note: grow by a picture, then shrink by one.
  std::vector<std::uint64_t> shown = book.ShownIds();
  const std::vector<std::uint64_t> listed = shown;
  std::uint64_t target = shown.at(shown.size() / 2);
  record(kUpdate, Repeat(nothing, [&] {
                           book.GrowNote(target, gen.Extra());
                           book.ShrinkNote(target);
                         },
                         f.repetitions[kUpdate]));

  // 4. Search all notes for a word in the page and for a word in the title.
  record(kSearchText, Repeat(nothing, [&] { book.Search(kTextWord, false); }, f.repetitions[kSearchText]));
  f.foundText = book.Tally();
  record(kSearchTitle, Repeat(nothing, [&] { book.Search(kTitleWord, true); }, f.repetitions[kSearchTitle]));
  f.foundTitle = book.Tally();

  // The least a title search and a listing must do on DBScriv's stored form on one thread,
  // timed here beside them (warm page cache, the book open).
  if (book.Name() == "DBScriv") {
    ChainWalk walk(folder + "/notes");
    int reps = 0;
    f.walkToLists.v.push_back(Repeat(nothing, [&] { walk.WalkToLists(); }, reps));
    f.copyListed.v.push_back(Repeat(nothing, [&] { walk.CopyWhole(listed); }, reps));
  }

  // 2c, 4ac, 4bc: the same with every file of the book dropped from the page cache first.
  record(kListCold, Repeat(closeCold, openList, f.repetitions[kListCold]));
  record(kSearchTextCold, Repeat(closeCold, [&] {
                                   book.Open(folder);
                                   book.Search(kTextWord, false);
                                 },
                                 f.repetitions[kSearchTextCold]));
  record(kSearchTitleCold, Repeat(closeCold, [&] {
                                    book.Open(folder);
                                    book.Search(kTitleWord, true);
                                  },
                                  f.repetitions[kSearchTitleCold]));

  // 5. Delete 10% of the notes (every tenth note of each category, from the list on show;
  //    putting each category on show is not timed) and add as many new ones; then re-open
  //    the book. The size is taken after the first round.
  double total = 0;
  int rounds = 0;
  do {
    book.Trim();
    double roundTime = 0;
    int deleted = 0;
    for (int c = 0; c < kCategories; ++c) {
      book.ListCategory(c);
      std::vector<std::uint64_t> ids = book.ShownIds();
      double t = Now();
      for (std::size_t k = 0; k < ids.size(); k += 10) {
        book.DeleteNote(ids[k]);
        ++deleted;
      }
      book.Trim();
      roundTime += Now() - t;
    }
    std::vector<GenNote> fresh;
    for (int i = 0; i < deleted; ++i) fresh.push_back(gen.Make(i, rounds + 1));
    double t = Now();
    for (int i = 0; i < deleted; ++i) {
      book.AddNote(fresh[static_cast<std::size_t>(i)]);
      if (i % 100 == 99) book.Trim();
    }
    book.Trim();
    roundTime += Now() - t;
    total += roundTime;
    if (rounds++ == 0) {
      book.Close();
      f.sizeAfterDelete = DiskUsage(folder);
      book.Open(folder);
    }
  } while (total < kMinStepSeconds);
  record(kDeleteReadd, total / rounds);
  f.repetitions[kDeleteReadd] = rounds;

  record(kReopen, Repeat(closeBook, [&] { book.Open(folder); }, f.repetitions[kReopen]));
  book.Close();
  RemoveTree(folder);
}

std::string Fmt(double v, const char* format) {
  char b[64];
  snprintf(b, sizeof b, format, v);
  return b;
}

// Seconds as milliseconds with three significant digits (or whole milliseconds).
std::string Ms(double seconds) {
  double ms = seconds * 1000;
  if (ms >= 100) return Fmt(ms, "%.0f");
  if (ms >= 10) return Fmt(ms, "%.1f");
  if (ms >= 1) return Fmt(ms, "%.2f");
  return Fmt(ms, "%.3f");
}

std::string Table(int n, int runs, const std::vector<Figures>& all) {
  const Figures* base = nullptr;
  for (auto& f : all)
    if (f.name == "SQLite normal") base = &f;
  std::ostringstream o;
  o << "### N = " << n << " notes (" << n / kCategories << "-note categories), " << runs << " runs\n\n";
  o << "Milliseconds: median (min–max).\n\n| step |";
  for (auto& f : all) o << " " << f.name << " |";
  o << "\n|---|";
  for (std::size_t i = 0; i < all.size(); ++i) o << "---:|";
  o << "\n";
  for (int s = 0; s < kSteps; ++s) {
    o << "| " << kStepNames[s] << " |";
    for (auto& f : all) {
      const Samples& x = f.step[s];
      o << " **" << Ms(x.Median()) << "** (" << Ms(x.Min()) << "–" << Ms(x.Max()) << ") |";
    }
    o << "\n";
  }
  auto size = [&](const char* label, std::uint64_t Figures::*m) {
    o << "| " << label << " |";
    for (auto& f : all) o << " " << Fmt(static_cast<double>(f.*m) / 1048576.0, "%.1f") << " MB |";
    o << "\n";
  };
  size("size on disk after step 1", &Figures::sizeAfterAdd);
  size("size on disk after one round of 5a", &Figures::sizeAfterDelete);
  o << "| repetitions per figure (last run) |";
  for (auto& f : all) {
    o << " ";
    for (int s = 0; s < kSteps; ++s) o << (s ? "/" : "") << f.repetitions[s];
    o << " |";
  }
  o << "\n\n";

  // Ratios of the medians.
  const Figures* dbscriv = nullptr;
  const Figures* plain = nullptr;
  for (auto& f : all) {
    if (f.name == "DBScriv") dbscriv = &f;
    if (f.name == "Plain files") plain = &f;
  }
  std::vector<const Figures*> sqlites;
  for (auto& f : all)
    if (f.name.compare(0, 6, "SQLite") == 0) sqlites.push_back(&f);
  if (dbscriv && !sqlites.empty()) {
    o << "Ratios of the medians (below 1: faster than SQLite):\n\n| step |";
    for (auto* q : sqlites) o << " DBScriv ÷ " << q->name << " |";
    if (plain && base) o << " Plain files ÷ SQLite normal |";
    o << "\n|---|";
    for (std::size_t i = 0; i < sqlites.size() + (plain && base ? 1 : 0); ++i) o << "---:|";
    o << "\n";
    auto ratio = [](double a, double b) { return b > 0 ? Fmt(a / b, "%.2f×") : std::string("–"); };
    for (int s = 0; s < kSteps; ++s) {
      o << "| " << kStepNames[s] << " |";
      for (auto* q : sqlites) o << " " << ratio(dbscriv->step[s].Median(), q->step[s].Median()) << " |";
      if (plain && base) o << " " << ratio(plain->step[s].Median(), base->step[s].Median()) << " |";
      o << "\n";
    }
    o << "\n";
  }
  const Figures& first = all[0];
  o << "Listed " << first.listed.notes << " notes (" << first.listed.bytes / 1048576 << " MB); found "
    << first.foundText.notes << " by page word, " << first.foundTitle.notes << " by title word.";
  if (dbscriv && dbscriv->fsBytes > 0) {
    double perNote = static_cast<double>(dbscriv->fsBytes) / n;
    o << " DBScriv's notes store `fs` held " << Fmt(static_cast<double>(dbscriv->fsBytes) / 1048576.0, "%.1f")
      << " MB after step 1, " << Fmt(perNote / 1024.0, "%.1f") << " KB a note: the 2 GiB limit of `fs` is "
      << "reached at about " << Fmt(kFsLimit / perNote, "%.0f") << " notes of this size.";
  }
  if (dbscriv && !dbscriv->walkToLists.v.empty()) {
    const Samples& w = dbscriv->walkToLists;
    const Samples& c = dbscriv->copyListed;
    o << "\n\nThe least DBScriv's stored form allows on one thread (`bench/ChainWalk.cpp`, on the same book "
         "after step 4b, warm cache; DBScriv reads long lists and searches on several): following every "
         "note's chain as far as its text-and-number list, with each header's class, fill and back link "
         "checked, as a title-word search must, took **"
      << Ms(w.Median()) << "** ms (" << Ms(w.Min()) << "–" << Ms(w.Max())
      << "; loading the found notes comes on top); following the chains of the listed category's notes and "
         "copying their data into buffers already in use, as a listing must, took **"
      << Ms(c.Median()) << "** ms (" << Ms(c.Min()) << "–" << Ms(c.Max()) << "; opening the book comes on top).";
  }
  o << "\n\n";
  return o.str();
}

std::string Machine() {
  struct utsname u;
  uname(&u);
  std::ostringstream o;
  o << u.machine << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " processors (nproc), "
    << sysconf(_SC_PHYS_PAGES) * (sysconf(_SC_PAGESIZE) / 1024) / 1048576 << " GB memory, " << u.sysname << " "
    << u.release;
  return o.str();
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  in >> one >> five >> fifteen;
  return Fmt(one, "%.1f") + " / " + Fmt(five, "%.1f") + " / " + Fmt(fifteen, "%.1f");
}

void WriteResults(const std::string& path, const std::string& tables, const std::string& run) {
  // Every section from the first "## " heading on (window and start-up figures, findings) is
  // kept as it stands.
  std::string keep;
  {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string old = ss.str();
    std::size_t at = old.find("\n## ");
    if (at != std::string::npos) keep = old.substr(at + 1);
  }
  char date[64];
  time_t now = time(nullptr);
  strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", gmtime(&now));
  std::ofstream out(path);
  out << "# Benchmark results\n\n"
      << "Note database figures produced by `bench/run.sh` (the program `notedb_bench`) on " << date << ".\n\n"
      << "Machine: " << Machine() << ". " << run << "\n\n"
      << "The same work runs through `DBScriv` (the book's `cat` and `notes` object stores), through "
         "SQLite (a notes table and a picture-blob table) and as plain files (a folder per note, every "
         "file written under a temporary name and renamed). SQLite runs as a competent user sets it up: "
         "every statement (BEGIN and COMMIT too) prepared once when the book opens and reused, WAL, one "
         "transaction per call, the pictures of the listed or found notes fetched in one query. It runs "
         "in four columns: `synchronous=NORMAL` (it syncs at checkpoints) and `synchronous=OFF` (it never "
         "syncs, as DBScriv and the plain files never do), each without and with `mmap_size` "
         "(2 GB, the whole book).\n\n"
         "Each back-end does what a user waits for. Adding: the note is made in the back-end's own "
         "memory from what the user typed and the picture files (for DBScriv UTF-16 texts and byte "
         "blocks, for the others UTF-8 strings and byte vectors), stored, and kept among the notes on "
         "show, as the windows show a new note next (every back-end keeps the note it made, without "
         "a copy: DBScriv is handed it as the new-note dialog hands it over); the notes on show are let "
         "go every 100 notes (DBScriv's `RecordList->Clear()`), inside the timer. Listing and searching load the kept notes "
         "whole (title, page and pictures) into the notes on show, as `RecordList` holds them; the "
         "benchmark's check of what was loaded runs outside the timer. DBScriv reads a long list or "
         "search on several threads, as in the program; SQLite and the plain files read on one. The "
         "whole process, every back-end alike, runs with Scrivalon's heap settings "
         "(`platform::KeepFreedMemoryForNextLists`: memory freed at the top of a heap is kept up to "
         "64 MB, blocks under 4 MB come from the heap).\n\n"
         "Notes carry about 10 KB of HTML and 0 to 3 pictures of 100 KB (1.5 on average); the book has "
         "10 categories. Each run builds a new book; the runs go round the back-ends (run 1 of each, "
         "then run 2 of each, ...). Every figure is the median of the runs, with the smallest and "
         "largest beside it; a step that takes under 100 ms is repeated within a run until its "
         "repetitions take 100 ms, and the run's figure is their mean. The steps run with a warm page "
         "cache except 2c, 4ac and 4bc: before each of these the book is closed, every file of the "
         "book is written out and dropped from the page cache (`posix_fadvise(POSIX_FADV_DONTNEED)`), "
         "and the timed step opens the book and lists or searches (on this virtual machine the host "
         "may still hold the blocks, so \"cold\" means the guest's page cache only). Step 5a deletes "
         "every tenth note of each category from the list on show (putting each category on show is "
         "not timed) and adds as many new notes; 5b re-opens the book.\n\n"
      << tables;
  if (!keep.empty()) out << keep;
}

std::vector<std::unique_ptr<BenchBook>> MakeBooks(const std::string& only, bool withSync) {
  std::vector<std::unique_ptr<BenchBook>> books;
  books.push_back(MakeDBScrivBook());
  if (withSync) books.push_back(MakeDBScrivBook(true));
  books.push_back(std::make_unique<SqliteBook>(false, false));
  books.push_back(std::make_unique<SqliteBook>(false, true));
  books.push_back(std::make_unique<SqliteBook>(true, false));
  books.push_back(std::make_unique<SqliteBook>(true, true));
  books.push_back(std::make_unique<PlainFilesBook>());
  if (!only.empty()) {
    std::vector<std::unique_ptr<BenchBook>> kept;
    for (auto& b : books)
      if (b->Name() == only) kept.push_back(std::move(b));
    books.swap(kept);
  }
  return books;
}

bool SameLoad(const LoadTally& a, const LoadTally& b) { return a.notes == b.notes && a.bytes == b.bytes; }

}  // namespace

int main(int argc, char** argv) {
  // The process runs with the heap settings of Scrivalon's own (every back-end alike).
  platform::KeepFreedMemoryForNextLists();
  std::string results, dir, only;
  bool withSync = false;
  std::vector<int> sizes;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--results" && i + 1 < argc) results = argv[++i];
    else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = atoi(argv[++i]);
    else if (a == "--fdatasync") withSync = true;
    else if (a == "-h" || a == "--help") {
      std::cout << "usage: notedb_bench [--results FILE] [--dir FOLDER] [--only NAME] [--runs R] [--fdatasync] [N ...]\n";
      return 0;
    } else {
      int n = atoi(a.c_str());
      if (n < 10) {
        std::cerr << "N must be at least 10: " << a << "\n";
        return 2;
      }
      sizes.push_back(n);
    }
  }
  if (runs < 1) {
    std::cerr << "--runs must be at least 1\n";
    return 2;
  }
  if (sizes.empty()) sizes = {1000, 10000};
  bool ownDir = dir.empty();
  if (ownDir) {
    char tmpl[] = "/tmp/notedb_bench_XXXXXX";
    if (!mkdtemp(tmpl)) {
      perror("mkdtemp");
      return 1;
    }
    dir = tmpl;
  }
  const double start = Now();
  const std::string loadBefore = LoadAverage();
  Generator gen;
  std::string tables;
  int status = 0;
  try {
    for (int n : sizes) {
      std::vector<std::unique_ptr<BenchBook>> books = MakeBooks(only, withSync);
      if (books.empty()) throw std::runtime_error("no back-end named " + only);
      std::vector<Figures> all(books.size());
      for (int r = 0; r < runs; ++r) {
        for (std::size_t b = 0; b < books.size(); ++b) {
          std::string folder = dir + "/book_" + std::to_string(n) + "_" + std::to_string(b);
          std::cout << "N = " << n << ", run " << r + 1 << "/" << runs << ": " << books[b]->Name() << " ..."
                    << std::flush;
          all[b].name = books[b]->Name();
          double t = Now();
          RunOnce(*books[b], folder, n, gen, all[b]);
          std::cout << " " << Fmt(Now() - t, "%.1f") << " s\n";
        }
      }
      for (auto& f : all) {
        if (!SameLoad(f.listed, all[0].listed) || !SameLoad(f.foundText, all[0].foundText) ||
            !SameLoad(f.foundTitle, all[0].foundTitle)) {
          std::cerr << "MISMATCH: " << f.name << " listed " << f.listed.notes << "/" << f.listed.bytes
                    << " found " << f.foundText.notes << "/" << f.foundText.bytes << " + " << f.foundTitle.notes
                    << "/" << f.foundTitle.bytes << " against " << all[0].name << " " << all[0].listed.notes << "/"
                    << all[0].listed.bytes << " found " << all[0].foundText.notes << "/" << all[0].foundText.bytes
                    << " + " << all[0].foundTitle.notes << "/" << all[0].foundTitle.bytes << "\n";
          status = 3;
        }
      }
      std::string t = Table(n, runs, all);
      std::cout << "\n" << t << std::flush;
      tables += t;
    }
  } catch (const std::exception& e) {
    std::cerr << "failed: " << e.what() << "\n";
    status = 1;
  } catch (const char* e) {
    std::cerr << "failed: " << e << "\n";
    status = 1;
  } catch (int code) {
    std::cerr << "failed with storage code " << code << "\n";
    status = 1;
  }
  if (ownDir) RemoveTree(dir);
  const std::string run = "The whole run took " + Fmt((Now() - start) / 60.0, "%.1f") +
                          " minutes; load average (1 / 5 / 15 min) " + loadBefore + " at the start and " +
                          LoadAverage() + " at the end.";
  std::cout << run << "\n";
  if (status == 0 && !results.empty()) {
    WriteResults(results, tables, run);
    std::cout << "Wrote " << results << "\n";
  }
  return status;
}
