// The content window TFormSecond: its controls and skin, the opening of the last book, the
// title page and the first start without a book, activation, resizing, the window shape, the
// fitting of the book title and the shortening of labels.
#include "primary/Application/ContentWindow/FormSecond.h"

#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/GapParser.h"
#include "secondary/XFunc/XFunc.h"

// Builds the content window in code, opens the last book and keeps the window docked, shaped and
// titled. The constructor makes the controls, reads sys.cini to choose the book and posts the
// first Show; FormShow then docks the window, rebuilds the tabs and lays out the page area, after
// sending a user without books to the books manager. FormActivate and FormResize refit the title
// later on. The open book is recorded in CurrentDB, in the main window's CurrentBook and as
// CURRENT_BOOK in sys.cini, and OpenBookEntry sets the three together.
TFormSecond* FormSecond = nullptr;

namespace {

// TColor keeps blue in the high byte and red in the low one, so 0x6B3A1E is red 0x1E, green 0x3A,
// blue 0x6B.
constexpr TColor kFrame = 0x6B3A1E;      // the skin's dark blue
constexpr TColor kFrameLight = 0x8F5A34;  // its lighter edge
constexpr TColor kGold = 0x3CA0D8;        // ornaments

TPanel* NewPanel(TComponent* owner, TWinControl* parent, TColor colour) {
  TPanel* p = new TPanel(owner);
  p->SetParent(parent);
  p->SetBevelOuter(bvNone);
  p->SetBevelWidth(0);
  p->SetColor(colour);
  return p;
}

TImage* NewImage(TComponent* owner, TWinControl* parent) {
  TImage* i = new TImage(owner);
  i->SetParent(parent);
  return i;
}

// Loads skin/<name> into the picture; when it is missing or unreadable, the drawn picture.
void SkinPicture(TImage* image, const char* name, const TBitmap& drawn) {
  try {
    image->Picture()->LoadFromFile(ProgramFolder + "skin/" + name);
  } catch (...) {
    image->Picture()->Bitmap()->Assign(drawn);
  }
  image->PictureChanged();
}

// A skin picture placed in the parent: skin/<name>, or the drawn picture.
TImage* SkinImage(TComponent* owner, TWinControl* parent, const char* name, const TBitmap& drawn, int x, int y,
                  int w, int h, TAnchors anchors = akLeft | akTop) {
  TImage* image = NewImage(owner, parent);
  SkinPicture(image, name, drawn);
  image->SetBounds(x, y, w, h);
  image->SetAnchors(anchors);
  return image;
}

TBitmap Filled(int w, int h, TColor c) { return TBitmap(w, h, c); }

// A horizontal band: dark in the middle, lighter along the edge that faces the page.
TBitmap Band(int w, int h, bool lightAtBottom) {
  TBitmap b(w, h, kFrame);
  TCanvas* c = b.Canvas();
  c->Pen()->Color = kFrameLight;
  c->Brush()->Color = kFrameLight;
  // The light edge is 3 pixels: for h = 80 it covers rows 77 to 79 at the bottom or rows 0 to 2 at
  // the top.
  if (lightAtBottom)
    c->FillRect(TRect(0, h - 3, w, h));
  else
    c->FillRect(TRect(0, 0, w, 3));
  return b;
}

// A corner piece: the frame colour inside a quarter circle, the see-through key outside it.
// corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
TBitmap Corner(int w, int h, int corner) {
  TBitmap b(w, h, kFrame);
  const int r = 24;
  for (int y = 0; y < r && y < h; ++y) {
    for (int x = 0; x < r && x < w; ++x) {
      int dx = r - x, dy = r - y;
      // With r = 24 the limit is 576. Pixel (7, 7) gives 17 * 17 * 2 = 578 and takes the key
      // colour; (8, 8) gives 512 and keeps the frame colour.
      if (dx * dx + dy * dy <= r * r) continue;
      // The arc is worked out for the top left corner and mirrored for the others: in a 40 by 70
      // piece with corner 3, (0, 0) lands on (39, 69).
      int px = (corner == 1 || corner == 3) ? w - 1 - x : x;
      int py = (corner == 2 || corner == 3) ? h - 1 - y : y;
      b.SetPixel(px, py, clGreen);
    }
  }
  return b;
}

TBitmap Ornament() {
  TBitmap b(50, 28, kFrame);
  TCanvas* c = b.Canvas();
  c->Pen()->Color = kGold;
  c->Brush()->Color = kGold;
  c->RoundRect(8, 6, 42, 22, 14, 14);
  // A smaller shape in the frame colour over the gold one leaves a ring, 6 pixels wide at the
  // sides and 4 at the top and bottom.
  c->Pen()->Color = kFrame;
  c->Brush()->Color = kFrame;
  c->RoundRect(14, 10, 36, 18, 8, 8);
  return b;
}

TBitmap Arrow(bool up) {
  TBitmap b(19, 17, kFrame);
  TCanvas* c = b.Canvas();
  c->Pen()->Color = kFrameLight;
  c->Brush()->Color = kFrameLight;
  c->RoundRect(0, 0, 19, 17, 5, 5);
  // Each row is two pixels wider than the one before. Pointing up, row 0 is the single pixel (9,
  // 5) and row 5 runs from x = 4 to 14 at y = 10; pointing down, the rows start at y = 11 and
  // climb to 6.
  for (int row = 0; row < 6; ++row) {
    int y = up ? 5 + row : 11 - row;
    for (int x = 9 - row; x <= 9 + row; ++x) b.SetPixel(x, y, clWhite);
  }
  return b;
}

TBitmap Thumb() {
  // The key colour at (0, 0) and around a rounded bar: the thumb's shape comes from it.
  TBitmap b(14, 50, clGreen);
  TCanvas* c = b.Canvas();
  c->Pen()->Color = kFrameLight;
  c->Brush()->Color = 0xB07A50;
  // The bar runs from x = 1 to 12, so columns 0 and 13 keep the key colour along the whole height.
  c->RoundRect(1, 0, 13, 50, 8, 8);
  return b;
}

}  // namespace

