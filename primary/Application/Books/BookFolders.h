// BookFolders: the book folders under data/ and their book.cini: new folder names, the file a
// new book starts with, reading a book's record, the line-break marker of descriptions, and the
// safe forms of importing, exporting and deleting a whole book folder. The books manager and the
// main window's Import and Export share these, so both behave the same.
#pragma once

#include <cstdint>
#include <string>

#include "primary/Application/MainWindow/FormScrivalon.h"

class BookFolders {
 public:
  // The marker that stands for a CR LF inside DESCRIPTION.
  static const char LineBreakMarker[];

  // ProgramFolder + "data/".
  static std::string DataFolder();
  // The text after the last "/" of a folder path.
  static std::string LastComponent(const std::string& folder);

  // "book" + a pseudo-random number, with further numbers appended while an entry of that name
  // exists under data/.
  static std::string NewFolderName();
  // Creates folder + "/cat/" and then folder + "/notes/"; false when either fails.
  static bool CreateStoreFolders(const std::string& folder);

  // CR LF of a description written as the marker (a lone CR or LF is left for the settings
  // class to escape); and the marker turned back into CR LF.
  static std::string EncodeDescription(const std::string& description);
  static std::string DecodeDescription(const std::string& stored);
  // The description broken into lines of at most 50 characters.
  static std::string WrapDescription(const std::string& description);

  // The bytes of a new book.cini: "CAPTION" CR LF caption CR LF "INDEX" CR LF number CR LF
  // "DESCRIPTION" CR LF description (markers in it), no final line break. A caption or
  // description the settings reader would not read back as it is (a leading ";", a line
  // break, blanks at its ends) is written in the settings class's escaped form.
  static std::string NewBookIniText(const std::string& caption, int32_t index,
                                    const std::string& description);
  // Writes that text to folder + "/book.cini" ("wb"); false when it cannot.
  static bool WriteNewBookIni(const std::string& folder, const std::string& caption, int32_t index,
                              const std::string& description);

  // Makes a new book: a new folder under data/ with cat/, notes/ and its book.cini. The folder
  // is built under temp/ and moved into data/ only when it is complete. False when it could
  // not be made (then nothing is left behind); folder is the new book's folder otherwise.
  static bool CreateBook(const std::string& caption, int32_t index, const std::string& description,
                         std::string& folder);

  // The text without the characters of codes 0 to 32 at both ends.
  static std::string TrimText(const std::string& text);

  // The record of the book in ProgramFolder + "data/" + name (reads DESCRIPTION, INDEX and
  // CAPTION in that order; the settings class throws 3 when book.cini cannot be read).
  static TFormScrivalon::book ReadRecord(const std::string& listedFolder, const std::string& name);

  // True when the chosen folder holds a readable book.cini with the key INDEX (nothing else
  // is looked at).
  static bool LooksLikeBook(const std::string& folder);

  enum ImportResult { ImportDone, ImportFoldersFailed, ImportNotABook };
  // Copies the book folder chosen into a new book folder under data/ with INDEX := index. The
  // copy is made in a folder under temp/ and only moved into data/ once it is complete; every
  // failure removes it, so data/ never holds a half-made book. On success record is the new
  // book's record (description with real line breaks, not wrapped).
  static ImportResult ImportBook(const std::string& chosen, int32_t index, TFormScrivalon::book& record);

  enum ExportResult { ExportDone, ExportCancelled, ExportIntoItself };
  // True when target (an existing folder) is the book folder itself or lies inside it, or is
  // the folder the copy would replace: such an export would copy the book into itself.
  static bool ExportIntoOwnFolder(const std::string& bookFolder, const std::string& target);

  // Copies the book folder into target (as target + "/" + its name); false when not every file
  // of the book was copied.
  static bool ExportBook(const std::string& bookFolder, const std::string& target);

  // Takes the book folder out of data/ first (moved under temp/), then deletes it; false when it
  // could not be taken out (then nothing changed). What cannot be deleted afterwards is left
  // under temp/, which the next start empties.
  static bool DeleteBook(const std::string& bookFolder);
};
