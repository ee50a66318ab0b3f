// The category manager and its opener.
#include "primary/Application/Dialogs/FormAddBook.h"

#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "primary/Application/Dialogs/FormChangeCategory.h"
#include "primary/Application/Dialogs/FormNewCategory.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// Lets the user list, add, edit and remove the categories of the open book. OpenCategoryManager
// creates the dialog, puts in the captions and runs it modally; FormShow then fills the list. Each
// change goes through a child dialog or CurrentDB, after which FillList rebuilds the rows from
// CategoryList. Row numbers are used directly as CategoryList indexes, so the rows must stay in
// the list's order.
TButton* NewListButton(TFormAddBook* form, const std::string& caption, int left, int top) {
  TButton* b = new TButton(form);
  b->SetParent(form);
  b->SetBounds(left, top, 110, 25);
  b->SetCaption(caption);
  b->OnKeyDown = BindEvent(form, &TFormAddBook::ListViewCategoresKeyDown);
  return b;
}

// Tests the pointers before the count, so it can be asked with no book open; the handlers use it
// before they touch CategoryList.
bool HasCategories() { return CurrentDB && CategoryList && CategoryList->Count() > 0; }

}  // namespace

TFormAddBook::TFormAddBook(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormAddBook");
  Background->OnMouseDown = BindEvent(this, &TFormAddBook::Image1MouseDown);
  OnShow = BindEvent(this, &TFormAddBook::FormShow);
  OnActivate = BindEvent(this, &TFormAddBook::FormActivate);
  // One handler serves the list and the memo, and NewListButton binds the same one to the buttons,
  // because the key goes to whichever control has the focus.
  auto esc = BindEvent(this, &TFormAddBook::ListViewCategoresKeyDown);

  Label2 = NewTitleLabel("Category manager", 16, 10);
  Label1 = NewFieldLabel("Categories:", 20, 44);
  Label1->OnMouseDown = BindEvent(this, &TFormAddBook::Image1MouseDown);

  ImageList1 = new TImageList(this);
  // The image size has to equal that of the swatches FillList adds.
  ImageList1->SetWidth(kSwatchWidth);
  ImageList1->SetHeight(kSwatchHeight);

  ListViewCategores = new TListView(this);
  ListViewCategores->SetParent(this);
  ListViewCategores->SetBounds(20, 60, 270, 200);
  ListViewCategores->SetViewStyle(vsReport);
  ListViewCategores->SetReadOnly(true);
  ListViewCategores->SetRowSelect(true);
  // The swatch is the row's state image, so the first column carries no text and the caption goes
  // into the second as a subitem.
  ListViewCategores->SetStateImages(ImageList1);
  // Column captions: the interface texts in force when the manager opens.
  ListViewCategores->AddColumn(CategoryColorStr, 60);
  ListViewCategores->AddColumn(CategoryCaptionStr, 280);
  ListViewCategores->OnChange = BindEvent(this, &TFormAddBook::ListViewCategoresChange);
  ListViewCategores->OnKeyDown = esc;

  LabelDescription = NewFieldLabel("Description:", 20, 268);
  LabelDescription->OnMouseDown = BindEvent(this, &TFormAddBook::Image1MouseDown);
  Memo1 = new TMemo(this);
  Memo1->SetParent(this);
  Memo1->SetBounds(20, 284, 270, 70);
  Memo1->SetReadOnly(true);
  Memo1->SetScrollBars(ssVertical);
  Memo1->OnKeyDown = esc;

  ButtonAdd = NewListButton(this, "Add...", 302, 60);
  ButtonAdd->OnClick = BindEvent(this, &TFormAddBook::ButtonAddClick);
  ButtonEdit = NewListButton(this, "Edit...", 302, 92);
  ButtonEdit->OnClick = BindEvent(this, &TFormAddBook::ButtonEditClick);
  // Edit and Remove start disabled, as there is no row yet; FillList and the list's change handler
  // switch them from then on.
  ButtonEdit->SetEnabled(false);
  ButtonRemove = NewListButton(this, "Remove", 302, 124);
  ButtonRemove->OnClick = BindEvent(this, &TFormAddBook::ButtonRemoveClick);
  ButtonRemove->SetEnabled(false);

  SpeedButton1 = NewSpeedButton("OK", 200, 364, 100, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormAddBook::ButtonOKClick);
  SpeedButton2 = NewSpeedButton("Help", 310, 364, 100, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormAddBook::SpeedButton2Click);
  SpeedButton3 = NewCloseButton();
  SpeedButton3->OnClick = BindEvent(this, &TFormAddBook::SpeedButton3Click);
}

