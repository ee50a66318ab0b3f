// Tests of the object store: record layout, id assignment, loads and
// searches, the failure texts with their error-log entries, object lists,
// and damaged records or a truncated host file.
#include "secondary/AbstractContainer/XContainer.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/secondary/XFileSystem/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <thread>

using namespace storetest;

namespace {

const char* const kDamagedPayload = "test payload damaged";

// A stored object with a text and a number as its payload.
class Note : public XContainer::XObject {
public:
    // The payload is the text length in four bytes, the text, and the number in four bytes. Write
    // and Read must keep the same order, and the offsets patched in the damage tests depend on it.
    std::string text;
    uint32_t number = 0;

    void Read(XFSWrapper& s) override
    {
        unsigned char b[4];
        s.Read(b, 4);
        const uint32_t n = Get32(Bytes(b, b + 4), 0);
        // Checked before the string is sized, so a damaged length ends in this text and not in a
        // huge allocation.
        if (n > s.Remaining())
            throw kDamagedPayload;
        text.assign(n, '\0');
        if (n)
            s.Read(&text[0], n);
        s.Read(b, 4);
        number = Get32(Bytes(b, b + 4), 0);
    }
    void Write(XFSWrapper& s) override
    {
        Bytes b;
        Append32(b, static_cast<uint32_t>(text.size()));
        s.Write(b.data(), 4);
        if (!text.empty())
            s.Write(text.data(), static_cast<uint32_t>(text.size()));
        b.clear();
        Append32(b, number);
        s.Write(b.data(), 4);
    }
    void CopyFrom(const XObject& other) override
    {
        // Copies the id, both times and the payload, but not the name. The cast is unchecked, so
        // other must be a Note.
        const Note& o = static_cast<const Note&>(other);
        id = o.id;
        created = o.created;
        modified = o.modified;
        text = o.text;
        number = o.number;
    }
    Note* Self() override { return this; }
};

struct Criteria : XContainer::XObject::SObject {
    // The default accepts every Note, since the number is unsigned and the comparison is "at
    // least".
    uint32_t minimum = 0;
    Criteria* Self() override { return this; }
};

class Notes : public XContainer::XObjectsList {
public:
    using XObjectsList::XObjectsList;
    XContainer::XObject* Clone(const XContainer::XObject& o) override
    {
        Note* n = new Note;
        n->CopyFrom(o);
        return n;
    }
    const Note& at(size_t i) const { return *static_cast<const Note*>(elements.at(i)); }
};

Note Make(const std::string& text, uint32_t number)
{
    Note n;
    n.text = text;
    n.number = number;
    // A fixed value far from the present time, so a test can tell a kept modified time from one
    // stamped by the store.
    n.modified = 77;
    return n;
}

// What a store is thrown: the text, or "" when nothing text-like was thrown.
template <typename F>
std::string ThrownText(F f)
{
    // Only const char* is caught. A numeric failure code passes through, so tests that expect one
    // use their own catch or EXPECT_THROW.
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "";
}

class XContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the store is made, because the error log is looked for in this folder. Tests
        // also call SetUp again to reopen the store after they have changed its files.
        ProgramFolder = t.Path() + "/";
        store.reset(new XContainer(folder, 666));
        store->factory = [] { return new Note; };
        store->matches = [](XContainer::XObject& o, XContainer::XObject::SObject& c) {
            return static_cast<Note&>(o).number >= static_cast<Criteria&>(c).minimum;
        };
    }
    std::string Log() const
    {
        const Bytes b = ReadBytes(t.Path() + "/errorlog.txt");
        return std::string(b.begin(), b.end());
    }
    uint32_t Add(const std::string& text, uint32_t number)
    {
        Note n = Make(text, number);
        return store->Add(n);
    }
    void Reopen()
    {
        store.reset();
        SetUp();
    }

    // Declaration order matters: folder is built from t, and members are destroyed in reverse, so
    // the store goes before the temporary folder does.
    TempFolder t;
    std::string folder = t.Sub("notes");
    std::unique_ptr<XContainer> store;
};

} // namespace

