// Lanternview's start-up.
#include "help_viewer/LanternviewStart.h"

#include <cstdlib>
#include <exception>

#include "platform/ui/Application.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/XFunc/GapParser.h"
#include "secondary/XFunc/XFunc.h"

// Turns the command line into one help window and runs the application loop on it.
// LanternviewStart splits the text into words, has LanternviewHelpPaths join folder and file word
// and split the result again, then builds the form, gives it a help engine and shows the topic.
// Exceptions thrown on the way are shown through Application, and the result is still 0.
void LanternviewHelpPaths(const std::string& fileWord, const std::string& folderWord,
                          const std::string& programFolder, std::string& folder, std::string& file) {
  std::string base = folderWord == "NULL" ? programFolder : folderWord;
  std::string full = base + fileWord;
  folder = ExtractDirectory(full.c_str());
  file = ReplaceAll(full.c_str(), folder.c_str(), "", 0);
}

int LanternviewStart(const char* commandLine) {
  if (!commandLine) return 0;
  try {
    std::string exe = Application->ExeName();
    size_t slash = exe.find_last_of('/');
    // The slash stays on the end because the paths are joined without a separator:
    // "/opt/lv/lanternview" gives "/opt/lv/". Without a slash the folder is empty.
    ProgramFolder = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);

    GapParser words(commandLine, ' ');
    const std::vector<std::string>& w = words.Items();
    if (w.size() < 5) return 0;
    std::string folder;
    std::string file;
    LanternviewHelpPaths(w[0], w[1], ProgramFolder, folder, file);

    Application->Initialize();
    Application->SetTitle("Lanternview");
    Application->CreateForm(FormHelpBig);
    FormHelpBig->SetHelpEngine(new BaseHtmlHelp(file.c_str(), folder.c_str()));
    FormHelpBig->InstallBrowserKeyFilter();
    // Topic, height, width, in that order; atol turns a word that is not a number into 0.
    FormHelpBig->ShowHelp(static_cast<int>(std::atol(w[2].c_str())),
                          static_cast<int>(std::atol(w[3].c_str())),
                          static_cast<int>(std::atol(w[4].c_str())));
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(&e);
  } catch (...) {
    // The box names what failed (for instance the help file that cannot be read, and why).
    Application->HandleException(std::current_exception());
  }
  return 0;
}
