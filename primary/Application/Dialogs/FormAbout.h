// TFormAbout: Scrivalon's About box: a skinned, borderless picture with the program's name and
// version, the maker's mail address and web site as clickable lines, two legal texts and OK.
#pragma once

#include "primary/Application/Dialogs/FormDialog.h"

class TFormAbout : public TFormDialog {
 public:
  static const char kMailAddress[];  // shown
  static const char kMailLink[];     // handed to the opener
  static const char kSiteAddress[];

  explicit TFormAbout(TComponent* AOwner);

  TLabel* Label1;   // name and version
  TLabel* Label10;  // mail address
  TLabel* Label11;  // web site
  TLabel* Label12;  // legal notice
  TLabel* Label13;  // the clickable line over the mail address
  TLabel* Label14;  // the clickable line over the web site
  TLabel* Label15;  // a decorative line
  TLabel* Label18;  // the maker's one-line legal text
  TSpeedButton* SpeedButtonOK;

  void SpeedButtonOKClick(TObject* Sender);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Label13Click(TObject* Sender);
  void Label14Click(TObject* Sender);
};
