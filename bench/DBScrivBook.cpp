// The note benchmark's book kept by DBScriv: the calls the windows make
// (AddNote, SelectCategory, UpdateNote, FindNotes, DeleteNote) on a book
// folder with its "cat" and "notes" stores.
#include "bench/DBScrivBook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "platform/os/CodePage.h"
#include "primary/DBScriv/DBScriv.h"

namespace bench {

namespace {

// The UTF-8 length of a stored text, to compare what the books load. A pair
// of surrogates counts 3 + 3 - 2 = 4 bytes.
std::size_t Utf8Length(const StringXP<char16_t>& s) {
  std::size_t n = 0;
  const char16_t* u = s.c_str();
  for (uint32_t i = 0; i < s.Length(); ++i) {
    const unsigned c = u[i];
    n += 1u + (c >= 0x80u) + (c >= 0x800u) - (c >= 0xD800u && c <= 0xDFFFu);
  }
  return n;
}

class DBScrivBook : public BenchBook {
 public:
  explicit DBScrivBook(bool syncChanges) : sync_(syncChanges) {}
  ~DBScrivBook() override { Close(); }
  std::string Name() const override { return sync_ ? "DBScriv+fdatasync" : "DBScriv"; }

  void Create(const std::string& folder, int categories) override {
    MakeFolder(folder);
    MakeFolder(folder + "/cat");
    MakeFolder(folder + "/notes");
    Open(folder);
    for (int i = 0; i < categories; ++i) {
      std::unique_ptr<NoteCategory> c(static_cast<NoteCategory*>(NewCategoryObject()));
      c->caption = StringXP<char16_t>(Utf8To16("Category " + std::to_string(i + 1)));
      CurrentDB->AddCategory(c.get());
    }
    LoadIds();
  }

  void Open(const std::string& folder) override {
    Close();
    folder_ = folder;
    CurrentDB = new DBScriv(StringXP<char>(folder.c_str()));
    LoadIds();
  }

  void Close() override {
    delete CurrentDB;
    CurrentDB = nullptr;
  }

  // The note as the windows make it before they store it: UTF-16 texts (by the program's
  // own conversion) and the pictures copied into byte blocks. As the new-note dialog, the
  // benchmark hands the note over, and it is listed as it is.
  std::uint64_t AddNote(const GenNote& g) override {
    std::unique_ptr<RecordedNote> note(static_cast<RecordedNote*>(NewNoteObject()));
    RecordedNote& n = *note;
    n.categoryId = ids_.at(static_cast<std::size_t>(g.category));
    n.title = StringXP<char16_t>(platform::NarrowToUtf16(g.title));
    n.text = StringXP<char16_t>(platform::NarrowToUtf16(g.html));
    n.files.resize(g.pictures.size());
    for (std::size_t k = 0; k < g.pictures.size(); ++k) {
      const Picture& p = g.pictures[k];
      n.files[k].first = StringXP<char16_t>(platform::NarrowToUtf16(p.name));
      n.files[k].second.ResizeForOverwrite(static_cast<uint32_t>(p.content->size()));
      std::memcpy(n.files[k].second.Data(), p.content->data(), p.content->size());
    }
    const std::uint64_t id = CurrentDB->AddNote(std::move(note));
    Synced();
    return id;
  }

  void Trim() override { RecordList->Clear(); }

  void ListCategory(int category) override { CurrentDB->SelectCategory(ids_.at(static_cast<std::size_t>(category))); }

  LoadTally Tally() const override {
    LoadTally t;
    for (uint32_t i = 0; i < RecordList->Count(); ++i) {
      RecordedNote& n = RecordList->At(i);
      std::uint64_t pictures = 0;
      for (auto& f : n.files) pictures += f.second.Count();
      t.Add(Utf8Length(n.title), Utf8Length(n.text), pictures);
    }
    return t;
  }

  std::vector<std::uint64_t> ShownIds() const override {
    std::vector<std::uint64_t> out;
    for (uint32_t id : RecordList->GetIds()) out.push_back(id);
    return out;
  }

  void GrowNote(std::uint64_t id, const Picture& extra) override {
    RecordedNote n;
    n.CopyFrom(RecordList->At(RecordList->FindIndex(static_cast<uint32_t>(id))));
    RecordedNote::File f;
    f.first = StringXP<char16_t>(Utf8To16(extra.name));
    f.second.Resize(static_cast<uint32_t>(extra.content->size()));
    std::memcpy(f.second.Data(), extra.content->data(), extra.content->size());
    n.files.push_back(std::move(f));
    CurrentDB->UpdateNote(n);
    Synced();
  }

  void ShrinkNote(std::uint64_t id) override {
    RecordedNote n;
    n.CopyFrom(RecordList->At(RecordList->FindIndex(static_cast<uint32_t>(id))));
    if (n.files.empty()) return;
    n.files.pop_back();
    CurrentDB->UpdateNote(n);
    Synced();
  }

  // As the find dialog runs a search over all categories.
  void Search(const std::string& word, bool inTitle) override {
    SearchNote c;
    (inTitle ? c.titlePhrase : c.textPhrase) = StringXP<char16_t>(Utf8To16(word));
    CurrentDB->FindNotes(c);
    CurrentDB->SetCurrentCategory(0);
  }

  void DeleteNote(std::uint64_t id) override {
    CurrentDB->DeleteNote(static_cast<uint32_t>(id), false);
    Synced();
  }

 private:
  void LoadIds() {
    ids_.clear();
    for (uint32_t i = 0; i < CategoryList->Count(); ++i) ids_.push_back(CategoryList->At(i).id);
  }
  // The files a change writes reach the disk.
  void Synced() {
    if (!sync_) return;
    for (const char* f : {"fsjournal", "cat/fs", "cat/fsinf0", "cat/xidbata", "cat/xidrbata", "notes/fs",
                          "notes/fsinf0", "notes/xidbata", "notes/xidrbata"}) {
      const int fd = ::open((folder_ + "/" + f).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (fdatasync(fd) != 0) throw std::runtime_error(std::string("fdatasync failed: ") + f);
      ::close(fd);
    }
  }

  bool sync_;
  std::string folder_;
  std::vector<uint32_t> ids_;
};

}  // namespace

std::unique_ptr<BenchBook> MakeDBScrivBook(bool syncChanges) { return std::make_unique<DBScrivBook>(syncChanges); }

}  // namespace bench