TEST_F(XContainerTest, FirstAddWritesTheRecordHeaderAndPayload)
{
    Note n = Make("hi", 9);
    // The clock is read on both sides of the Add, so the check on the created time holds even if
    // the second changes in between.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(store->Add(n), 1u);
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(n.id, 1u);
    EXPECT_GE(n.created, before);
    EXPECT_LE(n.created, after);
    EXPECT_EQ(n.modified, 77u); // Add keeps the modified time it was given
    // 0x029A is 666, the size given to the constructor, stored little-endian.
    EXPECT_EQ(ReadBytes(folder + "/fsclsize"), (Bytes{0x9A, 0x02, 0, 0, 0}));
    const Bytes fs = ReadBytes(folder + "/fs");
    // One cluster takes 16 bytes of its own header plus 666 of content, 682 in all, even though
    // the record is far shorter.
    ASSERT_EQ(fs.size(), 682u);
    // The record starts with its id, 1, and a name length of 0. The two times complete a 16-byte
    // header, and the payload follows.
    Bytes record{1, 0, 0, 0, 0, 0, 0, 0};
    Append32(record, n.created);
    Append32(record, 77);
    Append32(record, 2);
    record.push_back('h');
    record.push_back('i');
    Append32(record, 9);
    // Offset 12 of the cluster header holds the record's length: 16 for the record header, 4 + 2
    // for the text and 4 for the number, 26 in all.
    EXPECT_EQ(Get32(fs, 12), record.size());
    EXPECT_EQ(Bytes(fs.begin() + 16, fs.begin() + 16 + record.size()), record);
    EXPECT_FALSE(Exists(t.Path() + "/errorlog.txt"));
}

TEST_F(XContainerTest, IdsAreNeverReused)
{
    EXPECT_EQ(Add("a", 1), 1u);
    EXPECT_TRUE(store->RemoveById(1));
    // The new object gets id 2 although the store is empty again, so an old id cannot come to mean
    // another object.
    EXPECT_EQ(Add("b", 2), 2u);
    Note n;
    EXPECT_EQ(ThrownText([&] { store->GetById(1, n); }), "XContainer object doesn't exist");
    EXPECT_EQ(ThrownText([&] { store->RemoveById(1); }), "XContainer object doesn't exist");
    EXPECT_TRUE(store->GetById(2, n));
    EXPECT_EQ(n.text, "b");
}

TEST_F(XContainerTest, LoadsSkipRemovedIdsAndKeepTheirOrder)
{
    Add("one", 1);
    Add("two", 2);
    Add("three", 3);
    store->RemoveById(2);
    Notes list(store.get());
    list.elements.push_back(new Note); // replaced by the load
    // The return value counts the removed id as well, so it is 3 while the list receives two
    // objects.
    EXPECT_EQ(store->LoadAll(list), 3u);
    ASSERT_EQ(list.elements.size(), 2u);
    EXPECT_EQ(list.at(0).text, "one");
    EXPECT_EQ(list.at(1).text, "three");
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{1, 3}));

    // The list follows the order of the request, a repeated id is loaded again, and the removed id
    // 2 is passed over without an error.
    store->LoadByIds(list, {3, 1, 3, 2});
    ASSERT_EQ(list.elements.size(), 3u);
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{3, 1, 3}));
    // The two entries for id 3 are separate objects, so changing one leaves the other as it was.
    EXPECT_NE(list.elements[0], list.elements[2]);
    EXPECT_EQ(list.at(2).text, "three");
}

TEST_F(XContainerTest, SearchKeepsWhatThePredicateAccepts)
{
    Add("one", 1);
    Add("two", 5);
    Add("three", 9);
    Add("four", 7);
    store->RemoveById(4);
    Criteria c;
    // "two" sits exactly on the limit and is accepted. "four" has a number of 7 and would match
    // too, but it has been removed.
    c.minimum = 5;
    Notes list(store.get());
    store->Search(c, list);
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{2, 3}));
    c.minimum = 1;
    // The results are appended to the two found before. Of the ids asked for, 4 was removed and 7
    // was never assigned, so only 1 and 3 are added.
    store->SearchAmong(c, list, {1, 4, 7, 3});
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{2, 3, 1, 3}));
}

TEST_F(XContainerTest, UpdateRewritesAndStampsModified)
{
    // The record takes 16 + 4 + 900 + 4 = 924 bytes, more than the 666 of one cluster, and the
    // update shrinks it to 29. The second object is there so that the long record has a neighbour.
    Add(std::string(900, 'L'), 1);
    Add("other", 2);
    Note n;
    store->GetById(1, n);
    n.text = "short";
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_TRUE(store->Update(n));
    EXPECT_GE(n.modified, before);
    Note back;
    store->GetById(1, back);
    EXPECT_EQ(back.text, "short");
    // The new time reaches both the caller's object and the stored record, while the created time
    // below stays as it was.
    EXPECT_EQ(back.modified, n.modified);
    EXPECT_EQ(back.created, n.created);
    store->RemoveById(2);
    // Taken after the removal, so the comparison below shows that the refused update wrote nothing
    // to "fs".
    const Bytes fs = ReadBytes(folder + "/fs");
    Note gone = Make("x", 1);
    gone.id = 2;
    EXPECT_EQ(ThrownText([&] { store->Update(gone); }), "XContainer object doesn't exist");
    EXPECT_EQ(ReadBytes(folder + "/fs"), fs);
    // The refused update used up no id, so the next one is 3.
    EXPECT_EQ(Add("after", 3), 3u);
}

