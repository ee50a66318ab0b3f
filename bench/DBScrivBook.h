// The note benchmark's book kept by DBScriv.
#ifndef BENCH_DBSCRIVBOOK_H
#define BENCH_DBSCRIVBOOK_H

#include <memory>

#include "bench/BenchBook.h"

namespace bench {
std::unique_ptr<BenchBook> MakeDBScrivBook();
}

#endif
