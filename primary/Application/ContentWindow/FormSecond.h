// TFormSecond: the content window, a borderless, skinned, stay-on-top window kept docked over
// the main window's client area below its tool bars. It shows the open book's title page, its
// category tabs (with a scroll bar of its own), note lists and notes, and holds the browser and
// the editor.
//
// Code of the class in several files:
//   FormSecond.cpp         the controls and skin, opening the last book, FormShow (with the
//                          no-book start), FormActivate, FormResize, the window shape, the title
//                          fitting and label shortening;
//   FormSecondTabs.cpp     the category tabs and the strip's scroll bar, wheel and timers;
//   FormSecondList.cpp     the tab handler and the note list page;
//   FormSecondLinks.cpp    the navigation filter, the link commands, the note view (ShowNote)
//                          with its header and the edit-mode icon;
//   FormSecondInput.cpp    the key filters of the browser and the editor, and the editor's
//                          key and mouse events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/web/CppWebBrowser.h"
#include "platform/web/DHTMLEdit.h"

class TFormSecond : public TForm {
 public:
  static constexpr int kDesignedWidth = 657;
  static constexpr int kDesignedHeight = 540;
  // Tab positions in the strip.
  static constexpr int kTabIn = -25;
  static constexpr int kTabOut = -18;
  // The strip's colour (a dark brown).
  static constexpr TColor kStripColour = 9546;

  explicit TFormSecond(TComponent* AOwner);
  ~TFormSecond() override;

  // ---- skin ---------------------------------------------------------------------------------
  TImage* Image1 = nullptr;   // fills the client area
  TImage* Image7 = nullptr;   // left edge
  TImage* Image10 = nullptr;  // right edge
  TPanel* Panel7 = nullptr;   // top strip
  TImage* Image13 = nullptr;
  TImage* Image11 = nullptr;
  TImage* Image12 = nullptr;
  TPanel* Panel8 = nullptr;   // bottom strip
  TImage* Image16 = nullptr;
  TImage* Image14 = nullptr;
  TImage* Image15 = nullptr;
  TImage* Image4 = nullptr;   // ornaments at the left edge
  TImage* Image18 = nullptr;
  TImage* Image17 = nullptr;

  // ---- the tab strip with its scroll bar ----------------------------------------------------
  TScrollBox* XScrollBox = nullptr;
  TPanel* PanelCon = nullptr;  // the visible part of the strip
  TImage* Image3 = nullptr;    // its background
  TPanel* Panel1 = nullptr;    // the strip itself (every tab); moves up and down
  TImage* Image8 = nullptr;    // the strip's background, kept in place
  TPanel* Panel4 = nullptr;    // the scroll-bar column
  TPanel* Panel2 = nullptr;
  TPanel* XScrollTop = nullptr;
  TImage* ImageXScrollTop = nullptr;  // up arrow
  TPanel* XScrollLine = nullptr;      // the track
  TImage* Image2 = nullptr;           // the track's picture
  TPanel* XScrollTravelerBox = nullptr;  // the thumb
  TImage* Image5 = nullptr;              // the thumb's picture
  TPanel* Panel3 = nullptr;
  TImage* XScrollBottomImage = nullptr;  // down arrow

  // ---- the page area --------------------------------------------------------------------------
  TPanel* PanelHTML = nullptr;
  TImage* Image9 = nullptr;
  TLabel* LabelNameBook = nullptr;
  TCppWebBrowser* CppWebBrowser = nullptr;
  TDHTMLEdit* DHTMLEdit1 = nullptr;
  TPanel* Panel5 = nullptr;  // the note header
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TImage* Image6 = nullptr;  // the edit-mode icon
  TPanel* Panel6 = nullptr;

  // ---- timers -----------------------------------------------------------------------------------
  TTimer* Timer1 = nullptr;           // thumb drag, 40 ms
  TTimer* Timer2 = nullptr;           // tab retract, 100 ms
  TTimer* TimerMousDown = nullptr;    // down arrow repeat, 30 ms
  TTimer* TimerMousUp = nullptr;      // up arrow repeat, 30 ms
  TTimer* TimerNoCategores = nullptr; // the no-category hint, 500 ms, once
  TTimer* Timer3 = nullptr;           // editor key repeat, 500 ms

  // ---- the editor's pop-up menu ----------------------------------------------------------------
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Cut1 = nullptr;
  TMenuItem* Copy1 = nullptr;
  TMenuItem* Paste1 = nullptr;
  TMenuItem* SelectAll1 = nullptr;
  TMenuItem* Bold1 = nullptr;
  TMenuItem* I1 = nullptr;
  TMenuItem* U1 = nullptr;
  TMenuItem* PasteImag1 = nullptr;
  TMenuItem* PasteLink1 = nullptr;

  // ---- own fields -------------------------------------------------------------------------------
  int32_t ThumbGrabY = 0;
  uint8_t WasActivated = 0;
  int32_t LastTrackY = 0;
  uint8_t ListPagePassed = 0;
  int32_t ContentState = 0;
  int32_t ShownNoteIndex = 0;
  uint8_t ListShowsCategories = 0;
  std::vector<TImage*> TabImages;
  std::vector<TPanel*> TabPanels;
  uint8_t ArrowKeyHeld = 0;
  uint8_t RightButtonPressed = 0;

