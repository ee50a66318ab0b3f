// Tests of the storage directory: create, open, read, write, delete and close
// by id and by name, its failure codes, and that every failure thrown while
// an inner file is open leaves the directory closed, unlocked and usable.
#include "secondary/XFileSystem/XFSWrapper.h"
#include "tests/secondary/XFileSystem/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace storetest;

namespace {

struct Store {
    TempFolder t;
    std::string folder = t.Sub("cat");
    std::unique_ptr<XFSWrapper> w{new XFSWrapper(folder.c_str(), 2, 0, 666, 0)};

    void Put(uint32_t id, const std::string& text)
    {
        ASSERT_TRUE(w->CreateById(id, 0, true));
        w->Write(text.data(), static_cast<uint32_t>(text.size()));
        w->Close();
    }
    std::string Get(uint32_t id, uint32_t n)
    {
        if (!w->OpenById(id))
            return "<absent>";
        std::string s(n, '\0');
        w->Read(&s[0], n);
        w->Close();
        return s;
    }
    void Reopen()
    {
        w.reset();
        w.reset(new XFSWrapper(folder.c_str(), 2, 0, 666, 0));
    }
};

} // namespace

TEST(XFSWrapper, NewStoreCreatesWritesAndReadsBack)
{
    Store s;
    EXPECT_EQ(s.w->Count(), 0u);
    EXPECT_TRUE(s.w->CreateById(1, 0, true));
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::OpenById_);
    EXPECT_TRUE(s.w->Write("0123456789", 10));
    EXPECT_TRUE(s.w->Close());
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed);
    s.Reopen();
    EXPECT_EQ(s.w->Count(), 1u);
    EXPECT_EQ(s.Get(1, 10), "0123456789");
    for (const char* name : {"fsclsize", "fs", "fsinf0", "xtdata", "xidbata", "xidrbata"})
        EXPECT_TRUE(Exists(s.folder + "/" + name)) << name;
    EXPECT_EQ(FileSize(s.folder + "/xtdata"), 0);
    EXPECT_FALSE(Exists(s.folder + "lock"));
}

TEST(XFSWrapper, RefusedCreateLeavesTheExistingFileOpenUntilClose)
{
    Store s;
    s.Put(1, "one");
    s.Put(2, "two");
    EXPECT_FALSE(s.w->CreateById(1, 0, true));
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::OpenById_);
    EXPECT_EQ(ThrownCode([&] { s.w->OpenById(2); }), 3003);
    EXPECT_EQ(ThrownCode([&] { s.w->OpenById(2); }), 3003);
    EXPECT_FALSE(s.w->OpenById(7)); // absence is tested first: no throw
    char b[3];
    s.w->Read(b, 3);
    EXPECT_EQ(std::string(b, 3), "one");
    s.w->Close();
    EXPECT_EQ(s.Get(2, 3), "two");
}

TEST(XFSWrapper, CreateWithoutFailFlagReplacesTheOldFile)
{
    Store s;
    s.Put(1, "a long first text");
    EXPECT_TRUE(s.w->CreateById(1, 0, false));
    s.w->Write("x", 1);
    s.w->Close();
    EXPECT_EQ(s.w->Count(), 1u);
    ASSERT_TRUE(s.w->OpenById(1));
    EXPECT_EQ(s.w->Length(), 1u);
    s.w->Close();
    // The old cluster went back to the free stack and was taken again.
    EXPECT_EQ(FileSize(s.folder + "/fs"), 682);
}

TEST(XFSWrapper, DeleteKeepsTheCountAndFreesTheCluster)
{
    Store s;
    s.Put(1, "one");
    s.Put(2, "two");
    ASSERT_TRUE(s.w->OpenById(1));
    EXPECT_TRUE(s.w->Delete());
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed);
    EXPECT_FALSE(s.w->OpenById(1));
    EXPECT_EQ(s.w->Count(), 2u);
    EXPECT_EQ(ThrownCode([&] { s.w->Delete(); }), 3005);
    s.Put(3, "three");
    EXPECT_EQ(FileSize(s.folder + "/fs"), 2 * 682);
    ASSERT_TRUE(s.w->OpenById(3));
    EXPECT_EQ(ReadBytes(s.folder + "/xidbata").at(32), 0); // id 3 lives at offset 0 of fs
    s.w->Close();
    EXPECT_EQ(s.Get(2, 3), "two");
    EXPECT_EQ(s.Get(3, 5), "three");
}

