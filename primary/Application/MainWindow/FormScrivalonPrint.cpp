// The main window's page commands: print, print preview, page setup and save as HTML. The
// content window's browser prints with its own dialogs; in edit mode it is first given the
// editor's page (unsaved edits included) through temp/temp.htm. Save as HTML writes the page
// on show with its pictures in a folder beside it, so that the saved page keeps them after
// temp/ is emptied.
#include "platform/os/MessageBox.h"
#include "platform/ui/Dialogs.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/XFunc.h"

namespace {

std::string PagePath() { return ProgramFolder + "temp/temp.htm"; }

// The file name offered for a note: its title, with what cannot stand in a file name replaced.
std::string FileNameForTitle(const std::string& title) {
  std::string name;
  for (char c : title) name.push_back(c == '/' || (static_cast<unsigned char>(c) < 32) ? '_' : c);
  if (name.empty() || name == "." || name == "..") name = "page";
  return name + ".htm";
}

// The file dialog's choices: HTML pages, and every file (a "|" of a label would end it early).
std::string SaveAsFilter() {
  auto label = [](std::string text) {
    for (char& c : text)
      if (c == '|') c = ' ';
    return text;
  };
  return label(SaveAsHtmlFilesStr) + " (*.htm;*.html)|*.htm;*.html|" + label(SaveAsAllFilesStr) + "|*";
}

}  // namespace

void TFormScrivalon::PutEditedPageOnShow() {
  if (!FormSecond || !EditRecord1->Checked()) return;
  WriteWideFile(PagePath(), FormSecond->DHTMLEdit1->DocumentHTML());
  FormSecond->CppWebBrowser->Navigate(PagePath());
}

void TFormScrivalon::BrowserPageCommand(int command) {
  if (!FormSecond) return;
  PutEditedPageOnShow();
  FormSecond->CppWebBrowser->ExecWB(command, OLECMDEXECOPT_DODEFAULT);
  InvalidateContentSkin();
}

void TFormScrivalon::MessageToHtml1Click(TObject*) {
  if (!FormSecond) return;
  PutEditedPageOnShow();
  const RecordedNote* note = ShownNote();
  std::string target = FileNameForTitle(note ? WideToAnsi(UnescapeNoteTitle(note->title.ToStdString())) : "");
  if (!PromptForFileName(target, SaveAsFilter(), "htm", SaveAsStr, "", true)) {
    InvalidateContentSkin();
    return;
  }
  // The page on show (in edit mode the edited one, just written), its pictures beside it.
  const StringXP<char16_t> page(ReadWideFile(PagePath()));
  uint32_t lost = 0;
  try {
    lost = SavePageWithPictures(page, ProgramFolder + "temp/", target);
  } catch (...) {
    MessageBox(nullptr, FillText(DSaveAsFailedStr, {target}), NSaveAsStr, MB_ICONERROR);
    InvalidateContentSkin();
    return;
  }
  if (lost > 0)
    MessageBox(nullptr, FillText(DSaveAsPicturesLostStr, {target, UIntToString(lost, false)}), NSaveAsStr,
               MB_ICONEXCLAMATION);
  InvalidateContentSkin();
}

void TFormScrivalon::Print1Click(TObject*) { BrowserPageCommand(OLECMDID_PRINT); }
void TFormScrivalon::Prewu1Click(TObject*) { BrowserPageCommand(OLECMDID_PRINTPREVIEW); }
void TFormScrivalon::PageSetup1Click(TObject*) { BrowserPageCommand(OLECMDID_PAGESETUP); }
