// TFormChangeCategory: the change-category dialog of the category manager: the caption,
// colour and description of one category; Change stores them in the open book and closes.
#pragma once

#include "platform/ui/Dialogs.h"
#include "primary/Application/Dialogs/FormCategoryDialog.h"
#include "primary/DBScriv/NoteCategory.h"

class TFormChangeCategory : public TFormCategoryDialog {
 public:
  static constexpr int kWidth = 369;
  static constexpr int kHeight = 307;

  explicit TFormChangeCategory(TComponent* AOwner);

  // The category being changed: a copy of its CategoryList entry, made by the manager.
  NoteCategory Category;

  TSpeedButton* SpeedButton1;  // Change
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButton3;  // "X"

  void Panel1DblClick(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void FormShow(TObject* Sender);
  void ImageFonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
};