TEST(XFSWrapper, NamedFilesAreFoundByNameAndById)
{
    Store s;
    s.Put(1, "first");
    EXPECT_TRUE(s.w->CreateByName("a", 2, 0, true));
    s.w->Write("named", 5);
    s.w->Close();
    EXPECT_FALSE(s.w->CreateByName("a", 3, 0, true));
    s.w->Close();
    ASSERT_TRUE(s.w->OpenByName("a"));
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::OpenByName_);
    EXPECT_EQ(ThrownCode([&] { s.w->OpenByName("a"); }), 3004);
    char b[5];
    s.w->Read(b, 5);
    EXPECT_EQ(std::string(b, 5), "named");
    s.w->Close();
    EXPECT_EQ(s.Get(2, 5), "named");
    ASSERT_TRUE(s.w->OpenByName("a"));
    EXPECT_TRUE(s.w->Delete());
    EXPECT_FALSE(s.w->OpenByName("a"));
    EXPECT_FALSE(s.w->OpenById(2));
    EXPECT_EQ(s.Get(1, 5), "first");
    // A name may come back; deleting by id removes the name too.
    EXPECT_TRUE(s.w->CreateByName("a", 2, 0, true));
    s.w->Close();
    ASSERT_TRUE(s.w->OpenById(2));
    EXPECT_TRUE(s.w->Delete());
    EXPECT_FALSE(s.w->OpenByName("a"));
}

// One bad record must not lock up every later operation: whatever throws
// while an inner file is open closes it and releases the lock.
TEST(XFSWrapper, FailuresWhileOpenCloseTheInnerFileAndReleaseTheLock)
{
    Store s;
    WriteBytes(s.folder + "lock", Bytes());
    s.Put(1, std::string(1000, 'x'));
    s.Put(2, "good");
    s.w.reset();
    Bytes fs = ReadBytes(s.folder + "/fs");
    Set32(fs, 682 + 4, 99); // the second cluster of id 1 no longer points back
    WriteBytes(s.folder + "/fs", fs);
    s.Reopen();

    ASSERT_TRUE(s.w->OpenById(1));
    EXPECT_TRUE(s.w->IsLocked());
    std::string b(1000, '\0');
    EXPECT_EQ(ThrownCode([&] { s.w->Read(&b[0], 1000); }), 20);
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed);
    EXPECT_FALSE(s.w->IsLocked());
    EXPECT_EQ(s.Get(2, 4), "good");

    ASSERT_TRUE(s.w->OpenById(1));
    EXPECT_EQ(ThrownCode([&] { s.w->Write(&b[0], 1000); }), 20);
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed);
    EXPECT_FALSE(s.w->IsLocked());

    // An id whose record names a cluster outside fs.
    s.w.reset();
    Bytes ids = ReadBytes(s.folder + "/xidbata");
    Set32(ids, 16, 0x7FFF0000);
    WriteBytes(s.folder + "/xidbata", ids);
    s.Reopen();
    EXPECT_EQ(ThrownCode([&] { s.w->OpenById(2); }), 17);
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed);
    EXPECT_FALSE(s.w->IsLocked());
    s.Put(3, "three");
    EXPECT_EQ(s.Get(3, 5), "three");
}

TEST(XFSWrapper, IndexThatRefusesTheRemovalFailsWith3008AndCloses)
{
    Store s;
    s.Put(1, "one");
    s.w.reset();
    Bytes ids = ReadBytes(s.folder + "/xidbata");
    Set32(ids, 8, 5000); // a name node that does not exist
    WriteBytes(s.folder + "/xidbata", ids);
    s.Reopen();
    ASSERT_TRUE(s.w->OpenById(1));
    EXPECT_EQ(ThrownCode([&] { s.w->Delete(); }), 3008);
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed);
    EXPECT_EQ(s.Get(1, 3), "one");
}

TEST(XFSWrapper, CreateWithAGapFailsWith3002AndStaysUsable)
{
    Store s;
    s.Put(1, "one");
    EXPECT_EQ(ThrownCode([&] { s.w->CreateById(5, 0, true); }), 3002);
    EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed);
    EXPECT_EQ(ThrownCode([&] { s.w->CreateById(0, 0, true); }), 3003);
    s.Put(2, "two");
    EXPECT_EQ(s.Get(2, 3), "two");
}

