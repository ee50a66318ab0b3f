// TFormScrivalon: Scrivalon's main window: the skin, the main menu and the two tool bars, the
// settings in sys.cini, the switches (auto-hide, teaching), the hidden dialog backgrounds, the
// docking of the content window under the tool bars, auto-hide by the mouse, the window timers,
// the language menu and the application of a language, the Help menu and closing. Also the
// book record TFormScrivalon::book and the program-wide window pointer.
//
// Command bodies live in several files:
//   FormScrivalon.cpp          construction, settings, docking and timers, languages, help,
//                              About, closing;
//   FormScrivalonBooks.cpp     the Books menu, opening a book, the books manager command,
//                              book import and export;
//   FormScrivalonHistory.cpp   Back, Next and Home, and the Back and Next controls;
//   FormScrivalonEdit.cpp      edit mode, Save, the save question and the editing controls;
//   FormScrivalonText.cpp      the editing commands of the editor and the browser, and Paste;
//   FormScrivalonPrint.cpp     print, preview, page setup and save as HTML;
//   FormScrivalonCommands.cpp  the category manager, new note, global find and sorting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class DBScriv;
class RecordedNote;

class TFormScrivalon : public TForm {
 public:
  // One book: caption, description (line-break markers turned into CR LF, wrapped at 50),
  // INDEX of its book.cini and its folder (ProgramFolder + "data/" + name, no trailing "/").
  struct book {
    std::string caption;
    std::string description;
    int32_t index = 0;
    std::string folder;
    book() = default;
    book(std::string c, int32_t i, std::string d, std::string f)
        : caption(std::move(c)), description(std::move(d)), index(i), folder(std::move(f)) {}
  };

  // The designed size and the smallest size of the window.
  static constexpr int kDesignedWidth = 504;
  static constexpr int kDesignedHeight = 515;
  static constexpr int kMinWidth = 450;
  static constexpr int kMinHeight = 500;

  explicit TFormScrivalon(TComponent* AOwner);
  ~TFormScrivalon() override;

  // ---- own members -------------------------------------------------------------------------
  int32_t LastLeft = 0;
  int32_t LastTop = 0;
  std::string TitleBase;
  int32_t HidePeriod = 0;
  uint8_t FindDialogSmall = 0;
  uint8_t FirstRun = 0;
  uint8_t ListHintPending = 0;
  uint8_t NoteHintPending = 0;
  book CurrentBook;
  std::vector<book> Books;
  std::string LastFolder;
  // False when the language of this start-up could not be applied (the end was requested).
  bool LanguageApplied = false;

  // ---- controls ----------------------------------------------------------------------------
  TImage* Image1;      // the skin
  TImage* ImageTemp;   // hidden dialog background
  TImage* ImageTemp2;  // hidden background of the new-note and rename dialogs
  TImageList* ImageList1;
  TImageList* ImageList24x24;
  TImageList* ImageListDel;

  TToolBar* ToolBarNav;
  TToolButton* ToolButtonNavSep1;
  TToolButton* ToolButtonBack;
  TToolButton* ToolButtonNext;
  TToolButton* ToolButtonNavSep2;
  TToolButton* ToolButton1;  // Home

  TToolBar* ToolBar1;
  TToolButton* ToolButton28;  // new note
  TToolButton* ToolButton24;  // save
  TToolButton* ToolButton21;  // undo
  TToolButton* ToolButton22;  // redo
  TToolButton* ToolButton17;  // cut
  TToolButton* ToolButton18;  // copy
  TToolButton* ToolButton19;  // paste
  TToolButton* ToolButton2;   // bold
  TToolButton* ToolButton3;   // italic
  TToolButton* ToolButton4;   // underline
  TToolButton* ToolButton6;   // align left
  TToolButton* ToolButton7;   // centre
  TToolButton* ToolButton8;   // align right
  TToolButton* ToolButton10;  // numbered list
  TToolButton* ToolButton9;   // bullets
  TToolButton* ToolButton13;  // font
  TToolButton* ToolButton15;  // paste image
  TToolButton* ToolButton14;  // paste hyperlink

  TTimer* Timer1;
  TTimer* Timer2;
  TTimer* TimerHide;
  TTimer* TimerReSize;
  TTimer* TimerMove;

