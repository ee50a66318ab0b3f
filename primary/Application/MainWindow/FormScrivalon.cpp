// The main window TFormScrivalon: construction and settings, docking and auto-hide, the
// language menu and the application of a language, the Help menu, the About box and closing.
#include "primary/Application/MainWindow/FormScrivalon.h"

#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/os/Shell.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Dialogs/FormAbout.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/Languages/Localization.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"

// Builds the main window and ties it to the content window FormSecond, which lies below its tool
// bars. Construct creates the controls, reads sys.cini, applies the language and then fills the
// remaining menus. After that, timers drive the window: Timer2 polls the mouse to show or hide it,
// TimerHide ends a hide delay, and Timer1, TimerReSize and TimerMove bring FormSecond back to the
// docking rectangle. A language change replaces FormHelpBig and rewrites the captions. Closing
// deals with unsaved text first, then writes the settings that the next Construct reads.
// FormScrivalon points to the live window and is null without one.
TFormScrivalon* FormScrivalon = nullptr;
// Raised by MenuMessageInit and lowered by MenuMessageUnInit. Timer2, the auto-hide poll, is
// switched on again only when this is back at zero.
int32_t OpenMenuCount = 0;

// Built into the program instead of being read from a language file, because ApplyLocalization
// shows it exactly when the language could not be applied.
const char kLanguageErrorText[] =
    "Error loading program files. Reinstalling the program can fix this error";
const char kLanguageErrorCaption[] = "Quellstone Error";

namespace {

const char kSource[] = "primary/Application/FormScrivalon";

// The skin colours drawn when a skin picture is missing.
constexpr TColor kSkinColour = 0x6B3A1E;
// This colour means "see-through": the image lists use it as their transparent key, and Greyed
// leaves it untouched. A skin icon therefore cannot show this exact colour as a visible pixel.
constexpr TColor kIconKey = clGreen;

// Tool-button pictures in skin/toolbar.bmp, 24 x 24 each, left to right.
enum Icon {
  // The order is the contract with both the strip and the image lists. LoadSkin puts the entries
  // up to IconHome into ImageList24x24 and the rest into ImageList1, so a picture added or moved
  // here also shifts the indexes used for the buttons.
  IconBack, IconNext, IconHome, IconNew, IconSave, IconUndo, IconRedo, IconCut, IconCopy,
  IconPaste, IconBold, IconItalic, IconUnderline, IconLeft, IconCentre, IconRight, IconNumbers,
  IconBullets, IconFont, IconImage, IconLink, IconCount
};

// Loads a skin picture from the program folder; false (picture left as it was) when it is
// missing or unreadable, so that a damaged installation still starts.
bool LoadSkinPicture(TPicture* picture, const std::string& name) {
  // Every exception counts as "no picture", so each caller must supply its own replacement when
  // this returns false.
  try {
    picture->LoadFromFile(ProgramFolder + "skin/" + name);
    return true;
  } catch (...) {
    return false;
  }
}

TBitmap Cut(const TBitmap& strip, int index, int size) {
  // Copies the square cell at position index; with size 24, index 3 covers the columns 72 to 95 of
  // the strip. The strip must be at least (index + 1) * size wide and size high, which LoadSkin
  // checks before it calls this.
  TBitmap b(size, size, kIconKey);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) b.SetPixel(x, y, strip.Pixel(index * size + x, y));
  return b;
}

// A disabled look: every picture pixel in grey of its brightness, lightened.
TBitmap Greyed(const TBitmap& b) {
  TBitmap g(b);
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      TColor c = g.Pixel(x, y);
      // The background must keep the exact key colour, otherwise the disabled icon would be drawn
      // as a solid grey square.
      if (c == kIconKey) continue;
      // Brightness weighs red 3, green 6 and blue 1 out of 10, and halving it onto 128 keeps the
      // result between 128 and 255. The skin colour has red 30, green 58 and blue 107: (90 + 348 +
      // 107) / 10 = 54, and 128 + 27 gives grey 155.
      int v = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
      v = 128 + v / 2;
      g.SetPixel(x, y, RGBColor(v, v, v));
    }
  return g;
}

// A plain icon when the skin strip is missing: a filled square with a mark per index.
TBitmap PlainIcon(int index) {
  TBitmap b(24, 24, kIconKey);
  for (int y = 4; y < 20; ++y)
    for (int x = 4; x < 20; ++x) b.SetPixel(x, y, 0x8A4A1C);
  // Draws index + 1 white dots, 14 to a row, so that the icons can be told apart. Index 20 gives
  // 21 dots: 14 at y = 6 and 7 at y = 8. The limit of 24 keeps them within two rows.
  for (int k = 0; k <= index && k < 24; ++k) b.SetPixel(5 + (k % 14), 6 + 2 * (k / 14), clWhite);
  return b;
}