TEST_F(XContainerTest, NamedObjectsAndTheirRefusal)
{
    Note a = Make("alpha", 1);
    a.name = StringXP<char>("first");
    EXPECT_EQ(store->Add(a), 1u);
    Note n;
    store->GetByName(StringXP<char>("first"), n);
    EXPECT_EQ(n.text, "alpha");
    // GetByName fills in the name as well as the payload.
    EXPECT_STREQ(n.name.c_str(), "first");
    Note dup = Make("beta", 2);
    dup.name = StringXP<char>("first");
    EXPECT_EQ(ThrownText([&] { store->Add(dup); }), "Can't create the needed object. It already exists.");
    // The refusal leaves the store closed: the next calls work.
    EXPECT_EQ(Add("gamma", 3), 2u);
    store->RemoveByName(StringXP<char>("first"));
    // A missing name gives the same text as a missing id. These refusals are thrown without an
    // error-log entry, as the last check of this test shows, unlike the list failures that are
    // logged.
    EXPECT_EQ(ThrownText([&] { store->GetByName(StringXP<char>("first"), n); }), "XContainer object doesn't exist");
    EXPECT_EQ(ThrownText([&] { store->RemoveByName(StringXP<char>("first")); }), "XContainer object doesn't exist");
    EXPECT_FALSE(Exists(t.Path() + "/errorlog.txt"));
}

TEST_F(XContainerTest, ListOperationsFindSortAndLog)
{
    Notes list(store.get());
    // FindIndex takes an object id, and 0 is refused even on an empty list. The spelling in the
    // expected texts is the one the store throws and must match it exactly.
    EXPECT_EQ(ThrownText([&] { list.FindIndex(0); }), "Can't retrive ZERO-id object");
    EXPECT_NE(Log().find("secondary/AbstractContainer/XContainer line 150: Can't retrive ZERO-id object\r\n\r\n"),
              std::string::npos);
    for (const char* title : {"B", "A", "B", "A"})
        Add(title, 0);
    store->LoadAll(list);
    // The argument is an id and the result a zero-based position: id 3 is the third element, so
    // the index is 2.
    EXPECT_EQ(list.FindIndex(3), 2u);
    EXPECT_EQ(ThrownText([&] { list.FindIndex(9); }), "Can't retrive the needed object");
    EXPECT_NE(Log().find("secondary/AbstractContainer/XContainer line 159: Can't retrive the needed object\r\n"),
              std::string::npos);
    // The predicate must be a strict "less than". The ids 1 to 4 carry B, A, B, A, and the call
    // returns the number of elements.
    const uint32_t count = list.Sort([](const XContainer::XObject& a, const XContainer::XObject& b) {
        return static_cast<const Note&>(a).text < static_cast<const Note&>(b).text;
    });
    EXPECT_EQ(count, 4u);
    std::string order;
    for (size_t i = 0; i < list.elements.size(); ++i)
        order += list.at(i).text;
    EXPECT_EQ(order, "AABB");
    // Clone hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<XContainer::XObject> copy(list.Clone(*list.elements[0]));
    EXPECT_EQ(static_cast<Note&>(*copy).text, "A");
    list.Clear();
    EXPECT_TRUE(list.elements.empty());
}

