// Scrivalon's start-up, shared by the executable and the tests.
#include "primary/Application/ProgramEntry.h"

#include "platform/os/MessageBox.h"
#include "platform/os/Shell.h"
#include "platform/os/Version.h"
#include "platform/ui/Application.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "secondary/XFileSystem/XFileSystem.h"
#include "secondary/XFunc/XFunc.h"

// Brings the program up in a fixed order: instance lock, program folder, application object,
// version check, then both forms and the message loop. The folder is set before the forms are
// created because page paths are built from it. Both early returns leave before a form is created,
// and an exception caught here is shown and still ends in 0.
const char kScrivalonInstanceName[] = "{79F86072-276A-4682-BEF1-C9E198DC3ABF}";

std::string ProgramFolderOf(const std::string& exePath) {
  // In "/opt/app/run" the last slash is at 8, so the first 9 characters, "/opt/app/", stay; names
  // like "temp/temp.htm" are appended directly.
  size_t slash = exePath.find_last_of('/');
  return slash == std::string::npos ? std::string() : exePath.substr(0, slash + 1);
}

std::optional<std::string> StoreFailureText(std::exception_ptr failure) {
  try {
    // An exception_ptr reveals its type only when rethrown; an int other than XFS_FULL falls
    // through to nullopt.
    std::rethrow_exception(failure);
  } catch (int code) {
    if (code == XFS_FULL) return DBookFullStr;
  } catch (...) {
  }
  return std::nullopt;
}

int ScrivalonEntry(bool singleInstance) {
  try {
    if (singleInstance && !IsFirstInstance(kScrivalonInstanceName)) return 0;
    ProgramFolder = ProgramFolderOf(Application->ExeName());
    platform::SetShellProgramFolder(ProgramFolder);
    Application->Initialize();
    Application->SetTitle("Scrivalon");
    Application->AddExceptionTranslator(StoreFailureText);
    platform::OSVersion version = platform::GetOSVersion();
    if (version.PlatformId != VER_PLATFORM_WIN32_NT || version.Major < 5) {
      MessageBox(nullptr, "Sorry, but this application works only under Windows 2000 and higher",
                 "Invalid OS detected", 0);
      return 0;
    }
    Application->CreateForm(FormScrivalon);
    Application->CreateForm(FormSecond);
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(&e);
  } catch (...) {
    Application->ShowException(std::string());
  }
  return 0;
}
