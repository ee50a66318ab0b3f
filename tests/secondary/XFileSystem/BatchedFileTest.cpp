// Tests of the per-call reads and collected writes of a store file: random
// overlapping writes and reads against a plain byte model, through the
// descriptor (also with the read-only mapping), through the stream, and the
// file after Flush; when reads go through the mapping.
#include "secondary/XFileSystem/BatchedFile.h"
#include "tests/secondary/XFileSystem/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <random>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace storetest;

TEST(BatchedFile, ReadsSeeCollectedWritesAndFlushLeavesTheSameBytes)
{
    struct Mode {
        bool direct;
        bool mapped;
    };
    for (Mode mode : {Mode{true, false}, Mode{false, false}, Mode{true, true}}) {
        const bool direct = mode.direct;
        TempFolder t;
        const std::string path = t.Path() + "/f";
        WriteBytes(path, Pattern(3000, 5));
        Bytes model = Pattern(3000, 5);
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        BatchedFile b;
        b.Attach(f, direct);
        if (mode.mapped)
            b.AllowMapping();
        std::mt19937 rng(direct ? (mode.mapped ? 9 : 7) : 8);
        for (int call = 0; call < 60; ++call) {
            b.Forget();
            if (mode.mapped && call % 2 == 1)
                b.MapOnlyWhenCached();
            ASSERT_EQ(b.Length(), static_cast<int64_t>(model.size()));
            for (int op = 0; op < 40; ++op) {
                // Offsets reach a little past the end, so writes also extend the file.
                const size_t at = rng() % (model.size() + 50);
                const size_t n = 1 + rng() % (rng() % 4 == 0 ? 2000 : 40);
                if (rng() % 2 == 0) {
                    if (at > model.size())
                        continue; // the engine never writes with a gap before the end
                    const Bytes data = Pattern(n, static_cast<unsigned>(call * 100 + op));
                    ASSERT_TRUE(b.Write(static_cast<int64_t>(at), data.data(), n));
                    if (model.size() < at + n)
                        model.resize(at + n);
                    std::copy(data.begin(), data.end(), model.begin() + static_cast<long>(at));
                    ASSERT_EQ(b.Length(), static_cast<int64_t>(model.size()));
                } else {
                    Bytes got(n);
                    const bool inside = at + n <= model.size();
                    ASSERT_EQ(b.Read(static_cast<int64_t>(at), got.data(), n, rng() % 3000), inside)
                        << "call " << call << " op " << op << " at " << at << " n " << n;
                    if (inside) {
                        ASSERT_TRUE(std::equal(got.begin(), got.end(), model.begin() + static_cast<long>(at)));
                    }
                    // Bytes looked at in place are the same as those read.
                    if (const unsigned char* p = b.Peek(static_cast<int64_t>(at), n)) {
                        ASSERT_TRUE(inside) << "call " << call << " op " << op;
                        ASSERT_TRUE(std::equal(got.begin(), got.end(), p));
                    }
                }
            }
            ASSERT_TRUE(b.Flush());
            if (!direct)
                std::fflush(f);
            ASSERT_FALSE(b.HasPending());
            ASSERT_EQ(ReadBytes(path), model) << "after call " << call;
        }
        std::fclose(f);
    }
}

namespace {

// Drops pages [first, first + count) of a file from the page cache; false
// when the file system keeps them anyway (the test then cannot tell).
bool Evict(int fd, int64_t first, int64_t count)
{
    const int64_t page = sysconf(_SC_PAGESIZE);
    fdatasync(fd);
    posix_fadvise(fd, first * page, count * page, POSIX_FADV_DONTNEED);
    void* m = mmap(nullptr, static_cast<size_t>(count * page), PROT_READ, MAP_SHARED, fd, first * page);
    if (m == MAP_FAILED)
        return false;
    std::vector<unsigned char> resident(static_cast<size_t>(count));
    const bool ok = mincore(m, static_cast<size_t>(count * page), resident.data()) == 0;
    munmap(m, static_cast<size_t>(count * page));
    for (unsigned char r : resident)
        if (r & 1)
            return false;
    return ok;
}

} // namespace

// A file whose pages are nearly all in memory is read through the mapping:
// a page or two lost to other programs does not send every read of a
// search through pread. A file mostly not in memory is read with pread,
// which the kernel reads ahead of.
TEST(BatchedFile, MappingIsUsedWhileMostOfTheFileIsInMemory)
{
    TempFolder t;
    const std::string path = t.Path() + "/f";
    const int64_t page = sysconf(_SC_PAGESIZE);
    const int64_t pages = 4096; // 16 MB with pages of 4 KB
    const Bytes content = Pattern(static_cast<size_t>(pages * page), 3);
    WriteBytes(path, content);
    ASSERT_EQ(ReadBytes(path), content); // every page in the page cache
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    BatchedFile b;
    b.Attach(f, true);
    b.AllowMapping();
    b.MapOnlyWhenCached();
    EXPECT_TRUE(b.ReadsMapped());

    // The first eighth is gone (the file system may keep pages in larger
    // units, so a range is dropped, not a page).
    if (!Evict(fileno(f), 0, pages / 8)) {
        std::fclose(f);
        GTEST_SKIP() << "this file system keeps dropped pages in memory";
    }
    b.Forget();
    b.MapOnlyWhenCached();
    EXPECT_TRUE(b.ReadsMapped());
    Bytes got(static_cast<size_t>(2 * page));
    ASSERT_TRUE(b.Read(0, got.data(), got.size()));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin()));

    // Pages mapped by that read stay in memory while mapped: attaching the
    // file again lets the mapping go.
    b.Attach(f, true);
    ASSERT_TRUE(Evict(fileno(f), 0, pages));
    b.MapOnlyWhenCached();
    EXPECT_FALSE(b.ReadsMapped());
    ASSERT_TRUE(b.Read(page * 10, got.data(), got.size()));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin() + page * 10));
    std::fclose(f);
}
