// The shared layout of the category dialogs.
#include "primary/Application/Dialogs/FormCategoryDialog.h"

#include "primary/Application/Dialogs/DialogSupport.h"

// Lays out the controls that adding and editing a category have in common and wires their events;
// derived dialogs add their own buttons and the storing. The boxes and the colour button send
// their keys to EscapeKeyDown, and the field labels start a drag. The chosen colour is kept in
// Panel1's own colour.
TFormCategoryDialog::TFormCategoryDialog(TComponent* AOwner, int clientWidth, int clientHeight,
                                         const std::string& title)
    : TFormDialog(AOwner, clientWidth, clientHeight) {
  // The handlers are members of TFormDialog, so they are bound through a pointer of that same
  // type.
  TFormDialog* dialog = this;
  auto esc = BindEvent(dialog, &TFormDialog::EscapeKeyDown);
  auto drag = BindEvent(dialog, &TFormDialog::DragMouseDown);

  Label4 = NewTitleLabel(title, 16, 10);
  Label2 = NewFieldLabel("Caption:", 24, 48);
  Label2->OnMouseDown = drag;
  EditCaption = new TEdit(this);
  EditCaption->SetParent(this);
  EditCaption->SetBounds(24, 64, 305, 21);
  EditCaption->OnKeyDown = esc;

  Label1 = NewFieldLabel("Color:", 24, 96);
  Label1->OnMouseDown = drag;
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetBounds(24, 112, 200, 25);
  Panel1->SetBevelOuter(bvNone);
  // The starting colour when the opener sets none; for editing, the category manager replaces it
  // with the category's own.
  Panel1->SetColor(clRed);
  Panel1->OnDblClick = BindEvent(this, &TFormCategoryDialog::Button1Click);
  Button1 = new TButton(this);
  Button1->SetParent(this);
  Button1->SetBounds(236, 112, 93, 25);
  Button1->SetCaption("Edit...");
  Button1->OnClick = BindEvent(this, &TFormCategoryDialog::Button1Click);
  Button1->OnKeyDown = esc;

  Label3 = NewFieldLabel("Description:", 24, 148);
  Label3->OnMouseDown = drag;
  Memo1 = new TMemo(this);
  Memo1->SetParent(this);
  Memo1->SetBounds(24, 164, 305, 89);
  Memo1->SetScrollBars(ssVertical);
  Memo1->OnKeyDown = esc;

  ColorDialog1 = new TColorDialog(this);
  ColorDialog1->SetName("ColorDialog1");
}

void TFormCategoryDialog::Button1Click(TObject*) {
  DialogSupport::ChooseCategoryColour(ColorDialog1, Panel1);
}