// A free-stack entry that names a cluster of a live inner file is refused
// (21; the entry is used up, as a failed call leaves what it changed) and no
// cluster or index record changes: every inner file reads as before.
// Files 1 and 2 (one cluster each, at 0 and 682) are deleted and 3 and 4
// created again in their clusters, so the entries past the stack's top still
// name both; 5 is a chain of three clusters at 1364, 2046 and 2728.
TEST(XFSWrapper, FreeStackEntryNamingALiveClusterIsRefused)
{
    struct Case {
        const char* what;
        std::vector<int32_t> stack; // top, then the entries
    };
    const std::vector<Case> cases = {
        {"top raised over the cluster file 4 took", {4, 0, 682}},
        {"top raised over the cluster file 3 took", {8, 0, 682}},
        {"entry naming the middle of a live chain", {4, 2046}},
        {"entry naming the end of a live chain", {4, 2728}},
    };
    for (const Case& c : cases) {
        Store s;
        s.Put(1, "one");
        s.Put(2, "two");
        for (uint32_t id : {1u, 2u}) {
            ASSERT_TRUE(s.w->OpenById(id));
            s.w->Delete();
        }
        s.Put(3, "three");
        s.Put(4, "four");
        s.Put(5, std::string(1500, 'f'));
        s.w.reset();
        Bytes stack;
        for (int32_t v : c.stack)
            Append32(stack, static_cast<uint32_t>(v));
        WriteBytes(s.folder + "/fsinf0", stack);
        const Bytes fs = ReadBytes(s.folder + "/fs");
        const Bytes ids = ReadBytes(s.folder + "/xidbata");
        s.Reopen();
        EXPECT_EQ(ThrownCode([&] { s.w->CreateById(6, 0, true); }), 21) << c.what;
        EXPECT_EQ(s.w->CurrentState(), XFSWrapper::Closed) << c.what;
        EXPECT_EQ(ReadBytes(s.folder + "/fs"), fs) << c.what;
        EXPECT_EQ(ReadBytes(s.folder + "/xidbata"), ids) << c.what;
        EXPECT_EQ(s.Get(3, 5), "three") << c.what;
        EXPECT_EQ(s.Get(4, 4), "four") << c.what;
        EXPECT_EQ(s.Get(5, 1500), std::string(1500, 'f')) << c.what;
    }
}

// Taking a free cluster puts its successor on the stack; a successor whose
// back link was bent to make it look like the rest of the freed chain, but
// which is the first cluster of a live file, is refused too.
TEST(XFSWrapper, FreedClusterLinkedIntoALiveFileIsRefused)
{
    Store s;
    s.Put(1, "freed");
    s.Put(2, "live");
    ASSERT_TRUE(s.w->OpenById(1));
    s.w->Delete();
    s.w.reset();
    Bytes fs = ReadBytes(s.folder + "/fs");
    Set32(fs, 8, 682);   // the freed cluster's next: file 2's first cluster
    Set32(fs, 682 + 4, 0); // file 2's previous (never read by its readers) back to it
    WriteBytes(s.folder + "/fs", fs);
    s.Reopen();
    EXPECT_EQ(s.Get(2, 4), "live");
    EXPECT_EQ(ThrownCode([&] { s.w->CreateById(3, 0, true); }), 21);
    EXPECT_EQ(ReadBytes(s.folder + "/fs"), fs);
    EXPECT_EQ(s.Get(2, 4), "live");
}

// Deleting checks first that the clusters can go back on the stack: with a
// damaged stack the delete fails and leaves both indexes as they were.
TEST(XFSWrapper, DeleteThatCannotFreeLeavesTheIndexes)
{
    Store s;
    s.Put(1, "one");
    s.w.reset();
    Bytes top;
    Append32(top, 0x7FFFFFFCu);
    WriteBytes(s.folder + "/fsinf0", top);
    const Bytes ids = ReadBytes(s.folder + "/xidbata");
    const Bytes removed = ReadBytes(s.folder + "/xidrbata");
    s.Reopen();
    ASSERT_TRUE(s.w->OpenById(1));
    EXPECT_EQ(ThrownCode([&] { s.w->Delete(); }), 21);
    EXPECT_EQ(ReadBytes(s.folder + "/xidbata"), ids);
    EXPECT_EQ(ReadBytes(s.folder + "/xidrbata"), removed);
    EXPECT_EQ(s.Get(1, 3), "one");
}
