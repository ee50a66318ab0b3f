// TFormBookDialog: the layout and handlers the new-book and edit-book dialogs share: title,
// caption and description boxes, the confirming button, Cancel and the "X".
#pragma once

#include <string>

#include "primary/Application/Dialogs/FormDialog.h"

class TFormBookDialog : public TFormDialog {
 public:
  TLabel* Title;
  TLabel* Label1;  // caption label
  TEdit* EditNameBook;
  TLabel* Label3;  // description label
  TMemo* MemoDescription;
  TSpeedButton* SpeedButton1;  // confirms (its click is the dialog's own)
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButtonX;

  // The confirming button is enabled while the trimmed caption is not empty.
  void EditNameBookChange(TObject* Sender);
  void ButtonCancelClick(TObject* Sender);
  // Esc cancels.
  void EditNameBookKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void MemoDescriptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void FormShow(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

 protected:
  // Builds the controls; the buttons stand at buttonsTop, the confirming one named okCaption.
  TFormBookDialog(TComponent* AOwner, int clientWidth, int clientHeight, const std::string& title,
                  const std::string& okCaption, int buttonsTop);
};