void SetSafely(SIniFileClass& ini, const char* key, int32_t value) {
  // Each key has its own try block, so one that is refused is logged and the keys after it are
  // still set.
  try {
    ini.SetInt(key, value);
  } catch (...) {
    AppendErrorLog(kSource, __LINE__,
                   std::string("Closing could not keep the setting ") + key + " in sys.cini");
  }
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

TFormScrivalon::TFormScrivalon(TComponent* AOwner) : TForm(AOwner) {
  // C++ does not run the destructor of an object whose constructor throws, so the catch block has
  // to do the destructor's clean-up itself before it passes the exception on.
  try {
    Construct();
  } catch (...) {
    // A failed start-up leaves no pointer to this half-made window behind.
    if (FormScrivalon == this) FormScrivalon = nullptr;
    LanguageItems.clear();
    throw;
  }
}

void TFormScrivalon::Construct() {
  // The controls must exist first: the settings below are written straight into menu items, and
  // the language, delay and book menus are added to the menu built here.
  BuildControls();
  TitleBase.clear();
  CurrentBook = book();
  Books.clear();
  LastFolder.clear();
  // Set before the steps that can throw, so other code can reach the window during start-up; the
  // constructor takes it back if one of them fails.
  FormScrivalon = this;
  ListHintPending = 1;
  NoteHintPending = 1;
  TitleBase = "Scrivalon";

  // Whatever an earlier run left in the scratch folder goes.
  OFileSystem::DeletePath(ProgramFolder + "temp");
  OFileSystem::CreatePath(ProgramFolder + "temp");

  SIniFileClass ini(ProgramFolder + "sys.cini");
  // Must be read before BuildHideDelayMenu runs, which checks the menu item whose delay equals
  // HidePeriod.
  HidePeriod = ini.GetInt("CURRENT_HIDE_PERIOD");
  AutoHidePanel->SetChecked(ini.GetInt("AUTO_HIDE_PANEL") != 0);
  teaching->SetChecked(ini.GetInt("INTENSE_TRAINING") != 0);
  FirstRun = ini.GetInt("START") != 0 ? 1 : 0;

  // Sets CurrentLanguage, which ApplyLocalization reads on the next line, so the two calls cannot
  // change places. A failed language does not throw: the result is kept in LanguageApplied and
  // construction goes on, although the application has already been told to terminate.
  BuildLanguageMenu(ini.GetString("CURRENT LOCALIZATION"));
  LanguageApplied = ApplyLocalization();

  BuildHideDelayMenu(ini.GetString("HIDE_PERIODS"));
  FindDialogSmall = 1;
  BuildBooksMenu();

  // Replaces the designed size from BuildControls with the one FormClose stored.
  SetWidth(ini.GetInt("WIDTH"));
  SetHeight(ini.GetInt("HEIGHT"));
  // BuildControls leaves commands such as Copy and Select All enabled, so the editing commands are
  // switched off here as the last step of start-up.
  SetEditingCommandsEnabled(false);
}

TFormScrivalon::~TFormScrivalon() {
  // The comparison leaves the global pointer alone if it already refers to another window.
  if (FormScrivalon == this) FormScrivalon = nullptr;
  LanguageItems.clear();
}

void TFormScrivalon::BuildControls() {
  // The captions given in this method are placeholders for most items: SetMenuCaptions replaces
  // them once a language is loaded. The items under Our Product are not among those it sets and
  // keep the names given here.
  SetName("FormScrivalon");
  SetCaption("Scrivalon");
  SetPosition(poScreenCenter);
  SetBorderIcons(biSystemMenu | biMinimize);
  Constraints()->MinWidth = kMinWidth;
  Constraints()->MinHeight = kMinHeight;
  SetBounds(0, 0, kDesignedWidth, kDesignedHeight);
  SetColor(kSkinColour);

  // Three lists serve two tool bars: ImageList24x24 and ImageListDel hold the normal and the grey
  // navigation icons, and ImageList1 holds the editing icons, which the main menu uses too. They
  // must exist before LoadSkin fills them.
  ImageList1 = new TImageList(this);
  ImageList1->SetWidth(24);
  ImageList1->SetHeight(24);
  ImageList1->SetTransparentKey(kIconKey);
  ImageList24x24 = new TImageList(this);
  ImageList24x24->SetWidth(24);
  ImageList24x24->SetHeight(24);
  ImageList24x24->SetTransparentKey(kIconKey);
  ImageListDel = new TImageList(this);
  ImageListDel->SetWidth(24);
  ImageListDel->SetHeight(24);
  ImageListDel->SetTransparentKey(kIconKey);

  Image1 = new TImage(this);
  Image1->SetParent(this);
  Image1->SetAlign(alClient);
  Image1->SetStretch(true);
  Image1->OnMouseDown = BindEvent(this, &TFormScrivalon::Image1MouseDown);
  ImageTemp = new TImage(this);
  ImageTemp->SetParent(this);
  ImageTemp->SetBounds(0, 0, 225, 135);
  ImageTemp->SetVisible(false);
  ImageTemp2 = new TImage(this);
  ImageTemp2->SetParent(this);
  ImageTemp2->SetBounds(0, 0, 223, 149);
  ImageTemp2->SetVisible(false);
  // Needs the three image lists and the three images created above, and runs before the tool bars
  // and the menu that draw from those lists.
  LoadSkin();

  // ---- tool bars ----
  auto bar = [this](TImageList* images, TImageList* disabled, bool transparent) {
    TToolBar* b = new TToolBar(this);
    b->SetParent(this);
    b->SetAlign(alTop);
    b->SetHeight(24);
    b->SetAutoSize(true);
    b->SetButtonWidth(24);
    b->SetFlat(true);
    b->SetTransparent(transparent);
    b->SetShowHint(true);
    b->SetImages(images);
    // Only the navigation bar passes a second list. It must match the first index by index, which
    // LoadSkin ensures by adding each icon to both in the same step.
    if (disabled) b->SetDisabledImages(disabled);
    return b;
  };
  ToolBarNav = bar(ImageList24x24, ImageListDel, true);
  ToolBar1 = bar(ImageList1, nullptr, false);
  auto button = [this](TToolBar* parent, int image, const std::string& caption) {
    TToolButton* b = new TToolButton(this);
    b->SetParent(parent);
    // A negative image number asks for a separator, and the caption is then ignored.
    if (image < 0) {
      b->SetStyle(tbsSeparator);
    } else {
      b->SetImageIndex(image);
      b->SetCaption(caption);
      b->SetShowHint(true);
    }
    return b;
  };
  ToolButtonNavSep1 = button(ToolBarNav, -1, "");
  ToolButtonBack = button(ToolBarNav, 0, "Back");
  ToolButtonBack->SetEnabled(false);
  ToolButtonNext = button(ToolBarNav, 1, "Next");
  ToolButtonNext->SetEnabled(false);
  ToolButtonNavSep2 = button(ToolBarNav, -1, "");
  ToolButton1 = button(ToolBarNav, 2, "");
  ToolBarNav->LayoutButtons();

  button(ToolBar1, -1, "");
  // ImageList1 starts at IconNew, the fourth picture of the strip, so its indexes are three lower
  // than the Icon values: IconNew becomes 0 and IconLink, which is 20, becomes 17.
  ToolButton28 = button(ToolBar1, IconNew - 3, "");
  ToolButton28->SetEnabled(false);
  ToolButton24 = button(ToolBar1, IconSave - 3, "");
  button(ToolBar1, -1, "");
  ToolButton21 = button(ToolBar1, IconUndo - 3, "");
  ToolButton22 = button(ToolBar1, IconRedo - 3, "");
  button(ToolBar1, -1, "");
  ToolButton17 = button(ToolBar1, IconCut - 3, "");
  ToolButton18 = button(ToolBar1, IconCopy - 3, "");
  ToolButton19 = button(ToolBar1, IconPaste - 3, "");
  button(ToolBar1, -1, "");
  ToolButton2 = button(ToolBar1, IconBold - 3, "");
  ToolButton3 = button(ToolBar1, IconItalic - 3, "");
  ToolButton4 = button(ToolBar1, IconUnderline - 3, "");
  button(ToolBar1, -1, "");
  ToolButton6 = button(ToolBar1, IconLeft - 3, "");
  ToolButton7 = button(ToolBar1, IconCentre - 3, "");
  ToolButton8 = button(ToolBar1, IconRight - 3, "");
  button(ToolBar1, -1, "");
  ToolButton10 = button(ToolBar1, IconNumbers - 3, "");
  ToolButton9 = button(ToolBar1, IconBullets - 3, "");
  ToolButton13 = button(ToolBar1, IconFont - 3, "");
  button(ToolBar1, -1, "");
  ToolButton15 = button(ToolBar1, IconImage - 3, "");
  ToolButton14 = button(ToolBar1, IconLink - 3, "");
  ToolBar1->LayoutButtons();
  // The skin picture stays behind the tool bars.
  Image1->SendToBack();

  // ---- timers ----
  auto timer = [this](unsigned interval, bool enabled, void (TFormScrivalon::*handler)(TObject*)) {
    // The window is the owner of each timer. Timer2 and TimerMove are created enabled and poll
    // from the start; the other three stay off until some event needs them, and their handlers
    // switch them off again.
    TTimer* t = new TTimer(this);
    t->SetInterval(interval);
    t->SetEnabled(enabled);
    t->OnTimer = BindEvent(this, handler);
    return t;
  };
  Timer1 = timer(10, false, &TFormScrivalon::Timer1Timer);
  Timer2 = timer(100, true, &TFormScrivalon::Timer2Timer);
  TimerHide = timer(1000, false, &TFormScrivalon::TimerHideTimer);
  TimerReSize = timer(50, false, &TFormScrivalon::TimerReSizeTimer);
  TimerMove = timer(100, true, &TFormScrivalon::TimerMoveTimer);

  // ---- main menu ----
  MainMenu = new TMainMenu(this);
  MainMenu->SetImages(ImageList1);
  auto item = [this](TMenuItem* parent, const std::string& caption,
                     void (TFormScrivalon::*handler)(TObject*), TShortCut shortCut = 0) {
    TMenuItem* m = new TMenuItem(this);
    m->SetCaption(caption);
    // Items that only open a submenu pass a null handler and get no click event; a shortcut of 0
    // means none.
    if (handler) m->OnClick = BindEvent(this, handler);
    if (shortCut) m->SetShortCut(shortCut);
    parent->Add(m);
    return m;
  };
  auto separator = [&](TMenuItem* parent) { item(parent, "-", nullptr); };
  using F = TFormScrivalon;
  TMenuItem* root = MainMenu->Items();

  File1 = item(root, "File", nullptr);
  NAddBook = item(File1, "Manadger Books...", &F::NAddBookClick);
  ManadgerCategores = item(File1, "Manadger Categores...", &F::ManadgerCategoresClick);
  separator(File1);
  NewRecord = item(File1, "Новая запись...", &F::NewRecordClick, 16462);
  NewRecord->SetEnabled(false);
  Save1 = item(File1, "Save", &F::Save1Click, 16467);
  Save1->SetEnabled(false);
  separator(File1);
  Import1 = item(File1, "Import", nullptr);
  Book1 = item(Import1, "Book...", &F::Book1Click);
  Export1 = item(File1, "Export", nullptr);
  MessageToHtml1 = item(Export1, "Message to Html...", &F::MessageToHtml1Click);
  MessageToHtml1->SetEnabled(false);
  SaveBook1 = item(Export1, "Book...", &F::SaveBook1Click);
  SenttoMail1 = item(Export1, "Sent to Mail...", &F::SenttoMail1Click);
  SenttoMail1->SetVisible(false);
  separator(File1);
  PageSetup1 = item(File1, "Page Setup...", &F::PageSetup1Click);
  PageSetup1->SetEnabled(false);
  Prewu1 = item(File1, "Preview...", &F::Prewu1Click);
  Prewu1->SetEnabled(false);
  Print1 = item(File1, "Print...", &F::Print1Click, 16464);
  Print1->SetEnabled(false);
  separator(File1);
  Exit1 = item(File1, "Exit", &F::Exit1Click);

  Edit = item(root, "Edit", nullptr);
  // The editing commands share one handler between menu item and tool button: this item and
  // ToolButton21 both run ToolButton21Click. A change in such a handler therefore affects both
  // ways of calling it.
  Undo1 = item(Edit, "Undo", &F::ToolButton21Click, 16474);
  Redo1 = item(Edit, "Redo", &F::ToolButton22Click, 16473);
  separator(Edit);
  Cut1 = item(Edit, "Cut", &F::ToolButton17Click, 16472);
  Copy1 = item(Edit, "Copy", &F::ToolButton18Click, 16451);
  Paste1 = item(Edit, "Paste", &F::ToolButton19Click, 16470);
  separator(Edit);
  SelectAll1 = item(Edit, "Select All", &F::SelectAll1Click, 16449);
  separator(Edit);
  GlobalFind = item(Edit, "Global Find...", &F::GlobalFindClick, 49222);

  View1 = item(root, "View", nullptr);
  EditRecord1 = item(View1, "Edit Record", &F::EditRecord1Click);
  EditRecord1->SetAutoCheck(true);
  EditRecord1->SetEnabled(false);
  separator(View1);
  Lang = item(View1, "Язык", nullptr);
  separator(View1);
  NSort = item(View1, "Sort Message by", nullptr);
  NSort->SetEnabled(false);
  SortName = item(NSort, "Name", &F::SortNameClick);
  TimeCreate = item(NSort, "Time Create", &F::TimeCreateClick);
  TimeChange1 = item(NSort, "Time Change", &F::TimeChange1Click);
  // The three sort orders form one radio group, so checking one clears the others; creation time
  // is the choice at start-up.
  for (TMenuItem* m : {SortName, TimeCreate, TimeChange1}) {
    m->SetRadioItem(true);
    m->SetGroupIndex(1);
    m->SetAutoCheck(true);
  }
  TimeCreate->SetChecked(true);
  GoTo = item(View1, "Переход", nullptr);
  Next1 = item(GoTo, "Next", &F::Next1Click);
  Next1->SetEnabled(false);
  Back1 = item(GoTo, "Back", &F::Back1Click);
  Back1->SetEnabled(false);
  separator(GoTo);
  Home1 = item(GoTo, "Home", &F::ToolButton1Click);
  separator(View1);
  AutoHidePanel = item(View1, "Прятать панель инструментов", nullptr);
  AutoHidePanel->SetAutoCheck(true);
  AutoHidePanel->SetChecked(true);
  AutoHide = item(View1, "Задержка исчезания панели", nullptr);
  separator(View1);
  teaching = item(View1, "Обучение", nullptr);
  teaching->SetAutoCheck(true);
  teaching->SetChecked(true);

  EditMessage1 = item(root, "Text", nullptr);
  Font1 = item(EditMessage1, "Font", &F::ToolButton13Click);
  separator(EditMessage1);
  List1 = item(EditMessage1, "List", &F::ToolButton9Click);
  NumberList1 = item(EditMessage1, "Number List", &F::ToolButton10Click);
  separator(EditMessage1);
  Bold1 = item(EditMessage1, "Bold", &F::ToolButton2Click);
  I1 = item(EditMessage1, "I", &F::ToolButton3Click);
  U1 = item(EditMessage1, "U", &F::ToolButton4Click);
  separator(EditMessage1);
  AlignLeft1 = item(EditMessage1, "Align Left", &F::ToolButton6Click);
  AlignCenter1 = item(EditMessage1, "Align Center", &F::ToolButton7Click);
  AlignRight1 = item(EditMessage1, "Align Right", &F::ToolButton8Click);
  separator(EditMessage1);
  PasteImage1 = item(EditMessage1, "Paste Image...", &F::ToolButton15Click);
  PasteImage1->SetEnabled(false);
  PasteHyperlink1 = item(EditMessage1, "Paste Hyperlink...", &F::ToolButton14Click);
  PasteHyperlink1->SetEnabled(false);
  separator(EditMessage1);
  Find1 = item(EditMessage1, "Find in Message...", &F::Find1Click, 16454);
  Find1->SetEnabled(false);

  Books1 = item(root, "Books", nullptr);

  Help1 = item(root, "Help", nullptr);
  DovrelHelp1 = item(Help1, "Dovrel Help", &F::DovrelHelp1Click, 112);
  separator(Help1);
  OurProduct1 = item(Help1, "Our Product", nullptr);
  Brantmoor1 = item(OurProduct1, "Brantmoor", &F::Brantmoor1Click);
  Dovrel1 = item(OurProduct1, "Dovrel", &F::Dovrel1Click);
  Quellstone1 = item(OurProduct1, "Quellstone", &F::Quellstone1Click);
  Marrowgate1 = item(OurProduct1, "Marrowgate", &F::Marrowgate1Click);
  OurProposition1 = item(Help1, "OurProposition", &F::OurProposition1Click);
  separator(Help1);
  About1 = item(Help1, "About...", &F::About1Click);
  SetMenu(MainMenu);

  // ---- tool-button commands ----
  ToolButtonBack->OnClick = BindEvent(this, &F::Back1Click);
  ToolButtonNext->OnClick = BindEvent(this, &F::Next1Click);
  ToolButton1->OnClick = BindEvent(this, &F::ToolButton1Click);
  ToolButton28->OnClick = BindEvent(this, &F::NewRecordClick);
  ToolButton24->OnClick = BindEvent(this, &F::Save1Click);
  ToolButton21->OnClick = BindEvent(this, &F::ToolButton21Click);
  ToolButton22->OnClick = BindEvent(this, &F::ToolButton22Click);
  ToolButton17->OnClick = BindEvent(this, &F::ToolButton17Click);
  ToolButton18->OnClick = BindEvent(this, &F::ToolButton18Click);
  ToolButton19->OnClick = BindEvent(this, &F::ToolButton19Click);
  ToolButton2->OnClick = BindEvent(this, &F::ToolButton2Click);
  ToolButton3->OnClick = BindEvent(this, &F::ToolButton3Click);
  ToolButton4->OnClick = BindEvent(this, &F::ToolButton4Click);
  ToolButton6->OnClick = BindEvent(this, &F::ToolButton6Click);
  ToolButton7->OnClick = BindEvent(this, &F::ToolButton7Click);
  ToolButton8->OnClick = BindEvent(this, &F::ToolButton8Click);
  ToolButton10->OnClick = BindEvent(this, &F::ToolButton10Click);
  ToolButton9->OnClick = BindEvent(this, &F::ToolButton9Click);
  ToolButton13->OnClick = BindEvent(this, &F::ToolButton13Click);
  ToolButton15->OnClick = BindEvent(this, &F::ToolButton15Click);
  ToolButton14->OnClick = BindEvent(this, &F::ToolButton14Click);

  // ---- form events ----
  // The window opens at the screen centre once; shown again (auto-hide), it stays where it is.
  OnShow = [this](TObject*) { SetPosition(poDesigned); };
  OnCanResize = BindEvent(this, &F::FormCanResize);
  OnClose = BindEvent(this, &F::FormClose);
  // These two events must stay paired: each opening stops the auto-hide poll, and only the
  // matching closings start it again.
  OnMenuOpen = BindEvent(this, &F::MenuMessageInit);
  OnMenuClose = BindEvent(this, &F::MenuMessageUnInit);
}

void TFormScrivalon::LoadSkin() {
  if (!LoadSkinPicture(Image1->Picture(), "main.bmp")) {
    // Eight by eight pixels are enough because Image1 stretches its picture over the whole client
    // area. The two dialog pictures below get replacements of full size instead.
    Image1->Picture()->Bitmap()->Assign(TBitmap(8, 8, kSkinColour));
  }
  Image1->PictureChanged();
  if (!LoadSkinPicture(ImageTemp->Picture(), "dialog.bmp"))
    ImageTemp->Picture()->Bitmap()->Assign(TBitmap(225, 135, kSkinColour));
  ImageTemp->PictureChanged();
  if (!LoadSkinPicture(ImageTemp2->Picture(), "dialog2.bmp"))
    ImageTemp2->Picture()->Bitmap()->Assign(TBitmap(223, 149, kSkinColour));
  ImageTemp2->PictureChanged();

  TPicture strip;
  // The strip is used only if it holds every icon: 21 pictures of 24 pixels need a width of 504. A
  // shorter strip is rejected as a whole, so plain and skin icons are never mixed.
  bool haveStrip = LoadSkinPicture(&strip, "toolbar.bmp") && strip.Width() >= 24 * IconCount &&
                   strip.Height() >= 24;
  for (int i = 0; i < IconCount; ++i) {
    TBitmap icon = haveStrip ? Cut(*strip.Bitmap(), i, 24) : PlainIcon(i);
    // Back, Next and Home go to the navigation lists, with a grey copy at the same index;
    // everything after them goes to ImageList1 in strip order, which is what the "- 3" in
    // BuildControls relies on.
    if (i <= IconHome) {
      TBitmap off = Greyed(icon);
      ImageList24x24->Add(&icon);
      ImageListDel->Add(&off);
    } else {
      ImageList1->Add(&icon);
    }
  }
}

void TFormScrivalon::SetEditingCommandsEnabled(bool enabled) {
  SetEditingControlsEnabled(enabled);
  Copy1->SetEnabled(enabled);
  SelectAll1->SetEnabled(enabled);
}

void TFormScrivalon::BuildHideDelayMenu(const std::string& periods) {
  // The setting is a list of delays separated by spaces, and each number becomes one radio item.
  // The tag carries the delay to OnClickMenuPeriod. If HidePeriod is not in the list, no item is
  // checked, but the delay still applies.
  for (int32_t v : GapParser(periods, ' ').ToInts()) {
    TMenuItem* m = new TMenuItem(this);
    m->SetTag(v);
    m->SetCaption(UIntToString(static_cast<uint32_t>(v)) + millSecStr);
    m->SetRadioItem(true);
    m->SetAutoCheck(true);
    m->OnClick = BindEvent(this, &TFormScrivalon::OnClickMenuPeriod);
    AutoHide->Add(m);
    if (v == HidePeriod) m->SetChecked(true);
  }
}

// ---- open menus ----------------------------------------------------------------------------------

void TFormScrivalon::MenuMessageInit(TObject*, TMenuItem*) {
  // Menus can be nested, hence a count and not a flag. With a menu and its submenu open the count
  // is 2; closing the submenu leaves 1 and the poll stays off, and closing the menu gives 0 and
  // restarts it.
  OpenMenuCount += 1;
  Timer2->SetEnabled(false);
}

void TFormScrivalon::MenuMessageUnInit(TObject*, TMenuItem*) {
  OpenMenuCount -= 1;
  if (OpenMenuCount <= 0) {
    // A closing without a counted opening would make the count negative, and the next opening
    // would then be miscounted, so it is pulled back to zero.
    OpenMenuCount = 0;
    Timer2->SetEnabled(true);
  }
}

// ---- docking, auto-hide, timers --------------------------------------------------------------------

TRect TFormScrivalon::ContentDockRect() const {
  // The result is in screen coordinates. With the client origin at (100, 200), two tool bars of 24
  // pixels each and a client height of 600, the top is 248 and the bottom 800, which leaves 552
  // for FormSecond.
  const TPoint origin = ClientOrigin();
  const int top = origin.y + ToolBarNav->Height() + ToolBar1->Height();
  return TRect(origin.x, top, origin.x + ClientWidth(), origin.y + ClientHeight());
}

void TFormScrivalon::Timer1Timer(TObject*) {
  // Works as a one-shot: whoever needs a docking enables the timer, and the first tick switches it
  // off. TimerReSizeTimer and TimerMoveTimer call this method directly, which also cancels a tick
  // still waiting.
  Timer1->SetEnabled(false);
  if (!FormSecond) return;
  const TRect dock = ContentDockRect();
  FormSecond->SetBounds(dock.Left, dock.Top, FormSecond->Width(), FormSecond->Height());
  if (FormSecond->Width() != dock.Width() || FormSecond->Height() != dock.Height()) {
    FormSecond->SetWidth(dock.Width());
    FormSecond->SetHeight(dock.Height());
  }
  // The scroll bar is needed only when the content, Panel1, is taller than its visible area,
  // PanelCon. XScrollBox then becomes wider by Panel4, which holds the place for the bar;
  // otherwise Panel4 is hidden and its width is left out.
  if (FormSecond->Panel1->Height() > FormSecond->PanelCon->Height()) {
    FormSecond->XScrollBox->SetWidth(FormSecond->Panel4->Width() + FormSecond->PanelCon->Width());
    FormSecond->XScrollLine->SetVisible(true);
    FormSecond->XScrollTop->SetVisible(true);
    FormSecond->Panel3->SetVisible(true);
    FormSecond->Panel2->SetVisible(true);
    FormSecond->Panel4->SetVisible(true);
    FormSecond->XScrollTravelerBox->SetVisible(true);
  } else {
    FormSecond->XScrollBox->SetWidth(FormSecond->PanelCon->Width());
    FormSecond->Panel4->SetVisible(false);
  }
}

void TFormScrivalon::Timer2Timer(TObject*) {
  // Nothing is shown or hidden while the left button is down, so a drag that crosses the edge of
  // the strip does not make the window appear or vanish.
  if (!AutoHidePanel->Checked() || IsKeyDown(VK_LBUTTON)) return;
  TPoint origin = ClientOrigin();
  TPoint cursor = GetCursorPos();
  // The strip runs from the window's top edge, title bar included, to the lower edge of the tool
  // bars. It is computed from the stored position and not from what is visible, so it also works
  // as the hot zone that brings a hidden window back.
  bool overStrip = Left() < cursor.x && cursor.x < Left() + Width() && Top() < cursor.y &&
                   cursor.y < origin.y + ToolBarNav->Height() + ToolBar1->Height();
  if (overStrip) {
    // Returning to the strip cancels a countdown in progress; without this the window would
    // disappear under the cursor.
    TimerHide->SetEnabled(false);
    // The window comes up only if FormSecond is both the active and the foreground window, so
    // moving the mouse over the same spot while working in another program does not raise it.
    if (FormSecond && GetActiveWindow() == FormSecond && GetForegroundWindow() == FormSecond) {
      SetWindowTopmost(FormSecond, HWND_TOPMOST);
      // FormSecond may no longer fit the docking rectangle after the window was hidden, so a
      // docking follows about 10 ms later.
      Timer1->SetEnabled(true);
      Show();
      Activate();
      FormSecond->SetFocus();
      SetFocus();
    }
    return;
  }
  if (!Visible()) return;
  // With a delay, hiding is left to TimerHideTimer; a delay of 0 falls through and hides at once.
  // A delay newly picked in the menu differs from the timer's interval and therefore starts a
  // fresh countdown at the next poll.
  if (HidePeriod != 0) {
    // A running countdown keeps running: same interval, already enabled.
    if (!TimerHide->Enabled() || TimerHide->Interval() != static_cast<unsigned>(HidePeriod)) {
      TimerHide->SetInterval(static_cast<unsigned>(HidePeriod));
      TimerHide->SetEnabled(true);
    }
    return;
  }
  if (FormSecond) SetWindowTopmost(FormSecond, HWND_NOTOPMOST);
  TimerHide->SetEnabled(false);
  Hide();
  TForm* active = GetActiveWindow();
  if (FormSecond && active && (active == FormSecond || active == FormHelpBig)) FormSecond->SetFocus();
}

void TFormScrivalon::TimerHideTimer(TObject*) {
  // Switched off first so that the countdown fires once; Timer2Timer starts the next one. The
  // steps that follow match the immediate hiding there, so the two should be changed together.
  TimerHide->SetEnabled(false);
  Hide();
  if (!FormSecond) return;
  SetWindowTopmost(FormSecond, HWND_NOTOPMOST);
  TForm* active = GetActiveWindow();
  // Focus goes to FormSecond only if it or the help window is active, so hiding does not pull the
  // focus away from anything else.
  if (active && (active == FormSecond || active == FormHelpBig)) FormSecond->SetFocus();
}

void TFormScrivalon::TimerReSizeTimer(TObject*) {
  // The timer stays enabled while the button is held and looks again every 50 ms, so FormSecond is
  // fitted once at the end of a resize and not at every step of it.
  if (IsKeyDown(VK_LBUTTON)) return;
  TimerReSize->SetEnabled(false);
  Timer1Timer(nullptr);
}

void TFormScrivalon::TimerMoveTimer(TObject*) {
  // LastLeft and LastTop are recorded in FormCanResize and not here, so FormSecond is docked again
  // on every tick for as long as the position differs from the recorded one.
  if (Left() != LastLeft || Top() != LastTop) Timer1Timer(nullptr);
}

void TFormScrivalon::FormCanResize(TObject*, int& NewWidth, int& NewHeight, bool& Resize) {
  LastLeft = Left();
  LastTop = Top();
  bool sizeChanges = NewWidth != Width() || NewHeight != Height();
  // The size is locked while a record is being edited; a pure move is still allowed and goes on to
  // the last branch.
  if (EditRecord1->Checked() && sizeChanges) {
    Resize = false;
    return;
  }
  if (sizeChanges) {
    TimerReSize->SetEnabled(true);
    return;
  }
  if (FormSecond) {
    // A pure move keeps the size, so FormSecond is simply shifted along at once and a waiting full
    // docking is dropped.
    Timer1->SetEnabled(false);
    TPoint origin = ClientOrigin();
    FormSecond->SetBounds(origin.x, origin.y + ToolBarNav->Height() + ToolBar1->Height(),
                          FormSecond->Width(), FormSecond->Height());
  }
}

void TFormScrivalon::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  // The click on the picture has captured the mouse; the capture must be released before the
  // system can take over the drag. This makes the skin picture act like a title bar.
  ReleaseCapture();
  BeginSystemMove(this);
}

