// TEMPORARY: the content window's note view until the file of its link commands defines it
// (that file replaces this one). It shows one listed note as the note links will: the page and
// its files in temp/, the history entry while RecordHistory is set, the header and the main
// window's note commands.
#include <cstdio>

#include "primary/Application/DialogSupport.h"
#include "primary/Application/FormPrompting.h"
#include "primary/Application/FormScrivalon.h"
#include "primary/Application/FormSecond.h"
#include "primary/Application/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// A stored name that names a file of temp/ itself.
bool PlainFileName(const std::string& name) {
  // An empty name would leave just the folder path, and the two dot names stand for directories,
  // so none of them can be opened as a file.
  if (name.empty() || name == "." || name == "..") return false;
  // Separators and the colon would lead out of temp/ or name a drive: "pic.gif" passes,
  // "a/pic.gif" and "c:pic.gif" do not.
  return name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

// Works in a fixed order: write the page and its files, record the history entry, then load the
// browser and lay out the header. An index outside RecordList, or no list at all, returns before
// anything changes.
void TFormSecond::ShowNote(int32_t index) {
  if (!RecordList || index < 0 || static_cast<uint32_t>(index) >= RecordList->Count()) return;
  RecordedNote& note = RecordList->At(static_cast<uint32_t>(index));
  ShownNoteIndex = index;
  // Must run before the page and files are written, or it could delete what was just put there.
  OFileSystem::DeleteFilesByExtension(ProgramFolder + "temp", nullptr, false);
  const std::string page = ProgramFolder + "temp/temp.htm";
  WriteWideFile(page, note.text.ToStdString());
  for (const RecordedNote::File& file : note.files) {
    const std::string name = WideToAnsi(file.first.ToStdString());
    // A file with such a name is left out, while the note itself is still shown.
    if (!PlainFileName(name)) continue;
    const std::string path = ProgramFolder + "temp/" + name;
    FILE* out = std::fopen(path.c_str(), "w+b");
    if (!out) {
      AppendErrorLog("secondary/VectorXP/VectorXP", 456, path);
      AppendErrorLog("secondary/VectorXP/VectorXP", 458, "File input-output error occurred");
      // Throws a plain const char*, which a handler for std::exception does not catch.
      // ShownNoteIndex and temp/ have changed by now, but the history and the browser have not.
      throw "File input-output error occurred";
    }
    const size_t size = file.second.Count();
    // An empty file has no element 0 to take the address of, so it is created without a write.
    const size_t written = size ? std::fwrite(&file.second.At(0), 1, size, out) : 0;
    std::fclose(out);
    (void)written;
  }

  TFormScrivalon* main = FormScrivalon;
  if (RecordHistory && main) {
    CurrentPosition.kind = HistoryKindNote;
    CurrentPosition.noteId = note.id;
    CurrentPosition.categoryId = note.categoryId;
    CurrentPosition.flag = 0;
    CurrentPosition.title = StringXP<char>(PassageToMessageStr + " " + WideToAnsi(note.title.ToStdString()));
    CurrentPosition.bookFolder = main->CurrentBook.folder;
    NavigationHistory.Add(CurrentPosition);
    RefreshHistoryControls();
  }

  CppWebBrowser->Navigate(page);
  if (main) main->EditRecord1->SetEnabled(true);

  Label1->SetCaption(WideToAnsi(UnescapeNoteTitle(note.title.ToStdString())));
  DialogSupport::ShortenLabel(Label1, 140, 150);
  Label3->SetCaption(" (");
  Label4->SetCaption(")");
  std::string caption = ReturnResulStr;
  std::string hint;
  // Without a current category, or when its id is not in CategoryList, the label keeps the
  // return-to-search text and an empty hint.
  if (CurrentDB && CategoryList && CurrentDB->CurrentCategory() != 0) {
    for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
      const NoteCategory& category = CategoryList->At(i);
      if (category.id != CurrentDB->CurrentCategory()) continue;
      caption = WideToAnsi(category.caption.ToStdString());
      hint = WideToAnsi(category.description.ToStdString());
    }
  }
  Label2->SetCaption(caption);
  Label2->SetHint(hint);
  DialogSupport::ShortenLabel(Label2, 0, 10);
  // The header is placed from left to right, each label starting from the one before, so Label1
  // must already be shortened. With Label1 at 10 and its text 100 wide, Label3 lands at 110; if
  // Label3 is 12 wide, Label2 lands at 122.
  Label3->SetLeft(Label1->Left() + Label1->Canvas()->TextWidth(Label1->Caption()));
  Label2->SetLeft(Label3->Left() + Label3->Width());
  Label4->SetLeft(Label2->Left() + Label2->Canvas()->TextWidth(Label2->Caption()) + 1);
  Label2->SetTop(Label1->Top());
  Label3->SetTop(Label1->Top());
  Label4->SetTop(Label1->Top());
  for (TControl* c : {static_cast<TControl*>(Label2), static_cast<TControl*>(Label1),
                      static_cast<TControl*>(Label3), static_cast<TControl*>(Label4),
                      static_cast<TControl*>(Image6), static_cast<TControl*>(Panel5),
                      static_cast<TControl*>(Panel6)})
    c->SetVisible(true);
  LabelNameBook->SetVisible(false);
  CppWebBrowser->SetVisible(true);
  DHTMLEdit1->SetVisible(false);

  if (main) {
    main->NSort->SetEnabled(false);
    for (TMenuItem* m : {main->PageSetup1, main->Print1, main->Prewu1, main->SenttoMail1,
                         main->MessageToHtml1, main->Copy1, main->SelectAll1})
      m->SetEnabled(true);
  }
  ContentState = 2;

  // Back and Next show their notes without the teaching hint.
  if (RecordHistory && main && main->NoteHintPending && main->teaching->Checked()) {
    // Shown for the first recorded note only: the flag is cleared afterwards, and it stays set
    // while teaching is off.
    ShowPrompting(DViewMessageStr, NViewMessageStr);
    main->NoteHintPending = 0;
  }
  if (Visible()) SetFocus();
}
