// TFormChangeMessage: the rename dialog of a listed note: a new title, also written into the
// title element of the note's page, stored through CurrentDB.
#pragma once

#include <cstdint>

#include "primary/Application/Dialogs/FormDialog.h"
#include "primary/DBScriv/RecordedNote.h"

class TFormChangeMessage : public TFormDialog {
 public:
  static constexpr int kWidth = 297;
  static constexpr int kHeight = 153;

  explicit TFormChangeMessage(TComponent* AOwner);

  // The note being renamed: a copy of its RecordList entry, made by the opener.
  RecordedNote Note;

  TLabel* Label3;  // title
  TLabel* Label1;  // the name's label
  TEdit* EditName;
  TSpeedButton* SpeedButton1;  // OK
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButton3;  // "X"

  // Renames (refuses a blank name), stores and closes.
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void SpeedButton3Click(TObject* Sender);
  // Esc: Cancel; Enter: OK.
  void EditNameKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void FormShow(TObject* Sender);
  void ImageFonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};

// Opens the rename dialog on entry index of RecordList (owned by the content window), the main
// window shown around it while auto-hide is on, then redraws the note list as it stands. An
// index outside the list does nothing.
void OpenRenameDialog(uint32_t index);
