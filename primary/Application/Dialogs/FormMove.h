// TFormMove: the move dialog of a listed note: shows its title, times and category and puts it
// into the category chosen in the combo box, through CurrentDB.
#pragma once

#include <cstdint>
#include <string>

#include "primary/Application/Dialogs/FormDialog.h"

class TFormMove : public TFormDialog {
 public:
  static constexpr int kWidth = 447;
  static constexpr int kHeight = 254;
  static constexpr int kNameWidth = 149;

  explicit TFormMove(TComponent* AOwner);

  // The id of the note to move.
  uint32_t NoteId = 0;

  TLabel* Label4;  // title
  TLabel* LabelNameMessage;
  TLabel* LabelName;  // fixed width: the name is cut with "..." when wider
  TLabel* LabelDataCreate;
  TLabel* LabelCreate;
  TLabel* LabelDataChange;
  TLabel* LabelChange;
  TLabel* LabelCategory;
  TLabel* LabelCategoryName;  // the category the note is in now
  TLabel* LabelMove;
  TComboBox* ComboBoxCategory;
  TSpeedButton* SpeedButton1;  // OK
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButton4;  // "X"

  // Moves the note into the category at the combo box's index and closes.
  void ButtonOKClick(TObject* Sender);
  void ButtonCancelClick(TObject* Sender);
  // Esc: Cancel; Enter: OK.
  void ComboBoxCategoryKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  // Fits the name into its label.
  void FormActivate(TObject* Sender);
  void FormShow(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

 private:
  // The whole name, kept so that every activation fits it afresh.
  std::string fullName_;
  bool haveFullName_ = false;
};

// The C library's ctime text of a stored time without its line end.
std::string NoteTimeText(uint32_t seconds);

// Opens the move dialog on entry index of RecordList (owned by the content window), then
// redraws the note list. An index outside the list does nothing.
void OpenMoveDialog(uint32_t index);
