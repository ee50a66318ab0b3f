// Standard dialogs: TColorDialog and the folder picker SelectDirectory.
#pragma once

#include <string>

#include "platform/ui/Component.h"

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}
  platform::Kind Kind() const override { return platform::Kind::ColorDialog; }
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; }
  // Modal; true when a colour was chosen (it is then in Color).
  bool Execute();

 private:
  TColor color_ = clBlack;
};

// The folder picker: caption, root folder (empty: the whole file system) and the folder, which
// is the start and, when true is returned, the choice.
bool SelectDirectory(const std::string& caption, const std::string& root, std::string& folder);
