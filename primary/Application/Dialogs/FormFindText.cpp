// The find dialog and its opener.
#include "primary/Application/Dialogs/FormFindText.h"

#include <ctime>
#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/HtmlParser/HtmlParser.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// Turns the dialog's controls into a SearchNote, runs the search on CurrentDB and shows the
// outcome in the content window. OpenFindDialog creates the dialog, sets its height and captions
// and runs it modally. FindClick asks Criteria for the conditions, picks the search by scope, and
// then works from the global RecordList. The collapsed or expanded state lives in the main
// window's FindDialogSmall, so it outlasts a single dialog. Times are handled as unsigned 32-bit
// seconds, which is why the helpers below clamp them.
constexpr uint32_t kWeek = 604800;
// This is 28 days of 86400 seconds, so the last month means four weeks and not a calendar month.
constexpr uint32_t kMonth = 2419200;
// This is 365 days; a leap day is not counted.
constexpr uint32_t kYear = 31536000;
// The colour behind the two scope options: the deep blue of the dialog skin.
constexpr TColor kPanelColour = 0x6B3A1E;

// The parent decides which radio buttons exclude each other, while the owner decides which
// component frees them. The buttons carry no caption, so the text beside them is a separate label.
TRadioButton* NewRadio(TWinControl* parent, TComponent* owner, int left, int top, bool checked) {
  TRadioButton* r = new TRadioButton(owner);
  r->SetParent(parent);
  r->SetBounds(left, top, 20, 20);
  r->SetChecked(checked);
  return r;
}

// A time_t as the stored 32-bit time (negative: 0; past 2106: the largest).
uint32_t ToStoredTime(time_t t) {
  // A failed mktime returns -1, which also ends up as 0 here.
  if (t <= 0) return 0;
  // The value is known to be positive at this point, so widening it to unsigned cannot turn a
  // negative time into a huge one.
  if (static_cast<unsigned long long>(t) > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(t);
}

// A date of a picker at the time of day of now (local time, daylight flag of now).
time_t AtTimeOfDay(TDateTime date, const std::tm& now) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  // Starting from a copy keeps the hour, minute, second and daylight flag; only the date is
  // replaced below.
  std::tm t = now;
  // A tm counts years from 1900 and months from 0: 15 March 2024 is stored as 124, 2 and 15.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  return mktime(&t);
}

}  // namespace

