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
//   FormSecondPending.cpp  stand-ins for the note list, note view and input filters until
//                          their own files define them;
//   FormSecondPendingNotes.cpp  a temporary note view (ShowNote) until the link commands'
//                          file defines it.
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
  TImage* Image1;   // fills the client area
  TImage* Image7;   // left edge
  TImage* Image10;  // right edge
  TPanel* Panel7;   // top strip
  TImage* Image13;
  TImage* Image11;
  TImage* Image12;
  TPanel* Panel8;   // bottom strip
  TImage* Image16;
  TImage* Image14;
  TImage* Image15;
  TImage* Image4;   // ornaments at the left edge
  TImage* Image18;
  TImage* Image17;

  // ---- the tab strip with its scroll bar ----------------------------------------------------
  TScrollBox* XScrollBox;
  TPanel* PanelCon;  // the visible part of the strip
  TImage* Image3;    // its background
  TPanel* Panel1;    // the strip itself (every tab); moves up and down
  TImage* Image8;    // the strip's background, kept in place
  TPanel* Panel4;    // the scroll-bar column
  TPanel* Panel2;
  TPanel* XScrollTop;
  TImage* ImageXScrollTop;  // up arrow
  TPanel* XScrollLine;      // the track
  TImage* Image2;           // the track's picture
  TPanel* XScrollTravelerBox;  // the thumb
  TImage* Image5;              // the thumb's picture
  TPanel* Panel3;
  TImage* XScrollBottomImage;  // down arrow

  // ---- the page area --------------------------------------------------------------------------
  TPanel* PanelHTML;
  TImage* Image9;
  TLabel* LabelNameBook;
  TCppWebBrowser* CppWebBrowser;
  TDHTMLEdit* DHTMLEdit1;
  TPanel* Panel5;  // the note header
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TImage* Image6;  // the edit-mode icon
  TPanel* Panel6;

  // ---- timers -----------------------------------------------------------------------------------
  TTimer* Timer1;           // thumb drag, 40 ms
  TTimer* Timer2;           // tab retract, 100 ms
  TTimer* TimerMousDown;    // down arrow repeat, 30 ms
  TTimer* TimerMousUp;      // up arrow repeat, 30 ms
  TTimer* TimerNoCategores; // the no-category hint, 500 ms, once
  TTimer* Timer3;           // editor key repeat, 500 ms

  // ---- the editor's pop-up menu ----------------------------------------------------------------
  TPopupMenu* PopupMenu1;
  TMenuItem* Cut1;
  TMenuItem* Copy1;
  TMenuItem* Paste1;
  TMenuItem* SelectAll1;
  TMenuItem* Bold1;
  TMenuItem* I1;
  TMenuItem* U1;
  TMenuItem* PasteImag1;
  TMenuItem* PasteLink1;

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

  // ---- note list, note view and input filters (their own files) ---------------------------------
  // The tab handler: shows the category's note list.
  void MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Lays the note header out again for the note on show (after a resize).
  void LayOutNoteHeader();
  // Shows the note at index of RecordList: its page and files in temp/, the browser on it,
  // the header, the main window's note commands; records it in the history while
  // RecordHistory is set.
  void ShowNote(int32_t index);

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
