// Tests of the clustered host file: the byte layout of every file of a store
// folder, writes and reads at the sizes around cluster borders, rewrites,
// the free stack and cluster reuse, and damaged or truncated files.
#include "secondary/XFileSystem/XFileSystem.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/secondary/XFileSystem/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace storetest;

namespace {

const uint32_t D = 666;
const uint32_t C = 682; // header + data

std::unique_ptr<XFileSystem> Mount(const std::string& folder)
{
    return std::unique_ptr<XFileSystem>(new XFileSystem(folder.c_str(), 2, 0, 666, 0));
}

// Follows the next links of a chain in the bytes of "fs".
std::vector<uint32_t> Chain(const Bytes& fs, uint32_t first)
{
    std::vector<uint32_t> offsets;
    int32_t at = static_cast<int32_t>(first);
    while (at != -1 && offsets.size() < fs.size() / C + 1) {
        offsets.push_back(static_cast<uint32_t>(at));
        at = static_cast<int32_t>(Get32(fs, at + 8));
    }
    return offsets;
}

int16_t Used(const Bytes& fs, uint32_t offset)
{
    return static_cast<int16_t>(fs.at(offset) | (fs.at(offset + 1) << 8));
}

Bytes ReadAll(XFileSystem& x, uint32_t n)
{
    Bytes b(n);
    if (n)
        x.Read(b.data(), n);
    return b;
}

int32_t MakeFile(XFileSystem& x, const Bytes& content)
{
    const int32_t offset = x.Create(0);
    if (!content.empty())
        x.Write(content.data(), static_cast<uint32_t>(content.size()));
    x.Close();
    return offset;
}

// A new store whose "fs" is `length` bytes long (sparse), an empty inner
// file in its first cluster.
void MakeLongFs(const std::string& folder, long long length)
{
    { auto x = Mount(folder); }
    FILE* fs = std::fopen((folder + "/fs").c_str(), "r+b");
    ASSERT_NE(fs, nullptr);
    ASSERT_EQ(ftruncate(fileno(fs), length), 0);
    const Bytes h = Header(0, 0, -1, -1, 0);
    std::fwrite(h.data(), 1, h.size(), fs);
    std::fclose(fs);
}

} // namespace

TEST(XFileSystemLayout, NewFolderHoldsGeometryEmptyHostAndZeroStackTop)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    auto x = Mount(f);
    EXPECT_EQ(ReadBytes(f + "/fsclsize"), (Bytes{0x9A, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(FileSize(f + "/fs"), 0);
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{0, 0, 0, 0}));
    EXPECT_FALSE(Exists(f + "/fsinf1"));
    EXPECT_EQ(x->Position(), -1);
}

TEST(XFileSystemLayout, StoredGeometryWinsOverTheArguments)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    Bytes g;
    Append32(g, 1000);
    g.push_back(1);
    WriteBytes(f + "/fsclsize", g);
    {
        XFileSystem x(f.c_str(), 2, 0, 666, 0);
        EXPECT_EQ(x.BaseClusterSize(), 1000);
        EXPECT_EQ(x.MaximumClass(), 1);
        EXPECT_EQ(x.ClusterSize(1), 2000u);
        EXPECT_EQ(x.ClassForSize(0), 0);
        EXPECT_EQ(x.ClassForSize(1001), 1);
        EXPECT_EQ(x.ClassForSize(5000), 1);
    }
    EXPECT_EQ(ReadBytes(f + "/fsinf1"), (Bytes{0, 0, 0, 0}));
    XFileSystem mounted(f.c_str(), 2, 0, -1, 255);
    EXPECT_EQ(mounted.BaseClusterSize(), 1000);
    EXPECT_EQ(ReadBytes(f + "/fsclsize"), g);
}

TEST(XFileSystemLayout, GeometryThatCannotWorkIsRefusedWith16)
{
    struct Case {
        const char* what;
        Bytes fsclsize; // empty: no file
        int32_t base;
        uint8_t maxClass;
    };
    auto geometry = [](int32_t base, uint8_t cls) {
        Bytes g;
        Append32(g, static_cast<uint32_t>(base));
        g.push_back(cls);
        return g;
    };
    const std::vector<Case> cases = {
        {"six bytes", Bytes{0x9A, 0x02, 0, 0, 0, 0}, 666, 0},
        {"four bytes", Bytes{0x9A, 0x02, 0, 0}, 666, 0},
        {"base 0", geometry(0, 0), 666, 0},
        {"negative base", geometry(-666, 0), 666, 0},
        {"base past the 16-bit used field", geometry(40000, 0), 666, 0},
        {"maximum class too large", geometry(666, 6), 666, 0},
        {"maximum class far too large", geometry(1, 200), 666, 0},
        {"mount without fsclsize", Bytes{}, -1, 255},
        {"mount of a short fsclsize", Bytes{0x9A, 0x02}, -1, 255},
        {"mount of base 0", geometry(0, 0), -1, 255},
        {"new store with base 0", Bytes{}, 0, 0},
        {"new store with a class too large", Bytes{}, 666, 7},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const std::string f = t.Sub("s");
        if (!c.fsclsize.empty())
            WriteBytes(f + "/fsclsize", c.fsclsize);
        FileSystemErrorText.clear();
        EXPECT_EQ(ThrownCode([&] { XFileSystem x(f.c_str(), 2, 0, c.base, c.maxClass); }), 16) << c.what;
        EXPECT_NE(FileSystemErrorText.find("secondary/XFileSystem/XFileSystem line "), std::string::npos) << c.what;
        EXPECT_FALSE(Exists(f + "/fs")) << c.what;
        if (c.fsclsize.empty()) {
            EXPECT_FALSE(Exists(f + "/fsclsize")) << c.what;
        }
    }
    // The largest geometry the used field can count is accepted.
    TempFolder t;
    XFileSystem x(t.Sub("s").c_str(), 2, 0, 666, 5);
    EXPECT_EQ(x.ClusterSize(5), 21312u);
}

