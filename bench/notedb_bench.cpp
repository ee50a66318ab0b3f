// notedb_bench: runs the same note-keeping work through DBScriv, SQLite and
// plain files on generated books and prints the time of each step with its
// ratio to SQLite; with --results it also writes the tables to a Markdown file.
//
//   notedb_bench [--results FILE] [--dir FOLDER] [--only NAME] [--fdatasync] [N ...]
//
// --fdatasync adds a DBScriv column whose every change ends with an
// fdatasync of the book's files (what durability against power loss would cost).
//
// N defaults to 1000 and 10000 notes. Each note has about 10 KB of HTML and
// 0 to 3 pictures of 100 KB; the book has 10 categories.
#include "bench/BenchBook.h"
#include "bench/DBScrivBook.h"
#include "bench/PlainFilesBook.h"
#include "bench/SqliteBook.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>

using namespace bench;

namespace {

const int kCategories = 10;
const char* kTextWord = "lanternfish";  // in the page of every 100th note
const char* kTitleWord = "Quasar";      // in the title of every 100th note

const char* kWords[] = {"note",  "garden", "river",  "winter", "letter", "paper",  "stone",  "window",
                        "лампа", "книга",  "берег",  "ветер",  "table",  "orange", "silver", "morning",
                        "cloud", "bridge", "кошка",  "дорога", "harbor", "violet", "meadow", "candle"};

class Generator {
 public:
  Generator() {
    std::mt19937 rng(12345);
    for (auto& p : pool_) {
      p.resize(100 * 1024);
      for (auto& b : p) b = static_cast<unsigned char>(rng());
    }
  }
  // Note number i (0-based) of a run; `extra` makes re-added notes differ.
  GenNote Make(int i, int extra = 0) const {
    GenNote n;
    n.category = i % kCategories;
    n.title = "Note " + std::to_string(i) + (extra ? " again" : "") + " " + kWords[i % 24];
    if (i % 100 == 50) n.title += std::string(" ") + kTitleWord;
    std::string body;
    std::uint32_t s = static_cast<std::uint32_t>(i * 2654435761u + static_cast<unsigned>(extra));
    while (body.size() < 10 * 1024 - 200) {
      body += "<p>";
      for (int w = 0; w < 12; ++w) {
        s = s * 1103515245u + 12345u;
        body += kWords[(s >> 16) % 24];
        body += ' ';
      }
      body += "</p>\n";
    }
    if (i % 100 == 7) body.insert(body.size() / 2, std::string(" ") + kTextWord + " ");
    n.html = "<html><head><title>" + n.title + "</title></head><body>\n" + body;
    int pictures = i % 4;
    for (int k = 0; k < pictures; ++k) {
      n.html += "<img src=\"" + std::to_string(k) + ".jpg\">\n";
      n.pictures.push_back(Picture{std::to_string(k) + ".jpg", &pool_[(i + k) % 8]});
    }
    n.html += "</body></html>\n";
    return n;
  }
  Picture Extra() const { return Picture{"9.jpg", &pool_[3]}; }

