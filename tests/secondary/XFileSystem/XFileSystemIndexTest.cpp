// Tests of the two indexes of a store folder: the name tree "xtdata" and the
// id table "xidbata" with its removed-id stack "xidrbata", byte for byte,
// and their behaviour over damaged, cyclic and torn files.
#include "secondary/XFileSystem/XBinaryTree.h"
#include "secondary/XFileSystem/XIDBase.h"
#include "tests/secondary/XFileSystem/StoreTestUtil.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// Bytes of one tree node as "xtdata" holds it: a 32-bit name length, the name without a
// terminator, then five 32-bit fields, low byte first. A node therefore takes 24 bytes plus its
// name, and the offsets 25 and 50 in the tests below follow from one-letter names. A link of 0
// means no child, since offset 0 is the root.
Bytes Node(const std::string& name, int32_t left, int32_t right, int32_t value, int32_t id, int32_t active)
{
    Bytes b;
    Append32(b, static_cast<uint32_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    for (int32_t v : {left, right, value, id, active})
        Append32(b, static_cast<uint32_t>(v));
    return b;
}

// Concatenates the parts with no padding, so a part's offset in the file is the sum of the sizes
// before it.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Bytes of one 16-byte record of "xidbata". The table is addressed by position: id n sits at (n -
// 1) * 16, so id 2 starts at byte 16. The stored id repeats what the position already says, and a
// node of -1 marks an id without a name.
Bytes Record(int32_t first, int32_t id, int32_t node, int32_t active)
{
    Bytes b;
    for (int32_t v : {first, id, node, active})
        Append32(b, static_cast<uint32_t>(v));
    return b;
}

} // namespace

// ---- name tree --------------------------------------------------------------

TEST(XBinaryTree, InsertsBuildTheTreeByteForByte)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    XBinaryTree tree(f.c_str());
    EXPECT_EQ(FileSize(f + "/xtdata"), 0);
    EXPECT_EQ(tree.Find("b", false), -1);
    EXPECT_FALSE(tree.RemoveByName("b"));
    // Insert returns the offset of the node it wrote: the first becomes the root at 0, the next
    // two are appended at 25 and 50.
    EXPECT_EQ(tree.Insert("b", 682, 2), 0);
    EXPECT_EQ(tree.Insert("a", 0, 1), 25);
    EXPECT_EQ(tree.Insert("c", 1364, 3), 50);
    // The root was written before its children existed, so its links 25 and 50 show that each
    // later insert also rewrites the parent's link in place.
    EXPECT_EQ(ReadBytes(f + "/xtdata"),
              Join({Node("b", 25, 50, 682, 2, 1), Node("a", 0, 0, 0, 1, 1), Node("c", 0, 0, 1364, 3, 1)}));
    // The flag picks the field returned: true gives the id, false the value.
    EXPECT_EQ(tree.Find("a", true), 1);
    EXPECT_EQ(tree.Find("c", false), 1364);
    EXPECT_EQ(tree.Find("d", false), -1);
}

TEST(XBinaryTree, RemovedNameIsRevivedInItsOldNode)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    XBinaryTree tree(f.c_str());
    tree.Insert("b", 682, 2);
    tree.Insert("a", 0, 1);
    EXPECT_TRUE(tree.RemoveByName("b"));
    EXPECT_EQ(tree.Find("b", false), -1);
    EXPECT_EQ(tree.Find("b", true), -1);
    // Removing a name twice still succeeds because its node is found; false is for a name that has
    // no node, as on the empty tree above.
    EXPECT_TRUE(tree.RemoveByName("b"));
    // Removal blanks value, id and the active mark but keeps the node and its left link 25.
    // Without that link "a" would be cut off from the root.
    EXPECT_EQ(ReadBytes(f + "/xtdata"), Join({Node("b", 25, 0, -1, -1, 0), Node("a", 0, 0, 0, 1, 1)}));
    const long long size = FileSize(f + "/xtdata");
    EXPECT_EQ(tree.Insert("b", 2046, 7), 0);
    EXPECT_EQ(FileSize(f + "/xtdata"), size);
    EXPECT_EQ(tree.Find("b", true), 7);
    EXPECT_EQ(tree.Find("a", true), 1); // the old children are kept
    // RemoveAt takes a node offset, not an id; 25 is where "a" lies.
    EXPECT_TRUE(tree.RemoveAt(25));
    EXPECT_EQ(tree.Find("a", false), -1);
    // An offset equal to the file size is where the next node would go, so nothing is there to
    // remove, and the refused call must not lengthen the file.
    EXPECT_FALSE(tree.RemoveAt(static_cast<uint32_t>(size)));
    EXPECT_FALSE(tree.RemoveAt(100000));
    EXPECT_EQ(FileSize(f + "/xtdata"), size);
}