void TFormScrivalon::OnClickMenuPeriod(TObject* Sender) {
  TMenuItem* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  // Taking effect needs nothing more: Timer2Timer reads HidePeriod at its next tick. The value is
  // saved here at once, since FormClose does not write it.
  HidePeriod = item->Tag();
  item->SetChecked(true);
  SIniFileClass ini(ProgramFolder + "sys.cini");
  ini.SetInt("CURRENT_HIDE_PERIOD", HidePeriod);
  ini.Save();
}

void TFormScrivalon::ShowForDialog() {
  // Shows the window without activating it, so the focus stays where it is. Calls should be paired
  // with HideAfterDialog; both do nothing when auto-hide is off, because the window is then
  // visible anyway.
  if (AutoHidePanel->Checked()) ShowWindow(this, SW_SHOWNOACTIVATE);
}

void TFormScrivalon::HideAfterDialog() {
  if (AutoHidePanel->Checked()) ShowWindow(this, SW_HIDE);
}

// ---- languages --------------------------------------------------------------------------------------

void TFormScrivalon::BuildLanguageMenu(const std::string& currentLanguage) {
  std::vector<OFileSystem::ifile> entries;
  OFileSystem::ListFolder(ProgramFolder + "localization/", entries, false, OFileSystem::ListBoth,
                          nullptr);
  CurrentLanguage = currentLanguage;
  LanguageNames.clear();
  LanguageItems.clear();
  int i = 0;
  for (const OFileSystem::ifile& entry : entries) {
    TMenuItem* m = new TMenuItem(this);
    // Cuts the last four characters, the length of ".loc", so "English.loc" becomes "English".
    // They are not compared with ".loc", so any other entry in the folder also becomes a menu
    // item. Names shorter than four characters stay whole.
    std::string caption = entry.name.size() < 4 ? entry.name : entry.name.substr(0, entry.name.size() - 4);
    m->SetCaption(caption);
    LanguageNames.push_back(caption);
    // The tag is the item's index in LanguageNames, and ProcessLanguage looks the name up by it;
    // both must therefore grow together in this loop.
    m->SetTag(i++);
    m->OnClick = BindEvent(this, &TFormScrivalon::ProcessLanguage);
    m->SetRadioItem(true);
    if (caption == CurrentLanguage) m->SetChecked(true);
    LanguageItems.push_back(m);
    Lang->Add(m);
  }
}

