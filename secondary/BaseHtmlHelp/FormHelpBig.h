// TFormHelpBig: the help window shared by Scrivalon and Lanternview. Its browser shows one
// topic page of a help engine at a time, with the window's own topic history (Back, Next),
// Content (topic 0), printing, a strip of support links and the help About box
// (TFormHelpAbout). Links in a topic page never navigate by themselves: a topic link (an
// address ending in the topic's four digits) shows that topic, web and mail links go to the
// desktop's opener.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/web/CppWebBrowser.h"
#include "secondary/BaseHtmlHelp/BaseHtmlHelp.h"

// The help About box: "VornHelp", its version and the maker's web site.
class TFormHelpAbout : public TForm {
 public:
  explicit TFormHelpAbout(TComponent* AOwner);

  TButton* OK;
  TLabel* StaticText1;  // the maker's web site, opened on click
  TLabel* LabelVersion;
  TLabel* LabelName;
  TLabel* LabelMaker;

  void OKClick(TObject* Sender);
  void StaticText1Click(TObject* Sender);
};

class TFormHelpBig : public TForm {
 public:
  // The maker's addresses behind the support strip and the About box.
  static const char kSiteUrl[];
  static const char kSupportMail[];
  static const char kForumUrl[];
  // The designed caption; the engine's title follows it.
  static const char kDesignedCaption[];  // "VornHelp: "

  // The plain form: controls only, no engine (Lanternview gives it one with SetHelpEngine).
  explicit TFormHelpBig(TComponent* AOwner);
  // Scrivalon's help window: the form, a help engine on helpFolder + helpFileName (or its
  // English fallback), the caption and the browser key filter. Throws what the engine throws
  // when no help file can be read.
  TFormHelpBig(TComponent* AOwner, const char* backgroundColour, const char* helpFolder,
               const char* helpFileName);
  ~TFormHelpBig() override;

  // Hands the window its engine (owned from then on).
  void SetHelpEngine(BaseHtmlHelp* engine);
  BaseHtmlHelp* HelpEngine() const { return engine_.get(); }
  // Puts BrowserKeyFilter in front of the browser's own key handling.
  void InstallBrowserKeyFilter();

  // Shows a topic. A height other than 0 is a fresh start: the window is hidden, the history
  // becomes this topic alone, the window takes height and width and moves to the screen's
  // top-left corner. Height 0 keeps size, place and history. The window becomes visible only
  // when the engine has the topic.
  void ShowHelp(int topic, int height, int width);

  // In the help browser only left-Ctrl+C (copy) and left-Ctrl+P (print) pass from the keyboard.
  bool BrowserKeyFilter(TWinControl* Sender, unsigned short Key, TShiftState Shift);

  // Handlers.
  void HelpBrouserBeforeNavigate2(TObject* Sender, const std::string& URL, bool& Cancel);
  void Button1Click(TObject* Sender);  // Back
  void Button2Click(TObject* Sender);  // Next
  void ContentClick(TObject* Sender);
  void Print1Click(TObject* Sender);
  void ExitClick(TObject* Sender);
  void AboutClick(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void Label2Click(TObject* Sender);
  void Label3Click(TObject* Sender);
  void Label5Click(TObject* Sender);
  void BitBtn1Click(TObject* Sender);

  // Lays out the browser panel under the tool bar and the support strip.
  void LayoutPanels();

  // State, readable by tests.
  const std::vector<int32_t>& History() const { return history_; }
  int32_t Position() const { return position_; }
  bool PassNextNavigation() const { return passNextNavigation_ != 0; }
  const std::string& BackgroundColour() const { return backgroundColour_; }

  // Controls.
  TToolBar* ToolBar1;
  TToolButton* ToolButton1;  // Back
  TToolButton* ToolButton2;  // Next
  TToolButton* ToolButton3;  // Content
  TToolButton* ToolButton4;
  TToolButton* ToolButton5;
  TToolButton* ToolButton6;  // Print
  TToolButton* ToolButton7;
  TButton* Button1;          // "<<", hidden
  TButton* Button2;          // ">>", hidden
  // The support strip: its height, and the widths of its link and caption columns and the
  // margin right of the links.
  static constexpr int kStripHeight = 74;
  static constexpr int kStripLinkWidth = 200;
  static constexpr int kStripCaptionWidth = 84;
  static constexpr int kStripMargin = 12;
  TPanel* Panel1;            // the support strip
  TLabel* Label1;
  TLabel* Label6;
  TLabel* Label7;
  TLabel* Label8;
  TLabel* Label3;  // web site
  TLabel* Label2;  // support mail
  TLabel* Label5;  // forum
  TLabel* Label9;
  TImage* Image1;
  TPanel* Panel2;
  TImage* Image2;
  TPanel* PanelHTML;
  TCppWebBrowser* HelpBrouser;
  TMainMenu* MainMenu1;
  TMenuItem* File1;
  TMenuItem* Content1;
  TMenuItem* N1;
  TMenuItem* Print1;
  TMenuItem* N2;
  TMenuItem* Exit1;
  TMenuItem* Information1;
  TMenuItem* About1;
  TImageList* ImageList1;
  TImageList* ImageList2;

 private:
  void BuildControls();
  void EnableBack(bool v);
  void EnableNext(bool v);
  void OpenWithShell(const std::string& target);

  std::string backgroundColour_;
  std::unique_ptr<BaseHtmlHelp> engine_;
  std::vector<int32_t> history_;
  int32_t position_ = 0;
  uint8_t passNextNavigation_ = 0;
};

// The help window of Scrivalon (made by the language application) or Lanternview's main
// window; null while there is none.
extern TFormHelpBig* FormHelpBig;
