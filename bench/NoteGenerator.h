// The generated notes every benchmark book is made of: about 10 KB of HTML
// and 0 to 3 pictures of 100 KB each, in 10 categories, with a title word and
// a page word in every 100th note for the searches.
#ifndef BENCH_NOTEGENERATOR_H
#define BENCH_NOTEGENERATOR_H

#include <vector>

#include "bench/BenchBook.h"

namespace bench {

const int kCategories = 10;
extern const char* const kTextWord;   // in the page of every 100th note
extern const char* const kTitleWord;  // in the title of every 100th note

class Generator {
 public:
  Generator();
  // Note number i (0-based) of a book; `extra` makes re-added notes differ.
  GenNote Make(int i, int extra = 0) const;
  // The picture a note gains when it is updated.
  Picture Extra() const { return Picture{"9.jpg", &pool_[3]}; }

 private:
  std::vector<unsigned char> pool_[8];
};

}  // namespace bench

#endif