TFormSecond::TFormSecond(TComponent* AOwner) : TForm(AOwner) {
  FormSecond = this;
  SetName("FormSecond");
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetCharset(204);
  Font()->SetHeight(-11);
  // Green is named as the key, but colour-key transparency stays off: the outline is cut by
  // ApplyWindowShape, as a region taken from the painted image.
  SetTransparentColorValue(clGreen);
  SetTransparentColor(false);
  SetClientWidth(kDesignedWidth);
  SetClientHeight(kDesignedHeight);

  BuildSkin();
  BuildStrip();
  BuildPageArea();
  // Must follow BuildPageArea, because the menu is attached to DHTMLEdit1, which is made there.
  BuildPopupMenu();

  // Timers are made switched off, so nothing ticks before the code that needs one enables it.
  auto timer = [this](unsigned ms, void (TFormSecond::*handler)(TObject*)) {
    TTimer* t = new TTimer(this);
    t->SetEnabled(false);
    t->SetInterval(ms);
    t->OnTimer = BindEvent(this, handler);
    return t;
  };
  Timer1 = timer(40, &TFormSecond::Timer1Timer);
  Timer2 = timer(100, &TFormSecond::Timer2Timer);
  TimerMousDown = timer(30, &TFormSecond::TimerMousDownTimer);
  TimerMousUp = timer(30, &TFormSecond::TimerMousUpTimer);
  TimerNoCategores = timer(500, &TFormSecond::TimerNoCategoresTimer);
  Timer3 = new TTimer(this);
  Timer3->SetEnabled(false);
  Timer3->SetInterval(500);

  OnActivate = BindEvent(this, &TFormSecond::FormActivate);
  OnMouseWheel = BindEvent(this, &TFormSecond::FormMouseWheel);
  OnResize = BindEvent(this, &TFormSecond::FormResize);
  OnShow = BindEvent(this, &TFormSecond::FormShow);
  BindNotePages();

  // The book opened last.
  std::string current;
  {
    SIniFileClass ini(ProgramFolder + "sys.cini");
    current = ini.GetString("CURRENT_BOOK");
  }
  const size_t books = FormScrivalon ? FormScrivalon->Books.size() : 0;
  bool fallback = false;
  // With books in the list, a missing name or a folder that is gone falls back to entry 0 with a
  // notice. With an empty list both tests fail, CurrentDB becomes null and FormShow later sends
  // the user to the books manager. Otherwise the named folder is opened.
  if (current.empty() && books > 0) {
    fallback = true;
  } else if (!OFileSystem::IsDirectory(ProgramFolder + "data/" + current) && books > 0) {
    fallback = true;
  } else if (current.empty() || books == 0) {
    CurrentDB = nullptr;
  } else {
    CurrentDB = new DBScriv(StringXP<char>((ProgramFolder + "data/" + current).c_str()));
    // CURRENT_BOOK holds a bare folder name, so it is compared with the last component of each
    // entry's folder. The index found is what ShowBookEntry needs.
    for (size_t i = 0; i < books; ++i) {
      if (BookFolders::LastComponent(FormScrivalon->Books[i].folder) == current) {
        ShowBookEntry(i);
        break;
      }
    }
  }
  if (fallback) {
    MessageBox(nullptr, DNonFoundBookStr, NNonFoundBookStr, MB_ICONINFORMATION);
    OpenBookEntry(0);
  }

  // The window is visible from the start: it shows as soon as the loop runs (after the main
  // window), which runs its first FormShow.
  std::weak_ptr<int> alive = Liveness();
  // The posted call can run after this window has been destroyed. It therefore holds a weak
  // pointer to the window's liveness token and tests it first, before Visible() or Show() touches
  // the object.
  platform::Post([this, alive]() {
    if (!alive.expired() && !Visible() && !Application->Terminated()) Show();
  });
}

