// TFormEditBook: the edit-book dialog of the books manager: changes the caption and the
// description of one book (its book.cini and its record) and, for the open book, the captions
// that show it.
#pragma once

#include "primary/Application/Books/FormBookDialog.h"

class TFormEditBook : public TFormBookDialog {
 public:
  static constexpr int kWidth = 371;
  static constexpr int kHeight = 235;

  // bookIndex: the index in the main window's Books of the book to change.
  TFormEditBook(TComponent* AOwner, int bookIndex);

  int BookIndex;
  TLabel* Label2;  // title (the same label as Title)
  // SpeedButton1 is Change, its click AddButtonClick.

  void AddButtonClick(TObject* Sender);
};