  TMainMenu* MainMenu;
  TMenuItem* File1;
  TMenuItem* NAddBook;
  TMenuItem* ManadgerCategores;
  TMenuItem* NewRecord;
  TMenuItem* Save1;
  TMenuItem* Import1;
  TMenuItem* Book1;
  TMenuItem* Export1;
  TMenuItem* MessageToHtml1;
  TMenuItem* SaveBook1;
  TMenuItem* SenttoMail1;
  TMenuItem* PageSetup1;
  TMenuItem* Prewu1;
  TMenuItem* Print1;
  TMenuItem* Exit1;
  TMenuItem* Edit;
  TMenuItem* Undo1;
  TMenuItem* Redo1;
  TMenuItem* Cut1;
  TMenuItem* Copy1;
  TMenuItem* Paste1;
  TMenuItem* SelectAll1;
  TMenuItem* GlobalFind;
  TMenuItem* View1;
  TMenuItem* EditRecord1;
  TMenuItem* Lang;
  TMenuItem* NSort;
  TMenuItem* SortName;
  TMenuItem* TimeCreate;
  TMenuItem* TimeChange1;
  TMenuItem* GoTo;
  TMenuItem* Next1;
  TMenuItem* Back1;
  TMenuItem* Home1;
  TMenuItem* AutoHidePanel;
  TMenuItem* AutoHide;
  TMenuItem* teaching;
  TMenuItem* EditMessage1;
  TMenuItem* Font1;
  TMenuItem* List1;
  TMenuItem* NumberList1;
  TMenuItem* Bold1;
  TMenuItem* I1;
  TMenuItem* U1;
  TMenuItem* AlignLeft1;
  TMenuItem* AlignCenter1;
  TMenuItem* AlignRight1;
  TMenuItem* PasteImage1;
  TMenuItem* PasteHyperlink1;
  TMenuItem* Find1;
  TMenuItem* Books1;
  TMenuItem* Help1;
  TMenuItem* DovrelHelp1;
  TMenuItem* OurProduct1;
  TMenuItem* Brantmoor1;
  TMenuItem* Dovrel1;
  TMenuItem* Quellstone1;
  TMenuItem* Marrowgate1;
  TMenuItem* OurProposition1;
  TMenuItem* About1;

  // ---- menus open (the auto-hide probe pauses while one is) ------------------------------------
  void MenuMessageInit(TObject* Sender, TMenuItem* Item);
  void MenuMessageUnInit(TObject* Sender, TMenuItem* Item);

  // ---- docking, auto-hide, timers ------------------------------------------------------------
  void Timer1Timer(TObject* Sender);  // docking
  // Where the content window is docked: the client area under the two tool bars (the window's
  // bottom frame may be thicker than its sides).
  TRect ContentDockRect() const;
  void Timer2Timer(TObject* Sender);  // auto-hide probe
  void TimerHideTimer(TObject* Sender);
  void TimerReSizeTimer(TObject* Sender);
  void TimerMoveTimer(TObject* Sender);
  void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void OnClickMenuPeriod(TObject* Sender);
  // Shows the main window without activating it around a modal dialog while auto-hide is on.
  void ShowForDialog();
  void HideAfterDialog();

  // ---- languages -----------------------------------------------------------------------------
  void BuildLanguageMenu(const std::string& currentLanguage);
  void ProcessLanguage(TObject* Sender);
  // Loads CurrentLanguage, recreates the help window, replaces the interface texts and the
  // captions. Catches every failure: error box, end of the program requested, false returned.
  bool ApplyLocalization();
  // The hide-delay items from HIDE_PERIODS.
  void BuildHideDelayMenu(const std::string& periods);

  // ---- closing ---------------------------------------------------------------------------------
  void Exit1Click(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);

  // ---- Help menu ------------------------------------------------------------------------------
  void DovrelHelp1Click(TObject* Sender);
  void OurProposition1Click(TObject* Sender);
  void Brantmoor1Click(TObject* Sender);
  void Dovrel1Click(TObject* Sender);
  void Quellstone1Click(TObject* Sender);
  void Marrowgate1Click(TObject* Sender);
  void About1Click(TObject* Sender);
  void SenttoMail1Click(TObject* Sender);
  // Repaints the content window's skin (when it exists).
  void InvalidateContentSkin();

  // ---- Books menu, book switching, import and export (FormScrivalonBooks.cpp) ---------------------
  // Fills Books and Books1 from every book folder under data/ (both empty before).
  void BuildBooksMenu();
  // Checks the item of the book named by CURRENT_BOOK; false when none matches.
  bool MarkOpenBook();
  void NAddBookClick(TObject* Sender);
  void MenuBookClick(TObject* Sender);
  void Book1Click(TObject* Sender);
  void SaveBook1Click(TObject* Sender);