// A program killed while it made a new store, after making "fsclsize" and
// before writing it, left an empty geometry and nothing else: the store is
// made again rather than refused for ever. An empty geometry beside stored
// clusters is still damage.
TEST(XFileSystemLayout, EmptyGeometryOfAStoreNeverWrittenIsMadeAgain)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    WriteBytes(f + "/fsclsize", Bytes());
    {
        XFileSystem x(f.c_str(), 2, 0, 666, 0);
        EXPECT_EQ(x.BaseClusterSize(), 666);
        EXPECT_GE(x.Create(0), 0);
    }
    EXPECT_EQ(ReadBytes(f + "/fsclsize"), (Bytes{0x9A, 0x02, 0, 0, 0}));

    WriteBytes(f + "/fsclsize", Bytes());
    EXPECT_EQ(ThrownCode([&] { XFileSystem x(f.c_str(), 2, 0, 666, 0); }), 16);
}

TEST(XFileSystemLayout, FolderThatDoesNotExistCannotBeMounted)
{
    TempFolder t;
    EXPECT_EQ(ThrownCode([&] { XFileSystem x((t.Path() + "/missing").c_str(), 2, 0, 666, 0); }), 16);
    EXPECT_NE(FileSystemErrorText.find("Файловая система не может быть смонтирована"), std::string::npos);
}

TEST(XFileSystemLayout, CreateAppendsClustersOf682BytesWithEmptyHeaders)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    auto x = Mount(f);
    EXPECT_EQ(x->Create(0), 0);
    EXPECT_EQ(x->Position(), 0);
    x->Close();
    EXPECT_EQ(x->Create(0), 682);
    x->Close();
    const Bytes fs = ReadBytes(f + "/fs");
    ASSERT_EQ(fs.size(), 2 * C);
    const Bytes empty = Header(0, 0, -1, -1, 0);
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), fs.begin()));
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), fs.begin() + C));
}

// One write of n bytes into a new inner file, then the layout on disk (read
// while the inner file is still open: every call leaves the files consistent).
TEST(XFileSystemSizes, OneWriteLaysOutClustersAndReadsBack)
{
    const std::vector<uint32_t> sizes = {1, 10, 665, 666, 667, 1000, 1331, 1332, 1333, 1998, 2000};
    for (uint32_t n : sizes) {
        TempFolder t;
        const std::string f = t.Sub("s");
        auto x = Mount(f);
        const Bytes data = Pattern(n, n);
        ASSERT_EQ(x->Create(0), 0);
        EXPECT_TRUE(x->Write(data.data(), n));
        EXPECT_EQ(x->Position(), -2) << n;
        EXPECT_EQ(x->Length(), static_cast<int32_t>(n));

        const uint32_t clusters = (n + D - 1) / D;
        const Bytes fs = ReadBytes(f + "/fs");
        ASSERT_EQ(fs.size(), clusters * C) << n;
        const std::vector<uint32_t> chain = Chain(fs, 0);
        ASSERT_EQ(chain.size(), clusters) << n;
        EXPECT_EQ(Get32(fs, 12), n) << n;
        for (uint32_t i = 0; i < clusters; ++i) {
            const uint32_t at = chain[i];
            EXPECT_EQ(at, i * C) << n;
            EXPECT_EQ(Used(fs, at), static_cast<int16_t>(i + 1 < clusters ? D : n - i * D)) << n;
            EXPECT_EQ(fs[at + 2], 0) << n;
            EXPECT_EQ(static_cast<int32_t>(Get32(fs, at + 4)), i == 0 ? -1 : static_cast<int32_t>(chain[i - 1])) << n;
            EXPECT_TRUE(std::equal(fs.begin() + at + 16, fs.begin() + at + 16 + Used(fs, at),
                                   data.begin() + i * D))
                << n;
        }
        x->Close();
        ASSERT_TRUE(x->Open(0));
        EXPECT_EQ(ReadAll(*x, n), data) << n;
        EXPECT_EQ(x->Position(), -2);
    }
}

// The same content written in pieces of many sizes gives the same file.
TEST(XFileSystemSizes, PiecewiseWritesAndReadsMatchOneWrite)
{
    const std::vector<std::vector<uint32_t>> pieces = {
        {666, 1},    {665, 1, 1},  {1, 665, 667}, {333, 333, 333, 333, 1}, {4, 996},
        {1332, 1},   {100, 1233},  {7, 7, 7, 1312}, {666, 666, 1},         {0, 1333, 0},
    };
    for (const auto& split : pieces) {
        uint32_t n = 0;
        for (uint32_t p : split)
            n += p;
        const Bytes data = Pattern(n, 3);
        TempFolder t;
        const std::string f = t.Sub("s");
        auto x = Mount(f);
        x->Create(0);
        uint32_t at = 0;
        for (uint32_t p : split) {
            x->Write(data.data() + at, p);
            at += p;
        }
        x->Close();
        const Bytes fs = ReadBytes(f + "/fs");
        ASSERT_EQ(fs.size(), ((n + D - 1) / D) * C);
        EXPECT_EQ(Get32(fs, 12), n);
        // Read back in the same pieces and in the reverse order of sizes.
        x->Open(0);
        Bytes back;
        for (uint32_t p : split) {
            Bytes b(p);
            if (p) {
                EXPECT_EQ(x->Read(b.data(), p), p);
            }
            back.insert(back.end(), b.begin(), b.end());
        }
        EXPECT_EQ(back, data);
        x->Close();
        x->Open(0);
        back.clear();
        std::vector<uint32_t> reversed(split.rbegin(), split.rend());
        for (uint32_t p : reversed) {
            Bytes b(p);
            if (p)
                x->Read(b.data(), p);
            back.insert(back.end(), b.begin(), b.end());
        }
        EXPECT_EQ(back, data);
    }
}