void TFormScrivalon::ProcessLanguage(TObject* Sender) {
  TMenuItem* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || item->Tag() < 0 || static_cast<size_t>(item->Tag()) >= LanguageNames.size()) return;
  // Has to be set before ApplyLocalization, which takes the language from this field and not from
  // a parameter.
  CurrentLanguage = LanguageNames[static_cast<size_t>(item->Tag())];
  // The choice is kept only once it has been applied: a language that fails must not be the
  // one the next start tries again.
  if (!ApplyLocalization()) return;
  for (TMenuItem* m : LanguageItems)
    m->SetChecked(LanguageNames[static_cast<size_t>(m->Tag())] == CurrentLanguage);
  SIniFileClass ini(ProgramFolder + "sys.cini");
  ini.SetString("CURRENT LOCALIZATION", CurrentLanguage);
  ini.SaveAs(ProgramFolder + "sys.cini");
}

bool TFormScrivalon::ApplyLocalization() {
  try {
    Localization language(ProgramFolder + "localization/");
    // A missing or refused file is not reported here: Load just leaves no entries, and the failure
    // appears when a text is requested. Get then throws a const char*, which is not a
    // std::exception, so the handler below has to catch everything.
    language.Load(CurrentLanguage);
    if (FormHelpBig) {
      TFormHelpBig* old = FormHelpBig;
      // Cleared before the delete, so nothing can reach the old window through the global while it
      // is destroyed, and it stays null rather than dangling if creating the new one throws.
      FormHelpBig = nullptr;
      delete old;
    }
    // The help page follows the language name: "English" gives Help_English.htm in the help
    // folder.
    std::string helpFile = "Help_" + CurrentLanguage + ".htm";
    std::string helpFolder = ProgramFolder + "help/";
    FormHelpBig = new TFormHelpBig(this, "#FFFFFF", helpFolder.c_str(), helpFile.c_str());
    SetWindowTopmost(FormHelpBig, HWND_TOPMOST);
    LoadInterfaceTexts(language);
    // Must come after LoadInterfaceTexts, because it copies the texts into the controls; changing
    // the texts alone would leave the old captions on screen.
    SetMenuCaptions();
    return true;
  } catch (...) {
    MessageBox(nullptr, kLanguageErrorText, kLanguageErrorCaption, MB_OK | MB_ICONERROR);
    Application->Terminate();
    return false;
  }
}