 private:
  std::vector<unsigned char> pool_[8];
};

struct Figures {
  std::string name;
  double add = 0, openList = 0, update = 0, searchText = 0, searchTitle = 0, deleteReadd = 0, reopen = 0;
  std::uint64_t sizeBefore = 0, sizeAfter = 0;
  LoadTally listed, foundText, foundTitle;
};

Figures Run(BenchBook& book, const std::string& folder, int n, const Generator& gen) {
  Figures f;
  f.name = book.Name();
  Stopwatch w;

  // 1. Add N notes to 10 categories.
  w.Start();
  book.Create(folder, kCategories);
  w.Stop();
  for (int i = 0; i < n; ++i) {
    GenNote note = gen.Make(i);
    book.Prepare(note);
    w.Start();
    book.AddNote(note);
    w.Stop();
    if (i % 100 == 99) book.Trim();
  }
  f.add = w.Seconds();
  book.Close();
  f.sizeBefore = DiskUsage(folder);

  // 2. Open the book and list a category (N / 10 notes).
  w.Reset();
  w.Start();
  book.Open(folder);
  f.listed = book.ListCategory(0);
  w.Stop();
  f.openList = w.Seconds();

  // 3. Update one listed note: grow by a picture, then shrink by one.
  std::vector<std::uint64_t> shown = book.ShownIds();
  std::uint64_t target = shown.at(shown.size() / 2);
  w.Reset();
  w.Start();
  book.GrowNote(target, gen.Extra());
  book.ShrinkNote(target);
  w.Stop();
  f.update = w.Seconds();

  // 4. Search all notes for a word in the page and for a word in the title.
  w.Reset();
  w.Start();
  f.foundText = book.Search(kTextWord, false);
  w.Stop();
  f.searchText = w.Seconds();
  w.Reset();
  w.Start();
  f.foundTitle = book.Search(kTitleWord, true);
  w.Stop();
  f.searchTitle = w.Seconds();

  // 5. Delete 10% of the notes (listed ones, category by category) and add as
  //    many new ones; then re-open the book.
  w.Reset();
  int deleted = 0;
  for (int c = 0; c < kCategories; ++c) {
    book.ListCategory(c);  // puts the notes on show; not timed
    std::vector<std::uint64_t> ids = book.ShownIds();
    for (std::size_t k = 0; k < ids.size(); k += 10) {
      w.Start();
      book.DeleteNote(ids[k]);
      w.Stop();
      ++deleted;
    }
    book.Trim();
  }
  for (int i = 0; i < deleted; ++i) {
    GenNote note = gen.Make(i, 1);
    book.Prepare(note);
    w.Start();
    book.AddNote(note);
    w.Stop();
    if (i % 100 == 99) book.Trim();
  }
  f.deleteReadd = w.Seconds();
  book.Close();
  w.Reset();
  w.Start();
  book.Open(folder);
  w.Stop();
  f.reopen = w.Seconds();
  book.Close();
  f.sizeAfter = DiskUsage(folder);
  return f;
}

std::string Fmt(double v, const char* format = "%.3f") {
  char b[64];
  snprintf(b, sizeof b, format, v);
  return b;
}

std::string Ratio(double v, double base) { return base > 0 ? Fmt(v / base, "%.2f×") : "–"; }

std::string Table(int n, const std::vector<Figures>& all) {
  const Figures* sql = nullptr;
  for (auto& f : all)
    if (f.name == "SQLite") sql = &f;
  std::ostringstream o;
  o << "### N = " << n << " notes (" << n / kCategories << "-note categories)\n\n";
  o << "| step |";
  for (auto& f : all) o << " " << f.name << " |" << (sql && &f != sql ? " ratio |" : "");
  o << "\n|---|";
  for (auto& f : all) o << "---:|" << (sql && &f != sql ? "---:|" : "");
  o << "\n";
  auto row = [&](const char* label, double Figures::*m) {
    o << "| " << label << " |";
    for (auto& f : all) {
      o << " " << Fmt(f.*m) << " s |";
      if (sql && &f != sql) o << " " << Ratio(f.*m, sql->*m) << " |";
    }
    o << "\n";
  };
  row("1. add N notes", &Figures::add);
  row("2. open + list a category", &Figures::openList);
  row("3. update one note (grow, shrink)", &Figures::update);
  row("4a. search a word in the page", &Figures::searchText);
  row("4b. search a word in the title", &Figures::searchTitle);
  row("5a. delete + re-add 10%", &Figures::deleteReadd);
  row("5b. re-open", &Figures::reopen);
  auto size = [&](const char* label, std::uint64_t Figures::*m) {
    o << "| " << label << " |";
    for (auto& f : all) {
      o << " " << Fmt(static_cast<double>(f.*m) / 1048576.0, "%.1f") << " MB |";
      if (sql && &f != sql)
        o << " " << Ratio(static_cast<double>(f.*m), static_cast<double>(sql->*m)) << " |";
    }
    o << "\n";
  };
  size("size on disk after step 1", &Figures::sizeBefore);
  size("size on disk after step 5", &Figures::sizeAfter);
  o << "\nListed " << all[0].listed.notes << " notes (" << all[0].listed.bytes / 1048576 << " MB); found "
    << all[0].foundText.notes << " by page word, " << all[0].foundTitle.notes << " by title word.\n\n";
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

void WriteResults(const std::string& path, const std::string& tables) {
  // Everything from a "## Findings" heading on is kept as it stands.
  std::string keep;
  {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string old = ss.str();
    std::size_t at = old.find("\n## Findings");
    if (at != std::string::npos) keep = old.substr(at + 1);
  }
  char date[64];
  time_t now = time(nullptr);
  strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", gmtime(&now));
  std::ofstream out(path);
  out << "# Note database benchmark\n\n"
      << "Produced by `bench/run.sh` (the program `notedb_bench`) on " << date << ".\n\n"
      << "Machine: " << Machine() << ".\n\n"
      << "The same work runs three ways: through `DBScriv` (the book's `cat` and `notes` object stores), "
         "through SQLite (a notes table and a picture-blob table, WAL, synchronous=NORMAL, one "
         "transaction per call) and as plain files (a folder per note, every file written under a "
         "temporary name and renamed). Notes carry about 10 KB of HTML and 0 to 3 pictures of 100 KB "
         "(1.5 on average); the book has 10 categories. Listing and searching load the kept notes whole "
         "(title, page and pictures), as the note list on show holds them. Step 5 deletes every tenth "
         "note of each category from the list on show (putting each category on show is not timed), "
         "adds as many new notes, and re-opens the book. Times are wall-clock seconds with a warm "
         "page cache; a ratio is the figure divided by SQLite's.\n\n"
      << tables;
  if (!keep.empty()) out << keep;
}

}  // namespace

int main(int argc, char** argv) {
  std::string results, dir, only;
  bool withSync = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--results" && i + 1 < argc) results = argv[++i];
    else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--fdatasync") withSync = true;
    else if (a == "-h" || a == "--help") {
      std::cout << "usage: notedb_bench [--results FILE] [--dir FOLDER] [--only NAME] [--fdatasync] [N ...]\n";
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
  Generator gen;
  std::string tables;
  int status = 0;
  try {
    for (int n : sizes) {
      std::vector<Figures> all;
      std::vector<std::unique_ptr<BenchBook>> books;
      books.push_back(MakeDBScrivBook());
      if (withSync) books.push_back(MakeDBScrivBook(true));
      books.push_back(std::make_unique<SqliteBook>());
      books.push_back(std::make_unique<PlainFilesBook>());
      for (auto& b : books) {
        if (!only.empty() && b->Name() != only) continue;
        std::string folder = dir + "/book_" + std::to_string(n) + "_" + std::to_string(all.size());
        std::cout << "N = " << n << ": " << b->Name() << " ..." << std::flush;
        all.push_back(Run(*b, folder, n, gen));
        std::cout << " done\n";
        RemoveTree(folder);
      }
      for (auto& f : all) {
        if (f.listed.notes != all[0].listed.notes || f.listed.bytes != all[0].listed.bytes ||
            f.foundText.notes != all[0].foundText.notes || f.foundTitle.notes != all[0].foundTitle.notes) {
          std::cerr << "MISMATCH: " << f.name << " listed " << f.listed.notes << "/" << f.listed.bytes
                    << " found " << f.foundText.notes << "+" << f.foundTitle.notes << " against "
                    << all[0].name << " " << all[0].listed.notes << "/" << all[0].listed.bytes << " found "
                    << all[0].foundText.notes << "+" << all[0].foundTitle.notes << "\n";
          status = 3;
        }
      }
      std::string t = Table(n, all);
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
  if (status == 0 && !results.empty()) {
    WriteResults(results, tables);
    std::cout << "Wrote " << results << "\n";
  }
  return status;
}