// A gathered write lays out the same "fs" as one write of the pieces joined,
// from a new file's start, after a first write that ends inside a cluster,
// and over a file that was longer.
TEST(XFileSystemSizes, GatheredWriteStoresWhatOneWriteStores)
{
    const std::vector<std::vector<uint32_t>> pieces = {
        {666, 1}, {1, 665, 667}, {0, 1333, 0}, {7, 7, 7, 1312}, {2000}, {300, 0, 0, 3000, 5},
    };
    for (const auto& split : pieces) {
        for (uint32_t prefix : {0u, 100u, 666u}) {
            for (bool overLonger : {false, true}) {
                uint32_t n = 0;
                for (uint32_t p : split)
                    n += p;
                const Bytes data = Pattern(n, 5);
                const Bytes head = Pattern(prefix, 9);
                const Bytes longer = Pattern(prefix + n + 1500, 2);
                auto store = [&](bool gathered) {
                    TempFolder t;
                    const std::string f = t.Sub("s");
                    auto x = Mount(f);
                    x->Create(0);
                    if (overLonger) {
                        x->Write(longer.data(), static_cast<uint32_t>(longer.size()));
                        x->Close();
                        x->Open(0);
                    }
                    if (prefix)
                        x->Write(head.data(), prefix);
                    if (gathered) {
                        std::vector<XFileSystem::Piece> list;
                        uint32_t at = 0;
                        for (uint32_t p : split) {
                            list.push_back(XFileSystem::Piece{data.data() + at, p});
                            at += p;
                        }
                        x->WriteGather(list.data(), list.size());
                    } else {
                        x->Write(data.data(), n);
                    }
                    x->Close();
                    return ReadBytes(f + "/fs");
                };
                const Bytes joined = store(false);
                EXPECT_EQ(store(true), joined) << split.size() << " pieces, " << n << " bytes after " << prefix;
                EXPECT_EQ(Get32(joined, 12), overLonger ? longer.size() : prefix + n);
            }
        }
    }
}

// A chained cluster's header is a copy of the current header, and writing
// the new length into the first cluster does not make that header current:
// the current header keeps the total it had when it became current (0 for a
// new file, the old length for a file opened to be rewritten), and every
// cluster chained from it carries that value.
TEST(XFileSystemSizes, SecondClusterCarriesTheHeaderItWasChainedFrom)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    auto x = Mount(f);
    x->Create(0);
    const Bytes a = Pattern(666);
    x->Write(a.data(), 666);
    const Bytes b{0x55};
    x->Write(b.data(), 1);
    const Bytes fs = ReadBytes(f + "/fs");
    ASSERT_EQ(fs.size(), 2 * C);
    Bytes first = Header(666, 0, -1, 682, 667);
    Bytes second = Header(1, 0, 0, -1, 0);
    EXPECT_EQ(Bytes(fs.begin(), fs.begin() + 16), first);
    EXPECT_EQ(Bytes(fs.begin() + C, fs.begin() + C + 16), second);
    EXPECT_EQ(fs[C + 16], 0x55);
}

TEST(XFileSystemSizes, ChainedClustersKeepTheTotalOfTheHeaderTheyWereCopiedFrom)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    auto x = Mount(f);
    // A record header written field by field, then a payload of two more
    // clusters: the first cluster's total grows with every write, the
    // chained ones keep the 0 of the new file.
    x->Create(0);
    for (uint32_t field = 0; field < 4; ++field)
        x->Write(&field, 4);
    const Bytes payload = Pattern(1500);
    x->Write(payload.data(), 1500);
    x->Close();
    // A file of 100 bytes opened and rewritten longer: its new clusters carry
    // the 100 that the first header held when it was opened.
    MakeFile(*x, Pattern(100, 3));
    x->Open(3 * C);
    const Bytes longer = Pattern(1400, 4);
    x->Write(longer.data(), 1400);
    const Bytes fs = ReadBytes(f + "/fs");
    ASSERT_EQ(fs.size(), 6 * C);
    EXPECT_EQ(Bytes(fs.begin(), fs.begin() + 16), Header(666, 0, -1, C, 1516));
    EXPECT_EQ(Bytes(fs.begin() + C, fs.begin() + C + 16), Header(666, 0, 0, 2 * C, 0));
    EXPECT_EQ(Bytes(fs.begin() + 2 * C, fs.begin() + 2 * C + 16), Header(184, 0, C, -1, 0));
    EXPECT_EQ(Bytes(fs.begin() + 3 * C, fs.begin() + 3 * C + 16), Header(666, 0, -1, 4 * C, 1400));
    EXPECT_EQ(Bytes(fs.begin() + 4 * C, fs.begin() + 4 * C + 16), Header(666, 0, 3 * C, 5 * C, 100));
    EXPECT_EQ(Bytes(fs.begin() + 5 * C, fs.begin() + 5 * C + 16), Header(68, 0, 4 * C, -1, 100));
}