void TFormAddBook::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp);
  FillList();
}

void TFormAddBook::FormActivate(TObject*) {
  if (FormScrivalon && FormScrivalon->teaching->Checked())
    ShowPrompting(DWindowCategoryStr, NWindowCategoryStr);
}

void TFormAddBook::ListViewCategoresChange(TObject*, TListItem*, TItemChange) {
  TListItem* selected = ListViewCategores->Selected();
  // Changes can also be reported while rows are being cleared or added, so the selected row is
  // checked against CategoryList before it is used as an index.
  if (!selected || !HasCategories() || static_cast<uint32_t>(selected->Index()) >= CategoryList->Count()) {
    ButtonEdit->SetEnabled(false);
    ButtonRemove->SetEnabled(false);
    Memo1->SetText(std::string());
    return;
  }
  ButtonEdit->SetEnabled(true);
  ButtonRemove->SetEnabled(true);
  Memo1->SetText(WideToAnsi(CategoryList->At(static_cast<uint32_t>(selected->Index())).description.ToStdString()));
}

// Rebuilds everything instead of patching single rows, so swatches, captions and indexes agree
// with CategoryList after any change. The selection is not kept: after editing the third category
// the first row is selected again.
void TFormAddBook::FillList() {
  ListViewCategores->Clear();
  // The swatches are cleared along with the rows; otherwise each refill would add another set to
  // the image list.
  ImageList1->Clear();
  Memo1->SetText(std::string());
  if (!HasCategories()) {
    ButtonEdit->SetEnabled(false);
    ButtonRemove->SetEnabled(false);
    return;
  }
  for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
    const NoteCategory& category = CategoryList->At(i);
    TListItem* item = ListViewCategores->Add();
    TBitmap swatch(kSwatchWidth, kSwatchHeight, category.colour);
    // Add returns the position of the new swatch, which ties this row to its own colour.
    item->SetStateIndex(ImageList1->Add(&swatch));
    item->SubItems()->Add(WideToAnsi(category.caption.ToStdString()));
  }
  ListViewCategores->SetItemIndex(0);
  // Giving the focus to a control that cannot take it is an error, so this is asked first.
  if (ListViewCategores->CanFocus()) ListViewCategores->SetFocus();
  Memo1->SetText(WideToAnsi(CategoryList->At(0).description.ToStdString()));
  ButtonEdit->SetEnabled(true);
  ButtonRemove->SetEnabled(true);
}

void TFormAddBook::ButtonAddClick(TObject*) {
  std::unique_ptr<TFormNewCategory> dialog(new TFormNewCategory(this));
  // Only a pointer to this form's picture is passed; it stays valid because the dialog is
  // destroyed before this method returns.
  dialog->BackgroundSource = Background;
  dialog->Label4->SetCaption(NewCategoryStr);
  dialog->Label2->SetCaption(NewCategoryCaptionStr);
  dialog->Label1->SetCaption(NewCategoryColorStr);
  dialog->Button1->SetCaption(NewCategoryEditStr);
  dialog->Label3->SetCaption(NewCategoryDescriptionStr);
  dialog->SpeedButton1->SetCaption(NewCategoryAddStr);
  dialog->SpeedButton2->SetCaption(NewCategoryCancelStr);
  dialog->ShowModal();
  dialog.reset();
  // Refilled whether the dialog was confirmed or cancelled, so its result need not be looked at.
  FillList();
}