void TFormScrivalon::SetMenuCaptions() {
  File1->SetCaption(MainFileStr);
  ManadgerCategores->SetCaption(MainManadgerCategoresStr);
  NAddBook->SetCaption(MainManadgerBooksStr);
  NewRecord->SetCaption(MainNewRecordStr);
  // The hints are taken from the matching menu item right after its caption is set, so a button
  // and its command always show the same text. Swapping the two lines would give the button the
  // previous language's text.
  ToolButton28->SetHint(NewRecord->Caption());
  Save1->SetCaption(MainSaveStr);
  ToolButton24->SetHint(Save1->Caption());
  Import1->SetCaption(MainImportStr);
  Book1->SetCaption(MainBookStr);
  Export1->SetCaption(MainExportStr);
  MessageToHtml1->SetCaption(MainMessagetoHtmlStr);
  SaveBook1->SetCaption(MainBook_Str);
  SenttoMail1->SetCaption(MainSendtoMailStr);
  PageSetup1->SetCaption(MainPageSetupStr);
  Print1->SetCaption(MainPrintStr);
  Prewu1->SetCaption(MainPreviewStr);
  Exit1->SetCaption(MainExitStr);

  Edit->SetCaption(MainEditStr);
  Undo1->SetCaption(MainUndoStr);
  ToolButton21->SetHint(Undo1->Caption());
  Redo1->SetCaption(MainRedoStr);
  ToolButton22->SetHint(Redo1->Caption());
  Cut1->SetCaption(MainCutStr);
  ToolButton17->SetHint(Cut1->Caption());
  Copy1->SetCaption(MainCopyStr);
  ToolButton18->SetHint(Copy1->Caption());
  Paste1->SetCaption(MainPasteStr);
  ToolButton19->SetHint(Paste1->Caption());
  SelectAll1->SetCaption(MainSelectAllStr);
  GlobalFind->SetCaption(MainGlobalFindStr);

  View1->SetCaption(MainViewStr);
  EditRecord1->SetCaption(MainEditRecordStr);
  Lang->SetCaption(MainLanguageStr);
  NSort->SetCaption(MainSortMessageByStr);
  SortName->SetCaption(MainNameStr);
  TimeCreate->SetCaption(MainTimeCreateStr);
  TimeChange1->SetCaption(MainTimeChangeStr);
  GoTo->SetCaption(MainPassageStr);
  Next1->SetCaption(MainNextStr);
  ToolButtonNext->SetHint(Next1->Caption());
  Back1->SetCaption(MainBackStr);
  ToolButtonBack->SetHint(Back1->Caption());
  AutoHidePanel->SetCaption(MainHidePanelStr);
  AutoHide->SetCaption(MainTimeHidePanelStr);
  teaching->SetCaption(MainTrainingStr);
  Home1->SetCaption(MainHomeStr);

  EditMessage1->SetCaption(MainTextStr);
  Font1->SetCaption(MainFontStr);
  ToolButton13->SetHint(Font1->Caption());
  List1->SetCaption(MainListStr);
  ToolButton9->SetHint(List1->Caption());
  NumberList1->SetCaption(MainNumberListStr);
  ToolButton10->SetHint(NumberList1->Caption());
  Bold1->SetCaption(MainBoldStr);
  ToolButton2->SetHint(Bold1->Caption());
  I1->SetCaption(MainIStr);
  ToolButton3->SetHint(I1->Caption());
  U1->SetCaption(MainUStr);
  ToolButton4->SetHint(U1->Caption());
  AlignLeft1->SetCaption(MainAlignLeftStr);
  ToolButton6->SetHint(AlignLeft1->Caption());
  AlignCenter1->SetCaption(MainAlignCenterStr);
  ToolButton7->SetHint(AlignCenter1->Caption());
  AlignRight1->SetCaption(MainAlignRightStr);
  ToolButton8->SetHint(AlignRight1->Caption());
  PasteImage1->SetCaption(MainPasteImageStr);
  ToolButton15->SetHint(PasteImage1->Caption());
  PasteHyperlink1->SetCaption(MainPasteHyperlinkStr);
  ToolButton14->SetHint(PasteHyperlink1->Caption());
  Find1->SetCaption(MainFindInMessageStr);

  Books1->SetCaption(MainBooksStr);

  Help1->SetCaption(MainHelpStr);
  DovrelHelp1->SetCaption(MainDovrelHelpStr);
  OurProduct1->SetCaption(MainOurProductStr);
  About1->SetCaption(MainAboutStr);
  OurProposition1->SetCaption(OurPropositionStr);

  ToolButton1->SetHint(MainHomeStr);
}

