// The help window TFormHelpBig and the help About box TFormHelpAbout.
#include "secondary/BaseHtmlHelp/FormHelpBig.h"

#include <cstdlib>

#include "platform/os/Shell.h"
#include "platform/ui/Windowing.h"

// Runs the help window: builds its controls in code and shows one topic at a time as an HTML page
// in an embedded browser. A request for a topic goes through ShowHelp, which has the engine write
// the scratch page and then sends the browser to it. Links clicked in that page come back through
// the before-navigate handler, which opens web and mail addresses in the shell and turns other
// addresses into topic jumps. Links, Content, Back and Next share one history list and a position
// in it. ShowHelp can show a page only after an engine has been set.
TFormHelpBig* FormHelpBig = nullptr;

const char TFormHelpBig::kSiteUrl[] = "http://www.halvermoore.example/";
const char TFormHelpBig::kSupportMail[] = "mailto:support@halvermoore.example";
const char TFormHelpBig::kForumUrl[] = "http://www.halvermoore.example/forum/";
const char TFormHelpBig::kDesignedCaption[] = "VornHelp: ";

namespace {

// The blue part is in the high byte: 0x88 blue, 0x42 green, 0x33 red.
constexpr TColor kStripColour = 0x884233;  // a dark blue
// Both image lists take this as their transparent key, so a picture must not be drawn in this
// colour or it would vanish.
constexpr TColor kIconKey = clGreen;

// The tool-button pictures (24 x 24, the key colour see-through): 0 back, 1 next,
// 2 content, 3 print; drawn in the given colour.
TBitmap MakeHelpIcon(int kind, TColor colour) {
  TBitmap b(24, 24, kIconKey);
  // Fills a rectangle whose right and bottom edges are exclusive: fill(5, 2, 19, 22) paints
  // columns 5 to 18 and rows 2 to 21.
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) b.SetPixel(x, y, colour);
  };
  switch (kind) {
    case 0:  // arrow to the left
    case 1:  // arrow to the right
      // The arrow head, one column per step, 2 * x pixels high. Step 0 paints nothing, step 1
      // paints rows 11 and 12 as the tip, step 8 paints rows 4 to 19. The two directions mirror
      // each other because 3 + x and 20 - x add up to 23, the last column.
      for (int x = 0; x < 9; ++x) {
        int px = kind == 0 ? 3 + x : 20 - x;
        for (int y = 12 - x; y <= 11 + x; ++y) b.SetPixel(px, y, colour);
      }
      // The shaft overlaps the widest column of the head, 11 or 12, so no gap shows between them.
      if (kind == 0) fill(11, 8, 21, 16); else fill(3, 8, 13, 16);
      break;
    case 2:  // a page with lines
      fill(5, 2, 19, 22);
      // Rows 6, 10, 14 and 18 are white whatever colour is passed in, so the disabled picture
      // keeps its lines too.
      for (int y = 6; y < 20; y += 4) {
        for (int x = 8; x < 16; ++x) b.SetPixel(x, y, clWhite);
      }
      break;
    default:  // a printer
      fill(7, 3, 17, 9);
      fill(3, 9, 21, 17);
      fill(7, 15, 17, 22);
      for (int x = 8; x < 16; ++x) b.SetPixel(x, 18, clWhite);
      break;
  }
  return b;
}

// The support strip's icon: a white question mark on the strip's blue.
TBitmap MakeStripIcon() {
  TBitmap b(32, 32, kStripColour);
  // An 8 x 8 pattern in which each '#' becomes a 3 x 3 block. Starting at 4, cell 7 covers pixels
  // 25 to 27, which leaves a border of 4 on every side of the 32-pixel icon. Each row needs all 8
  // characters, since the loop reads them by index.
  const char* rows[] = {
      "..####..", ".##..##.", ".....##.", "....##..", "...##...", "...##...", "........", "...##...",
  };
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (rows[r][c] == '#')
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx) b.SetPixel(4 + c * 3 + dx, 4 + r * 3 + dy, clWhite);
  return b;
}

