// Tests of the per-call reads and collected writes of a store file: random
// overlapping writes and reads against a plain byte model, through the
// descriptor (also with the read-only mapping), through the stream, and the
// file after Flush.
#include "secondary/XFileSystem/BatchedFile.h"
#include "tests/secondary/XFileSystem/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <random>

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