TEST(XFileSystemReads, EndEmptyAndPastTheEnd)
{
    TempFolder t;
    auto x = Mount(t.Sub("s"));
    const int32_t off = MakeFile(*x, Pattern(10));
    x->Open(off);
    unsigned char b[32];
    EXPECT_EQ(x->Read(b, 0), 0u);
    std::fill(b, b + 32, 0xEE);
    // A read past the end reports the length asked for; the bytes beyond are zeros.
    EXPECT_EQ(x->Read(b, 20), 20u);
    EXPECT_TRUE(std::equal(b, b + 10, Pattern(10).begin()));
    EXPECT_TRUE(std::all_of(b + 10, b + 20, [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(x->Position(), -2);
    EXPECT_EQ(x->Read(b, 4), 0u);
    x->Close();
    EXPECT_EQ(x->Read(b, 4), 0u);
    // An empty inner file: the first read reaches the end at once.
    const int32_t empty = MakeFile(*x, Bytes());
    x->Open(empty);
    EXPECT_EQ(x->Length(), 0);
    EXPECT_EQ(x->Read(b, 4), 4u);
    EXPECT_EQ(x->Read(b, 4), 0u);
}

// Rewrites from the start never shrink the inner file: the bytes behind the
// rewritten part stay, a longer rewrite extends it.
TEST(XFileSystemRewrite, ShorterAndLongerRewritesFromTheStart)
{
    const std::vector<uint32_t> originals = {10, 666, 1000, 1333};
    const std::vector<uint32_t> rewrites = {1, 10, 665, 666, 667, 999, 1332, 1333, 1500, 2000};
    for (uint32_t s : originals) {
        for (uint32_t r : rewrites) {
            TempFolder t;
            const std::string f = t.Sub("s");
            auto x = Mount(f);
            const Bytes old = Pattern(s, 1);
            const Bytes neu = Pattern(r, 2);
            MakeFile(*x, old);
            x->Open(0);
            x->Write(neu.data(), r);
            x->Close();
            const uint32_t total = std::max(s, r);
            Bytes expected = neu;
            if (s > r)
                expected.insert(expected.end(), old.begin() + r, old.end());
            x->Open(0);
            EXPECT_EQ(x->Length(), static_cast<int32_t>(total)) << s << " " << r;
            EXPECT_EQ(ReadAll(*x, total), expected) << s << " " << r;
            EXPECT_EQ(FileSize(f + "/fs"), static_cast<long long>((total + D - 1) / D * C)) << s << " " << r;
            // A second write in the same session goes on where the first stopped.
            x->Close();
            x->Open(0);
            const Bytes head = Pattern(5, 9);
            const Bytes tail = Pattern(700, 8);
            x->Write(head.data(), 5);
            x->Write(tail.data(), 700);
            x->Close();
            Bytes again = expected;
            if (again.size() < 705)
                again.resize(705);
            std::copy(head.begin(), head.end(), again.begin());
            std::copy(tail.begin(), tail.end(), again.begin() + 5);
            x->Open(0);
            EXPECT_EQ(ReadAll(*x, static_cast<uint32_t>(again.size())), again) << s << " " << r;
        }
    }
}

TEST(XFileSystemRewrite, FirstTenBytesOfAThousand)
{
    TempFolder t;
    auto x = Mount(t.Sub("s"));
    const Bytes old = Pattern(1000);
    MakeFile(*x, old);
    x->Open(0);
    const Bytes ten = Pattern(10, 5);
    x->Write(ten.data(), 10);
    EXPECT_EQ(x->Position(), 10);
    x->Close();
    x->Open(0);
    EXPECT_EQ(x->Length(), 1000);
    Bytes expected = old;
    std::copy(ten.begin(), ten.end(), expected.begin());
    EXPECT_EQ(ReadAll(*x, 1000), expected);
}

TEST(XFileSystemFree, FreePushesOnlyTheFirstClusterAndReuseWalksTheChain)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    auto x = Mount(f);
    const int32_t a = MakeFile(*x, Pattern(1333)); // clusters 0, 682, 1364
    ASSERT_EQ(a, 0);
    x->Open(a);
    EXPECT_TRUE(x->Free());
    x->Close();
    Bytes stack{4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), stack);

    EXPECT_EQ(x->Create(0), 0);
    x->Close();
    // 0 popped, its successor 682 pushed into the same slot.
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0, 0, 0, 0xAA, 0x02, 0, 0}));
    EXPECT_EQ(x->Create(0), 682);
    x->Close();
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0, 0, 0, 0x54, 0x05, 0, 0}));
    EXPECT_EQ(x->Create(0), 1364);
    x->Close();
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{0, 0, 0, 0, 0x54, 0x05, 0, 0}));
    EXPECT_EQ(FileSize(f + "/fs"), 3 * C);
    EXPECT_EQ(x->Create(0), static_cast<int32_t>(3 * C));
    EXPECT_EQ(FileSize(f + "/fs"), 4 * C);
    // A reused cluster gets a fresh header.
    const Bytes fs = ReadBytes(f + "/fs");
    const Bytes empty = Header(0, 0, -1, -1, 0);
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), fs.begin() + C));
}