// A label of the support strip with room for its text in any installed font.
TLabel* NewLabel(TComponent* owner, TWinControl* parent, const std::string& caption, int left,
                 int top, int width) {
  TLabel* l = new TLabel(owner);
  l->SetParent(parent);
  l->SetTransparent(true);
  // Keeps the size given below instead of fitting the label to its caption; the strip's columns
  // are computed from these widths.
  l->SetAutoSize(false);
  l->SetBounds(left, top, width, 16);
  l->Font()->SetName("Arial");
  l->Font()->SetColor(clWhite);
  l->Font()->SetStyle(fsBold);
  l->SetCaption(caption);
  return l;
}

}  // namespace

// ---- TFormHelpAbout -------------------------------------------------------------------------

TFormHelpAbout::TFormHelpAbout(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormHelpAbout");
  SetBorderStyle(bsDialog);
  SetCaption("About");
  SetPosition(poOwnerFormCenter);
  SetClientWidth(237);
  SetClientHeight(188);

  LabelName = new TLabel(this);
  LabelName->SetParent(this);
  LabelName->Font()->SetName("JournalSans");
  LabelName->Font()->SetHeight(-32);
  LabelName->Font()->SetStyle(fsBold);
  LabelName->SetBounds(16, 12, 200, 40);
  LabelName->SetCaption("VornHelp");

  LabelVersion = new TLabel(this);
  LabelVersion->SetParent(this);
  LabelVersion->SetBounds(16, 60, 200, 16);
  LabelVersion->SetCaption("Version 1.5");

  LabelMaker = new TLabel(this);
  LabelMaker->SetParent(this);
  LabelMaker->Font()->SetStyle(fsBold);
  LabelMaker->SetBounds(16, 84, 200, 16);
  LabelMaker->SetCaption("Halvermoore");

  StaticText1 = new TLabel(this);
  StaticText1->SetParent(this);
  StaticText1->Font()->SetName("Arial");
  StaticText1->Font()->SetColor(clBlue);
  StaticText1->Font()->SetStyle(fsUnderline);
  StaticText1->SetCursor(crHandPoint);
  StaticText1->SetBounds(16, 108, 205, 16);
  StaticText1->SetCaption(TFormHelpBig::kSiteUrl);
  StaticText1->OnClick = BindEvent(this, &TFormHelpAbout::StaticText1Click);

  OK = new TButton(this);
  OK->SetParent(this);
  OK->SetBounds(81, 148, 75, 25);
  OK->SetCaption("OK");
  OK->SetModalResult(mrOk);
  OK->OnClick = BindEvent(this, &TFormHelpAbout::OKClick);
}

void TFormHelpAbout::OKClick(TObject*) { Close(); }

void TFormHelpAbout::StaticText1Click(TObject*) {
  ShellExecute(this, "open", TFormHelpBig::kSiteUrl, "", "", SW_SHOWNORMAL_SHELL);
}

// ---- TFormHelpBig ---------------------------------------------------------------------------

TFormHelpBig::TFormHelpBig(TComponent* AOwner) : TForm(AOwner) { BuildControls(); }

// The controls must exist first, because setting the engine changes the caption and the key filter
// is attached to the browser. Null strings count as empty. When no help file can be read, the
// BaseHtmlHelp constructor throws and the exception leaves this constructor, so no window results.
TFormHelpBig::TFormHelpBig(TComponent* AOwner, const char* backgroundColour,
                           const char* helpFolder, const char* helpFileName)
    : TForm(AOwner) {
  BuildControls();
  backgroundColour_ = backgroundColour ? backgroundColour : "";
  SetHelpEngine(new BaseHtmlHelp(helpFileName ? helpFileName : "", helpFolder ? helpFolder : ""));
  InstallBrowserKeyFilter();
}

// The global pointer is cleared only if it refers to this window, so destroying a second window
// leaves the pointer to another one intact.
TFormHelpBig::~TFormHelpBig() {
  MarkDestroying();
  if (FormHelpBig == this) FormHelpBig = nullptr;
}

