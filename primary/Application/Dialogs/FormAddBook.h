// TFormAddBook: the category manager: lists the categories of the open book with a colour
// swatch and the caption of each, shows the description of the selected one, and adds
// (TFormNewCategory), changes (TFormChangeCategory) and removes categories. Every change is
// stored at once through CurrentDB.
#pragma once

#include "platform/ui/ComCtrls.h"
#include "primary/Application/Dialogs/FormDialog.h"

class TFormAddBook : public TFormDialog {
 public:
  static constexpr int kWidth = 431;
  static constexpr int kHeight = 401;
  // The swatch of a row.
  static constexpr int kSwatchWidth = 48;
  static constexpr int kSwatchHeight = 16;

  explicit TFormAddBook(TComponent* AOwner);

  TLabel* Label2;  // title
  TLabel* Label1;  // list label
  TListView* ListViewCategores;
  TImageList* ImageList1;
  TLabel* LabelDescription;
  TMemo* Memo1;
  TButton* ButtonAdd;
  TButton* ButtonEdit;
  TButton* ButtonRemove;
  TSpeedButton* SpeedButton1;  // OK
  TSpeedButton* SpeedButton2;  // Help
  TSpeedButton* SpeedButton3;  // "X"

  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void ListViewCategoresChange(TObject* Sender, TListItem* Item, TItemChange Change);
  void ButtonAddClick(TObject* Sender);
  void ButtonEditClick(TObject* Sender);
  void ButtonRemoveClick(TObject* Sender);
  void ButtonOKClick(TObject* Sender);
  void SpeedButton3Click(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Esc closes (list, memo and the three list buttons).
  void ListViewCategoresKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);

  // Fills the list from CategoryList: first row selected, Edit and Remove enabled exactly
  // when there is a category.
  void FillList();
};

// Opens the category manager on the open book (CurrentDB must exist): created owned by the
// main window (the application without one), captions from the interface texts, the main
// window shown around it while auto-hide is on, run modally and destroyed.
void OpenCategoryManager();