TFormFindText::TFormFindText(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormFindText");
  SetColor(clGreen);
  OnShow = BindEvent(this, &TFormFindText::FormShow);
  OnActivate = BindEvent(this, &TFormFindText::FormActivate);
  auto drag = BindEvent(this, &TFormFindText::Image1MouseDown);
  auto esc = BindEvent(this, &TFormFindText::EditNameMessageKeyDown);

  // Image1 is another name for the frame's Background, not a second picture, so CopyBackground
  // fills it too.
  Image1 = Background;
  // The frame aligned this picture to the whole client area. The alignment has to be removed
  // first, or the bounds set next would not hold.
  Image1->SetAlign(alNone);
  Image1->SetBounds(0, 0, 485, 279);
  Image1->OnMouseDown = drag;
  Image2 = new TImage(this);
  Image2->SetParent(this);
  Image2->SetStretch(true);
  Image2->SetBounds(0, 266, 485, 245);
  Image2->OnMouseDown = drag;

  LabelLamp = NewTitleLabel("Find", 16, 10);
  LabelNameMessage = NewFieldLabel("Title:", 24, 44);
  EditNameMessage = new TEdit(this);
  EditNameMessage->SetParent(this);
  EditNameMessage->SetBounds(24, 60, 300, 21);
  LabelTextInMeesage = NewFieldLabel("Text:", 24, 90);
  EditTextInMessage = new TEdit(this);
  EditTextInMessage->SetParent(this);
  EditTextInMessage->SetBounds(24, 106, 300, 21);
  // Both phrase boxes share one change handler, because text in either of them is enough to enable
  // Find.
  for (TEdit* e : {EditNameMessage, EditTextInMessage}) {
    e->OnChange = BindEvent(this, &TFormFindText::EditNameMessageChange);
    e->OnKeyDown = esc;
  }
  CheckBoxRegister = new TCheckBox(this);
  CheckBoxRegister->SetParent(this);
  CheckBoxRegister->SetBounds(24, 138, 17, 17);
  CheckBoxRegister->OnKeyDown = esc;
  Label3 = NewFieldLabel("Case-sensitive", 46, 139);

  // Panel1 only groups the two scope options (it holds nothing else, so that the dialog's
  // background shows around them); their labels stand on the form.
  Label10 = NewFieldLabel("Where to search:", 24, 168);
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetBounds(24, 188, 20, 46);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetColor(kPanelColour);
  RadioButtonCurCategory = NewRadio(Panel1, this, 0, 0, true);
  RadioButtonAllCategory = NewRadio(Panel1, this, 0, 26, false);
  RadioButtonAllCategory->OnMouseDown = BindEvent(this, &TFormFindText::RadioButtonAllCategoryMouseDown);
  Label1 = NewFieldLabel("Listed notes", 50, 190);
  Label2 = NewFieldLabel("All categories", 50, 216);
  for (TRadioButton* r : {RadioButtonCurCategory, RadioButtonAllCategory}) r->OnKeyDown = esc;

  SpeedButton1 = NewSpeedButton("Find", 350, 60, 110, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormFindText::FindClick);
  // Both phrase boxes start empty, so Find stays off until EditNameMessageChange sees some text.
  SpeedButton1->SetEnabled(false);
  SpeedButton2 = NewSpeedButton("Cancel", 350, 92, 110, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormFindText::ButtonCancelClick);
  SpeedButton3 = NewSpeedButton("Help", 350, 124, 110, 25);
  SpeedButton3->OnClick = BindEvent(this, &TFormFindText::SpeedButton3Click);
  SpeedButton4 = NewCloseButton();
  SpeedButton4->OnClick = BindEvent(this, &TFormFindText::ButtonCancelClick);
  ButtonMore = new TButton(this);
  ButtonMore->SetParent(this);
  ButtonMore->SetBounds(350, 232, 110, 25);
  ButtonMore->SetCaption("More >>");
  ButtonMore->OnClick = BindEvent(this, &TFormFindText::ButtonMoreClick);
  ButtonMore->OnKeyDown = esc;

  // ---- the date condition ----
  Label9 = NewFieldLabel("When was the note", 24, 290);
  ComboBoxChange = new TComboBox(this);
  ComboBoxChange->SetParent(this);
  ComboBoxChange->SetStyle(csDropDownList);
  ComboBoxChange->SetBounds(270, 286, 150, 24);
  ComboBoxChange->Items()->Add("changed");
  ComboBoxChange->Items()->Add("created");
  ComboBoxChange->SetItemIndex(0);
  ComboBoxChange->SetEnabled(false);
  ComboBoxChange->OnKeyDown = esc;

  const int top = 320;
  // These five options have the form as their parent and so make up one group. Choosing among them
  // leaves the scope options inside Panel1 alone.
  RadioButtonKnown = NewRadio(this, this, 24, top, true);
  Label4 = NewFieldLabel("Not known", 46, top + 1);
  RadioButtonLastW = NewRadio(this, this, 24, top + 26, false);
  Label5 = NewFieldLabel("Last week", 46, top + 27);
  RadioButtonLastM = NewRadio(this, this, 24, top + 52, false);
  Label6 = NewFieldLabel("Last month", 46, top + 53);
  RadioButtonLastY = NewRadio(this, this, 24, top + 78, false);
  Label7 = NewFieldLabel("Last year", 46, top + 79);
  RadioButtonS = NewRadio(this, this, 24, top + 104, false);
  Label8 = NewFieldLabel("Range", 46, top + 105);
  for (TRadioButton* r : {RadioButtonKnown, RadioButtonLastW, RadioButtonLastM, RadioButtonLastY}) {
    r->OnClick = BindEvent(this, &TFormFindText::RadioButtonKnownClick);
    r->OnKeyDown = esc;
  }
  // Only this option has its own click handler, since it turns the type box and the pickers on;
  // the other four turn them off.
  RadioButtonS->OnClick = BindEvent(this, &TFormFindText::RadioButtonSClick);
  RadioButtonS->OnKeyDown = esc;

  LabelC = NewFieldLabel("from", 46, top + 134);
  DateTimePickerStart = new TDateTimePicker(this);
  DateTimePickerStart->SetParent(this);
  DateTimePickerStart->SetBounds(90, top + 130, 120, 21);
  LabelTo = NewFieldLabel("to", 222, top + 134);
  DateTimePickerEnd = new TDateTimePicker(this);
  DateTimePickerEnd->SetParent(this);
  DateTimePickerEnd->SetBounds(250, top + 130, 120, 21);
  for (TDateTimePicker* p : {DateTimePickerStart, DateTimePickerEnd}) {
    p->SetDate(Now());
    p->SetEnabled(false);
    p->OnKeyDown = esc;
  }

  // Labels receive their own mouse presses, so the dialog can be dragged by them only if they are
  // bound like the pictures behind them.
  for (TLabel* l : {LabelNameMessage, LabelTextInMeesage, Label3, Label9, Label4, Label5, Label6, Label7,
                    Label8, LabelC, LabelTo, Label10, Label1, Label2})
    l->OnMouseDown = drag;
  LabelLamp->OnMouseDown = drag;
}