void TFormAddBook::ButtonEditClick(TObject*) {
  TListItem* selected = ListViewCategores->Selected();
  if (!selected || !HasCategories()) return;
  const uint32_t index = static_cast<uint32_t>(selected->Index());
  if (index >= CategoryList->Count()) return;
  // A reference into CategoryList, which may change while the dialog runs; everything needed from
  // it is handed over before ShowModal, and it is not read afterwards.
  const NoteCategory& category = CategoryList->At(index);
  std::unique_ptr<TFormChangeCategory> dialog(new TFormChangeCategory(this));
  dialog->BackgroundSource = Background;
  dialog->Label4->SetCaption(EditCategoryStr);
  dialog->Label2->SetCaption(EditCategoryCaptionStr);
  dialog->Label1->SetCaption(EditCategoryColorStr);
  dialog->Button1->SetCaption(EditCategoryEditStr);
  dialog->Label3->SetCaption(EditCategoryDescriptionStr);
  dialog->SpeedButton1->SetCaption(EditCategoryChangeStr);
  dialog->SpeedButton2->SetCaption(EditCategoryCancleStr);
  dialog->EditCaption->SetText(WideToAnsi(category.caption.ToStdString()));
  dialog->Panel1->SetColor(category.colour);
  dialog->Memo1->SetText(WideToAnsi(category.description.ToStdString()));
  // Besides the visible fields, the dialog receives the category's data itself, since the boxes
  // show only caption, colour and description.
  dialog->Category.CopyFrom(category);
  dialog->Category.name = category.name;
  dialog->ShowModal();
  dialog.reset();
  FillList();
}

void TFormAddBook::ButtonRemoveClick(TObject*) {
  TListItem* selected = ListViewCategores->Selected();
  if (selected && HasCategories() && static_cast<uint32_t>(selected->Index()) < CategoryList->Count()) {
    // The id is taken before the question is asked, so the deletion depends on the category chosen
    // and not on a row number.
    const uint32_t id = CategoryList->At(static_cast<uint32_t>(selected->Index())).id;
    if (MessageBox(nullptr, DRemCategoryStr, NRemCategoryStr, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) {
      CurrentDB->DeleteCategory(id);
      FillList();
    }
  }
  // Covers the ways out that do not refill the list: after Cancel, or without a valid row, the
  // buttons still follow whether there are categories.
  ButtonEdit->SetEnabled(HasCategories());
  ButtonRemove->SetEnabled(HasCategories());
}

void TFormAddBook::ButtonOKClick(TObject*) { Close(); }

void TFormAddBook::SpeedButton3Click(TObject*) { Close(); }

void TFormAddBook::SpeedButton2Click(TObject*) {
  if (FormHelpBig) FormHelpBig->ShowHelp(7, 600, 750);
}

void TFormAddBook::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void TFormAddBook::ListViewCategoresKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift) {
  EscapeKeyDown(Sender, Key, Shift);
}

void OpenCategoryManager() {
  // The cast gives both branches the type TComponent*, which the conditional expression needs.
  TComponent* owner = FormScrivalon ? static_cast<TComponent*>(FormScrivalon) : Application;
  std::unique_ptr<TFormAddBook> dialog(new TFormAddBook(owner));
  // These replace the English captions set by the constructor. The column captions are missing
  // here because the constructor already takes them from the interface texts.
  dialog->Label2->SetCaption(ManagerCategoryStr);
  dialog->Label1->SetCaption(ListCategoryStr);
  dialog->LabelDescription->SetCaption(DescriptionCategoryStr);
  dialog->ButtonAdd->SetCaption(ButtonCategoryAddStr);
  dialog->ButtonEdit->SetCaption(ButtonCategoryEditStr);
  dialog->ButtonRemove->SetCaption(ButtonCategoryRemoveStr);
  dialog->SpeedButton1->SetCaption(MCategoryOKStr);
  dialog->SpeedButton2->SetCaption(ButtonHelpStr);
  // Paired with HideAfterDialog below; the dialog is destroyed in between, before the main window
  // may hide again.
  if (FormScrivalon) FormScrivalon->ShowForDialog();
  dialog->ShowModal();
  dialog.reset();
  if (FormScrivalon) FormScrivalon->HideAfterDialog();
}
