// TFormManagerBook: the books manager: lists the main window's Books with the description of
// the selected one and creates (through the new-book dialog), edits (through the edit-book
// dialog), deletes, exports and imports books. It never opens a book.
#pragma once

#include <cstdint>
#include <string>

#include "primary/Application/Dialogs/FormDialog.h"

class TFormManagerBook : public TFormDialog {
 public:
  static constexpr int kWidth = 509;
  static constexpr int kHeight = 293;

  explicit TFormManagerBook(TComponent* AOwner);
  ~TFormManagerBook() override;

  std::string LastFolder;

  TLabel* Label3;  // title
  TLabel* Label1;  // "Books"
  TListBox* ListBox1;
  TLabel* Label2;  // "Description"
  TMemo* Memo1;
  TBitBtn* BitBtnNew;
  TBitBtn* BitBtnEdit;
  TBitBtn* BitBtnDelete;
  TBitBtn* BitBtnExport;
  TBitBtn* BitBtnImport;
  TSpeedButton* SpeedButton1;  // OK
  TSpeedButton* SpeedButton2;  // Help
  TSpeedButton* SpeedButton3;  // "X"
  TTimer* Timer1;

  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void ListBox1Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void BitBtnNewClick(TObject* Sender);
  void BitBtnEditClick(TObject* Sender);
  void BitBtnDeleteClick(TObject* Sender);
  void BitBtnExportClick(TObject* Sender);
  void BitBtnImportClick(TObject* Sender);
  void ButtonOKClick(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);
  void ImageFonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ShowBookHint(std::string& HintStr, bool& CanShow, THintInfo& HintInfo);
  // Esc in the list, the memo and every button runs OK.
  void EscapeToOK(TObject* Sender, unsigned short& Key, TShiftState Shift);

  // Fills the list from Books (on showing and after New, Edit, Delete and Import).
  void FillList();
  // True when the book at index is the open one (caption, description and folder equal).
  bool IsOpenBook(int index) const;

 private:
  bool hintInstalled_ = false;
};

// Set at start; cleared at the books manager's first activation in the run.
extern uint8_t BooksManagerHintPending;