// Clearing the vectors drops pointers and deletes no tab. The global is reset only while it still
// points here, so a window made later keeps its own pointer.
TFormSecond::~TFormSecond() {
  TabImages.clear();
  TabPanels.clear();
  if (FormSecond == this) FormSecond = nullptr;
}

void TFormSecond::BuildSkin() {
  Image1 = NewImage(this, this);
  Image1->SetAlign(alClient);
  Image1->SetStretch(true);
  SkinPicture(Image1, "second.bmp", Filled(64, 64, kFrame));

  Panel7 = NewPanel(this, this, kFrame);
  Panel7->SetAlign(alTop);
  Panel7->SetHeight(69);
  Image13 = SkinImage(this, Panel7, "secondtop.bmp", Band(1920, 80, true), 0, 0, 1920, 80);
  Image11 = SkinImage(this, Panel7, "secondtopleft.bmp", Corner(40, 69, 0), 0, 0, 40, 69);
  Image12 = SkinImage(this, Panel7, "secondtopright.bmp", Corner(40, 69, 1), kDesignedWidth - 40, 0, 40, 69,
                      akTop | akRight);

  Panel8 = NewPanel(this, this, kFrame);
  Panel8->SetAlign(alBottom);
  Panel8->SetHeight(70);
  Image16 = SkinImage(this, Panel8, "secondbottom.bmp", Band(1440, 89, false), 0, 0, 1440, 89);
  Image14 = SkinImage(this, Panel8, "secondbottomleft.bmp", Corner(40, 70, 2), 0, 0, 40, 70);
  Image15 = SkinImage(this, Panel8, "secondbottomright.bmp", Corner(40, 70, 3), kDesignedWidth - 40, 0, 40, 70,
                      akTop | akRight);

  // The edges stretch with the window's height.
  Image7 = SkinImage(this, this, "secondleft.bmp", Filled(8, 64, kFrameLight), 0, 69, 8, kDesignedHeight - 139,
                     akLeft | akTop | akBottom);
  Image7->SetStretch(true);
  // The 139 is the 69 of Panel7 plus the 70 of Panel8, so at the designed height of 540 an edge is
  // 401 high and fills the gap between the strips.
  Image10 = SkinImage(this, this, "secondright.bmp", Filled(8, 64, kFrameLight), kDesignedWidth - 8, 69, 8,
                      kDesignedHeight - 139, akRight | akTop | akBottom);
  Image10->SetStretch(true);

  TBitmap ornament = Ornament();
  Image4 = SkinImage(this, this, "ornament.bmp", ornament, 2, 80, 50, 28);
  Image18 = SkinImage(this, this, "ornament.bmp", ornament, 2, kDesignedHeight - 108, 50, 28, akLeft | akBottom);
  // Halfway between the outer two ornaments: with tops 80 and 432 it is 352 / 2 + 80 = 256.
  Image17 = SkinImage(this, this, "ornament.bmp", ornament, 2, (Image18->Top() - Image4->Top()) / 2 + Image4->Top(),
                      50, 28);

  for (TControl* c : {static_cast<TControl*>(Image1), static_cast<TControl*>(Image7),
                      static_cast<TControl*>(Image10), static_cast<TControl*>(Image12),
                      static_cast<TControl*>(Image13), static_cast<TControl*>(Image14),
                      static_cast<TControl*>(Image15), static_cast<TControl*>(Image16)})
    c->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);
}

