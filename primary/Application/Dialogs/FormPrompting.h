// TFormPrompting and ShowPrompting: the teaching hint, a small skinned modal window that
// explains a window while the main window's teaching switch is on, with a box that switches
// the hints off.
#pragma once

#include <string>

#include "primary/Application/Dialogs/FormDialog.h"

class TFormPrompting : public TFormDialog {
 public:
  static constexpr int kWidth = 375;
  static constexpr int kHeight = 300;
  // The designed title, kept when a hint has none.
  static const char DesignedTitle[];

  explicit TFormPrompting(TComponent* AOwner);

  TImage* Image1;  // the background (the frame's Background)
  TLabel* LabelLamp;
  TRichEdit* RichEditHelp;
  TCheckBox* CheckBox1;
  TLabel* Label1;
  TSpeedButton* SpeedButton1;  // exit
  TSpeedButton* SpeedButton2;  // "X"

  void SpeedButton1Click(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);
  void RichEditHelpKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void CheckBox1Click(TObject* Sender);
};

// Shows the teaching hint with a text and a title (null: the designed title) modally, then
// repaints the content window's skin and gives it the focus. Callers test teaching first.
void ShowPrompting(const char* text, const char* title);
inline void ShowPrompting(const std::string& text, const std::string& title) {
  ShowPrompting(text.c_str(), title.c_str());
}
