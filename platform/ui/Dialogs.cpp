// The colour dialog and the folder picker through the backend.
#include "platform/ui/Dialogs.h"

#include "platform/ui/Backend.h"

bool TColorDialog::Execute() { return platform::CurrentBackend().ExecuteColorDialog(*this); }

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& folder) {
  return platform::CurrentBackend().SelectDirectory(caption, root, folder);
}