// XScrollBox holds two columns: PanelCon on the right shows the strip, and Panel4 on the left
// carries the arrows, the track and the thumb. Panel1 is a child of PanelCon, so moving it up or
// down scrolls the tabs while PanelCon clips what sticks out.
void TFormSecond::BuildStrip() {
  XScrollBox = new TScrollBox(this);
  XScrollBox->SetParent(this);
  XScrollBox->SetBounds(kDesignedWidth - 96 - 15, 30, 96, 513);
  XScrollBox->SetAnchors(akTop | akRight | akBottom);
  XScrollBox->SetColor(kFrame);

  PanelCon = NewPanel(this, XScrollBox, kFrame);
  PanelCon->SetAlign(alRight);
  PanelCon->SetWidth(76);
  Image3 = NewImage(this, PanelCon);
  SkinPicture(Image3, "stripback.bmp", Filled(100, 1600, kFrame));
  Image3->SetBounds(0, 0, 100, 1600);
  Image3->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  Panel1 = NewPanel(this, PanelCon, kStripColour);
  // The height starts at 0 because there are no tabs yet; FormShow calls BuildTabs, which lays the
  // strip out.
  Panel1->SetBounds(0, 0, 32, 0);
  Image8 = NewImage(this, Panel1);
  SkinPicture(Image8, "strip.bmp", Filled(51, 1600, kStripColour));
  Image8->SetBounds(0, 0, 51, 1600);
  Image8->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  Panel4 = NewPanel(this, XScrollBox, kFrame);
  Panel4->SetAlign(alLeft);
  Panel4->SetWidth(23);

  Panel2 = NewPanel(this, Panel4, kFrame);
  Panel2->SetAlign(alTop);
  Panel2->SetHeight(17);
  XScrollTop = NewPanel(this, Panel2, kFrame);
  XScrollTop->SetBounds(0, 0, 23, 17);
  ImageXScrollTop = SkinImage(this, XScrollTop, "scrollup.bmp", Arrow(true), 2, 0, 19, 17);
  ImageXScrollTop->OnMouseDown = BindEvent(this, &TFormSecond::ImageXScrollTopMouseDown);
  ImageXScrollTop->OnMouseUp = BindEvent(this, &TFormSecond::ImageXScrollTopMouseUp);

  Panel3 = NewPanel(this, Panel4, kFrame);
  Panel3->SetAlign(alBottom);
  Panel3->SetHeight(17);
  XScrollBottomImage = SkinImage(this, Panel3, "scrolldown.bmp", Arrow(false), 2, 0, 19, 17);
  XScrollBottomImage->OnMouseDown = BindEvent(this, &TFormSecond::XScrollBottomImageMouseDown);
  XScrollBottomImage->OnMouseUp = BindEvent(this, &TFormSecond::XScrollBottomImageMouseUp);

  XScrollLine = NewPanel(this, Panel4, kFrame);
  // Takes the height that Panel2 above and Panel3 below leave free, so the track follows the
  // window's height by itself.
  XScrollLine->SetAlign(alClient);
  Image2 = NewImage(this, XScrollLine);
  Image2->SetAlign(alClient);
  Image2->SetStretch(true);
  SkinPicture(Image2, "scrolltrack.bmp", Filled(21, 32, 0x4A2A14));

  XScrollTravelerBox = NewPanel(this, XScrollLine, kFrame);
  XScrollTravelerBox->SetBounds(4, 0, 14, 50);
  Image5 = SkinImage(this, XScrollTravelerBox, "scrollthumb.bmp", Thumb(), 0, 0, 14, 50);
  Image5->OnMouseDown = BindEvent(this, &TFormSecond::Image5MouseDown);
  Image5->OnMouseUp = BindEvent(this, &TFormSecond::Image5MouseUp);
}