// Every control gets the form as its owner, which frees it. Order counts: the image lists come
// before the toolbar that draws from them, panels before the controls placed on them, and
// LayoutPanels last because it measures the toolbar and the strip.
void TFormHelpBig::BuildControls() {
  SetName("FormHelpBig");
  SetCaption(kDesignedCaption);
  SetBounds(0, 0, 760, 758);
  Constraints()->MinWidth = 400;
  // Shown from a window of the program (a dialog's Help button, the Help menu), it stands on
  // that window.
  SetPopupMode(pmAuto);
  Constraints()->MinHeight = 200;
  SetColor(clBtnFace);

  ImageList1 = new TImageList(this);
  ImageList1->SetWidth(24);
  ImageList1->SetHeight(24);
  ImageList1->SetTransparentKey(kIconKey);
  ImageList2 = new TImageList(this);
  ImageList2->SetWidth(24);
  ImageList2->SetHeight(24);
  ImageList2->SetTransparentKey(kIconKey);
  // Picture i must stand at the same index in both lists, since a tool button has one image index
  // for its enabled and disabled looks. The button calls below rely on this order.
  for (int i = 0; i < 4; ++i) {
    TBitmap on = MakeHelpIcon(i, 0x8A4A1C);
    TBitmap off = MakeHelpIcon(i, clGray);
    ImageList1->Add(&on);
    ImageList2->Add(&off);
  }

  MainMenu1 = new TMainMenu(this);
  // A null click handler leaves the item without an action; the caption "-" makes it a separator
  // line.
  auto item = [this](TMenuItem* parent, const std::string& caption, TNotifyEvent click) {
    TMenuItem* m = new TMenuItem(this);
    m->SetCaption(caption);
    m->OnClick = std::move(click);
    parent->Add(m);
    return m;
  };
  File1 = item(MainMenu1->Items(), "File", nullptr);
  Content1 = item(File1, "Content", BindEvent(this, &TFormHelpBig::ContentClick));
  N1 = item(File1, "-", nullptr);
  Print1 = item(File1, "Print", BindEvent(this, &TFormHelpBig::Print1Click));
  Print1->SetShortCut(scCtrl | 'P');
  N2 = item(File1, "-", nullptr);
  Exit1 = item(File1, "Exit", BindEvent(this, &TFormHelpBig::ExitClick));
  Information1 = item(MainMenu1->Items(), "Information", nullptr);
  About1 = item(Information1, "About...", BindEvent(this, &TFormHelpBig::AboutClick));
  SetMenu(MainMenu1);

  ToolBar1 = new TToolBar(this);
  ToolBar1->SetParent(this);
  ToolBar1->SetAlign(alTop);
  ToolBar1->SetFlat(true);
  ToolBar1->SetTransparent(true);
  ToolBar1->SetButtonWidth(32);
  ToolBar1->SetButtonHeight(32);
  ToolBar1->SetHeight(32);
  ToolBar1->SetAutoSize(true);
  ToolBar1->SetShowHint(true);
  ToolBar1->SetImages(ImageList1);
  ToolBar1->SetDisabledImages(ImageList2);
  // A negative image number makes a separator, which gets neither picture nor hint.
  auto button = [this](const std::string& hint, int image, TNotifyEvent click) {
    TToolButton* b = new TToolButton(this);
    b->SetParent(ToolBar1);
    if (image < 0) {
      b->SetStyle(tbsSeparator);
    } else {
      b->SetImageIndex(image);
      b->SetHint(hint);
      b->SetShowHint(true);
    }
    b->OnClick = std::move(click);
    return b;
  };
  ToolButton1 = button("Back", 0, BindEvent(this, &TFormHelpBig::Button1Click));
  ToolButton2 = button("Next", 1, BindEvent(this, &TFormHelpBig::Button2Click));
  ToolButton4 = button("", -1, nullptr);
  ToolButton3 = button("Content", 2, BindEvent(this, &TFormHelpBig::ContentClick));
  ToolButton5 = button("", -1, nullptr);
  ToolButton6 = button("Print", 3, BindEvent(this, &TFormHelpBig::Print1Click));
  ToolButton7 = button("", -1, nullptr);
  ToolBar1->LayoutButtons();

  Button1 = new TButton(this);
  Button1->SetParent(this);
  Button1->SetCaption("<<");
  Button1->SetBounds(600, 4, 30, 22);
  // This button and Button2 start hidden and share their click handlers with the tool buttons;
  // EnableBack and EnableNext keep each pair in the same state.
  Button1->SetVisible(false);
  Button1->SetEnabled(false);
  Button1->OnClick = BindEvent(this, &TFormHelpBig::Button1Click);
  Button2 = new TButton(this);
  Button2->SetParent(this);
  Button2->SetCaption(">>");
  Button2->SetBounds(634, 4, 30, 22);
  Button2->SetVisible(false);
  Button2->SetEnabled(false);
  Button2->OnClick = BindEvent(this, &TFormHelpBig::Button2Click);

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alTop);
  Panel1->SetHeight(kStripHeight);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetColor(kStripColour);

  Image1 = new TImage(this);
  Image1->SetParent(Panel1);
  Image1->SetBounds(8, 8, 32, 32);
  Image1->Picture()->Bitmap()->Assign(MakeStripIcon());
  Image1->PictureChanged();
  Label1 = NewLabel(this, Panel1, "Technical Support", 48, 4, 160);
  Label1->SetHeight(20);
  Label1->Font()->SetHeight(-14);
  // The maker's links stand at the right edge of the strip, one to a row with its caption
  // before it, and move with that edge: all of them stay whole down to the smallest width.
  const int links = Panel1->Width() - kStripMargin - kStripLinkWidth;
  // The caption column ends 4 pixels before the link column begins.
  const int captions = links - 4 - kStripCaptionWidth;
  // Anchoring to the right without the left keeps a label's width and its distance from the
  // strip's right edge. It is applied after NewLabel has set the bounds, so that this distance is
  // the intended one.
  auto right = [](TLabel* l) {
    l->SetAnchors(akTop | akRight);
    return l;
  };
  // Its right edge falls on that of the links: it starts 120 before that edge and is 120 wide.
  Label9 = right(NewLabel(this, Panel1, "Halvermoore", links + kStripLinkWidth - 120, 4, 120));
  Label9->SetAlignment(taRightJustify);
  Label6 = right(NewLabel(this, Panel1, "Internet-site:", captions, 24, kStripCaptionWidth));
  Label7 = right(NewLabel(this, Panel1, "E-mail:", captions, 40, kStripCaptionWidth));
  Label8 = right(NewLabel(this, Panel1, "Web-board:", captions, 56, kStripCaptionWidth));
  auto link = [&](const std::string& caption, int top, TNotifyEvent click) {
    TLabel* l = right(NewLabel(this, Panel1, caption, links, top, kStripLinkWidth));
    // Setting a style replaces the whole set, so bold has to be named again beside the underline.
    l->Font()->SetStyle(fsBold | fsUnderline);
    l->SetCursor(crHandPoint);
    l->OnClick = std::move(click);
    return l;
  };
  Label3 = link("www.halvermoore.example", 24, BindEvent(this, &TFormHelpBig::Label3Click));
  Label2 = link("support@halvermoore.example", 40, BindEvent(this, &TFormHelpBig::Label2Click));
  Label5 = link("Halvermoore forum", 56, BindEvent(this, &TFormHelpBig::Label5Click));

  Panel2 = new TPanel(this);
  Panel2->SetParent(Panel1);
  Panel2->SetBevelOuter(bvNone);
  // A white line along the bottom of the strip, made 2000 wide so that it need not follow the
  // window's width.
  Panel2->SetBounds(0, kStripHeight - 2, 2000, 2);
  Panel2->SetColor(clWhite);
  Image2 = new TImage(this);
  Image2->SetParent(Panel2);
  Image2->SetAlign(alClient);

  PanelHTML = new TPanel(this);
  PanelHTML->SetParent(this);
  PanelHTML->SetBevelOuter(bvNone);
  PanelHTML->SetColor(clWhite);
  HelpBrouser = new TCppWebBrowser(this);
  HelpBrouser->SetParent(PanelHTML);
  HelpBrouser->SetAlign(alClient);
  HelpBrouser->OnBeforeNavigate2 = BindEvent(this, &TFormHelpBig::HelpBrouserBeforeNavigate2);

  OnShow = BindEvent(this, &TFormHelpBig::FormShow);
  OnResize = BindEvent(this, &TFormHelpBig::FormResize);
  SetVisible(false);
  LayoutPanels();
}

