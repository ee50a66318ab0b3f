// TFormNewCategory: the new-category dialog of the category manager: a caption, a colour and a
// description; Add stores the new category in the open book and closes.
#pragma once

#include "platform/ui/Dialogs.h"
#include "primary/Application/FormDialog.h"

class TFormNewCategory : public TFormDialog {
 public:
  static constexpr int kWidth = 355;
  static constexpr int kHeight = 305;

  explicit TFormNewCategory(TComponent* AOwner);

  TLabel* Label4;  // title
  TLabel* Label2;  // caption
  TEdit* EditCaption;
  TLabel* Label1;  // colour
  TPanel* Panel1;  // shows the colour
  TButton* Button1;  // "Edit..." (colour)
  TLabel* Label3;  // description
  TMemo* Memo1;
  TColorDialog* ColorDialog1;
  TSpeedButton* SpeedButton1;  // Add
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButton3;  // "X"

  // Runs the colour dialog; a chosen colour goes to the panel (0x008000 as 0x00800A).
  void Button1Click(TObject* Sender);
  // Validates and stores the category, then closes.
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void FormShow(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Esc cancels.
  void EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
};