void TFormSecond::BuildPageArea() {
  PanelHTML = NewPanel(this, this, clWhite);
  PanelHTML->SetBounds(53, 20, kDesignedWidth - 75, kDesignedHeight - 40);
  PanelHTML->SetAnchors(akLeft | akTop | akRight | akBottom);
  PanelHTML->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  Image9 = NewImage(this, PanelHTML);
  Image9->SetVisible(false);
  Image9->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  LabelNameBook = new TLabel(this);
  LabelNameBook->SetParent(PanelHTML);
  // Without automatic sizing the label keeps the width of the page area, which the centred,
  // wrapped text and the measuring in CentreTitle and FitTitleFont depend on.
  LabelNameBook->SetAutoSize(false);
  LabelNameBook->SetBounds(0, 0, PanelHTML->Width(), PanelHTML->Height());
  LabelNameBook->SetAnchors(akLeft | akTop | akRight | akBottom);
  LabelNameBook->SetAlignment(taCenter);
  LabelNameBook->SetWordWrap(true);
  LabelNameBook->SetTransparent(true);
  LabelNameBook->Font()->SetName("Book Antiqua");
  // A negative height is the character height in pixels: 48 pixels are 36 points at 96 dots per
  // inch, the size that FormShow and FormResize go back to.
  LabelNameBook->Font()->SetHeight(-48);
  LabelNameBook->Font()->SetColor(kFrame);
  LabelNameBook->SetShowHint(true);
  LabelNameBook->SetShowAccelChar(false);  // book captions, category and note names show whole
  LabelNameBook->SetCaption("Scrivalon");
  LabelNameBook->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  Panel5 = NewPanel(this, PanelHTML, clWhite);
  Panel5->SetAlign(alTop);
  Panel5->SetHeight(37);
  Panel5->SetVisible(false);
  Panel5->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);
  Label1 = new TLabel(this);
  Label1->SetParent(Panel5);
  Label1->SetAutoSize(false);
  Label1->SetBounds(8, 10, PanelHTML->Width() - 48, 18);
  Label1->SetAnchors(akLeft | akTop | akRight);
  Label1->Font()->SetHeight(-13);
  Label1->Font()->SetStyle(fsBold);
  Label1->SetShowAccelChar(false);
  Label1->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);
  Label3 = new TLabel(this);
  Label3->SetParent(Panel5);
  Label3->Font()->SetStyle(fsBold);
  Label3->SetCaption(" (");
  Label3->SetVisible(false);
  Label3->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);
  // Label3, Label2 and Label4 together read as a bracketed link. Label2 gets no drag handler,
  // unlike its neighbours, so that a press on it stays a click instead of moving the window.
  Label2 = new TLabel(this);
  Label2->SetParent(Panel5);
  Label2->Font()->SetColor(clBlue);
  Label2->Font()->SetStyle(fsBold | fsUnderline);
  Label2->SetCursor(crHandPoint);
  Label2->SetShowAccelChar(false);
  Label2->SetVisible(false);
  Label4 = new TLabel(this);
  Label4->SetParent(Panel5);
  Label4->Font()->SetStyle(fsBold);
  Label4->SetCaption(")");
  Label4->SetVisible(false);
  Label4->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);
  // The header's labels show the header's white, as labels take their parent's colour in the
  // class library.
  for (TLabel* l : {Label1, Label2, Label3, Label4}) l->SetTransparent(true);
  Image6 = NewImage(this, Panel5);
  Image6->SetBounds(PanelHTML->Width() - 24, 10, 16, 16);
  Image6->SetAnchors(akTop | akRight);
  // An icon that cannot be loaded leaves Image6 without a picture; the exception must not end the
  // constructor and with it the window.
  try {
    Image6->Picture()->LoadFromFile(ProgramFolder + "html/ModeEdit.jpg");
  } catch (...) {
  }
  Panel6 = NewPanel(this, PanelHTML, clBlack);
  Panel6->SetBounds(0, 37, PanelHTML->Width(), 1);
  Panel6->SetAnchors(akLeft | akTop | akRight);
  Panel6->SetVisible(false);

  // Browser and editor share the same place below the header and both start hidden. Their bounds
  // are set later by LayOutBrowserAndEditor.
  CppWebBrowser = new TCppWebBrowser(this);
  CppWebBrowser->SetParent(PanelHTML);
  CppWebBrowser->SetVisible(false);
  DHTMLEdit1 = new TDHTMLEdit(this);
  DHTMLEdit1->SetParent(PanelHTML);
  DHTMLEdit1->SetVisible(false);
}

void TFormSecond::BuildPopupMenu() {
  PopupMenu1 = new TPopupMenu(this);
  if (FormScrivalon) PopupMenu1->SetImages(FormScrivalon->ImageList1);
  // Items run the main window's own handlers, so a menu command and its counterpart there do the
  // same thing. A separator passes a null handler and gets no OnClick, as does every item while
  // there is no main window.
  auto item = [this](const std::string& caption, void (TFormScrivalon::*handler)(TObject*)) {
    TMenuItem* m = new TMenuItem(this);
    m->SetCaption(caption);
    if (handler && FormScrivalon) m->OnClick = BindEvent(FormScrivalon, handler);
    PopupMenu1->Items()->Add(m);
    return m;
  };
  Cut1 = item(MainCutStr, &TFormScrivalon::ToolButton17Click);
  Copy1 = item(MainCopyStr, &TFormScrivalon::ToolButton18Click);
  Paste1 = item(MainPasteStr, &TFormScrivalon::ToolButton19Click);
  item("-", nullptr);
  SelectAll1 = item(MainSelectAllStr, &TFormScrivalon::SelectAll1Click);
  item("-", nullptr);
  Bold1 = item(MainBoldStr, &TFormScrivalon::ToolButton2Click);
  I1 = item(MainIStr, &TFormScrivalon::ToolButton3Click);
  U1 = item(MainUStr, &TFormScrivalon::ToolButton4Click);
  item("-", nullptr);
  PasteImag1 = item(MainPasteImageStr, &TFormScrivalon::ToolButton15Click);
  PasteLink1 = item(MainPasteHyperlinkStr, &TFormScrivalon::ToolButton14Click);
  DHTMLEdit1->SetPopupMenu(PopupMenu1);
}