void TFormFindText::EditNameMessageChange(TObject*) {
  // The same trimming is used in Criteria, so a box holding only blanks neither enables Find nor
  // becomes a phrase.
  SpeedButton1->SetEnabled(!DialogSupport::TrimInput(EditNameMessage->Text()).empty() ||
                           !DialogSupport::TrimInput(EditTextInMessage->Text()).empty());
}

void TFormFindText::RadioButtonSClick(TObject*) {
  const bool range = RadioButtonS->Checked();
  ComboBoxChange->SetEnabled(range);
  DateTimePickerStart->SetEnabled(range);
  DateTimePickerEnd->SetEnabled(range);
}

void TFormFindText::RadioButtonKnownClick(TObject*) {
  ComboBoxChange->SetEnabled(false);
  DateTimePickerStart->SetEnabled(false);
  DateTimePickerEnd->SetEnabled(false);
}

void TFormFindText::RadioButtonAllCategoryMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  // The press arrives before the click selects the option, so Checked still tells the previous
  // state and the warning comes only on a change of scope.
  if (!RadioButtonAllCategory->Checked())
    MessageBox(nullptr, DWarningGlobalSearchStr, NWarningGlobalSearchStr, MB_OK | MB_ICONEXCLAMATION);
}

void TFormFindText::ButtonMoreClick(TObject*) {
  if (!FormScrivalon) return;
  // The flag describes the state before this click. It is flipped together with the height and
  // caption, and OpenFindDialog reads it the next time.
  if (FormScrivalon->FindDialogSmall) {
    SetClientHeight(kExpandedHeight);
    ButtonMore->SetCaption(FindTextSmallerStr);
    FormScrivalon->FindDialogSmall = 0;
  } else {
    SetClientHeight(kCollapsedHeight);
    ButtonMore->SetCaption(FindTextMoreStr);
    FormScrivalon->FindDialogSmall = 1;
  }
}

