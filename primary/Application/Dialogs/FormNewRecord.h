// TFormNewRecord: the new-note dialog: asks for the name of a new note; OK creates the note
// in the current category of the open book from the page template html/NewRecord.htm, shows
// it in the content window, records it in the navigation history and switches the main window
// into edit mode on it.
#pragma once

#include "primary/Application/Dialogs/FormDialog.h"

class TFormNewRecord : public TFormDialog {
 public:
  static constexpr int kWidth = 297;
  static constexpr int kHeight = 153;

  explicit TFormNewRecord(TComponent* AOwner);

  TLabel* Label4;  // title
  TLabel* Label1;  // the name's label
  TEdit* EditCaption;
  TSpeedButton* SpeedButton1;  // OK
  TSpeedButton* SpeedButton2;  // Cancel
  TSpeedButton* SpeedButton4;  // "X"

  void FormShow(TObject* Sender);
  // OK is enabled exactly when the trimmed name is not empty.
  void EditCaptionChange(TObject* Sender);
  // Esc: Cancel; Enter: OK while it is enabled.
  void EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void ButtonOKClick(TObject* Sender);
  void ButtonCancelClick(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};

// The local date and time as the new-note dialog proposes it for a name.
std::string NewNoteDefaultName();

// Opens the new-note dialog (owned by the application object) with the current date and time
// as the name, the main window shown around it while auto-hide is on; runs it modally and
// destroys it.
void OpenNewRecordDialog();