void TFormSecond::ShowBookEntry(size_t index) {
  if (!FormScrivalon || index >= FormScrivalon->Books.size()) return;
  const TFormScrivalon::book& entry = FormScrivalon->Books[index];
  const std::string& caption = entry.caption;
  // The menu can hold fewer items than Books has entries, so the index is checked against the
  // menu's own count as well.
  if (static_cast<int>(index) < FormScrivalon->Books1->Count())
    FormScrivalon->Books1->Items(static_cast<int>(index))->SetChecked(true);
  LabelNameBook->SetCaption(caption);
  LabelNameBook->SetHint(entry.description);
  // Built from TitleBase and not from the present caption, otherwise the names of books opened one
  // after another would pile up in it.
  FormScrivalon->SetCaption(FormScrivalon->TitleBase + " - " + caption);
  FormScrivalon->CurrentBook = entry;
}

// Overwrites CurrentDB without deleting the old object, so a caller that may have a book open must
// delete it first, as FormShow does.
void TFormSecond::OpenBookEntry(size_t index) {
  if (!FormScrivalon || index >= FormScrivalon->Books.size()) return;
  const TFormScrivalon::book entry = FormScrivalon->Books[index];
  CurrentDB = new DBScriv(StringXP<char>(entry.folder.c_str()));
  ShowBookEntry(index);
  SIniFileClass ini(ProgramFolder + "sys.cini");
  // Only the folder's last component is saved, because the constructor puts ProgramFolder and
  // "data/" in front of it again.
  ini.SetString("CURRENT_BOOK", BookFolders::LastComponent(entry.folder));
  ini.Save();
}

void TFormSecond::FormShow(TObject*) {
  TFormScrivalon* main = FormScrivalon;
  if (!main) return;
  // Repeats until Books has an entry. After a first book has been made, the second pass disables
  // the two commands again and leaves by the break.
  for (;;) {
    main->NewRecord->SetEnabled(false);
    main->ToolButton28->SetEnabled(false);
    if (!main->Books.empty()) break;

    // No book: tell the user, open the books manager, end when still none exists.
    if (main->teaching->Checked() && main->FirstRun) {
      // Cleared first: the hint's closing activates this window, which must not show it again.
      main->FirstRun = 0;
      ShowPrompting(DWindowStartStr, NWindowStartStr);
      SIniFileClass ini(ProgramFolder + "sys.cini");
      ini.SetInt("START", 0);
      ini.Save();
    }
    MessageBox(nullptr, DNoBooksStr, NNoBooksStr, MB_ICONINFORMATION);
    // Stopped while the books manager is open and started again once a book is open; when the
    // program ends for want of a book it stays stopped.
    main->Timer2->SetEnabled(false);
    main->NAddBookClick(main);
    if (main->Books.empty()) {
      MessageBox(nullptr, DNoBooksExitStr, NNoBooksExitStr, MB_ICONINFORMATION);
      Application->Terminate();
      return;
    }
    // The pointer is cleared right after the delete, so CurrentDB does not point at a dead object
    // while OpenBookEntry builds the new one.
    delete CurrentDB;
    CurrentDB = nullptr;
    OpenBookEntry(0);
    main->Timer2->SetEnabled(true);
  }

  DHTMLEdit1->SetVisible(false);

  // Dock under the tool bars.
  {
    const TRect dock = main->ContentDockRect();
    SetBounds(dock.Left, dock.Top, dock.Width(), dock.Height());
  }

  // Scroll bar and tabs.
  Panel4->SetWidth(Image2->Picture()->Width() + 2);
  XScrollLine->SetWidth(Image2->Picture()->Width() + 2);
  ShapeThumb();
  BuildTabs();

  // Page area.
  const bool hasCategories = CurrentDB && CategoryList && CategoryList->Count() > 0;
  // Both numbers include the 53 pixels left of the page area. In a window 657 wide with the strip
  // at 96, the page area is 494 wide with categories and 486 without.
  int w = Width() - XScrollBox->Width() - (hasCategories ? 67 : 75);
  int h = Height() - 40;
  // A window smaller than its margins would give negative sizes, so they stop at 0.
  PanelHTML->SetBounds(53, 20, w < 0 ? 0 : w, h < 0 ? 0 : h);
  Panel2->SetHeight(ImageXScrollTop->Height());
  Panel3->SetHeight(ImageXScrollTop->Height());
  // Has to follow SetBounds, since the rounded region is cut to the size PanelHTML has at that
  // moment; the same holds for the browser and editor below.
  RoundPageArea();

  LayOutBrowserAndEditor();
  CppWebBrowser->SetVisible(false);
  DHTMLEdit1->SetBrowseMode(false);

  Panel5->SetVisible(false);
  Panel6->SetVisible(false);
  LabelNameBook->SetVisible(true);
  if (!hasCategories) TimerNoCategores->SetEnabled(true);
  Image6->SetHint(OutEditMessageStr);
  main->TimeCreate->SetChecked(true);
  DHTMLEdit1->SetVisible(false);

  // Until FormActivate has run once, the title is only centred. From then on the font is fitted
  // too, starting from 36 again because FitTitleFont works downwards from the present size.
  if (WasActivated == 1) {
    LabelNameBook->Font()->SetSize(36);
    FitBookTitle();
  } else {
    CentreTitle();
  }
  // Comes last, because the shape is read from the window's painted image and must show the
  // finished layout.
  ApplyWindowShape();
  main->Timer1Timer(this);
}

