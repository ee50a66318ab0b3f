// The main window's walk through the notes viewed: Back and Next step through the navigation
// history and show the note reached, reopening its book and listing its category when needed;
// Home shows the open book's title page. Also the Back and Next controls.
#include <memory>

#include "platform/os/MessageBox.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/OFileSystem/OFileSystem.h"

void RefreshHistoryControls() {
  TFormScrivalon* f = FormScrivalon;
  if (!f) return;
  const int32_t current = NavigationHistory.Current();
  if (NavigationHistory.CanGoForward()) {
    f->Next1->SetEnabled(true);
    f->ToolButtonNext->SetHint(NavigationHistory.At(static_cast<size_t>(current + 1))->title.ToStdString());
    f->ToolButtonNext->SetEnabled(true);
  } else {
    f->Next1->SetEnabled(false);
    f->ToolButtonNext->SetHint(PassageNotStr);
    f->ToolButtonNext->SetEnabled(false);
  }
  if (NavigationHistory.CanGoBack()) {
    f->Back1->SetEnabled(true);
    f->ToolButtonBack->SetHint(NavigationHistory.At(static_cast<size_t>(current - 1))->title.ToStdString());
    f->ToolButtonBack->SetEnabled(true);
  } else {
    f->Back1->SetEnabled(false);
    f->ToolButtonBack->SetHint(PassageNotStr);
    f->ToolButtonBack->SetEnabled(false);
  }
}

namespace {

// RecordHistory is 1 again however a step ends (also by an exception it does not catch).
struct HistoryPause {
  HistoryPause() = default;
  HistoryPause(const HistoryPause&) = delete;
  HistoryPause& operator=(const HistoryPause&) = delete;
  ~HistoryPause() { RecordHistory = 1; }
};

void ShowHistoryError(const std::string& text, const std::string& caption) {
  MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

}  // namespace

void TFormScrivalon::Next1Click(TObject* Sender) { StepHistory(true, Sender); }
void TFormScrivalon::Back1Click(TObject* Sender) { StepHistory(false, Sender); }

void TFormScrivalon::StepHistory(bool forward, TObject* Sender) {
  HistoryPause pause;
  JustObject entry;
  // After a failure: the unreachable entry goes with every entry beyond it, and the other
  // direction is tried.
  auto giveUp = [&](TObject* otherSender) {
    NavigationHistory.Truncate(forward);
    if (forward)
      Back1Click(otherSender);
    else
      Next1Click(otherSender);
  };

  const bool canStep = forward ? NavigationHistory.CanGoForward() : NavigationHistory.CanGoBack();
  if (canStep && FormSecond) {
    if (forward)
      NavigationHistory.Forward(entry);
    else
      NavigationHistory.Back(entry);
    RecordHistory = 0;
  }
  if (!canStep || !FormSecond || entry.kind != HistoryKindNote) {
    RefreshHistoryControls();
    return;
  }
  TFormSecond* second = FormSecond;

  // Leave edit mode.
  if (EditRecord1->Checked()) {
    if (second->DHTMLEdit1->IsDirty()) {
      const int answer = MessageBox(nullptr, DFileChangedlStr, NFileChangedlStr,
                                    MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
      if (answer == IDYES) {
        // A save that fails ends the command where it started: the step is undone too.
        try {
          Save1Click(this);
        } catch (...) {
          if (forward)
            NavigationHistory.StepBack();
          else
            NavigationHistory.StepForward();
          throw;
        }
      } else if (answer == IDNO) {
        second->DHTMLEdit1->NewDocument();
      } else {
        second->Image6->SetTag(1);
        EditRecord1->SetChecked(true);
        if (forward)
          NavigationHistory.StepBack();
        else
          NavigationHistory.StepForward();
        return;
      }
    }
    EndEditMode(forward);
  }

  // The entry's book.
  if (entry.bookFolder != CurrentBook.folder) {
    try {
      size_t found = Books.size();
      for (size_t i = 0; i < Books.size(); ++i) {
        if (Books[i].folder == entry.bookFolder) {
          found = i;
          break;
        }
      }
      // A book whose folder is gone is not opened at all: the open book stays as it is.
      if (found == Books.size() || static_cast<int>(found) >= Books1->Count() ||
          !OFileSystem::IsDirectory(entry.bookFolder))
        throw Exception("The book of the history entry is gone");
      TMenuItem* item = Books1->Items(static_cast<int>(found));
      item->SetChecked(true);
      MenuBookClick(item);
      if (!CurrentDB || CurrentBook.folder != entry.bookFolder)
        throw Exception("The book of the history entry could not be opened");
    } catch (...) {
      ShowHistoryError(DNotBookStr, NNotBookStr);
      giveUp(this);
      return;
    }
    // The entry's category listed, without teaching hints. A category the book no longer
    // has is left to the category step, which reports the entry as outdated.
    bool listed = false;
    for (uint32_t i = 0; CategoryList && i < CategoryList->Count(); ++i)
      if (CategoryList->At(i).id == entry.categoryId) listed = true;
    if (listed) {
      std::unique_ptr<TImage> tab(new TImage(nullptr));
      tab->SetTag(static_cast<int>(entry.categoryId));
      second->MouseDown(tab.get(), mbLeft, ssAlt, 0, 0);
    }
  }

  // The entry's category.
  bool reloaded = false;
  try {
    if (!CurrentDB) throw Exception("No book is open");
    if (CurrentDB->CurrentCategory() != entry.categoryId) {
      CurrentDB->SelectCategory(entry.categoryId);
      reloaded = true;
    }
  } catch (...) {
    ShowHistoryError(DErrorBeackOrNextStr, NErrorBeackOrNextStr);
    giveUp(this);
    return;
  }
  if (reloaded) ReportDamagedRecords();

  // The entry's note.
  int32_t index = -1;
  try {
    if (!RecordList) throw Exception("No notes are listed");
    index = static_cast<int32_t>(RecordList->FindIndex(entry.noteId));
  } catch (...) {
    index = -1;
  }
  if (index < 0) {
    if (Sender) {
      ShowHistoryError(DErrorBeackOrNextStr, NErrorBeackOrNextStr);
      giveUp(nullptr);
      return;
    }
    RefreshHistoryControls();
    return;
  }
  second->ShownNoteIndex = index;
  second->ShowNote(index);
  RefreshHistoryControls();
}

void TFormScrivalon::ToolButton1Click(TObject*) {
  if (FormSecond && EditRecord1->Checked() && FormSecond->DHTMLEdit1->IsDirty() && !AskSaveChanges(true))
    return;
  EndEditMode(false);
  Copy1->SetEnabled(false);
  if (FormSecond) FormSecond->FormShow(this);
  NSort->SetEnabled(false);
  DisableNoteCommands();
  Timer1Timer(this);
}