// Many inner files grow, shrink by freeing and are made again; after every
// step each live file reads back and no cluster belongs to two chains.
TEST(XFileSystemFree, ReuseWhileOtherFilesGrowNeverSharesACluster)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    auto x = Mount(f);
    std::map<int32_t, Bytes> live;
    std::mt19937 rng(12345);
    const std::vector<uint32_t> sizes = {0, 1, 665, 666, 667, 1332, 1333, 50, 2100};
    for (int step = 0; step < 300; ++step) {
        const unsigned op = rng() % 4;
        if (op == 0 || live.size() < 3) {
            const Bytes data = Pattern(sizes[rng() % sizes.size()], step);
            const int32_t off = MakeFile(*x, data);
            ASSERT_EQ(live.count(off), 0u) << "cluster handed out twice at step " << step;
            live[off] = data;
        } else if (op == 1) {
            auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
            x->Open(it->first);
            x->Free();
            x->Close();
            live.erase(it);
        } else if (op == 2) {
            auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
            const Bytes more = Pattern(sizes[rng() % sizes.size()], step + 1);
            x->Open(it->first);
            Bytes skip(it->second.size());
            if (!skip.empty())
                x->Read(skip.data(), static_cast<uint32_t>(skip.size()));
            x->Write(more.data(), static_cast<uint32_t>(more.size()));
            x->Close();
            it->second.insert(it->second.end(), more.begin(), more.end());
        } else {
            auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
            const Bytes head = Pattern(std::min<size_t>(it->second.size(), rng() % 1400), step + 2);
            x->Open(it->first);
            x->Write(head.data(), static_cast<uint32_t>(head.size()));
            x->Close();
            std::copy(head.begin(), head.end(), it->second.begin());
        }
        const Bytes fs = ReadBytes(f + "/fs");
        std::set<uint32_t> owned;
        for (const auto& file : live) {
            for (uint32_t c : Chain(fs, static_cast<uint32_t>(file.first)))
                ASSERT_TRUE(owned.insert(c).second) << "cluster " << c << " owned twice at step " << step;
            x->Open(file.first);
            ASSERT_EQ(ReadAll(*x, static_cast<uint32_t>(file.second.size())), file.second) << step;
            x->Close();
        }
    }
}

// A long write takes the free clusters of its class first and then adds the
// rest at the end of "fs": one chain, every link both ways, the last
// cluster's data area past its bytes zero, and "fs" on the cluster grid.
TEST(XFileSystemFree, WriteTakesFreeClustersThenAddsAtTheEnd)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    auto x = Mount(f);
    const int32_t freed = MakeFile(*x, Pattern(1000, 3)); // clusters 0 and 682
    const int32_t kept = MakeFile(*x, Pattern(10, 4));    // cluster 1364
    x->Open(freed);
    x->Free();
    x->Close();

    const uint32_t n = 4 * D + 100;
    const Bytes data = Pattern(n, 5);
    ASSERT_EQ(x->Create(0), 0);
    EXPECT_TRUE(x->Write(data.data(), n));
    x->Close();

    const Bytes fs = ReadBytes(f + "/fs");
    ASSERT_EQ(fs.size(), 6 * C);
    const std::vector<uint32_t> chain = Chain(fs, 0);
    EXPECT_EQ(chain, (std::vector<uint32_t>{0, C, 3 * C, 4 * C, 5 * C}));
    for (size_t i = 0; i < chain.size(); ++i) {
        const uint32_t at = chain[i];
        EXPECT_EQ(Used(fs, at), static_cast<int16_t>(i + 1 < chain.size() ? D : 100)) << i;
        EXPECT_EQ(static_cast<int32_t>(Get32(fs, at + 4)), i == 0 ? -1 : static_cast<int32_t>(chain[i - 1])) << i;
    }
    EXPECT_EQ(Get32(fs, 12), n);
    EXPECT_TRUE(std::all_of(fs.begin() + 5 * C + 16 + 100, fs.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{0, 0, 0, 0, 0xAA, 0x02, 0, 0}));

    x->Open(0);
    EXPECT_EQ(ReadAll(*x, n), data);
    x->Open(kept);
    EXPECT_EQ(ReadAll(*x, 10), Pattern(10, 4));
    // Growing the file again continues its last cluster, then adds more.
    x->Open(0);
    ReadAll(*x, n);
    const Bytes more = Pattern(2 * D, 6);
    EXPECT_TRUE(x->Write(more.data(), 2 * D));
    x->Open(0);
    Bytes all = data;
    all.insert(all.end(), more.begin(), more.end());
    EXPECT_EQ(ReadAll(*x, n + 2 * D), all);
    EXPECT_EQ(FileSize(f + "/fs"), 8 * C);
}

// ---- damaged and truncated stores -------------------------------------------

TEST(XFileSystemDamage, BrokenBackLinkFailsWith20WhenSteppedOn)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    {
        auto x = Mount(f);
        MakeFile(*x, Pattern(1000));
    }
    Bytes fs = ReadBytes(f + "/fs");
    Set32(fs, C + 4, 12345); // previous of the second cluster points elsewhere
    WriteBytes(f + "/fs", fs);
    auto x = Mount(f);
    x->Open(0);
    Bytes b(1000);
    EXPECT_EQ(ThrownCode([&] { x->Read(b.data(), 1000); }), 20);
    EXPECT_NE(FileSystemErrorText.find("Связь между кластерами нарушена"), std::string::npos);
    x->Open(0);
    EXPECT_EQ(x->Read(b.data(), 600), 600u); // the first cluster alone still reads
    x->Open(0);
    Bytes w = Pattern(700);
    EXPECT_EQ(ThrownCode([&] { x->Write(w.data(), 700); }), 20);
}

