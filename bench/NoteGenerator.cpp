// The generated notes of the benchmark books (see NoteGenerator.h).
#include "bench/NoteGenerator.h"

#include <cstdint>
#include <random>
#include <string>

namespace bench {

const char* const kTextWord = "lanternfish";
const char* const kTitleWord = "Quasar";

namespace {
const char* const kWords[] = {"note",  "garden", "river",  "winter", "letter", "paper",  "stone",  "window",
                              "лампа", "книга",  "берег",  "ветер",  "table",  "orange", "silver", "morning",
                              "cloud", "bridge", "кошка",  "дорога", "harbor", "violet", "meadow", "candle"};
}  // namespace

// The seed is fixed and the standard defines the output of mt19937, so the pictures have the same
// bytes in each run. Notes point into this pool, so the generator must outlive them.
Generator::Generator() {
  std::mt19937 rng(12345);
  for (auto& p : pool_) {
    p.resize(100 * 1024);
    for (auto& b : p) b = static_cast<unsigned char>(rng());
  }
}

GenNote Generator::Make(int i, int extra) const {
  GenNote n;
  n.category = i % kCategories;
  n.title = "Note " + std::to_string(i) + (extra ? " again" : "") + " " + kWords[i % 24];
  // As the category is i % 10 and the picture count i % 4, these notes all fall in category 0 with
  // 2 pictures; the ones with the page word fall in category 7 with 3.
  if (i % 100 == 50) n.title += std::string(" ") + kTitleWord;
  std::string body;
  // The seed depends only on i and extra and wraps at 32 bits, so the same arguments give the same
  // page.
  std::uint32_t s = static_cast<std::uint32_t>(i * 2654435761u + static_cast<unsigned>(extra));
  while (body.size() < 10 * 1024 - 200) {
    body += "<p>";
    for (int w = 0; w < 12; ++w) {
      s = s * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so the upper ones choose the
      // word.
      body += kWords[(s >> 16) % 24];
      body += ' ';
    }
    body += "</p>\n";
  }
  if (i % 100 == 7) {
    // Put in between two characters, never inside one.
    std::size_t at = body.size() / 2;
    while (at > 0 && (static_cast<unsigned char>(body[at]) & 0xC0) == 0x80) --at;
    body.insert(at, std::string(" ") + kTextWord + " ");
  }
  n.html = "<html><head><title>" + n.title + "</title></head><body>\n" + body;
  int pictures = i % 4;
  for (int k = 0; k < pictures; ++k) {
    n.html += "<img src=\"" + std::to_string(k) + ".jpg\">\n";
    // Note 13 has one picture, "0.jpg", taken from pool_[5].
    n.pictures.push_back(Picture{std::to_string(k) + ".jpg", &pool_[(i + k) % 8]});
  }
  n.html += "</body></html>\n";
  return n;
}

}  // namespace bench
