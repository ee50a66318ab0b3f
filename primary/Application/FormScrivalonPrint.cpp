// The main window's page commands: print, print preview, page setup and save as HTML. The
// content window's browser carries them out with its own dialogs; in edit mode it is first
// given the editor's page (unsaved edits included) through temp/temp.htm.
#include "primary/Application/FormScrivalon.h"
#include "primary/Application/FormSecond.h"
#include "secondary/XFunc/XFunc.h"

void TFormScrivalon::BrowserPageCommand(int command) {
  if (!FormSecond) return;
  if (EditRecord1->Checked()) {
    // The stored note is not changed: only the page on show is.
    const std::string page = ProgramFolder + "temp/temp.htm";
    WriteWideFile(page, FormSecond->DHTMLEdit1->DocumentHTML());
    FormSecond->CppWebBrowser->Navigate(page);
  }
  FormSecond->CppWebBrowser->ExecWB(command, OLECMDEXECOPT_DODEFAULT);
  InvalidateContentSkin();
}

void TFormScrivalon::MessageToHtml1Click(TObject*) { BrowserPageCommand(OLECMDID_SAVEAS); }
void TFormScrivalon::Print1Click(TObject*) { BrowserPageCommand(OLECMDID_PRINT); }
void TFormScrivalon::Prewu1Click(TObject*) { BrowserPageCommand(OLECMDID_PRINTPREVIEW); }
void TFormScrivalon::PageSetup1Click(TObject*) { BrowserPageCommand(OLECMDID_PAGESETUP); }
