// The move dialog and its opener.
#include "primary/Application/Dialogs/FormMove.h"

#include <ctime>
#include <memory>

#include "platform/ui/Application.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFunc/XFunc.h"

// Shows a note's title, times and category and moves the note to another category of the open
// book. OpenMoveDialog fills the labels and the category box from RecordList and CategoryList, and
// leaves only the note's id in NoteId for later use. ButtonOKClick turns the chosen position back
// into a category id and calls MoveNote. The opener redraws the note list once the dialog has been
// destroyed.
TFormMove::TFormMove(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormMove");
  Background->OnMouseDown = BindEvent(this, &TFormMove::Image1MouseDown);
  OnShow = BindEvent(this, &TFormMove::FormShow);
  OnActivate = BindEvent(this, &TFormMove::FormActivate);
  auto drag = BindEvent(this, &TFormMove::Image1MouseDown);

  Label4 = NewTitleLabel("Move note", 16, 10);
  LabelNameMessage = NewFieldLabel("Name:", 24, 48);
  LabelName = NewFieldLabel("", 160, 48);
  // A label that sizes itself would grow with its text; the fixed width set below gives
  // ShortenLabel a limit to work to.
  LabelName->SetAutoSize(false);
  LabelName->SetShowAccelChar(false);  // the note's title shows whole
  LabelName->SetBounds(160, 48, kNameWidth, 16);
  LabelDataCreate = NewFieldLabel("Created:", 24, 72);
  LabelCreate = NewFieldLabel("", 160, 72);
  LabelDataChange = NewFieldLabel("Changed:", 24, 96);
  LabelChange = NewFieldLabel("", 160, 96);
  LabelCategory = NewFieldLabel("Category:", 24, 128);
  LabelCategoryName = NewFieldLabel("", 160, 128);
  LabelCategoryName->SetAutoSize(false);
  LabelCategoryName->SetShowAccelChar(false);  // the category's caption shows whole
  LabelCategoryName->SetBounds(160, 128, 260, 16);
  LabelMove = NewFieldLabel("Move to:", 24, 152);
  for (TLabel* l : {LabelNameMessage, LabelName, LabelDataCreate, LabelCreate, LabelDataChange,
                    LabelChange, LabelCategory, LabelCategoryName, LabelMove})
    l->OnMouseDown = drag;
  Label4->OnMouseDown = drag;

  ComboBoxCategory = new TComboBox(this);
  ComboBoxCategory->SetParent(this);
  ComboBoxCategory->SetStyle(csDropDownList);
  ComboBoxCategory->SetBounds(160, 148, 260, 21);
  ComboBoxCategory->OnKeyDown = BindEvent(this, &TFormMove::ComboBoxCategoryKeyDown);

  SpeedButton1 = NewSpeedButton("OK", 210, 212, 100, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormMove::ButtonOKClick);
  SpeedButton2 = NewSpeedButton("Cancel", 320, 212, 100, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormMove::ButtonCancelClick);
  SpeedButton4 = NewCloseButton();
  SpeedButton4->OnClick = BindEvent(this, &TFormMove::ButtonCancelClick);
}

void TFormMove::ButtonOKClick(TObject*) {
  const int index = ComboBoxCategory->ItemIndex();
  // The box is filled in CategoryList order, so item 2 stands for entry 2, and the list must not
  // be reordered while the dialog is open. The index is -1 when nothing is selected, so its sign
  // is tested before the cast to unsigned.
  if (CurrentDB && CategoryList && index >= 0 && static_cast<uint32_t>(index) < CategoryList->Count())
    CurrentDB->MoveNote(NoteId, CategoryList->At(static_cast<uint32_t>(index)).id);
  Close();
}

void TFormMove::ButtonCancelClick(TObject*) { Close(); }

void TFormMove::ComboBoxCategoryKeyDown(TObject* Sender, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE)
    ButtonCancelClick(Sender);
  else if (Key == VK_RETURN)
    ButtonOKClick(Sender);
}

void TFormMove::FormActivate(TObject*) {
  // Activation can happen repeatedly. The whole title is saved the first time, so later runs
  // shorten the original and not an already shortened text. The caption must therefore be set
  // before the dialog is first shown.
  if (!haveFullName_) {
    fullName_ = LabelName->Caption();
    haveFullName_ = true;
  }
  LabelName->SetCaption(fullName_);
  DialogSupport::ShortenLabel(LabelName, 0, 10);
}

void TFormMove::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp);
}

void TFormMove::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

std::string NoteTimeText(uint32_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  // The asctime_r function needs at least 26 bytes, and a 32-bit time keeps the year at four
  // digits.
  char buffer[32];
  std::tm local{};
  // If either conversion fails, the label is simply left blank.
  if (!localtime_r(&t, &local) || !asctime_r(&local, buffer)) return std::string();
  // The asctime_r text ends in a line break, which would otherwise go into the label: second 0 in
  // UTC reads Thu Jan 1 00:00:00 1970 followed by a newline.
  return TrimTrailingNewlines(std::string(buffer));
}

void OpenMoveDialog(uint32_t index) {
  if (!CurrentDB || !RecordList || !CategoryList || index >= RecordList->Count()) return;
  TComponent* owner = FormSecond ? static_cast<TComponent*>(FormSecond) : Application;
  std::unique_ptr<TFormMove> dialog(new TFormMove(owner));
  // This is a reference into RecordList and not a copy, so its fields are read before ShowModal,
  // during which the move may take place.
  const RecordedNote& note = RecordList->At(index);
  dialog->LabelName->SetCaption(WideToAnsi(note.title.ToStdString()));
  dialog->LabelChange->SetCaption(NoteTimeText(note.modified));
  dialog->LabelCreate->SetCaption(NoteTimeText(note.created));
  dialog->NoteId = note.id;
  dialog->Label4->SetCaption(MoveMessageStr);
  dialog->LabelNameMessage->SetCaption(MoveMessageNameMessageStr);
  dialog->LabelDataCreate->SetCaption(MoveMessageDataCreateStr);
  dialog->LabelDataChange->SetCaption(MoveMessageDataChStr);
  dialog->LabelCategory->SetCaption(MoveMessageCategoryStr);
  dialog->LabelMove->SetCaption(MoveMessageMoveToStr);
  dialog->SpeedButton1->SetCaption(MoveMessageOKStr);
  dialog->SpeedButton2->SetCaption(MoveMessageCancelStr);
  dialog->ComboBoxCategory->Items()->Clear();
  for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
    const NoteCategory& category = CategoryList->At(i);
    dialog->ComboBoxCategory->Items()->Add(WideToAnsi(category.caption.ToStdString()));
    // If no category has the note's categoryId, the label keeps its empty caption.
    if (category.id == note.categoryId) dialog->LabelCategoryName->SetCaption(WideToAnsi(category.caption.ToStdString()));
  }
  // This label is shortened once here, after the loop has set its text; FormActivate deals only
  // with the title.
  DialogSupport::ShortenLabel(dialog->LabelCategoryName, 0, 10);
  // The first category is preselected whichever one the note is in, so OK without a choice moves
  // the note there.
  dialog->ComboBoxCategory->SetItemIndex(0);
  dialog->ShowModal();
  dialog.reset();
  // The list is redrawn after Cancel as well, since the opener does not ask how the dialog ended.
  DialogSupport::RefreshNoteList();
}
