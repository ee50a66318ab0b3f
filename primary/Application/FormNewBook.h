// TFormNew: the new-book dialog of the books manager: a caption and a description; Add makes
// the book folder with its stores and book.cini and appends the book to the main window's
// Books.
#pragma once

#include "primary/Application/FormDialog.h"

class TFormNew : public TFormDialog {
 public:
  static constexpr int kWidth = 371;
  static constexpr int kHeight = 243;

  explicit TFormNew(TComponent* AOwner);

  TLabel* Label4;  // title
  TLabel* Label1;  // caption label
  TEdit* EditNameBook;
  TLabel* Label3;  // description label
  TMemo* MemoDescription;
  TSpeedButton* SpeedButton1;  // Add
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButtonX;

  void EditNameBookChange(TObject* Sender);
  void AddButtonClick(TObject* Sender);
  void ButtonCancelClick(TObject* Sender);
  void EditNameBookKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void MemoDescriptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void FormShow(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};