SearchNote TFormFindText::Criteria(uint32_t now) const {
  SearchNote criteria;
  const time_t nowT = static_cast<time_t>(now);
  std::tm local{};
  // The local time of the search supplies the time of day and daylight flag for the picker dates.
  localtime_r(&nowT, &local);
  uint32_t from = 0;
  uint32_t to = 0xFFFFFFFFu;
  bool limited = true;
  if (RadioButtonLastW->Checked()) {
    // The subtraction is unsigned and would wrap for a small now. With now at 1000000 the start is
    // 395200; with now at 600000, less than a week, it is 0.
    from = now >= kWeek ? now - kWeek : 0;
    to = now;
  } else if (RadioButtonLastM->Checked()) {
    from = now >= kMonth ? now - kMonth : 0;
    to = now;
  } else if (RadioButtonLastY->Checked()) {
    from = now >= kYear ? now - kYear : 0;
    to = now;
  } else if (RadioButtonS->Checked()) {
    from = ToStoredTime(AtTimeOfDay(DateTimePickerStart->Date(), local));
    // The end date bounds the range at the end of its day, never past the moment of the search.
    std::tm endOfDay = local;
    endOfDay.tm_hour = 23;
    endOfDay.tm_min = 59;
    endOfDay.tm_sec = 59;
    // The end goes through the same helper as the start, but with 23:59:59 as the time of day, so
    // the chosen last day is included to its end.
    const uint32_t end = ToStoredTime(AtTimeOfDay(DateTimePickerEnd->Date(), endOfDay));
    // If the end date is today, 23:59:59 still lies ahead and now is used; for yesterday the end
    // of that day stays.
    to = end < now ? end : now;
  } else {
    // With no period chosen, the four time fields keep the values a new SearchNote has.
    limited = false;
  }
  if (limited) {
    // The index follows the order in which the items were added, changed and then created. The
    // constructor and OpenFindDialog both fill the box in that order and must keep doing so.
    if (ComboBoxChange->ItemIndex() == 1) {
      criteria.createdFrom = from;
      criteria.createdTo = to;
    } else {
      criteria.modifiedFrom = from;
      criteria.modifiedTo = to;
    }
  }
  // The check box asks for a case-sensitive search while the field asks for the opposite, so the
  // value is inverted.
  criteria.ignoreCase = CheckBoxRegister->Checked() ? 0 : 1;
  criteria.titlePhrase = StringXP<char16_t>(AnsiToWide(DialogSupport::TrimInput(EditNameMessage->Text())));
  criteria.textPhrase = StringXP<char16_t>(AnsiToWide(DialogSupport::TrimInput(EditTextInMessage->Text())));
  return criteria;
}

void TFormFindText::FindClick(TObject*) {
  if (!CurrentDB) return;
  // The clock is read once, so both ends of the period refer to the same moment.
  SearchNote criteria = Criteria(static_cast<uint32_t>(time(nullptr)));
  // The first option searches within the notes listed now, so repeated searches can narrow a
  // result; the other goes through the whole book. ListShowsCategories is set to match before the
  // list is redrawn.
  if (RadioButtonCurCategory->Checked()) {
    CurrentDB->FindInResults(criteria);
    if (FormSecond) FormSecond->ListShowsCategories = 0;
  } else {
    CurrentDB->FindNotes(criteria);
    if (FormSecond) FormSecond->ListShowsCategories = 1;
  }
  DialogSupport::RefreshNoteList();
  ReportDamagedRecords();
  if (FormSecond) FormSecond->Label1->SetCaption(TextSearchResulStr);
  // The count is taken after the search, when RecordList holds its results. For an empty result a
  // page is built from a template and shown in place of a note.
  if (RecordList->Count() == 0) {
    HtmlParser parser;
    parser.LoadTemplate((ProgramFolder + "html/NotRecords.htm").c_str(), "", false);
    parser.ParseTeg();
    // The template is loaded and parsed before its tag is replaced, and the text is taken out only
    // after that.
    parser.ReplaceTag("NotRecords", TextNoSearchResulStr, true);
    const std::string page = ProgramFolder + "temp/temp.htm";
    // The page must be on disk before the browser is sent to it.
    WriteWideFile(page, AnsiToWide(parser.GetText()));
    if (FormSecond) FormSecond->CppWebBrowser->Navigate(page);
  }
  // The results do not stand for one category, so the current category is reset to 0 and the two
  // main window buttons below are switched off.
  CurrentDB->SetCurrentCategory(0);
  if (FormScrivalon) {
    FormScrivalon->NewRecord->SetEnabled(false);
    FormScrivalon->ToolButton28->SetEnabled(false);
  }
  Close();
}

