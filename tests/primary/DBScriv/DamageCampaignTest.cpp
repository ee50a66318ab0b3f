// The damage campaign: a small sound book (notes deleted and added again, so
// that its free stacks hold history) is damaged in one store file per case
// (bit flips, truncation, zeroed or 0xFF headers, huge counts and lengths,
// cycles and cross links, stack entries naming live clusters, geometry,
// missing files), then opened, every category listed, the whole book
// searched, one note added and one deleted. Afterwards:
//  - opening, listing and searching changed no byte and made no file;
//  - every note the damage did not touch still has its clusters and its id
//    record byte for byte, and reads back as it was;
//  - a note reported added reads back whole, and no other category lists it;
//  - a listed id whose index record is torn is reported, not dropped.
// Cases come from seeds: the seeds of damage.corpus run first (each found a
// fault once), then new seeds until the time is up (SCRIV_CAMPAIGN_SECONDS,
// default 40). SCRIV_DAMAGE_SEED=<n> runs one seed and prints what it did.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "secondary/XFunc/ProgramFolder.h"
#include "tests/primary/DBScriv/BookImage.h"

using namespace bookimage;

namespace {

// The stores are opened with 666 data bytes per cluster, and each cluster in "fs" starts with a
// 16-byte header, so 666 + 16 = 682. Cluster offsets are multiples of this, and the damage and the
// checks below both rely on it.
const int64_t kCluster = 682;

// The text is a pure function of length and seed, so a note can be made again exactly. One step
// may add a letter and a space and so overshoot by one unit, which the final resize cuts off.
std::u16string Text(size_t units, uint32_t seed) {
  std::u16string s;
  uint32_t x = seed * 2654435761u + 1;
  while (s.size() < units) {
    x = x * 1103515245u + 12345u;
    s += static_cast<char16_t>(u'a' + (x >> 16) % 26);
    if ((x >> 8) % 7 == 0) s += u' ';
  }
  s.resize(units);
  return s;
}

// The caller owns the note. The title draws from seed + 7, so it does not simply repeat the start
// of the text; zero pictureBytes means no file is attached at all.
std::unique_ptr<RecordedNote> MakeNote(uint32_t category, uint32_t seed, size_t textUnits, size_t pictureBytes) {
  std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
  n->categoryId = category;
  n->title = StringXP<char16_t>(u"note " + Text(6, seed + 7));
  n->text = StringXP<char16_t>(u"<p>" + Text(textUnits, seed) + u"</p>");
  if (pictureBytes) {
    RecordedNote::File f;
    f.first = StringXP<char16_t>(u"0.png");
    f.second.Resize(static_cast<uint32_t>(pictureBytes));
    // The cast keeps the low eight bits: with seed 2 and i = 30 the sum is 62 + 210 = 272, which
    // is stored as 16.
    for (size_t i = 0; i < pictureBytes; ++i) f.second.Data()[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    n->files.push_back(f);
  }
  return n;
}

// The undamaged book as every case knows it: each case damages a copy of image and later compares
// the result with these maps. It must stay unchanged once built, since all cases share it.
struct Template {
  std::string root;   // its book folder
  Image image;        // "cat/..." and "notes/..." files
  std::map<uint32_t, std::vector<int64_t>> noteChains, categoryChains;
  std::map<uint32_t, std::string> notes;  // id -> NoteText of every stored note
  // Holds clusters of stored notes only, not of categories, so damage to the "cat" store has to
  // pick its offsets another way.
  std::vector<int64_t> liveClusters;
};

// Categories 1 and 2; notes of one to a dozen clusters, some with a
// picture; notes 3, 5 and 8 deleted and others added after them, so that the
// free stack's old entries name clusters that are live again.
Template MakeTemplate(const std::string& folder) {
  Template t;
  t.root = folder;
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/cat").c_str(), 0755);
  mkdir((folder + "/notes").c_str(), 0755);
  {
    // The database lives only inside this block, so it is destroyed before Take reads the files
    // further down.
    DBScriv db{StringXP<char>(folder.c_str())};
    for (const char16_t* caption : {u"first", u"second"}) {
      std::unique_ptr<NoteCategory> c(static_cast<NoteCategory*>(NewCategoryObject()));
      c->caption = StringXP<char16_t>(caption);
      db.AddCategory(c.get());
    }
    const size_t sizes[][2] = {{10, 0},   {300, 0},  {1500, 0}, {40, 900}, {2000, 0},  {100, 0},
                               {3000, 0}, {700, 1200}, {20, 0},  {5, 2500}, {1200, 0}};
    uint32_t seed = 1;
    for (const auto& s : sizes) {
      // Odd seeds go to category 2 and even ones to category 1: seed 1 gives 1 + 1 = 2, seed 2
      // gives 1 + 0 = 1.
      auto n = MakeNote(1 + seed % 2, seed, s[0], s[1]);
      db.AddNote(n.get());
      ++seed;
    }
    for (uint32_t id : {3u, 5u, 8u}) {
      // This relies on ids being handed out as 1, 2, 3 in the order of adding, so that id equals
      // seed here. Note 8 is then looked for in category 1 and notes 3 and 5 in category 2.
      db.SelectCategory(1 + id % 2);
      db.DeleteNote(id, false);
    }
    for (const auto& s : {std::pair<size_t, size_t>{400, 0}, {900, 600}, {2500, 0}, {30, 0}}) {
      auto n = MakeNote(1 + seed % 2, seed, s.first, s.second);
      db.AddNote(n.get());
      ++seed;
    }
    db.SelectCategory(1);
    // This deletion comes after the last addition, so the book also ends with a note whose space
    // nothing has taken over yet.
    db.DeleteNote(RecordList->At(RecordList->Count() / 2).id, false);
    for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
      db.SelectCategory(CategoryList->At(i).id);
      // RecordList is global and shows the selected category, hence the SelectCategory before each
      // pass. The texts kept here are what every untouched note must read back as.
      for (uint32_t k = 0; k < RecordList->Count(); ++k) t.notes[RecordList->At(k).id] = NoteText(RecordList->At(k));
    }
  }
  for (const auto& f : Take(folder))
    if (f.first.compare(0, 4, "cat/") == 0 || f.first.compare(0, 6, "notes/") == 0) t.image.insert(f);
  t.noteChains = Chains(t.image, "notes");
  t.categoryChains = Chains(t.image, "cat");
  // Chains can still report ids of deleted notes. They are dropped because nothing promises that
  // their clusters survive, and so that liveClusters names only clusters in use.
  for (auto it = t.noteChains.begin(); it != t.noteChains.end();) {
    if (!t.notes.count(it->first)) {
      it = t.noteChains.erase(it);
      continue;
    }
    t.liveClusters.insert(t.liveClusters.end(), it->second.begin(), it->second.end());
    ++it;
  }
  return t;
}

// Ranges are half-open byte offsets in the undamaged file. They decide which records are excused
// from the checks, so each change to bytes that were there before must be recorded.
struct Damage {
  std::string file;  // "notes/fs", "cat/fsinf0", ...
  std::vector<std::pair<int64_t, int64_t>> ranges;  // bytes changed (also cut off)
  // Tells RunCase to put the template's file back before the final read-back. It is not set when
  // the file was removed, because Apply returns before reaching that branch.
  bool geometry = false;
  std::string what;
};

// A seed stands for the whole sequence of draws in Apply and RunCase. Adding, removing or moving a
// draw gives the seeds in damage.corpus different cases.
struct Rng {
  std::mt19937 g;
  explicit Rng(uint32_t seed) : g(seed) {}
  // Gives 0 to n - 1. For n = 0 it returns 0 without drawing, which avoids a division by zero on
  // empty files.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(g() % n); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
};

// The draws pick with Below(7), so a value added here is not used until those calls are changed
// too.
const uint32_t kHuge[] = {0x7FFFFFFCu, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x40000000u, 0xFFFFFFFCu, 0x00FFFFFFu};

// Picks a store, then a file, then a kind of damage, and changes only that one file of the image.
// The result may be no change at all, for instance when a field to overwrite lies past the end;
// d.ranges then stays empty.
Damage Apply(Rng& r, const Template& t, Image& image) {
  Damage d;
  const bool notes = r.Chance(75);
  const std::string store = notes ? "notes/" : "cat/";
  // Repeated names are weights: of 13 entries "fs" has 4, "fsinf0" and "xidbata" 3 each, and the
  // others 1 each.
  static const char* const kFiles[] = {"fs", "fs", "fs", "fs", "fsinf0", "fsinf0", "fsinf0", "xidbata",
                                       "xidbata", "xidbata", "xidrbata", "fsclsize", "xtdata"};
  const std::string name = kFiles[r.Below(sizeof kFiles / sizeof kFiles[0])];
  d.file = store + name;
  // This must be asked before image[d.file] on the next line, which creates an empty entry for a
  // missing file.
  const bool exists = image.count(d.file) != 0;
  Bytes& b = image[d.file];
  const int64_t size = static_cast<int64_t>(b.size());
  auto mark = [&](int64_t at, int64_t n) { d.ranges.push_back({at, at + n}); };
  // Writes nothing and marks nothing unless all four bytes lie inside the file, so callers may
  // pass offsets that a short file does not have.
  auto set32 = [&](int64_t at, uint32_t v) {
    if (at < 0 || at + 4 > static_cast<int64_t>(b.size())) return;
    Put32(b, static_cast<size_t>(at), v);
    mark(at, 4);
  };
  // The range must lie inside the file, as it is not clipped here. Two flips can hit the same bit
  // and cancel out; the byte stays marked, which only excuses a record that is in fact whole.
  auto flip = [&](int64_t from, int64_t n, int bits) {
    for (int i = 0; i < bits && n > 0; ++i) {
      const int64_t at = from + r.Below(static_cast<uint32_t>(n));
      b[static_cast<size_t>(at)] ^= static_cast<unsigned char>(1u << r.Below(8));
      mark(at, 1);
    }
  };
  // Clips the length to the end of the file and marks only what was written.
  auto fill = [&](int64_t at, int64_t n, unsigned char v) {
    n = std::min<int64_t>(n, static_cast<int64_t>(b.size()) - at);
    for (int64_t i = 0; i < n; ++i) b[static_cast<size_t>(at + i)] = v;
    if (n > 0) mark(at, n);
  };
  // Only ever shortens. The lost tail is marked, so records that reached into it count as touched.
  auto cut = [&](int64_t length) {
    if (length < size) {
      b.resize(static_cast<size_t>(length));
      mark(length, size - length);
    }
  };
  const uint32_t kind = r.Below(10);
  // If the file was not there to begin with, kind 0 goes on to the branches below and ends in
  // their default or zero case.
  if (kind == 0 && exists) {  // a missing store file
    image.erase(d.file);
    d.what = "removed";
    mark(0, size);
    // Return at once, because b refers to the entry just erased.
    return d;
  }
  if (name == "fs") {
    const int64_t clusters = size / kCluster;
    // The offset of a random whole cluster, for example 682 * 3 = 2046. The minimum of 1 gives
    // offset 0 when the file has none.
    const int64_t c = kCluster * r.Below(static_cast<uint32_t>(std::max<int64_t>(clusters, 1)));
    switch (kind) {
      case 1: d.what = "bit flips anywhere"; if (size) flip(0, size, 1 + r.Below(4)); break;
      case 2: d.what = "bit flips in a header"; if (size) flip(c, 16, 1 + r.Below(3)); break;
      case 3: d.what = "zeroed header"; if (size) fill(c, 16, 0); break;
      case 4: d.what = "0xFF header"; if (size) fill(c, 16, 0xFF); break;
      // Hits one of the header fields at 4, 8 or 12; the first field is left alone.
      case 5: d.what = "huge header field"; set32(c + 4 * (1 + r.Below(3)), kHuge[r.Below(7)]); break;
      case 6: {  // a cycle, or a cross link into another chain, made consistent or not
        d.what = "cycle or cross link";
        if (t.liveClusters.size() < 2) break;
        const int64_t from = t.liveClusters[r.Below(static_cast<uint32_t>(t.liveClusters.size()))];
        const int64_t to = t.liveClusters[r.Below(static_cast<uint32_t>(t.liveClusters.size()))];
        if (notes) {
          // The field at 8 takes the offset of the following cluster and the field at 4 that of
          // the one before. With both set the false link agrees in both directions, so checking
          // one against the other does not expose it. If from and to are equal, the cluster links
          // to itself.
          set32(from + 8, static_cast<uint32_t>(to));
          if (r.Chance(60)) set32(to + 4, static_cast<uint32_t>(from));
        } else {
          set32(c + 8, static_cast<uint32_t>(r.Below(static_cast<uint32_t>(std::max<int64_t>(clusters, 1))) * kCluster));
        }
        break;
      }
      // Half the cuts fall on a cluster boundary and leave only whole clusters, the rest fall
      // anywhere. Both draws can give the full size, and then nothing is cut.
      case 7: d.what = "truncated"; cut(r.Chance(50) ? kCluster * r.Below(static_cast<uint32_t>(clusters + 1)) : r.Below(static_cast<uint32_t>(size + 1))); break;
      case 8: {
        d.what = "garbage appended";
        const size_t n = 1 + r.Below(2000);
        // No range is marked, because bytes added after the old end change no stored record, so
        // every note must still survive.
        for (size_t i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(r.Below(256)));
        break;
      }
      default:  // a huge length inside a record: title or text length
        d.what = "huge length in a record";
        // The offset skips the 16 header bytes and then 20, 24 or 28 bytes of data. In a cluster
        // that does not begin a record, the same place falls inside later data instead.
        set32(c + 16 + 20 + 4 * r.Below(3), kHuge[r.Below(7)]);
        break;
    }
  } else if (name.compare(0, 5, "fsinf") == 0) {
    // The first four bytes hold the offset of the top entry of the free stack. A missing or too
    // short file counts as top 0, which is an empty stack.
    const uint32_t top = size >= 4 ? Get32(b, 0) : 0;
    auto live = [&]() -> uint32_t {
      // For categories no list of live clusters exists, so one of the first eight cluster offsets
      // is taken.
      if (!notes || t.liveClusters.empty()) return static_cast<uint32_t>(kCluster * r.Below(8));
      return static_cast<uint32_t>(t.liveClusters[r.Below(static_cast<uint32_t>(t.liveClusters.size()))]);
    };
    switch (kind) {
      case 1: d.what = "bit flips"; if (size) flip(0, size, 1 + r.Below(3)); break;
      case 2: d.what = "top moved"; set32(0, top + 4 * (1 + r.Below(4))); break;
      case 3: d.what = "huge top"; set32(0, kHuge[r.Below(7)]); break;
      case 4:
      case 5: {
        d.what = "live cluster pushed";
        // Imitates a regular push: the entry goes four bytes above the top, then the top moves to
        // it. With top = 8 the entry is written at 12 and the top becomes 12. The stack looks
        // sound but offers a cluster that a note still uses.
        const uint32_t at = top + 4;
        if (b.size() < at + 4) b.resize(at + 4);
        set32(at, live());
        set32(0, at);
        break;
      }
      // With a top below 4 there is no entry to overwrite, so the top is written as 0.
      case 6: d.what = "entry at the top made live"; if (top >= 4) set32(top, live()); else set32(0, 0); break;
      case 7: d.what = "truncated"; cut(r.Below(static_cast<uint32_t>(size + 1))); break;
      case 8: d.what = r.Chance(50) ? "zeroed" : "0xFF"; fill(0, size, d.what == "zeroed" ? 0 : 0xFF); break;
      default: {
        d.what = "odd entry pushed";
        const uint32_t at = top + 4;
        if (b.size() < at + 4) b.resize(at + 4);
        // Any number up to 1000 past the end of "fs", so mostly not a multiple of 682 and
        // sometimes outside the file.
        set32(at, static_cast<uint32_t>(r.Below(static_cast<uint32_t>(t.image.at(store + "fs").size() + 1000))));
        set32(0, at);
        break;
      }
    }
  } else if (name == "xidbata") {
    // Each id has a 16-byte record, and id n starts at 16 * (n - 1).
    const int64_t records = size / 16;
    const int64_t rec = 16 * r.Below(static_cast<uint32_t>(std::max<int64_t>(records, 1)));
    switch (kind) {
      case 1: d.what = "bit flips"; if (size) flip(0, size, 1 + r.Below(3)); break;
      // Takes off 1 to 15 bytes, so the last record is always left in part: 240 bytes become 225
      // to 239.
      case 2: d.what = "torn tail"; cut(std::max<int64_t>(0, size - 1 - r.Below(15))); break;
      case 3: d.what = "truncated"; cut(r.Below(static_cast<uint32_t>(size + 1))); break;
      case 4:
      case 5: {
        d.what = "first offset moved";
        // A live offset sends this id to a cluster that may belong to another note; the huge
        // values point it out of the file.
        const uint32_t v = notes && !t.liveClusters.empty() && r.Chance(70)
                               ? static_cast<uint32_t>(t.liveClusters[r.Below(static_cast<uint32_t>(t.liveClusters.size()))])
                               : kHuge[r.Below(7)];
        set32(rec, v);
        break;
      }
      case 6: d.what = "zeroed record"; fill(rec, 16, 0); break;
      case 7: d.what = "0xFF record"; fill(rec, 16, 0xFF); break;
      default: d.what = "id or node field"; set32(rec + 4 + 4 * r.Below(3), kHuge[r.Below(7)]); break;
    }
  } else if (name == "xidrbata") {
    // For an existing file kind 0 has already returned, so the first case is reached by kinds 4
    // and 8 only.
    switch (kind % 4) {
      case 0: d.what = "huge count"; set32(0, kHuge[r.Below(7)]); break;
      case 1: d.what = "truncated"; cut(r.Below(static_cast<uint32_t>(size + 1))); break;
      case 2: d.what = "bit flips"; if (size) flip(0, size, 1 + r.Below(3)); break;
      default: d.what = "0xFF"; fill(0, size, 0xFF); break;
    }
  } else if (name == "fsclsize") {
    d.geometry = true;
    static const uint32_t kBases[] = {667, 665, 32767, 333, 1332, 682, 1, 0, 0xFFFFFFFFu, 65535, 16};
    switch (kind % 4) {
      // The draw covers the 11 entries of kBases and must follow its length.
      case 0: d.what = "base"; set32(0, kBases[r.Below(11)]); break;
      case 1: d.what = "maximum class"; if (size >= 5) { b[4] = static_cast<unsigned char>(1 + r.Below(255)); mark(4, 1); } break;
      case 2: d.what = "length"; if (r.Chance(50)) cut(r.Below(5)); else b.push_back(0); break;
      default: d.what = "bit flips"; if (size) flip(0, size, 1 + r.Below(2)); break;
    }
  } else {  // xtdata: Scrivalon's stores have no names; damage is garbage in it
    d.what = "garbage names";
    const size_t n = 1 + r.Below(200);
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(r.Below(256)));
  }
  // Takes back the empty entry that image[d.file] created, so that the case does not gain a file
  // the template never had.
  if (!exists && b.empty()) image.erase(d.file);
  return d;
}

