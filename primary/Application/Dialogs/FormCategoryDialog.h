// TFormCategoryDialog: the layout the new-category and change-category dialogs share: title,
// caption box, colour panel with its "Edit..." button and colour dialog, and description box.
#pragma once

#include <string>

#include "platform/ui/Dialogs.h"
#include "primary/Application/Dialogs/FormDialog.h"

class TFormCategoryDialog : public TFormDialog {
 public:
  TLabel* Label4;  // title
  TLabel* Label2;  // caption
  TEdit* EditCaption;
  TLabel* Label1;  // colour
  TPanel* Panel1;  // shows the colour; a double click runs the colour dialog
  TButton* Button1;  // "Edit..." (colour)
  TLabel* Label3;  // description
  TMemo* Memo1;
  TColorDialog* ColorDialog1;

  // Runs the colour dialog; a chosen colour goes to the panel (0x008000 as 0x00800A).
  void Button1Click(TObject* Sender);

  // The picture the dialog shows as its background when it is shown (none: nothing copied);
  // the category manager that opens the dialog passes its own.
  const TImage* BackgroundSource = nullptr;

 protected:
  // Builds the shared controls under the title; the buttons below are the dialog's own. Esc in
  // the boxes cancels; the labels drag the dialog.
  TFormCategoryDialog(TComponent* AOwner, int clientWidth, int clientHeight, const std::string& title);
};
