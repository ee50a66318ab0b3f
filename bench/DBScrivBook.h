// The note benchmark's book kept by DBScriv.
#ifndef BENCH_DBSCRIVBOOK_H
#define BENCH_DBSCRIVBOOK_H

#include <memory>

#include "bench/BenchBook.h"

namespace bench {
// syncChanges: every change ends with an fdatasync of the book's files (to
// measure what that would cost; DBScriv itself does not sync).
std::unique_ptr<BenchBook> MakeDBScrivBook(bool syncChanges = false);
}

#endif
