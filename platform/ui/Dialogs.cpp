// The colour dialog, the folder picker and the file dialog through the backend.
#include "platform/ui/Dialogs.h"

#include "platform/ui/Backend.h"

bool TColorDialog::Execute() { return platform::CurrentBackend().ExecuteColorDialog(*this); }

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& folder) {
  return platform::CurrentBackend().SelectDirectory(caption, root, folder);
}

bool PromptForFileName(std::string& fileName, const std::string& filter, const std::string& defaultExt,
                       const std::string& title, const std::string& initialDir, bool saveDialog) {
  // Works on a copy, so a cancelled dialog or an empty choice leaves the caller's fileName as it
  // was.
  std::string chosen = fileName;
  if (!platform::CurrentBackend().PromptForFileName(chosen, filter, title, initialDir, saveDialog) || chosen.empty())
    return false;
  const size_t slash = chosen.rfind('/');
  const size_t dot = chosen.rfind('.');
  // A dot before the last slash belongs to a folder: in "/my.site/index" the dot is at 3 and the
  // slash at 8, so "htm" is appended, while "/site/index.html" stays as it is.
  if (!defaultExt.empty() && (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
    chosen += "." + defaultExt;
  fileName = chosen;
  return true;
}