TEST(XFileSystemDamage, HeaderFieldsOutOfRangeAreRefused)
{
    struct Case {
        const char* what;
        size_t at;     // byte offset in fs to patch
        Bytes patch;
        bool atOpen;   // fails at Open (else at Read)
        int code;
    };
    const std::vector<Case> cases = {
        {"total beyond what fs can hold", 12, Bytes{0xFF, 0xFF, 0xFF, 0x7F}, true, 22},
        {"negative total", 12, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, true, 22},
        {"used above the cluster size", 0, Bytes{0x00, 0x10}, true, 22},
        {"negative used", 0, Bytes{0xFF, 0xFF}, true, 22},
        {"unknown class", 2, Bytes{7}, true, 22},
        {"class not set", 2, Bytes{255}, true, 22},
        {"second cluster of another class", C + 2, Bytes{1}, false, 22},
        {"second cluster uses less than the length needs", C, Bytes{10, 0}, false, 22},
        {"next link outside fs", 8, Bytes{0x00, 0x00, 0x00, 0x40}, false, 17},
        {"next link negative", 8, Bytes{0xF0, 0xFF, 0xFF, 0xFF}, false, 17},
        {"chain shorter than the length", 8, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, false, 20},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const std::string f = t.Sub("s");
        {
            auto x = Mount(f);
            MakeFile(*x, Pattern(1000));
            MakeFile(*x, Pattern(300, 4));
        }
        Bytes fs = ReadBytes(f + "/fs");
        std::copy(c.patch.begin(), c.patch.end(), fs.begin() + c.at);
        WriteBytes(f + "/fs", fs);
        auto x = Mount(f);
        Bytes b(1000);
        if (c.atOpen) {
            EXPECT_EQ(ThrownCode([&] { x->Open(0); }), c.code) << c.what;
            EXPECT_EQ(x->Position(), -1) << c.what;
        } else {
            x->Open(0);
            EXPECT_EQ(ThrownCode([&] { x->Read(b.data(), 1000); }), c.code) << c.what;
        }
        // The other inner file is untouched.
        x->Open(static_cast<int32_t>(2 * C));
        EXPECT_EQ(ReadAll(*x, 300), Pattern(300, 4)) << c.what;
    }
}

TEST(XFileSystemDamage, TruncatedHostFileDamagesOnlyTheFilesItCut)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    std::vector<int32_t> offsets;
    {
        auto x = Mount(f);
        for (uint32_t i = 0; i < 4; ++i)
            offsets.push_back(MakeFile(*x, Pattern(i == 3 ? 1000 : 100, i)));
    }
    // Cut fs inside the second cluster of the last file, then one cut inside a first header.
    Bytes fs = ReadBytes(f + "/fs");
    fs.resize(fs.size() - 200);
    WriteBytes(f + "/fs", fs);
    {
        auto x = Mount(f);
        for (uint32_t i = 0; i < 3; ++i) {
            x->Open(offsets[i]);
            EXPECT_EQ(ReadAll(*x, 100), Pattern(100, i));
            x->Close();
        }
        x->Open(offsets[3]);
        Bytes b(1000);
        EXPECT_NE(ThrownCode([&] { x->Read(b.data(), 1000); }), -1);
    }
    fs.resize(static_cast<size_t>(offsets[3]) + 5);
    WriteBytes(f + "/fs", fs);
    auto x = Mount(f);
    EXPECT_EQ(ThrownCode([&] { x->Open(offsets[3]); }), 17);
    EXPECT_EQ(ThrownCode([&] { x->Open(-682); }), 17);
    x->Open(offsets[0]);
    EXPECT_EQ(ReadAll(*x, 100), Pattern(100, 0));
}

TEST(XFileSystemDamage, DamagedFreeStackFailsWith21AndNeverHandsOutForeignBytes)
{
    struct Case {
        const char* what;
        Bytes stack;
    };
    auto stack = [](std::vector<int32_t> v) {
        Bytes b;
        for (int32_t x : v)
            Append32(b, static_cast<uint32_t>(x));
        return b;
    };
    const std::vector<Case> cases = {
        {"top not a multiple of 4", stack({5, 0, 0})},
        {"top beyond the file", stack({400, 0})},
        {"negative top", stack({-4, 0})},
        {"entry outside fs", stack({4, 1000000})},
        {"entry negative", stack({4, -682})},
        {"entry not at a cluster of this class", stack({4, 100})},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const std::string f = t.Sub("s");
        {
            auto x = Mount(f);
            MakeFile(*x, Pattern(100));
            MakeFile(*x, Pattern(100));
        }
        Bytes fs = ReadBytes(f + "/fs");
        fs[100 + 2] = 9; // what a cluster header at offset 100 would call its class
        WriteBytes(f + "/fs", fs);
        WriteBytes(f + "/fsinf0", c.stack);
        auto x = Mount(f);
        EXPECT_EQ(ThrownCode([&] { x->Create(0); }), 21) << c.what;
        EXPECT_EQ(x->Position(), -1) << c.what;
        EXPECT_EQ(FileSize(f + "/fs"), static_cast<long long>(2 * C)) << c.what;
    }
}

// A stack torn before its top was complete is empty; mounting leaves it as
// it is, and the first push writes it whole.
TEST(XFileSystemDamage, TornStackFileStartsEmpty)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    { auto x = Mount(f); }
    WriteBytes(f + "/fsinf0", Bytes{4, 0});
    auto x = Mount(f);
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0}));
    EXPECT_EQ(x->Create(0), 0);
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0}));
    x->Free();
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0, 0, 0, 0, 0, 0, 0}));
}

// Offsets in the format are signed 32-bit: a host file that would grow past
// them fails cleanly instead of wrapping around.
TEST(XFileSystemDamage, HostFileCannotGrowPastSigned32BitOffsets)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    // Whole clusters up to the last one that still fits below 2^31.
    const long long big = (2147483647LL / C) * C;
    ASSERT_NO_FATAL_FAILURE(MakeLongFs(f, big));
    auto x = Mount(f);
    x->Open(0);
    Bytes two = Pattern(667);
    EXPECT_EQ(ThrownCode([&] { x->Write(two.data(), 667); }), 23);
    EXPECT_EQ(FileSize(f + "/fs"), big);
    EXPECT_EQ(ThrownCode([&] { x->Create(0); }), 23);
    EXPECT_EQ(FileSize(f + "/fs"), big);
    // Writing inside the clusters it has still works.
    x->Open(0);
    EXPECT_TRUE(x->Write(two.data(), 666));
    x->Open(0);
    EXPECT_EQ(ReadAll(*x, 666), Bytes(two.begin(), two.begin() + 666));
}