TEST(XBinaryTree, NamesCompareAsUnsignedBytes)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    XBinaryTree tree(f.c_str());
    tree.Insert("z", 1, 1);
    tree.Insert("\xC3\xA9t\xC3\xA9", 2, 2); // "été": its first byte is above every ASCII byte
    tree.Insert("za", 3, 3);                // a longer name after its prefix
    const Bytes x = ReadBytes(f + "/xtdata");
    // The root's one-letter name puts its left link at byte 4 + 1 = 5 and its right link at 9. As
    // a signed char 0xC3 would be negative and sort below "z", which would fill the left link
    // instead.
    EXPECT_EQ(Get32(x, 5), 0u);  // root "z": no left child
    EXPECT_EQ(Get32(x, 9), 25u); // right child: "été"
    EXPECT_EQ(tree.Find("za", false), 3);
    EXPECT_EQ(tree.Find("\xC3\xA9t\xC3\xA9", false), 2);
}

TEST(XBinaryTree, DamagedTreesAreReportedNotFollowed)
{
    struct Case {
        const char* what;
        Bytes xtdata;
    };
    // Every name here sorts after "a", so a search for "a" goes left at each node and runs into
    // the damage. In the cyclic cases it would circle for ever without a check: 25 to 25, or 25 to
    // 50 and back. The node cut short has 23 of its 25 bytes.
    const std::vector<Case> cases = {
        {"name length past the end", Join({Bytes{0xFF, 0xFF, 0xFF, 0x0F}, Bytes(30, 0)})},
        {"negative name length", Join({Bytes{0xFE, 0xFF, 0xFF, 0xFF}, Bytes(30, 0)})},
        {"node cut short", Bytes{1, 0, 0, 0, 'm', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}},
        {"left link to itself", Join({Node("m", 25, 0, 1, 1, 1), Node("f", 25, 0, 2, 2, 1)})},
        {"two nodes linking each other", Join({Node("m", 25, 0, 1, 1, 1), Node("f", 50, 50, 2, 2, 1),
                                                Node("k", 25, 25, 3, 3, 1)})},
        {"link past the end of the file", Join({Node("m", 4000, 0, 1, 1, 1)})},
        {"negative link", Join({Node("m", -25, 0, 1, 1, 1)})},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const std::string f = t.Sub("s");
        WriteBytes(f + "/xtdata", c.xtdata);
        XBinaryTree tree(f.c_str());
        // The same tree object serves all three calls, so a throw from one must leave it fit to
        // report the damage again in the next.
        EXPECT_EQ(ThrownCode([&] { tree.Find("a", false); }), 3009) << c.what;
        EXPECT_EQ(ThrownCode([&] { tree.Insert("a", 0, 9); }), 3009) << c.what;
        EXPECT_EQ(ThrownCode([&] { tree.RemoveByName("a"); }), 3009) << c.what;
    }
}

TEST(XBinaryTree, LinkToAnAppendThatNeverHappenedHealsOnInsert)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    WriteBytes(f + "/xtdata", Node("m", 25, 0, 1, 1, 1)); // left names the end of the file
    XBinaryTree tree(f.c_str());
    // A link exactly equal to the file size, here 25, counts as no child, while one beyond it is
    // damage (3009). The insert then appends at that very offset, so the parent's link becomes
    // true without changing.
    EXPECT_EQ(tree.Find("a", false), -1);
    EXPECT_EQ(tree.Insert("a", 5, 2), 25);
    EXPECT_EQ(tree.Find("a", true), 2);
    EXPECT_EQ(ReadBytes(f + "/xtdata"), Join({Node("m", 25, 0, 1, 1, 1), Node("a", 0, 0, 5, 2, 1)}));
}