// Takes ownership of the engine and deletes the one held before. Null is allowed and leaves only
// the fixed part of the caption.
void TFormHelpBig::SetHelpEngine(BaseHtmlHelp* engine) {
  engine_.reset(engine);
  SetCaption(std::string(kDesignedCaption) + (engine_ ? engine_->Title() : std::string()));
}

// Not part of BuildControls, so a window made by the plain constructor has no filter until this is
// called.
void TFormHelpBig::InstallBrowserKeyFilter() {
  HelpBrouser->KeyFilter = BindEvent(this, &TFormHelpBig::BrowserKeyFilter);
}

void TFormHelpBig::EnableBack(bool v) {
  ToolButton1->SetEnabled(v);
  Button1->SetEnabled(v);
}

void TFormHelpBig::EnableNext(bool v) {
  ToolButton2->SetEnabled(v);
  Button2->SetEnabled(v);
}

// Works from the outer window size: the client origin less Left and Top gives the side border and
// the height of caption and menu. With Width 760 and a 4-pixel border, w is 760 - 8 + 4 = 756;
// placed at -2, the panel reaches 2 pixels past each side of the 752-pixel client area. Sizes
// below zero, possible in a very small window, become 0.
void TFormHelpBig::LayoutPanels() {
  TPoint o = ClientOrigin();
  int h = Height() + Top() - o.y - Panel1->Height() - ToolBar1->Height() + 1;
  int w = Width() - 2 * (o.x - Left()) + 4;
  PanelHTML->SetBounds(-2, Panel1->Height() + ToolBar1->Height() - 2, w < 0 ? 0 : w, h < 0 ? 0 : h);
}