  // ---- edit mode, editing, history, note, find, sort and print commands -------------------------
  void EditRecord1Click(TObject* Sender);
  void Save1Click(TObject* Sender);
  void NewRecordClick(TObject* Sender);
  void ManadgerCategoresClick(TObject* Sender);
  void GlobalFindClick(TObject* Sender);
  void Find1Click(TObject* Sender);
  void SelectAll1Click(TObject* Sender);
  void SortNameClick(TObject* Sender);
  void TimeCreateClick(TObject* Sender);
  void TimeChange1Click(TObject* Sender);
  void Back1Click(TObject* Sender);
  void Next1Click(TObject* Sender);
  void ToolButton1Click(TObject* Sender);  // Home
  void PageSetup1Click(TObject* Sender);
  void Prewu1Click(TObject* Sender);
  void Print1Click(TObject* Sender);
  void MessageToHtml1Click(TObject* Sender);
  void ToolButton2Click(TObject* Sender);
  void ToolButton3Click(TObject* Sender);
  void ToolButton4Click(TObject* Sender);
  void ToolButton6Click(TObject* Sender);
  void ToolButton7Click(TObject* Sender);
  void ToolButton8Click(TObject* Sender);
  void ToolButton9Click(TObject* Sender);
  void ToolButton10Click(TObject* Sender);
  void ToolButton13Click(TObject* Sender);
  void ToolButton14Click(TObject* Sender);
  void ToolButton15Click(TObject* Sender);
  void ToolButton17Click(TObject* Sender);
  void ToolButton18Click(TObject* Sender);
  void ToolButton19Click(TObject* Sender);
  void ToolButton21Click(TObject* Sender);
  void ToolButton22Click(TObject* Sender);

  // ---- edit mode (FormScrivalonEdit.cpp) ---------------------------------------------------------
  // The save question for a note with unsaved edits: Yes saves, No discards the editor's
  // document when discardOnNo is set (and leaves it otherwise), Cancel puts the edit icon and
  // the Edit Record check mark back into edit mode. True when the calling command goes on.
  bool AskSaveChanges(bool discardOnNo = true);
  // The editing controls: the text, clipboard, undo and save menu items and tool buttons
  // (Copy and Select All in the Edit menu are not among them).
  void SetEditingControlsEnabled(bool enabled);
  // The content window's edit icon for edit mode (picture, hint and Tag 1) or view mode.
  void ShowEditIcon(bool editing);
  // The id of the note loaded into the editor by the last Edit Record and the book it belongs
  // to; Save stores the editor's page into that note only.
  uint32_t EditedNoteId = 0;
  std::string EditedNoteBook;

 private:
  // Next (forward) or Back: one step through the history and the note it reaches.
  void StepHistory(bool forward, TObject* Sender);
  // The shown note's stored page as temp/temp.htm in the browser, the browser shown and the
  // editor hidden.
  void ShowStoredPage();
  // Out of edit mode once its save question is answered: Edit Record unchecked, the editing
  // controls off, the edit icon in view mode; with showStoredPage the browser shows the note
  // as stored again.
  void EndEditMode(bool showStoredPage);
  // The commands of a shown note, off while the title page is on show: Edit Record, print,
  // preview, page setup and save as HTML.
  void DisableNoteCommands();
  // The note at the content window's ShownNoteIndex, or null when none is listed there.
  RecordedNote* ShownNote() const;
  // In edit mode the editor's page (unsaved edits included) becomes the page on show in
  // temp/temp.htm, in the browser; the stored note is not changed.
  void PutEditedPageOnShow();
  // Print, preview and page setup: the browser command on the page on show.
  void BrowserPageCommand(int command);
  // A sort item's click: re-sorts the listed notes unless the item's order is in force.
  void SortCommand(TMenuItem* item, void (DBScriv::*sort)());
  void Construct();
  void BuildControls();
  void LoadSkin();
  // The editing controls together with Copy and Select All.
  void SetEditingCommandsEnabled(bool enabled);
  void SetMenuCaptions();
};

// Enables the Back and Next menu items and tool buttons from NavigationHistory and gives the
// tool buttons the titles of the neighbouring entries as hints (PassageNotStr at either end).
void RefreshHistoryControls();

// The main window (set first thing by its constructor) and the number of its open menus.
extern TFormScrivalon* FormScrivalon;
extern int32_t OpenMenuCount;

// The texts of the language error box (fixed, not interface texts).
extern const char kLanguageErrorText[];
extern const char kLanguageErrorCaption[];
