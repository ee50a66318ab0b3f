// Helpers the note and category dialogs share.
#include "primary/Application/Dialogs/DialogSupport.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFunc/XFunc.h"

namespace DialogSupport {

// Small text and colour helpers that keep no state of their own: they double ampersands for menus,
// trim typed input, cut a label to its width and pass a chosen colour to a panel.
std::string WholeTextMenuCaption(const std::string& text) { return ReplaceAll(text, "&", "&&", 0); }

std::string TrimInput(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

void ShortenLabel(TLabel* label, int t, int m) {
  std::string text = label->Caption();
  TCanvas* canvas = label->Canvas();
  const int width = label->Width();
  if (canvas->TextWidth(text) <= width - t) return;
  auto dropLast = [&text]() {
    if (text.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a two-byte letter
    // goes as a whole.
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
  };
  // One character goes unconditionally, since the text is already known to be too wide; the loop
  // then measures against the other margin, m.
  dropLast();
  while (!text.empty() && canvas->TextWidth(text) >= width - m) dropLast();
  label->SetCaption(text + "...");
}

void ChooseCategoryColour(TColorDialog* dialog, TPanel* panel) {
  if (!dialog->Execute()) return;
  panel->SetColor(CategoryColourToStore(dialog->Color()));
}

}  // namespace DialogSupport
