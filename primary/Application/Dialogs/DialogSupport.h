// Helpers the note and category dialogs share: trimming typed text, redrawing the content
// window's note list as it stands, shortening a label's text to its width, the menu caption
// of the user's own text, and the colour dialog of a category.
#pragma once

#include <functional>
#include <string>

class TLabel;

namespace DialogSupport {

// The text without the characters of codes 0 to 32 at either end.
std::string TrimInput(const std::string& text);

// Redraws the note list of the content window without reloading it: the tab handler runs
// with a temporary picture whose Tag is the open book's current category (0 while search
// results are listed), the left button, Alt alone (no teaching hints) and (0, 0). Nothing
// happens without a content window or an open book. It is defined with the content window's
// note list (ContentWindow/FormSecondList.cpp), so that these helpers need no window.
void RefreshNoteList();
// When set, RefreshNoteList runs this instead (tests watch the redraws with it).
extern std::function<void()> RefreshNoteListHook;

// When the label's text is wider than its width - t, drops its last character (never a part
// of one) again and again until the text is narrower than the width - m (or empty), then
// appends "...".
void ShortenLabel(TLabel* label, int t, int m);

// The menu caption that shows the user's text (a book's caption) whole: every "&" doubled, so
// that none is taken as the mark of a mnemonic.
std::string WholeTextMenuCaption(const std::string& text);

}  // namespace DialogSupport

class TColorDialog;
class TPanel;

namespace DialogSupport {

// Runs the colour dialog (not preset from the panel); on Cancel nothing changes, else the
// chosen colour becomes the panel's colour, 0x008000 (the see-through key) as 0x00800A.
void ChooseCategoryColour(TColorDialog* dialog, TPanel* panel);

}  // namespace DialogSupport
