// The main window's commands around the dialogs of the open book (the category manager, a new
// note, the global find) and the three orders of the note list.
#include <algorithm>

#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormAddBook.h"
#include "primary/Application/Dialogs/FormFindText.h"
#include "primary/Application/Dialogs/FormNewRecord.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"

namespace {

bool EditorModified() { return FormSecond && FormSecond->DHTMLEdit1->IsDirty(); }

void FocusContent() {
  if (FormSecond && FormSecond->Visible()) FormSecond->SetFocus();
}

}  // namespace

void TFormScrivalon::ManadgerCategoresClick(TObject* Sender) {
  if (EditRecord1->Checked() && EditorModified() && !AskSaveChanges(true)) return;

  OpenCategoryManager();

  // The manager may have changed or deleted the category of the note being edited, and the
  // title page replaces the note: edit mode ends here, so that no later Save stores the
  // editor's page (empty after No) over a note.
  if (EditRecord1->Checked()) EndEditMode(false);
  if (FormSecond) FormSecond->FormShow(Sender);
  Timer1Timer(this);
  DisableNoteCommands();
  InvalidateContentSkin();
  FocusContent();
}

void TFormScrivalon::NewRecordClick(TObject*) {
  // No keeps the editor's document: the new note replaces it.
  if (EditRecord1->Checked() && EditorModified() && !AskSaveChanges(false)) return;
  FocusContent();
  OpenNewRecordDialog();
  InvalidateContentSkin();
  FocusContent();
}

void TFormScrivalon::GlobalFindClick(TObject*) {
  if (EditRecord1->Checked() && EditorModified()) {
    if (!AskSaveChanges(true)) return;
    EditRecord1->SetChecked(false);
    EditRecord1Click(EditRecord1);
  }

  OpenFindDialog();
  InvalidateContentSkin();

  if (FormSecond && CurrentDB) {
    const uint32_t current = CurrentDB->CurrentCategory();
    TFormSecond* second = FormSecond;
    for (size_t i = 0; i < second->TabPanels.size() && i < second->TabImages.size(); ++i) {
      const bool selected = current != 0 && static_cast<uint32_t>(second->TabImages[i]->Tag()) == current;
      const int left = selected ? TFormSecond::kTabOut : TFormSecond::kTabIn;
      if (second->TabPanels[i]->Left() != left) second->TabPanels[i]->SetLeft(left);
    }
  }
  FocusContent();
}

void TFormScrivalon::SortCommand(TMenuItem* item, void (DBScriv::*sort)()) {
  // The item's own check mark was toggled by its click: unchecked now means its order was
  // already in force.
  if (!item->Checked()) {
    item->SetChecked(true);
    return;
  }
  if (!CurrentDB || !RecordList) return;
  // A radio item may also stay checked when chosen again: a list already in the item's
  // order is the order in force, and is left and not redrawn either.
  bool (*less)(const XContainer::XObject&, const XContainer::XObject&) =
      item == SortName ? LessTitle : item == TimeChange1 ? LessModified : LessCreated;
  const std::vector<XContainer::XObject*>& notes = RecordList->elements;
  if (std::is_sorted(notes.begin(), notes.end(),
                     [less](const XContainer::XObject* a, const XContainer::XObject* b) { return less(*a, *b); }))
    return;
  (CurrentDB->*sort)();
  DialogSupport::RefreshNoteList();
}

void TFormScrivalon::SortNameClick(TObject*) { SortCommand(SortName, &DBScriv::SortByName); }
void TFormScrivalon::TimeCreateClick(TObject*) { SortCommand(TimeCreate, &DBScriv::SortByCreated); }
void TFormScrivalon::TimeChange1Click(TObject*) { SortCommand(TimeChange1, &DBScriv::SortByModified); }