// ---- closing ------------------------------------------------------------------------------------------

void TFormScrivalon::Exit1Click(TObject*) { Close(); }

void TFormScrivalon::FormClose(TObject*, TCloseAction& Action) {
  // The order of the tests matters: FormSecond may be null, and the question is asked only if the
  // editor is visible and holds changes.
  if (FormSecond && FormSecond->DHTMLEdit1->Visible() && FormSecond->DHTMLEdit1->IsDirty()) {
    int answer = MessageBox(nullptr, DFileChangedlStr, NFileChangedlStr,
                            MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
    if (answer == IDYES) {
      Save1Click(this);
    } else if (answer == IDNO) {
      // Answering No replaces the text with an empty document, so the edits are gone before
      // closing goes on.
      FormSecond->DHTMLEdit1->NewDocument();
    } else {
      FormSecond->Image6->SetTag(1);
      EditRecord1->SetChecked(true);
      // Cancel, or any answer other than Yes or No, keeps the window open in editing state. The
      // return also skips the saving of settings and the emptying of the scratch folder.
      Action = caNone;
      return;
    }
  }
  // A settings file that cannot take one of the keys must not keep the window open: each
  // failure is logged and closing goes on.
  try {
    SIniFileClass ini(ProgramFolder + "sys.cini");
    SetSafely(ini, "WIDTH", Width());
    SetSafely(ini, "HEIGHT", Height());
    SetSafely(ini, "AUTO_HIDE_PANEL", AutoHidePanel->Checked() ? 1 : 0);
    SetSafely(ini, "INTENSE_TRAINING", teaching->Checked() ? 1 : 0);
    // The values set above reach the file only here, so a failure at this point loses all four,
    // and the outer handler logs it.
    ini.Save();
  } catch (...) {
    AppendErrorLog(kSource, __LINE__, "Closing could not write the window settings to sys.cini");
  }
  // Stands outside the try block, so the scratch files are removed even when the settings could
  // not be written.
  OFileSystem::DeleteFilesByExtension(ProgramFolder + "temp/", nullptr, false);
}

// ---- Help menu ----------------------------------------------------------------------------------------

void TFormScrivalon::InvalidateContentSkin() {
  if (FormSecond) FormSecond->InvalidateSkin();
}

void TFormScrivalon::DovrelHelp1Click(TObject*) {
  // ApplyLocalization leaves this null if it fails before a new help window has been created.
  if (!FormHelpBig) return;
  FormHelpBig->ShowHelp(0, 600, 700);
  SetWindowTopmost(FormHelpBig, HWND_TOPMOST);
}

namespace {
void OpenDocument(const char* name) {
  // The document is opened from the program folder by whatever program the system has registered
  // for its type. The content window is then told to redraw its skin.
  ShellExecute(nullptr, "open", ProgramFolder + name, "", "", SW_SHOW);
  if (FormScrivalon) FormScrivalon->InvalidateContentSkin();
}
}  // namespace

void TFormScrivalon::OurProposition1Click(TObject*) { OpenDocument("Questionnaire.rtf"); }
void TFormScrivalon::Brantmoor1Click(TObject*) { OpenDocument("brantmooreng.htm"); }
void TFormScrivalon::Dovrel1Click(TObject*) { OpenDocument("dovreleng.htm"); }
void TFormScrivalon::Quellstone1Click(TObject*) { OpenDocument("quellstoneeng.htm"); }
void TFormScrivalon::Marrowgate1Click(TObject*) { OpenDocument("marrowgateeng.htm"); }

void TFormScrivalon::About1Click(TObject*) {
  {
    // The inner block destroys the dialog before the lines after it run, so FormSecond is redrawn
    // and given the focus only once the dialog is gone.
    std::unique_ptr<TFormAbout> about(new TFormAbout(this));
    about->SpeedButtonOK->SetCaption(AboutOKStr);
    about->ShowModal();
  }
  InvalidateContentSkin();
  if (FormSecond) FormSecond->SetFocus();
}

void TFormScrivalon::SenttoMail1Click(TObject*) { InvalidateContentSkin(); }
