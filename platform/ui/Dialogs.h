// Standard dialogs: TColorDialog, the folder picker SelectDirectory and the file dialog
// PromptForFileName.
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

// The file dialog: fileName is the proposed name (a path, or a name in initialDir) and, when
// true is returned, the chosen path. filter lists "Description|pattern" pairs joined by "|"
// ("HTML files (*.htm)|*.htm|All files|*"); defaultExt (without the dot) is added to a chosen
// name that has no extension; a save dialog asks before an existing file is replaced.
bool PromptForFileName(std::string& fileName, const std::string& filter = std::string(),
                       const std::string& defaultExt = std::string(), const std::string& title = std::string(),
                       const std::string& initialDir = std::string(), bool saveDialog = false);