void TFormSecond::FormActivate(TObject*) {
  TFormScrivalon* main = FormScrivalon;
  if (!main) return;
  // FormShow shows the same hint when there is no book. Whichever of the two comes first clears
  // FirstRun, so the other skips it.
  if (main->teaching->Checked() && main->FirstRun) {
    main->FirstRun = 0;
    ShowPrompting(DWindowStartStr, NWindowStartStr);
    SIniFileClass ini(ProgramFolder + "sys.cini");
    ini.SetInt("START", 0);
    ini.Save();
  }
  if (main->Visible()) {
    SetWindowTopmost(this, HWND_TOPMOST);
    // Outside edit mode the editor must not cover the page when the window is activated again.
    if (!main->EditRecord1->Checked()) DHTMLEdit1->SetVisible(false);
  }
  FitBookTitle();
  WasActivated = 1;
  main->TimerMove->SetEnabled(true);
  if (Visible()) SetFocus();
}

// Both controls reach 2 pixels past the page area on the left, right and bottom, where the parent
// clips them, and start 2 above the header's lower edge. With a page height of 500 and a header of
// 37, the top is 35, the height 467 and the bottom 502. The header's height counts even while it
// is hidden.
void TFormSecond::LayOutBrowserAndEditor() {
  const int w = PanelHTML->Width() + 4;
  const int h = PanelHTML->Height() - Panel5->Height() + 4;
  const int top = Panel5->Height() - 2;
  CppWebBrowser->SetBounds(-2, top, w, h < 0 ? 0 : h);
  DHTMLEdit1->SetBounds(-2, top, w, h < 0 ? 0 : h);
}

void TFormSecond::FormResize(TObject*) {
  // PanelHTML is null until BuildPageArea has run, and before that there is nothing to lay out.
  if (!PanelHTML) return;
  RoundPageArea();
  LayOutBrowserAndEditor();
  // Image18 is anchored to the bottom and has moved with it, so the middle is worked out anew: 100
  // pixels more height move Image17 down by 50.
  Image17->SetTop((Image18->Top() - Image4->Top()) / 2 + Image4->Top());
  CppWebBrowser->Invalidate();
  if (CurrentDB) {
    // The note header is laid out (and shown) again only while it is on show: the title page
    // keeps what the window showed last in ContentState, but no header.
    if (ContentState == 2) {
      if (Panel5->Visible()) LayOutNoteHeader();
    } else if (ContentState == 1) {
      // The heading is set from the full text each time, since ShortenLabel may have cut it for
      // the previous width. With current category 0, or an id not found in CategoryList, the
      // search result title stays.
      std::string title = TextSearchResulStr;
      const uint32_t current = CurrentDB->CurrentCategory();
      if (current != 0 && CategoryList) {
        for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
          NoteCategory& c = CategoryList->At(i);
          if (c.id == current) {
            title = WideToAnsi(std::u16string(c.caption.c_str(), c.caption.Length()));
            break;
          }
        }
      }
      Label1->SetCaption(title);
      Label1->Repaint();
      ShortenLabel(Label1, 0, 10);
    }
  }
  // A hidden window is left alone here; FormShow shapes it when it is shown.
  if (Visible()) ApplyWindowShape();
  if (WasActivated == 1) {
    LabelNameBook->Font()->SetSize(36);
    FitBookTitle();
  } else {
    CentreTitle();
  }
}

