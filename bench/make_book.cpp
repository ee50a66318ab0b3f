// make_book: writes a generated book folder (book.cini, cat/, notes/) through DBScriv, made
// of the note benchmark's notes, for the window benchmarks. The folder is filled under a
// temporary name and renamed when it is complete, so a book that exists is whole.
//
//   make_book FOLDER N [CAPTION]
//
// The 10 categories get colours of their own (see kTabColours), so that a benchmark can find
// their tabs on the screen.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/BenchBook.h"
#include "bench/DBScrivBook.h"
#include "bench/NoteGenerator.h"
#include "primary/DBScriv/DBScriv.h"

namespace {

// 0x00BBGGRR, one a category; no other part of the windows is drawn in these.
const uint32_t kTabColours[bench::kCategories] = {0x003C3CE6, 0x003CAA3C, 0x0028C8F0, 0x00DC8246, 0x00C85AC8,
                                                   0x00BEBE28, 0x00328CFA, 0x00466E96, 0x0078C878, 0x00B4B4B4};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: make_book FOLDER N [CAPTION]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const int n = atoi(argv[2]);
  const std::string caption = argc > 3 ? argv[3] : "Bench Book";
  if (n < 0) {
    std::cerr << "N must not be negative\n";
    return 2;
  }
  const std::string tmp = folder + ".part";
  try {
    bench::RemoveTree(tmp);
    std::unique_ptr<bench::BenchBook> book = bench::MakeDBScrivBook();
    book->Create(tmp, bench::kCategories);
    for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
      NoteCategory c;
      c.CopyFrom(CategoryList->At(i));
      c.colour = kTabColours[i % bench::kCategories];
      CurrentDB->UpdateCategory(c);
    }
    bench::Generator gen;
    for (int i = 0; i < n; ++i) {
      book->AddNote(gen.Make(i));
      if (i % 100 == 99) book->Trim();
    }
    book->Close();
    std::ofstream ini(tmp + "/book.cini", std::ios::binary);
    ini << "CAPTION\r\n" << caption << "\r\nINDEX\r\n0\r\nDESCRIPTION\r\nA generated book of " << n << " notes\r\n";
    if (!ini.flush()) throw std::runtime_error("cannot write " + tmp + "/book.cini");
  } catch (const std::exception& e) {
    std::cerr << "make_book: " << e.what() << "\n";
    return 1;
  } catch (const char* e) {
    std::cerr << "make_book: " << e << "\n";
    return 1;
  } catch (int code) {
    std::cerr << "make_book: storage code " << code << "\n";
    return 1;
  }
  bench::RemoveTree(folder);
  if (std::rename(tmp.c_str(), folder.c_str()) != 0) {
    std::perror(("make_book: rename " + tmp).c_str());
    return 1;
  }
  return 0;
}
