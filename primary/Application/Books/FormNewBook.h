// TFormNew: the new-book dialog of the books manager: a caption and a description; Add makes
// the book folder with its stores and book.cini and appends the book to the main window's
// Books.
#pragma once

#include "primary/Application/Books/FormBookDialog.h"

class TFormNew : public TFormBookDialog {
 public:
  static constexpr int kWidth = 371;
  static constexpr int kHeight = 243;

  explicit TFormNew(TComponent* AOwner);

  TLabel* Label4;  // title (the same label as Title)
  // SpeedButton1 is Add, its click AddButtonClick.

  void AddButtonClick(TObject* Sender);
};