// Ids stop below 0x7FFFFFFF; the table is made that long as a sparse file.
TEST_F(XContainerTest, NoMoreRecordsAfterTheLastId)
{
    // Closed first, so that the store made by SetUp below opens the replaced table.
    store.reset();
    {
        FILE* f = std::fopen((folder + "/xidbata").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Each id takes 16 bytes of the table. 2147483646 is 0x7FFFFFFE, so the next id would be
        // 0x7FFFFFFF, the first one refused. The LL suffix is needed because the product,
        // 34359738336, does not fit in 32 bits.
        ASSERT_EQ(ftruncate(fileno(f), 2147483646LL * 16), 0);
        std::fclose(f);
    }
    SetUp();
    Note n = Make("late", 1);
    EXPECT_EQ(ThrownText([&] { store->Add(n); }), "You can't add more records to this database");
    EXPECT_NE(Log().find("secondary/AbstractContainer/XContainer line 285: You can't add more records to this "
                         "database\r\n\r\n"),
              std::string::npos);
    // The refusal comes before the record is written, so "fs" is still empty.
    EXPECT_EQ(FileSize(folder + "/fs"), 0);
}

TEST_F(XContainerTest, ClearEmptiesTheStoreButNotTheLockFile)
{
    // There is no slash: the lock file is "noteslock" beside the store folder, not a file inside
    // it, which is why Clear leaves it alone.
    WriteBytes(folder + "lock", Bytes{1, 2, 3});
    Add("one", 1);
    Add("two", 2);
    // A subfolder with a file the store did not make shows that Clear empties the folder at every
    // depth used here, not just its own files.
    t.Sub("notes/inner");
    WriteBytes(folder + "/inner/stray", Bytes{9});
    store->Clear();
    EXPECT_EQ(store->Storage().Count(), 0u);
    EXPECT_EQ(FileSize(folder + "/fs"), 0);
    EXPECT_FALSE(Exists(folder + "/inner/stray"));
    EXPECT_EQ(ReadBytes(folder + "lock"), (Bytes{1, 2, 3}));
    // Ids start again at 1 after Clear, whereas removing single objects does not free their ids.
    EXPECT_EQ(Add("again", 3), 1u);
}

// ---- damaged stores -----------------------------------------------------------

TEST_F(XContainerTest, DamagedRecordsReportAnErrorAndLeaveTheStoreUsable)
{
    Add("one", 1);
    Add("two", 2);
    Add("three", 3);
    store.reset();
    Bytes fs = ReadBytes(folder + "/fs");
    // Record 2 begins in the second cluster: 682 to reach it, 16 for the cluster header and 4 for
    // the id. The value is also a trap for a check that adds sizes, since 0xFFFFFFF0 + 16 wraps to
    // 0 in 32 bits.
    Set32(fs, 682 + 16 + 4, 0xFFFFFFF0u); // name length of record 2: far beyond the record
    // Here the record header is intact and the damage is in the payload, at 1364 + 16 + 16, so it
    // is Note::Read that throws and not the store.
    Set32(fs, 2 * 682 + 16 + 16, 0x7FFFFFFFu); // payload text length of record 3
    WriteBytes(folder + "/fs", fs);
    SetUp();
    Note n;
    EXPECT_EQ(ThrownText([&] { store->GetById(2, n); }), "XContainer object is damaged");
    // The failed call must close the store again, otherwise the calls that follow would find it
    // still open.
    EXPECT_EQ(store->Storage().CurrentState(), XFSWrapper::Closed);
    EXPECT_EQ(ThrownText([&] { store->GetById(3, n); }), kDamagedPayload);
    EXPECT_EQ(store->Storage().CurrentState(), XFSWrapper::Closed);
    EXPECT_TRUE(store->GetById(1, n));
    EXPECT_EQ(n.text, "one");
    Notes list(store.get());
    EXPECT_EQ(ThrownText([&] { store->LoadAll(list); }), "XContainer object is damaged");
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{1})); // what was loaded before stays
    EXPECT_EQ(Add("four", 4), 4u);
    // A damaged record can still be removed. The next load then gets past id 2 and stops at the
    // damaged payload of id 3.
    store->RemoveById(2);
    EXPECT_EQ(ThrownText([&] { store->LoadAll(list); }), kDamagedPayload);
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{1}));
    // Naming the ids avoids the damaged record, so the intact objects stay reachable.
    store->LoadByIds(list, {4, 1});
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{4, 1}));
}

TEST_F(XContainerTest, RecordShorterThanItsHeaderIsDamaged)
{
    XFSWrapper& s = store->Storage();
    ASSERT_TRUE(s.CreateById(1, 0, true)); // an inner file left empty by a crash
    // The store is used directly here, so the test must close it itself before Add opens it again.
    s.Close();
    Add("two", 2);
    Note n;
    EXPECT_EQ(ThrownText([&] { store->GetById(1, n); }), "XContainer object is damaged");
    EXPECT_TRUE(store->GetById(2, n));
    EXPECT_EQ(n.text, "two");
}

