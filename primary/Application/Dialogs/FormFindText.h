// TFormFindText: the find dialog: searches the notes of the open book by a title phrase, a text
// phrase, a case switch and a date condition on the changed or created time, among the notes
// listed now or among all notes of the book, and has the content window show the results (or
// a page saying that nothing was found). Collapsed, it hides the date condition.
#pragma once

#include <cstdint>

#include "platform/ui/ComCtrls.h"
#include "primary/Application/Dialogs/FormDialog.h"
#include "primary/DBScriv/SearchNote.h"

class TFormFindText : public TFormDialog {
 public:
  static constexpr int kWidth = 483;
  static constexpr int kHeight = 511;
  static constexpr int kCollapsedHeight = 273;
  static constexpr int kExpandedHeight = 545;

  explicit TFormFindText(TComponent* AOwner);

  TImage* Image1;  // upper background picture (the frame's Background)
  TImage* Image2;  // lower background picture
  TLabel* LabelLamp;  // title
  TLabel* LabelNameMessage;
  TEdit* EditNameMessage;
  TLabel* LabelTextInMeesage;
  TEdit* EditTextInMessage;
  TCheckBox* CheckBoxRegister;
  TLabel* Label3;
  TPanel* Panel1;  // where to search
  TLabel* Label10;
  TRadioButton* RadioButtonCurCategory;
  TLabel* Label1;
  TRadioButton* RadioButtonAllCategory;
  TLabel* Label2;
  TButton* ButtonMore;
  // The date condition (lower part).
  TLabel* Label9;
  TComboBox* ComboBoxChange;  // 0: changed time, 1: created time
  TRadioButton* RadioButtonKnown;
  TLabel* Label4;
  TRadioButton* RadioButtonLastW;
  TLabel* Label5;
  TRadioButton* RadioButtonLastM;
  TLabel* Label6;
  TRadioButton* RadioButtonLastY;
  TLabel* Label7;
  TRadioButton* RadioButtonS;
  TLabel* Label8;
  TLabel* LabelC;
  TDateTimePicker* DateTimePickerStart;
  TLabel* LabelTo;
  TDateTimePicker* DateTimePickerEnd;
  TSpeedButton* SpeedButton1;  // Find
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButton3;  // Help
  TSpeedButton* SpeedButton4;  // "X"

  // Find is enabled exactly when a trimmed phrase is not empty.
  void EditNameMessageChange(TObject* Sender);
  void RadioButtonSClick(TObject* Sender);
  void RadioButtonKnownClick(TObject* Sender);
  // A mouse press on the all-categories option while it is not chosen: the warning box.
  void RadioButtonAllCategoryMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                       int Y);
  void ButtonMoreClick(TObject* Sender);
  void FindClick(TObject* Sender);
  void ButtonCancelClick(TObject* Sender);
  void SpeedButton3Click(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Esc closes.
  void EditNameMessageKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);

  // The criteria the controls describe, at the moment now (seconds since 1970).
  SearchNote Criteria(uint32_t now) const;
};

// Opens the find dialog (owned by the main window), collapsed or expanded as the main window's
// FindDialogSmall says, the main window shown around it while auto-hide is on; runs it
// modally and destroys it.
void OpenFindDialog();