// A write that needs more new clusters than still fit below 2^31 adds none
// of them, also when the first few would fit.
TEST(XFileSystemDamage, WriteThatCannotFitAddsNoClusterAtAll)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    const long long room = (2147483647LL / C) * C - 2 * C;
    ASSERT_NO_FATAL_FAILURE(MakeLongFs(f, room));
    auto x = Mount(f);
    x->Open(0);
    const Bytes many = Pattern(5 * D);
    EXPECT_EQ(ThrownCode([&] { x->Write(many.data(), 5 * D); }), 23);
    EXPECT_EQ(FileSize(f + "/fs"), room);
    // Three clusters' worth still fits.
    x->Open(0);
    EXPECT_TRUE(x->Write(many.data(), 3 * D));
    EXPECT_EQ(FileSize(f + "/fs"), room + 2 * C);
    x->Open(0);
    EXPECT_EQ(ReadAll(*x, 3 * D), Bytes(many.begin(), many.begin() + 3 * D));
}

TEST(XFileSystemDamage, WritesWithNothingOpenFailWith19)
{
    TempFolder t;
    auto x = Mount(t.Sub("s"));
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_EQ(ThrownCode([&] { x->Write(b, 4); }), 19);
    EXPECT_EQ(ThrownCode([&] { x->Free(); }), 19);
}

// Every buffer mode stores the same bytes; the own buffers of modes 3 and 4
// have the size given.
TEST(XFileSystemModes, EveryBufferModeWritesTheSameFiles)
{
    Bytes reference;
    for (uint8_t mode = 0; mode <= 4; ++mode) {
        TempFolder t;
        const std::string f = t.Sub("s");
        {
            XFileSystem x(f.c_str(), mode, 512, 666, 0);
            const Bytes data = Pattern(1500);
            MakeFile(x, data);
            MakeFile(x, Pattern(10, 2));
            x.Open(0);
            x.Free();
            x.Close();
            EXPECT_EQ(x.Create(0), 0);
            x.Close();
            x.Open(682 * 3);
            EXPECT_EQ(ReadAll(x, 10), Pattern(10, 2)) << int(mode);
        }
        const Bytes fs = ReadBytes(f + "/fs");
        if (mode == 0)
            reference = fs;
        EXPECT_EQ(fs, reference) << int(mode);
        EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0, 0, 0, 0xAA, 0x02, 0, 0})) << int(mode);
    }
}

// The writes of a call are collected and handed to the files together, but
// every one of them must be in the files when the call returns: a second
// reader sees them while the first object still has the inner file open.
TEST(XFileSystemModes, EveryCallLeavesItsWritesInTheFiles)
{
    for (uint8_t mode : {0, 2, 3}) {
        TempFolder t;
        const std::string f = t.Sub("s");
        XFileSystem x(f.c_str(), mode, 512, 666, 0);
        EXPECT_EQ(x.Create(0), 0);
        Bytes blank = Header(0, 0, -1, -1, 0);
        blank.resize(C, 0);
        EXPECT_EQ(ReadBytes(f + "/fs"), blank) << int(mode);

        const Bytes data = Pattern(1500, mode);
        x.Write(data.data(), 1500);
        Bytes fs = ReadBytes(f + "/fs");
        ASSERT_EQ(fs.size(), 3 * C) << int(mode);
        EXPECT_EQ(Chain(fs, 0), (std::vector<uint32_t>{0, C, 2 * C}));
        EXPECT_EQ(Get32(fs, 12), 1500u);
        EXPECT_EQ(Used(fs, 2 * C), 1500 - 2 * 666);
        EXPECT_TRUE(std::equal(data.begin() + 666, data.begin() + 1332, fs.begin() + C + 16));

        const Bytes more = Pattern(10, 9);
        x.Write(more.data(), 10);
        {
            XFileSystem y(f.c_str(), 2, 0, 666, 0);
            y.Open(0);
            Bytes all = data;
            all.insert(all.end(), more.begin(), more.end());
            EXPECT_EQ(ReadAll(y, 1510), all) << int(mode);
        }
        x.Free();
        EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0, 0, 0, 0, 0, 0, 0})) << int(mode);
        x.Close();
        // Reusing the freed chain pops one cluster and pushes the next in one call.
        EXPECT_EQ(x.Create(0), 0);
        EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{4, 0, 0, 0, 0xAA, 0x02, 0, 0})) << int(mode);
        EXPECT_EQ(ReadBytes(f + "/fs").size(), 3 * C);
    }
}