TEST_F(XContainerTest, TruncatedHostFileDamagesOnlyTheObjectItCut)
{
    Add(std::string(1500, 'a'), 1);
    Add(std::string(1500, 'b'), 2);
    Add(std::string(1500, 'c'), 3);
    store.reset();
    Bytes fs = ReadBytes(folder + "/fs");
    // Each record is 16 + 4 + 1500 + 4 = 1524 bytes and needs three clusters, the last holding 192
    // of them. Its remaining 474 bytes are unused, so with the clusters in order a cut of 500
    // takes 26 bytes of the third record and leaves the others whole.
    fs.resize(fs.size() - 500);
    WriteBytes(folder + "/fs", fs);
    SetUp();
    Note n;
    int code = 0;
    // This failure is an int code and not a text, so ThrownText cannot report it.
    try {
        store->GetById(3, n);
    } catch (int c) {
        code = c;
    }
    EXPECT_EQ(code, 17);
    EXPECT_EQ(store->Storage().CurrentState(), XFSWrapper::Closed);
    EXPECT_TRUE(store->GetById(1, n));
    EXPECT_EQ(n.text, std::string(1500, 'a'));
    EXPECT_TRUE(store->GetById(2, n));
    EXPECT_EQ(n.text, std::string(1500, 'b'));
    Notes list(store.get());
    // As with damaged records, the load stops at the bad object and keeps the two already in the
    // list.
    EXPECT_THROW(store->LoadAll(list), int);
    EXPECT_EQ(list.GetIds(), (std::vector<uint32_t>{1, 2}));
    // "fs" no longer ends on a whole cluster: the geometry no longer fits it,
    // so every write is refused before anything changes.
    const Bytes before = ReadBytes(folder + "/fs");
    EXPECT_THROW(Add("four", 4), int);
    EXPECT_THROW(store->RemoveById(3), int);
    EXPECT_EQ(ReadBytes(folder + "/fs"), before);
    EXPECT_EQ(store->Storage().Count(), 3u);
    EXPECT_TRUE(store->GetById(2, n));
}

// ---- readers on other threads ----------------------------------------------------

// A reader sees what the store holds, reads on another thread while the
// store's batch holds the real lock of the process (an OFD lock would make
// a second lock of the same process wait for ever), and makes no file in a
// folder that holds no store.
TEST_F(XContainerTest, ReaderReadsBesideTheStoresBatchAndMakesNothing)
{
    WriteBytes(folder + "lock", Bytes());
    const uint32_t a = Add("one", 1);
    const uint32_t b = Add("two", 2);
    // Shared ownership lets the thread below hold the reader for as long as it runs, even if the
    // test has already returned.
    std::shared_ptr<XContainer> reader = store->Reader();
    {
        // The batch must stay open until the result has been read; the closing brace of this block
        // ends it.
        XContainer::Batch batch(*store);
        // A reader that waits for the lock keeps its thread; the test fails and goes on.
        std::promise<std::string> text;
        std::future<std::string> read = text.get_future();
        // Everything is captured by value or moved, because a detached thread may outlive this
        // block. A std::async future would not do, since its destructor waits for the task and a
        // stuck reader would hang the test.
        std::thread([reader, b, text = std::move(text)]() mutable {
            try {
                XContainer::Batch readerBatch(*reader);
                Note n;
                reader->GetById(b, n);
                text.set_value(n.text);
            } catch (...) {
                // An exception that left the thread function would end the whole process. Passed
                // through the promise, it is rethrown by read.get() in the test's own thread.
                text.set_exception(std::current_exception());
            }
        }).detach();
        ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the reader waited for the lock";
        EXPECT_EQ(read.get(), "two");
    }
    // Kept for a later batch, it sees what was written since.
    Note changed = Make("one, changed", 5);
    // Make leaves the id unset, so it is filled in to make Update rewrite the first object.
    changed.id = a;
    store->Update(changed);
    Note got;
    reader->GetById(a, got);
    EXPECT_EQ(got.text, "one, changed");

    // A store whose files went away after it was opened: its reader makes none.
    TempFolder other;
    const std::string bare = other.Sub("bare");
    XContainer gone(bare, 666);
    // The files are deleted while the store object still exists, and the reader is only asked for
    // afterwards. It must report an empty store without creating the files again.
    for (const char* f : {"/fs", "/fsinf0", "/fsclsize", "/xidbata", "/xidrbata", "/xtdata"})
        std::remove((bare + f).c_str());
    EXPECT_EQ(gone.Reader()->Storage().Count(), 0u);
    for (const char* f : {"/fs", "/fsinf0", "/fsclsize", "/xidbata", "/xidrbata", "/xtdata"})
        EXPECT_FALSE(Exists(bare + f)) << f;
}