// Both ranges are half-open, so neighbours do not count: damage to bytes 682 to 685 touches the
// cluster at 682 but not the one at 0.
bool Overlaps(const Damage& d, int64_t from, int64_t to) {
  for (const auto& r : d.ranges)
    if (r.first < to && from < r.second) return true;
  return false;
}

// The template book is built once for the suite, and each case works on its own copy of the files
// in root + "/case".
class DamageCampaign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "/tmp/scriv-damage-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
    // Set before the first book is opened, so that the program's folder lies inside the temporary
    // one.
    ProgramFolder = root + "/";
    tmpl.reset(new Template(MakeTemplate(root + "/template")));
  }
  static void TearDownTestSuite() {
    tmpl.reset();
    const std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) std::cerr << "cannot remove " << root << "\n";
  }

  // Runs one case; returns what went wrong (empty when nothing did).
  std::string RunCase(uint32_t seed, bool verbose);

  static std::string root;
  static std::unique_ptr<Template> tmpl;
};

std::string DamageCampaign::root;
std::unique_ptr<Template> DamageCampaign::tmpl;

std::string DamageCampaign::RunCase(uint32_t seed, bool verbose) {
  const Template& t = *tmpl;
  const std::string book = root + "/case";
  mkdir(book.c_str(), 0755);
  mkdir((book + "/cat").c_str(), 0755);
  mkdir((book + "/notes").c_str(), 0755);
  Rng r(seed);
  Image image = t.image;
  const Damage d = Apply(r, t, image);
  Lay(book, image);
  std::ostringstream problems;
  if (verbose) std::cout << "seed " << seed << ": " << d.file << " " << d.what << "\n";

  // Records the damage touched: a cluster or the id record changed, or cut off.
  auto touchedIn = [&](const std::string& store, const std::map<uint32_t, std::vector<int64_t>>& chains) {
    // Only damage to "fs" or "xidbata" can excuse a record. For a damaged free stack, id stack,
    // geometry or name file the set stays empty, and every note must come through unharmed.
    std::set<uint32_t> touched;
    for (const auto& c : chains) {
      if (d.file == store + "/fs")
        for (int64_t at : c.second)
          if (Overlaps(d, at, at + kCluster)) touched.insert(c.first);
      if (d.file == store + "/xidbata" && Overlaps(d, 16 * int64_t(c.first - 1), 16 * int64_t(c.first)))
        touched.insert(c.first);
    }
    return touched;
  };
  const std::set<uint32_t> touched = touchedIn("notes", t.noteChains);
  const std::set<uint32_t> touchedCategories = touchedIn("cat", t.categoryChains);

  std::unique_ptr<DBScriv> db;
  uint32_t added = 0, deleted = 0, addedCategory = 0;
  std::string addedText;
  try {
    // Refusing to open a damaged book is a valid outcome. db then stays null, the steps that use
    // it are skipped, and the comparisons of bytes still run.
    db.reset(new DBScriv(StringXP<char>(book.c_str())));
    CurrentDB = db.get();
  } catch (...) {
  }
  if (db) {
    for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
      const NoteCategory c = CategoryList->At(i);
      try {
        db->SelectCategory(c.id);
      } catch (...) {
        continue;
      }
      // A listed id whose index record is torn is reported, not dropped.
      const auto ix = image.find("notes/xidbata");
      if (ix != image.end() && ix->second.size() % 16 != 0) {
        // The partial record belongs to the id after the last whole one: 230 bytes are 14 whole
        // records and 6 bytes over, so id 15 is torn.
        const uint32_t torn = static_cast<uint32_t>(ix->second.size() / 16 + 1);
        bool listed = false, reported = false, shown = false;
        for (uint32_t id : c.noteIds) listed = listed || id == torn;
        for (const auto& dr : db->DamagedRecords()) reported = reported || dr.id == torn;
        for (uint32_t id : RecordList->GetIds()) shown = shown || id == torn;
        // Being shown is as good as being reported; the fault is a listed id that appears in
        // neither place.
        if (listed && !reported && !shown) problems << "torn note " << torn << " dropped without a report; ";
      }
    }
    try {
      db->FindNotes(SearchNote());
    } catch (...) {
    }
  }
  // Opening, listing and searching change no byte and make no file.
  {
    // This comparison has to come before AddNote and DeleteNote, which are meant to write. It is
    // made against the damaged image, not the template, so an unasked repair counts as a change
    // too.
    Image now = Take(book);
    if (now != image) {
      for (const auto& f : now)
        if (!image.count(f.first) || image.at(f.first) != f.second) problems << "reading changed " << f.first << "; ";
      for (const auto& f : image)
        if (!now.count(f.first)) problems << "reading removed " << f.first << "; ";
    }
  }
  if (db) {
    if (CategoryList->Count() > 0) {
      // The draws go on from the same generator that made the damage, so the seed also fixes which
      // note is added and which is deleted.
      addedCategory = CategoryList->At(r.Below(CategoryList->Count())).id;
      auto n = MakeNote(addedCategory, seed, 800 + r.Below(2500), r.Chance(50) ? 500 + r.Below(2000) : 0);
      try {
        added = db->AddNote(n.get());
        // The id is filled in before the text is taken, so that addedText describes the note as it
        // will be read back.
        n->id = added;
        addedText = NoteText(*n);
      } catch (...) {
        // A refused addition is accepted: with added at 0 the later checks of the new note are
        // skipped, while the old notes are still checked.
        added = 0;
      }
      if (verbose) std::cout << "  added note " << added << " to category " << addedCategory << "\n";
      try {
        db->SelectCategory(CategoryList->At(r.Below(CategoryList->Count())).id);
        if (RecordList->Count() > 0) {
          const uint32_t victim = RecordList->At(r.Below(RecordList->Count())).id;
          if (verbose) std::cout << "  deleting note " << victim << "\n";
          db->DeleteNote(victim, false);
          // Set only after DeleteNote has returned. If it throws, deleted stays 0 and the victim
          // must still be whole like any other untouched note.
          deleted = victim;
        }
      } catch (...) {
      }
    }
    // The global pointer is cleared before the object goes, so it never points to a destroyed
    // database. The database is gone before Take reads the final state.
    CurrentDB = nullptr;
    db.reset();
  }

  // Untouched notes keep their clusters and id records byte for byte.
  const Image after = Take(book);
  auto bytesOf = [&](const Image& im, const std::string& f) -> const Bytes* {
    auto it = im.find(f);
    return it == im.end() ? nullptr : &it->second;
  };
  const Bytes* fs0 = bytesOf(t.image, "notes/fs");
  const Bytes* fs1 = bytesOf(after, "notes/fs");
  const Bytes* ix0 = bytesOf(t.image, "notes/xidbata");
  const Bytes* ix1 = bytesOf(after, "notes/xidbata");
  for (const auto& c : t.noteChains) {
    const uint32_t id = c.first;
    if (touched.count(id) || id == deleted) continue;
    // Clusters are compared at their old offsets, so moving an untouched note counts as losing it,
    // even if it would still read well. The size test comes first to keep std::equal inside the
    // file.
    for (int64_t at : c.second) {
      const size_t a = static_cast<size_t>(at);
      if (!fs1 || fs1->size() < a + kCluster || !std::equal(fs0->begin() + a, fs0->begin() + a + kCluster, fs1->begin() + a)) {
        problems << "note " << id << " lost its cluster at " << at << "; ";
        break;
      }
    }
    const size_t rec = 16 * (id - 1);
    if (!ix1 || ix1->size() < rec + 16 || !std::equal(ix0->begin() + rec, ix0->begin() + rec + 16, ix1->begin() + rec))
      problems << "note " << id << " lost its id record; ";
  }
  // ... and read back as they were; a damaged geometry is put right first
  // (nothing may have been written under it).
  if (d.geometry) {
    // The byte comparisons are already done, so putting this file back cannot hide a loss; it only
    // lets the notes be read with the right cluster size.
    const std::string g = d.file;
    WriteFile(book + "/" + g, t.image.at(g));
  }
  try {
    // A store opened afresh reads what is in the files, not what the closed database had in
    // memory.
    XContainer store(book + "/notes", 666);
    store.factory = NewNoteObject;
    for (const auto& n : t.notes) {
      if (touched.count(n.first) || n.first == deleted) continue;
      RecordedNote back;
      try {
        store.GetById(n.first, back);
        if (NoteText(back) != n.second) problems << "note " << n.first << " reads back changed; ";
      } catch (...) {
        problems << "note " << n.first << " no longer reads; ";
      }
    }
    // The deletion may have picked the very note just added, which then need not read.
    if (added && added != deleted) {
      RecordedNote back;
      try {
        store.GetById(added, back);
        if (NoteText(back) != addedText) problems << "added note " << added << " reads back changed; ";
      } catch (...) {
        problems << "added note " << added << " does not read; ";
      }
    }
  } catch (...) {
    // A notes store that does not open is excused only when the damage was in that store; damage
    // in "cat" must not reach it.
    if (d.file.compare(0, 6, "notes/") != 0) problems << "the notes store no longer opens; ";
  }
  // A new note is listed by its own category only.
  if (added) {
    try {
      XContainer cats(book + "/cat", 666);
      cats.factory = NewCategoryObject;
      for (uint32_t id = 1; id <= cats.Storage().Count(); ++id) {
        NoteCategory c;
        try {
          cats.GetById(id, c);
        } catch (...) {
          continue;
        }
        // A touched category is skipped because its damaged list may name the new id by chance,
        // without the addition having written it there.
        if (id == addedCategory || touchedCategories.count(id)) continue;
        for (uint32_t listed : c.noteIds)
          if (listed == added) problems << "new note " << added << " is also listed by category " << id << "; ";
      }
    } catch (...) {
    }
  }
  std::string p = problems.str();
  // An empty string means the case passed, so the file and the kind of damage are put in front
  // only when there is a problem.
  if (!p.empty()) p = d.file + " " + d.what + ": " + p;
  return p;
}

