// TFormNewCategory: the new-category dialog of the category manager: a caption, a colour and a
// description; Add stores the new category in the open book and closes.
#pragma once

#include "platform/ui/Dialogs.h"
#include "primary/Application/Dialogs/FormCategoryDialog.h"

class TFormNewCategory : public TFormCategoryDialog {
 public:
  static constexpr int kWidth = 355;
  static constexpr int kHeight = 305;

  explicit TFormNewCategory(TComponent* AOwner);

  TSpeedButton* SpeedButton1;  // Add
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButton3;  // "X"

  // Validates and stores the category, then closes.
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void FormShow(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Esc cancels.
  void EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
};