// A height other than 0 starts afresh: the history becomes this one topic and the window is
// resized and moved to the top left corner. Height 0 only changes the page, so the callers that
// pass it must update history_ and position_ themselves. A topic the engine lacks causes no
// navigation.
void TFormHelpBig::ShowHelp(int topic, int height, int width) {
  if (height != 0) {
    // Hiding first makes SetVisible(true) below a new showing, which runs FormShow and so settles
    // the state of Back and Next.
    Hide();
    history_.clear();
    history_.push_back(topic);
    position_ = 0;
    SetHeight(height);
    SetWidth(width);
    LayoutPanels();
    EnableNext(false);
    EnableBack(true);
    SetLeft(0);
    SetTop(0);
  }
  // Must be set before Navigate, so that the before-navigate handler lets the program's own page
  // load through instead of reading it as a link.
  passNextNavigation_ = 1;
  if (!engine_) return;
  // Mode 1 puts the topic in place of the whole body and makes no use of the colour. The cast
  // turns -1 into 0xFFFFFFFF, which asks the engine for its last entry.
  if (engine_->ShowTopic(static_cast<uint32_t>(topic), 1, backgroundColour_.c_str()) != nullptr) {
    HelpBrouser->Navigate(engine_->TempPagePath().c_str());
    SetVisible(true);
  }
}

void TFormHelpBig::OpenWithShell(const std::string& target) {
  ShellExecute(this, "open", target, "", "", SW_SHOWNORMAL_SHELL);
}

// Leaving Cancel untouched lets the browser load the address; setting it stops the load. The tests
// run from special to general, since whatever reaches the end is taken for a topic link.
void TFormHelpBig::HelpBrouserBeforeNavigate2(TObject*, const std::string& URL, bool& Cancel) {
  if (passNextNavigation_ == 1) {
    passNextNavigation_ = 0;
    return;
  }
  if (URL.empty()) return;
  // The scratch page itself is never a link: a browser that reports its own load of it twice
  // must not turn the second report into a jump to topic 0.
  if (engine_ && URL == engine_->TempPagePath().c_str()) return;
  // Has to come before the topic rule, which would otherwise read a topic number from the end of a
  // web or mail address.
  if (URL.find("http://") != std::string::npos || URL.find("mailto:") != std::string::npos) {
    OpenWithShell(URL);
    Cancel = true;
    return;
  }
  // A topic link: the number in the address's last four characters.
  std::string tail = URL.size() > 4 ? URL.substr(URL.size() - 4) : URL;
  // "topic0007" gives "0007" and so topic 7. The four characters must begin with the number:
  // "topic12" gives "ic12", which atol reads as 0, the first topic.
  int topic = static_cast<int>(std::atol(tail.c_str()));
  Cancel = true;
  ShowHelp(topic, 0, 0);
  // A jump drops the topics ahead of the current one. With history 0, 3, 5 and position 1, a link
  // to 7 keeps two entries, appends 7 and leaves 0, 3, 7 with position 2.
  size_t keep = static_cast<size_t>(position_) + 1;
  if (keep < history_.size()) history_.resize(keep);
  history_.push_back(topic);
  position_ = static_cast<int32_t>(history_.size()) - 1;
  EnableNext(false);
  EnableBack(history_.size() > 1);
}