  // ---- frame ------------------------------------------------------------------------------------
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormResize(TObject* Sender);
  void InvalidateSkin();
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The shape of a picture: per row, from its first to its last pixel that differs from the
  // pixel (0, 0).
  static TRegion RegionFromBitmap(const TBitmap& picture);
  // Shapes the window from its painted image.
  void ApplyWindowShape();
  // Gives the page area its rounded corners.
  void RoundPageArea();
  // Fits the book title: shrinks the title font while a word of the open book's caption is too
  // wide for the label (back to 36 and stop when it reaches 1).
  void FitBookTitle();
  // The font fitting alone, and the title's lines put in the middle of the page area.
  void FitTitleFont();
  void CentreTitle();
  // Shortens a label's text a character at a time to end in "..." when it is wider than the
  // label width - t (until it is narrower than the label width - m).
  static void ShortenLabel(TLabel* label, int t, int m);

  // ---- tabs and scroll bar (FormSecondTabs.cpp) ----------------------------------------------------
  // Deletes the tabs and builds them again from CategoryList; lays out strip and scroll bar.
  void BuildTabs();
  // The shape of the thumb from its picture.
  void ShapeThumb();
  // The strip follows the thumb.
  void StripFollowsThumb();
  // Every tab in, except the current category's.
  void RetractTabs();
  // The thumb's top in the track and its limits.
  int ThumbTop() const;
  void SetThumbTop(int top);
  int ThumbRange() const;
  void MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Timer1Timer(TObject* Sender);
  void Timer2Timer(TObject* Sender);
  void TimerMousDownTimer(TObject* Sender);
  void TimerMousUpTimer(TObject* Sender);
  void TimerNoCategoresTimer(TObject* Sender);
  void Image5MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image5MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImageXScrollTopMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImageXScrollTopMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void XScrollBottomImageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void XScrollBottomImageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

  // ---- note list page (FormSecondList.cpp) ------------------------------------------------------
  // The tab handler (sender: a picture whose Tag is a category id; any button): leaves edit
  // mode (asking to save), loads the category when its id differs from the open book's current
  // one, and shows the list page of RecordList. A call with the left button, Alt alone and
  // (0, 0) is a redraw and shows no teaching hint.
  void MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The click on the note header's category link: the list redrawn as it stands.
  void Label2Click(TObject* Sender);
  // The list page's item of the note at index of RecordList (with the note's category after
  // its title when withCategory is set), and the whole page text (narrow).
  static std::string NoteListItem(uint32_t index, bool withCategory);
  static std::string ListPageText(bool withCategory);

  // ---- link commands and note view (FormSecondLinks.cpp) -----------------------------------------
  // The browser's navigation filter: the program's own navigations pass, links are read as
  // commands ("@d", "@r", "@m" + index, or a bare index) or handed to the desktop.
  void CppWebBrowserBeforeNavigate2(TObject* Sender, const std::string& URL, bool& Cancel);
  // Lays the note header out again for the note on show (after a resize).
  void LayOutNoteHeader();
  // Shows the note at index of RecordList: its page and files in temp/, the browser on it,
  // the header, the main window's note commands; records it in the history while
  // RecordHistory is set.
  void ShowNote(int32_t index);
  // The header's edit-mode icon: into or out of edit mode.
  void Image6Click(TObject* Sender);
  // Deletes every file in temp/ and in its sub-folders; the folders stay.
  static void EmptyScratchFolder();

  // ---- input filters (FormSecondInput.cpp) -------------------------------------------------------
  // Key filters put in front of the browser and the editor: false drops the key.
  bool BrowserWindowProc(TWinControl* Sender, unsigned short Key, TShiftState Shift);
  bool EditorWindowProc(TWinControl* Sender, unsigned short Key, TShiftState Shift);
  void DHTMLEdit1onkeydown(TObject* Sender);
  void DHTMLEdit1onkeyup(TObject* Sender);
  void DHTMLEdit1onmousedown(TObject* Sender);
  void DHTMLEdit1onmouseup(TObject* Sender);
  void Timer3Timer(TObject* Sender);
  // Binds the handlers of the list, link and input files (the constructor calls it).
  void BindNotePages();

 private:
  void BuildSkin();
  void BuildStrip();
  void BuildPageArea();
  void BuildPopupMenu();
  // Opens the book of Books entry index: CurrentDB, CURRENT_BOOK (saved), check mark,
  // captions and CurrentBook.
  void OpenBookEntry(size_t index);
  // The captions, check mark and CurrentBook from Books entry index.
  void ShowBookEntry(size_t index);
  // Lays out browser and editor inside the page area.
  void LayOutBrowserAndEditor();
};

extern TFormSecond* FormSecond;
// The tab picture the mouse entered last (only compared, never used) and the clock of the last
// wheel notch that moved the strip.
extern TImage* HoveredTab;
extern long LastWheelClock;
// Set by the note view so that the navigation it starts passes the browser's filter.
extern uint8_t AllowNextNavigation;
// Tells the user, in a message box, about the records the open book's last load (a category
// chosen, a search) could not read and left out; nothing when there were none.
void ReportDamagedRecords();
