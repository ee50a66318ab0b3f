// TFormSecond: the content window, a borderless, skinned, stay-on-top window kept docked over
// the main window's client area below its tool bars. It shows the open book's title page, its
// category tabs, note lists and notes, and holds the browser and the editor.
//
// This first version holds what start-up, docking and closing need: the window, the tab strip
// and its scroll-bar parts that the docking sizes, the page area with the browser, the editor
// and the edit-mode icon, the book title label, FormShow and InvalidateSkin. The tabs, pages,
// links, filters and the opening of the last book are still to be filled in here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/web/CppWebBrowser.h"
#include "platform/web/DHTMLEdit.h"

class TFormSecond : public TForm {
 public:
  explicit TFormSecond(TComponent* AOwner);
  ~TFormSecond() override;

  // The tab strip with its own scroll bar (sized by the main window's docking).
  TScrollBox* XScrollBox;
  TPanel* PanelCon;    // the visible part of the tab column
  TPanel* Panel1;      // every tab
  TPanel* Panel4;      // the scroll-bar column
  TImage* XScrollLine;
  TImage* XScrollTravelerBox;
  TPanel* Panel2;
  TImage* XScrollTop;
  TPanel* Panel3;

  // The page area.
  TImage* Image1;  // the skin
  TPanel* PanelHTML;
  TLabel* LabelNameBook;
  TCppWebBrowser* CppWebBrowser;
  TDHTMLEdit* DHTMLEdit1;
  TPanel* Panel5;
  TImage* Image6;  // the edit-mode icon

  int32_t ContentState = 0;
  int32_t ShownNoteIndex = 0;
  uint8_t ListShowsCategories = 0;
  uint8_t WasActivated = 0;
  std::vector<TPanel*> TabPanels;

  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormResize(TObject* Sender);
  void InvalidateSkin();
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};

extern TFormSecond* FormSecond;