void TFormHelpBig::Button1Click(TObject*) {
  // Back: only while an earlier topic exists (a window started without a first topic has none).
  if (position_ <= 0 || static_cast<size_t>(position_) > history_.size()) {
    EnableBack(false);
    return;
  }
  // The step from position 1 to 0 reaches the oldest topic, so Back ends there.
  if (position_ == 1) EnableBack(false);
  EnableNext(true);
  position_ -= 1;
  ShowHelp(history_[static_cast<size_t>(position_)], 0, 0);
}

void TFormHelpBig::Button2Click(TObject*) {
  // Adding to the position, rather than subtracting from the size, keeps the test right for an
  // empty history, where size() - 1 would wrap around.
  if (static_cast<size_t>(position_) + 1 >= history_.size()) {
    EnableNext(false);
    return;
  }
  // True when the step lands on the last entry: with 3 topics and position 1, 1 + 2 equals 3.
  if (static_cast<size_t>(position_) + 2 == history_.size()) EnableNext(false);
  EnableBack(true);
  position_ += 1;
  ShowHelp(history_[static_cast<size_t>(position_)], 0, 0);
}

// Counts as a new visit to topic 0, not as a return to an earlier one: later topics are dropped
// and a 0 is appended, even when topic 0 is already showing.
void TFormHelpBig::ContentClick(TObject*) {
  size_t keep = static_cast<size_t>(position_) + 1;
  if (keep < history_.size()) history_.resize(keep);
  history_.push_back(0);
  position_ = static_cast<int32_t>(history_.size()) - 1;
  EnableNext(false);
  EnableBack(history_.size() > 1);
  ShowHelp(0, 0, 0);
}

void TFormHelpBig::Print1Click(TObject*) {
  HelpBrouser->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT);
}

void TFormHelpBig::ExitClick(TObject*) { Close(); }

void TFormHelpBig::BitBtn1Click(TObject*) { Close(); }

void TFormHelpBig::AboutClick(TObject*) {
  // The window is passed as owner so that the box is centred on it; the unique_ptr deletes the box
  // as soon as the modal call ends, rather than with the window.
  std::unique_ptr<TFormHelpAbout> about(new TFormHelpAbout(this));
  about->ShowModal();
}

// Runs whenever the window becomes visible, so it overrides button states that ShowHelp set while
// the window was hidden.
void TFormHelpBig::FormShow(TObject*) {
  EnableBack(false);
  EnableNext(false);
}

void TFormHelpBig::FormResize(TObject*) {
  LayoutPanels();
  // Changing the strip's width is what moves its right-anchored labels along with the window edge.
  Panel1->SetWidth(Width() - 8);
}

void TFormHelpBig::Label3Click(TObject*) { OpenWithShell(kSiteUrl); }
void TFormHelpBig::Label2Click(TObject*) { OpenWithShell(kSupportMail); }
void TFormHelpBig::Label5Click(TObject*) { OpenWithShell(kForumUrl); }

// Answers true only for P with the left Ctrl key down; printing has its own menu shortcut. Copying
// is carried out here, and the answer is still false. Testing IsKeyDown beside Key also catches a
// call made for another key while P or C is held.
bool TFormHelpBig::BrowserKeyFilter(TWinControl*, unsigned short Key, TShiftState) {
  if (IsKeyDown(VK_LCONTROL)) {
    if (Key == 'P' || IsKeyDown('P')) return true;  // the browser's own Ctrl+P
    if (Key == 'C' || IsKeyDown('C')) HelpBrouser->ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER);
    return false;
  }
  ClearKeyboardState();
  return false;
}