void TFormSecond::InvalidateSkin() {
  for (TControl* c : {static_cast<TControl*>(Image13), static_cast<TControl*>(Image11),
                      static_cast<TControl*>(Image7), static_cast<TControl*>(Image14),
                      static_cast<TControl*>(Image16), static_cast<TControl*>(Image3),
                      static_cast<TControl*>(Image15), static_cast<TControl*>(Image10),
                      static_cast<TControl*>(Image8), static_cast<TControl*>(Image4),
                      static_cast<TControl*>(Image17), static_cast<TControl*>(Image18)})
    c->Invalidate();
  for (TPanel* p : TabPanels) p->Invalidate();
}

void TFormSecond::Image1MouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft || !FormScrivalon) return;
  // The press has given the mouse capture to this window, and the system's move loop can take over
  // only after it is released.
  ReleaseCapture();
  // The main window is moved, not this one, because this window is docked over it and must not
  // leave its place there.
  BeginSystemMove(FormScrivalon);
  if (Visible()) SetFocus();
}

TRegion TFormSecond::RegionFromBitmap(const TBitmap& picture) {
  // The key colour is read from pixel (0, 0), so a picture without pixels has to return before
  // that.
  if (picture.Empty()) return TRegion();
  return TRegion::FromBitmapRows(picture, picture.Pixel(0, 0));
}

void TFormSecond::ApplyWindowShape() {
  TBitmap image = GetFormImage();
  TRegion region = RegionFromBitmap(image);
  // An empty region comes from an empty image or one in a single colour. Setting it would leave
  // nothing of the window to see, so the plain rectangle is restored instead.
  if (region.Empty())
    ClearRegion();
  else
    SetRegion(region);
}

void TFormSecond::RoundPageArea() {
  // A region keeps the size it was made with, so this has to run again after every change of
  // PanelHTML's size.
  PanelHTML->SetRegion(TRegion::RoundRect(0, 0, PanelHTML->Width(), PanelHTML->Height(), 7, 7));
}

void TFormSecond::CentreTitle() {
  // The label spans the page area; its top puts the caption's lines in the middle.
  const int width = PanelHTML->Width();
  const int height = PanelHTML->Height();
  // Also keeps the division by width below from dividing by zero.
  if (width <= 0 || height <= 0) return;
  TCanvas* canvas = LabelNameBook->Canvas();
  const int textWidth = canvas->TextWidth(LabelNameBook->Caption());
  // Rounds up: a caption 1000 wide in a label of 486 gives 1485 / 486 = 3 lines. It is an estimate
  // from the total width, not from where the words break.
  const int lines = textWidth <= width ? 1 : (textWidth + width - 1) / width;
  const int textHeight = lines * canvas->TextHeight("Wg");
  // With a height of 500 and 3 lines of 58 pixels, the top is (500 - 174) / 2 = 163. Text taller
  // than the page area starts at 0.
  const int top = textHeight < height ? (height - textHeight) / 2 : 0;
  LabelNameBook->SetBounds(0, top, width, height - top);
}

// The font comes first, since CentreTitle counts the lines with the size it finds.
void TFormSecond::FitBookTitle() {
  FitTitleFont();
  CentreTitle();
}

void TFormSecond::FitTitleFont() {
  if (!FormScrivalon) return;
  GapParser words(FormScrivalon->CurrentBook.caption, ' ');
  TFont* font = LabelNameBook->Font();
  const int width = LabelNameBook->Width();
  // Word wrap can break the title only between words, so a single word that is too wide decides
  // the size. The shrunk font stays for the words that follow, which are measured with it.
  for (const std::string& word : words.Items()) {
    if (LabelNameBook->Canvas()->TextWidth(word) <= width - 10) continue;
    do {
      font->SetSize(font->Size() - 1);
      LabelNameBook->Repaint();
      // Gives up when even the smallest size is too wide, as in a label of almost no width;
      // without this the loop could go on without end. The remaining words are then not measured.
      if (font->Size() <= 1) {
        font->SetSize(36);
        return;
      }
    } while (LabelNameBook->Canvas()->TextWidth(word) >= width - 9);
  }
}

// Hands over to the dialogs' helper, so labels here and in the dialogs are shortened by the same
// code.
void TFormSecond::ShortenLabel(TLabel* label, int t, int m) { DialogSupport::ShortenLabel(label, t, m); }