std::vector<uint32_t> CorpusSeeds() {
  std::vector<uint32_t> seeds;
  std::ifstream in(std::string(SCRIV_SOURCE_DIR) + "/tests/primary/DBScriv/damage.corpus");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    uint32_t seed;
    // Only the first number of a line counts, so a remark may follow it. If the corpus file cannot
    // be opened, the loop ends at once and no seeds are returned.
    if (line.empty() || line[0] == '#' || !(ls >> seed)) continue;
    seeds.push_back(seed);
  }
  return seeds;
}

TEST_F(DamageCampaign, DamagedStoresNeverCostASoundNote) {
  if (const char* one = std::getenv("SCRIV_DAMAGE_SEED")) {
    const std::string p = RunCase(static_cast<uint32_t>(std::strtoul(one, nullptr, 10)), true);
    EXPECT_EQ(p, "");
    return;
  }
  const double seconds = std::getenv("SCRIV_CAMPAIGN_SECONDS") ? std::atof(std::getenv("SCRIV_CAMPAIGN_SECONDS")) : 40;
  // The clock starts before the corpus runs. The corpus is always run in full, and the new seeds
  // get only the time that is left.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  uint32_t cases = 0, findings = 0;
  std::ostringstream report;
  auto run = [&](uint32_t seed) {
    ++cases;
    const std::string p = RunCase(seed, false);
    if (!p.empty()) {
      ++findings;
      // Only the first 40 findings are written out, while the count goes on, so the total may
      // exceed the lines shown.
      if (findings <= 40) report << "  seed " << seed << ": " << p << "\n";
    }
  };
  const std::vector<uint32_t> corpus = CorpusSeeds();
  for (uint32_t seed : corpus) run(seed);
  // A random start makes each run try other cases; SCRIV_DAMAGE_FIRST_SEED repeats a series from a
  // known seed.
  uint32_t first = static_cast<uint32_t>(std::random_device()());
  if (const char* s = std::getenv("SCRIV_DAMAGE_FIRST_SEED")) first = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  uint32_t seed = first;
  while (std::chrono::steady_clock::now() < end) run(seed++);
  // seed is one past the last seed run: three runs from 100 leave it at 103, and "100 to 102" is
  // printed. If the time was up before the first new seed, the second number is one below the
  // first.
  std::cout << "damage campaign: " << cases << " cases (" << corpus.size() << " from the corpus, then seeds " << first
            << " to " << seed - 1 << "), " << findings << " findings\n"
            << report.str();
  EXPECT_EQ(findings, 0u) << report.str();
}

}  // namespace