TEST(XFileSystemModes, SizeHintChoosesTheClassOfTheWholeChain)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    XFileSystem x(f.c_str(), 2, 0, 666, 2);
    EXPECT_EQ(x.ClassForSize(666), 0);
    EXPECT_EQ(x.ClassForSize(667), 1);
    EXPECT_EQ(x.ClassForSize(1333), 2);
    EXPECT_EQ(x.ClassForSize(100000), 2);
    EXPECT_EQ(x.Create(1000), 0);
    const Bytes data = Pattern(3000);
    x.Write(data.data(), 3000);
    x.Close();
    const Bytes fs = ReadBytes(f + "/fs");
    ASSERT_EQ(fs.size(), 3u * (1332 + 16));
    EXPECT_EQ(fs[2], 1);
    EXPECT_EQ(fs[1348 + 2], 1);
    EXPECT_EQ(Used(fs, 2 * 1348), 3000 - 2 * 1332);
    x.Open(0);
    EXPECT_EQ(ReadAll(x, 3000), data);
    x.Free();
    x.Close();
    EXPECT_EQ(ReadBytes(f + "/fsinf1"), (Bytes{4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ReadBytes(f + "/fsinf0"), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(x.Create(0), static_cast<int32_t>(fs.size())); // class 0 does not take a class-1 cluster
}

// Two clusters linked into a circle: reads stop at the length, and reusing
// the freed chain refuses the cluster that is in use again instead of
// handing it out a second time.
TEST(XFileSystemDamage, CircularChainNeitherHangsNorSharesClusters)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    { auto x = Mount(f); }
    Bytes fs = Header(666, 0, 682, 682, 1332);
    const Bytes a = Pattern(666, 1);
    fs.insert(fs.end(), a.begin(), a.end());
    const Bytes h = Header(666, 0, 0, 0, 0);
    fs.insert(fs.end(), h.begin(), h.end());
    const Bytes b = Pattern(666, 2);
    fs.insert(fs.end(), b.begin(), b.end());
    WriteBytes(f + "/fs", fs);
    auto x = Mount(f);
    x->Open(0);
    Bytes back(100000, 0xEE);
    EXPECT_EQ(x->Read(back.data(), 100000), 100000u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), back.begin()));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), back.begin() + 666));
    EXPECT_TRUE(std::all_of(back.begin() + 1332, back.end(), [](unsigned char c) { return c == 0; }));
    x->Open(0);
    x->Free();
    x->Close();
    EXPECT_EQ(x->Create(0), 0); // pushes 682
    x->Close();
    // 682's next is 0, which no longer points back: refused, 0 is not handed out again.
    EXPECT_EQ(ThrownCode([&] { x->Create(0); }), 20);
    EXPECT_EQ(x->Create(0), static_cast<int32_t>(2 * C));
}

// A host file that exists but cannot be opened for update is refused, never
// created afresh over the old one.
TEST(XFileSystemLayout, UnreadableHostFileIsRefusedNotTruncated)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    TempFolder t;
    const std::string f = t.Sub("s");
    { auto x = Mount(f); MakeFile(*x, Pattern(100)); }
    ASSERT_EQ(chmod((f + "/fs").c_str(), 0200), 0);
    EXPECT_EQ(ThrownCode([&] { Mount(f); }), 16);
    ASSERT_EQ(chmod((f + "/fs").c_str(), 0600), 0);
    EXPECT_EQ(FileSize(f + "/fs"), static_cast<long long>(C));
}

// A geometry that the clusters of "fs" contradict (written into a store made
// with 666) refuses every write before anything is written; what can still
// be read under it reads.
TEST(XFileSystemDamage, GeometryThatFsContradictsRefusesEveryWrite)
{
    struct Case {
        const char* what;
        int32_t base;
        int16_t firstUsed; // written into the first cluster's header
    };
    const std::vector<Case> cases = {
        {"base 667", 667, 100},
        {"base 32767", 32767, 100},
        {"base 333", 333, 100},
        {"first header holds more than its cluster", 666, 700},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const std::string f = t.Sub("s");
        {
            auto x = Mount(f);
            MakeFile(*x, Pattern(100));
            MakeFile(*x, Pattern(1500, 2));
            x->Open(0);
            x->Free();
        }
        Bytes g;
        Append32(g, static_cast<uint32_t>(c.base));
        g.push_back(0);
        WriteBytes(f + "/fsclsize", g);
        Bytes fs = ReadBytes(f + "/fs");
        fs[0] = static_cast<unsigned char>(c.firstUsed);
        fs[1] = static_cast<unsigned char>(c.firstUsed >> 8);
        WriteBytes(f + "/fs", fs);
        const Bytes stack = ReadBytes(f + "/fsinf0");
        auto x = Mount(f);
        EXPECT_EQ(x->BaseClusterSize(), c.base) << c.what;
        if (c.base == 667) {
            x->Open(C);
            EXPECT_EQ(ReadAll(*x, 100), Pattern(100, 2)) << c.what;
        }
        EXPECT_EQ(ThrownCode([&] { x->Create(0); }), 16) << c.what;
        const Bytes more = Pattern(10);
        if (ThrownCode([&] { x->Open(0); }) == -1) {
            EXPECT_EQ(ThrownCode([&] { x->Write(more.data(), 10); }), 16) << c.what;
            EXPECT_EQ(ThrownCode([&] { x->Free(); }), 16) << c.what;
        }
        EXPECT_EQ(ReadBytes(f + "/fs"), fs) << c.what;
        EXPECT_EQ(ReadBytes(f + "/fsinf0"), stack) << c.what;
    }
}

// Stack tops near the end of the signed 32-bit range fail with 21 without
// any arithmetic passing it (the sanitizer build checks that).
TEST(XFileSystemDamage, StackTopsAtTheEndOfTheOffsetsFailWith21)
{
    TempFolder t;
    const std::string f = t.Sub("s");
    {
        auto x = Mount(f);
        MakeFile(*x, Pattern(100));
    }
    // A top past the end of its file: both taking and giving back refuse it.
    Bytes top;
    Append32(top, 0x7FFFFFFCu);
    WriteBytes(f + "/fsinf0", top);
    {
        auto x = Mount(f);
        EXPECT_EQ(ThrownCode([&] { x->Create(0); }), 21);
        x->Open(0);
        EXPECT_EQ(ThrownCode([&] { x->Free(); }), 21);
    }
    // A stack file that really reaches that far (sparse): the next entry
    // would lie past the offsets.
    {
        FILE* s = std::fopen((f + "/fsinf0").c_str(), "r+b");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(ftruncate(fileno(s), 0x7FFFFFFCLL), 0);
        const Bytes near{0xF8, 0xFF, 0xFF, 0x7F};
        std::fwrite(near.data(), 1, 4, s);
        std::fclose(s);
    }
    auto x = Mount(f);
    x->Open(0);
    EXPECT_EQ(ThrownCode([&] { x->Free(); }), 21);
    EXPECT_EQ(FileSize(f + "/fsinf0"), 0x7FFFFFFCLL);
}