void TFormFindText::ButtonCancelClick(TObject*) { Close(); }

void TFormFindText::SpeedButton3Click(TObject*) {
  if (FormHelpBig) FormHelpBig->ShowHelp(15, 600, 750);
}

void TFormFindText::FormShow(TObject*) {
  if (!FormScrivalon) return;
  CopyBackground(FormScrivalon->ImageTemp);
  // The lower picture is not part of the frame, so CopyBackground does not reach it and it is
  // filled here from the same source.
  Image2->Picture()->Assign(FormScrivalon->ImageTemp->Picture());
  Image2->PictureChanged();
}

void TFormFindText::FormActivate(TObject*) {
  // This runs on activation, so the prompt can come up more than once while the dialog is open.
  if (FormScrivalon && FormScrivalon->teaching->Checked()) ShowPrompting(DWindowFindStr, NWindowFindStr);
}

void TFormFindText::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void TFormFindText::EditNameMessageKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift) {
  EscapeKeyDown(Sender, Key, Shift);
}

void OpenFindDialog() {
  TComponent* owner = FormScrivalon ? static_cast<TComponent*>(FormScrivalon) : Application;
  std::unique_ptr<TFormFindText> dialog(new TFormFindText(owner));
  // Without a main window there is no stored state, and the dialog opens collapsed.
  const bool small = !FormScrivalon || FormScrivalon->FindDialogSmall;
  // The constructor builds the dialog at kHeight; the real height is set here before it is shown.
  dialog->SetClientHeight(small ? TFormFindText::kCollapsedHeight : TFormFindText::kExpandedHeight);
  dialog->ButtonMore->SetCaption(small ? FindTextMoreStr : FindTextSmallerStr);
  dialog->LabelLamp->SetCaption(FindTextStr);
  dialog->LabelNameMessage->SetCaption(FindTextNameMessageStr);
  dialog->LabelTextInMeesage->SetCaption(FindTextTextInMessageStr);
  dialog->Label3->SetCaption(FindTextRegisterStr);
  dialog->Label10->SetCaption(FindTextWhereSearchStr);
  dialog->Label1->SetCaption(FindTextSearchCurrentCategoryStr);
  dialog->Label2->SetCaption(FindTextAllCategoryStr);
  dialog->SpeedButton1->SetCaption(FindTextFindStr);
  dialog->SpeedButton2->SetCaption(FindTextCancleStr);
  dialog->SpeedButton3->SetCaption(ButtonHelpStr);
  dialog->Label9->SetCaption(FindTextWhenLastChStr);
  dialog->Label4->SetCaption(FindTextItIsNotKnownStr);
  dialog->Label5->SetCaption(FindTextLastWeekStr);
  dialog->Label6->SetCaption(FindTextLastMonthStr);
  dialog->Label7->SetCaption(FindTextLastYearStr);
  dialog->Label8->SetCaption(FindTextSetRangStr);
  dialog->LabelC->SetCaption(FindTextCStr);
  dialog->LabelTo->SetCaption(FindTextToStr);
  // Clearing the items also drops the selection, so the first item has to be selected again after
  // the refill.
  dialog->ComboBoxChange->Items()->Clear();
  dialog->ComboBoxChange->Items()->Add(FindTextChangedStr);
  dialog->ComboBoxChange->Items()->Add(FindTextCreateStr);
  dialog->ComboBoxChange->SetItemIndex(0);
  if (FormScrivalon) FormScrivalon->ShowForDialog();
  dialog->ShowModal();
  // The dialog is destroyed before the main window goes back to its hidden state.
  dialog.reset();
  if (FormScrivalon) FormScrivalon->HideAfterDialog();
}