TEST(XBinaryTree, FolderThatDoesNotExistFailsWith3000)
{
    TempFolder t;
    EXPECT_EQ(ThrownCode([&] { XBinaryTree tree((t.Path() + "/missing").c_str()); }), 3000);
}

// ---- id table -----------------------------------------------------------------

TEST(XIDBase, PutGetRemoveByteForByte)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    XIDBase ids(f.c_str());
    // Opening a new folder writes a removed count of zero at once.
    EXPECT_EQ(ReadBytes(f + "/xidrbata"), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(ids.RecordCount(), 0u);
    EXPECT_EQ(ids.LastId(), -1);
    EXPECT_EQ(ids.Get(1, false), -1);
    EXPECT_FALSE(ids.Remove(1));

    // Put returns true when it appends a record and false when it fills one that already exists,
    // as the later calls for ids 1 and 2 show.
    EXPECT_TRUE(ids.Put(1, 0, -1));
    EXPECT_EQ(ReadBytes(f + "/xidbata"), Record(0, 1, -1, 1));
    EXPECT_EQ(ids.RecordCount(), 1u);
    EXPECT_EQ(ids.LastId(), 1);
    // With one record present the next new id is 2; accepting 3 would leave a hole in a table
    // addressed by position.
    EXPECT_EQ(ThrownCode([&] { ids.Put(3, 682, -1); }), 3002);
    EXPECT_EQ(ThrownCode([&] { ids.Put(0, 682, -1); }), 3003);
    EXPECT_TRUE(ids.Put(2, 682, 25));
    EXPECT_EQ(ids.Get(2, false), 682);
    EXPECT_EQ(ids.Get(2, true), 25);
    EXPECT_EQ(ids.Get(0, false), -1);
    EXPECT_EQ(ids.Get(3, false), -1);

    EXPECT_TRUE(ids.Remove(1));
    // The removed record keeps its place and its id, so id 2 stays at byte 16; the first cluster
    // and node become -1 and the active mark 0.
    EXPECT_EQ(ReadBytes(f + "/xidbata"), Join({Record(-1, 1, -1, 0), Record(682, 2, 25, 1)}));
    // The stack file is a 32-bit count followed by the removed ids: one entry, id 1.
    EXPECT_EQ(ReadBytes(f + "/xidrbata"), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(ids.Get(1, false), -1);
    EXPECT_EQ(ids.Get(1, true), -1);
    EXPECT_EQ(ids.RecordCount(), 2u);
    EXPECT_EQ(ids.FreeCount(), 1);

    EXPECT_FALSE(ids.Put(1, 1364, -1));
    // Taking the id back lowers the count to 0 but leaves the old entry's bytes behind it, so the
    // count, not the file length, says which entries are valid.
    EXPECT_EQ(ReadBytes(f + "/xidrbata"), (Bytes{0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(ids.Get(1, false), 1364);
    const Bytes before = ReadBytes(f + "/xidbata");
    EXPECT_FALSE(ids.Remove(5));
    EXPECT_FALSE(ids.Remove(0));
    EXPECT_EQ(ReadBytes(f + "/xidbata"), before);
    // Re-using an id never takes the removed count below zero.
    EXPECT_FALSE(ids.Put(2, 2046, -1));
    EXPECT_EQ(ids.FreeCount(), 0);
}

// An append torn by a crash leaves a length that is no multiple of 16: the
// whole records keep their places and the next record replaces the torn tail.
TEST(XIDBase, TornAppendDoesNotShiftLaterRecords)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    // Two whole records and 7 bytes of a third make 39 bytes, and 39 / 16 gives 2 records. Id 3
    // must go to byte 32, over the tail; appended at 39 it would be missed by a lookup by
    // position.
    WriteBytes(f + "/xidbata", Join({Record(0, 1, -1, 1), Record(682, 2, -1, 1), Bytes{0x54, 0x05, 0, 0, 3, 0, 0}}));
    XIDBase ids(f.c_str());
    EXPECT_EQ(ids.RecordCount(), 2u);
    EXPECT_EQ(ids.LastId(), 2);
    EXPECT_EQ(ids.Get(2, false), 682);
    EXPECT_EQ(ids.Get(3, false), -1);
    EXPECT_TRUE(ids.Put(3, 1364, -1));
    EXPECT_EQ(ids.Get(3, false), 1364);
    EXPECT_TRUE(ids.Put(4, 2046, -1));
    EXPECT_EQ(ReadBytes(f + "/xidbata"),
              Join({Record(0, 1, -1, 1), Record(682, 2, -1, 1), Record(1364, 3, -1, 1), Record(2046, 4, -1, 1)}));
}

TEST(XIDBase, DamagedRemovedCountIsReportedBeforeAnythingIsWritten)
{
    // The stack file holds one entry, so a count of 2 already claims too much; 0xFFFFFFFF is -1
    // when read as signed. Id 1 is active and could otherwise be removed, so the throw comes from
    // the count alone.
    for (uint32_t count : {2u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        TempFolder t;
        const std::string f = t.Sub("s");
        WriteBytes(f + "/xidbata", Join({Record(0, 1, -1, 1)}));
        Bytes removed;
        Append32(removed, count);
        Append32(removed, 1);
        WriteBytes(f + "/xidrbata", removed);
        XIDBase ids(f.c_str());
        EXPECT_EQ(ThrownCode([&] { ids.Remove(1); }), 3010) << count;
        EXPECT_EQ(ReadBytes(f + "/xidbata"), Record(0, 1, -1, 1));
        EXPECT_EQ(ReadBytes(f + "/xidrbata"), removed);
        EXPECT_EQ(FileSize(f + "/xidrbata"), 8);
    }
}

TEST(XIDBase, RecordWhoseIdFieldIsDamagedDoesNotWidenTheTable)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    // The second record claims id 1000000 but its position makes it id 2. The limit has to come
    // from the file length: trusting the field would let id 500 pass as existing and be looked up
    // far past the 32 bytes.
    WriteBytes(f + "/xidbata", Join({Record(0, 1, -1, 1), Record(682, 1000000, -1, 1)}));
    XIDBase ids(f.c_str());
    EXPECT_EQ(ids.Get(500, false), -1);
    EXPECT_FALSE(ids.Remove(500));
    EXPECT_EQ(ThrownCode([&] { ids.Put(500, 0, -1); }), 3002);
    EXPECT_EQ(FileSize(f + "/xidbata"), 32);
}

// A removed-id stack torn before its count was complete counts zero;
// opening leaves it as it is, and the next removal writes it whole.
TEST(XIDBase, TornRemovedStackStartsAtZero)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    WriteBytes(f + "/xidrbata", Bytes{1});
    XIDBase ids(f.c_str());
    EXPECT_EQ(ReadBytes(f + "/xidrbata"), (Bytes{1}));
    // Size -1 means the file is absent: opening does not create the id table, the first Put does.
    EXPECT_EQ(FileSize(f + "/xidbata"), -1);
    ids.Put(1, 0, -1);
    EXPECT_TRUE(ids.Remove(1));
    EXPECT_EQ(ReadBytes(f + "/xidrbata"), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(ReadBytes(f + "/xidbata"), Record(-1, 1, -1, 0));
}

TEST(XIDBase, FolderThatDoesNotExistFailsWith3001)
{
    TempFolder t;
    EXPECT_EQ(ThrownCode([&] { XIDBase ids((t.Path() + "/missing").c_str()); }), 3001);
}

// Node offsets are signed 32-bit: a tree that would grow past them fails
// cleanly (the index file is made that long as a sparse file).
TEST(XBinaryTree, TreeCannotGrowPastSigned32BitOffsets)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    WriteBytes(f + "/xtdata", Node("m", 0, 0, 1, 1, 1));
    {
        FILE* x = std::fopen((f + "/xtdata").c_str(), "r+b");
        ASSERT_NE(x, nullptr);
        // The end of the file, 2147483627, still fits a signed 32-bit offset, but a 25-byte node
        // there would end at 2147483652, past 2147483647. The check must therefore cover the end
        // of the new node, not just its start.
        ASSERT_EQ(ftruncate(fileno(x), 2147483647LL - 20), 0);
        std::fclose(x);
    }
    XBinaryTree tree(f.c_str());
    EXPECT_EQ(ThrownCode([&] { tree.Insert("a", 5, 2); }), 3011);
    EXPECT_EQ(FileSize(f + "/xtdata"), 2147483647LL - 20);
    EXPECT_EQ(tree.Find("m", true), 1);
    EXPECT_EQ(tree.Find("a", true), -1);
}
