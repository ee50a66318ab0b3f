// TFormEditBook: the edit-book dialog of the books manager: changes the caption and the
// description of one book (its book.cini and its record) and, for the open book, the captions
// that show it.
#pragma once

#include "primary/Application/FormDialog.h"

class TFormEditBook : public TFormDialog {
 public:
  static constexpr int kWidth = 371;
  static constexpr int kHeight = 235;

  // bookIndex: the index in the main window's Books of the book to change.
  TFormEditBook(TComponent* AOwner, int bookIndex);

  int BookIndex;
  TLabel* Label2;  // title
  TLabel* Label1;  // caption label
  TEdit* EditNameBook;
  TLabel* Label3;  // description label
  TMemo* MemoDescription;
  TSpeedButton* SpeedButton1;  // Change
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
