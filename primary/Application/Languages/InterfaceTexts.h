// Interface texts: the program-wide strings of menus, hints, message boxes,
// dialogs and pages, one per language-file key, with their built-in
// defaults; and the other program-wide objects built and released with them
// (navigation history, the entry being built, the language globals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "primary/Application/Languages/Localization.h"
#include "secondary/TempHistory/TempHistory.h"

class TMenuItem;

// The history of viewed notes and the staging entry its producers fill
// before TempHistory::Add. Built empty before the first window, released
// after the last.
extern JustObject CurrentPosition;
extern TempHistory NavigationHistory;
// 1 while viewed notes are recorded; Back and Next set it to 0 while they run.
extern uint8_t RecordHistory;

// The current interface language (its file name without ".loc"), the names
// of the language menu items in menu order, and those items (not owned).
extern std::string CurrentLanguage;
extern std::vector<std::string> LanguageNames;
extern std::vector<TMenuItem*> LanguageItems;

// One interface text: its language-file key, the program-wide string and
// its built-in default.
struct InterfaceText {
    const char16_t* key;
    std::string* text;
    const char* builtInDefault;
};

const size_t InterfaceTextCount = 209;

// Every interface text in the order the language application fills them.
extern const InterfaceText InterfaceTextTable[InterfaceTextCount];

// Texts added after the language files above were first made: the messages
// of a refused or incomplete export, of a Save whose note is gone and of a
// full book, and the texts of saving a note as an HTML page (its file
// dialog and messages). A language file may lack them; such a text then
// shows its built-in default.
const size_t AddedInterfaceTextCount = 10;
extern const InterfaceText AddedInterfaceTextTable[AddedInterfaceTextCount];

// Sets every text, added ones included, back to its built-in default.
void SetDefaultInterfaceTexts();

// Replaces every text of InterfaceTextTable, in table order, by
// language.Get(key). A key that the language lacks throws
// Localization::InvalidStringText; the texts before it keep their new values.
// Then each added text takes the language's value, or its built-in default
// when the language lacks the key.
void LoadInterfaceTexts(const Localization& language);

// The texts, narrow, in the program's code page.
extern std::string OurPropositionStr;
extern std::string SecondRemoveMessageStr;
extern std::string SecondMessageCreatedStr;
extern std::string SecondMessageChangeStr;
extern std::string SecondRenameMessageStr;
extern std::string SecondMoveMessageStr;
extern std::string PassageToCategoryStr;
extern std::string PassageToMessageStr;
extern std::string PassageToBookStr;
extern std::string PassageNotStr;
extern std::string TextSearchResulStr;
extern std::string TextNoSearchResulStr;
extern std::string ReturnResulStr;
extern std::string NListNoMessageStr;
extern std::string DListNoMessageStr;
extern std::string NListMessageStr;
extern std::string DListMessageStr;
extern std::string NViewMessageStr;
extern std::string DViewMessageStr;
extern std::string NEditMessageStr;
extern std::string DEditMessageStr;
extern std::string NWindowFindStr;
extern std::string DWindowFindStr;
extern std::string NAddedMessageStr;
extern std::string DAddedMessageStr;
extern std::string NWindowStartStr;
extern std::string DWindowStartStr;
extern std::string NWindowCategoryStr;
extern std::string DWindowCategoryStr;
extern std::string NWindowsMBookStr;
extern std::string DWindowsMBookStr;
extern std::string NBookErrorStr;
extern std::string DBookErrorStr;
extern std::string DNotBookStr;
extern std::string NNotBookStr;
extern std::string DErrorBeackOrNextStr;
extern std::string NErrorBeackOrNextStr;
extern std::string DWarningGlobalSearchStr;
extern std::string NWarningGlobalSearchStr;
extern std::string DDontDeleteStr;
extern std::string NDontDeleteStr;
extern std::string DDeleteBookStr;
extern std::string NDeleteBookStr;
extern std::string DNoCategoresStr;
extern std::string NNoCategoresStr;
extern std::string DNoBooksExitStr;
extern std::string NNoBooksExitStr;
extern std::string DNoBooksStr;
extern std::string NNoBooksStr;
extern std::string DEmptyNameMessageStr;
extern std::string NEmptyNameMessageStr;
extern std::string NSysErrorStr;
extern std::string DSysErrorStr;
extern std::string DEmptyCaptionStr;
extern std::string NEmptyCaptionStr;
extern std::string NRemCategoryStr;
extern std::string DRemCategoryStr;
extern std::string DSameDirStr;
extern std::string NSameDirStr;
extern std::string DNonFoundBookStr;
extern std::string NNonFoundBookStr;
extern std::string NotRecordsStr;
extern std::string DFileChangedlStr;
extern std::string NFileChangedlStr;
extern std::string DDelMessageStr;
extern std::string NDelMessageStr;
extern std::string millSecStr;
extern std::string InEditMessageStr;
extern std::string OutEditMessageStr;
extern std::string ManagerCategoryStr;
extern std::string ListCategoryStr;
extern std::string DescriptionCategoryStr;
extern std::string ButtonCategoryAddStr;
extern std::string ButtonCategoryEditStr;
extern std::string ButtonCategoryRemoveStr;
extern std::string MCategoryOKStr;
extern std::string ButtonHelpStr;
extern std::string CategoryColorStr;
extern std::string CategoryCaptionStr;
extern std::string EditCategoryStr;
extern std::string EditCategoryCaptionStr;
extern std::string EditCategoryColorStr;
extern std::string EditCategoryEditStr;
extern std::string EditCategoryDescriptionStr;
extern std::string EditCategoryChangeStr;
extern std::string EditCategoryCancleStr;
extern std::string ChangeMessageStr;
extern std::string ChangeMessageNameMessageStr;
extern std::string ChangeMessageOKStr;
extern std::string ChangeMessageCancelStr;
extern std::string MainFileStr;
extern std::string MainManadgerCategoresStr;
extern std::string MainManadgerBooksStr;
extern std::string MainNewRecordStr;
extern std::string MainSaveStr;
extern std::string MainImportStr;
extern std::string MainBookStr;
extern std::string MainExportStr;
extern std::string MainMessagetoHtmlStr;
extern std::string MainBook_Str;
extern std::string MainSendtoMailStr;
extern std::string MainPageSetupStr;
extern std::string MainPrintStr;
extern std::string MainPreviewStr;
extern std::string MainExitStr;
extern std::string MainEditStr;
extern std::string MainUndoStr;
extern std::string MainRedoStr;
extern std::string MainCutStr;
extern std::string MainCopyStr;
extern std::string MainPasteStr;
extern std::string MainSelectAllStr;
extern std::string MainGlobalFindStr;
extern std::string MainViewStr;
extern std::string MainEditRecordStr;
extern std::string MainLanguageStr;
extern std::string MainSortMessageByStr;
extern std::string MainNameStr;
extern std::string MainTimeCreateStr;
extern std::string MainTimeChangeStr;
extern std::string MainPassageStr;
extern std::string MainNextStr;
extern std::string MainBackStr;
extern std::string MainHidePanelStr;
extern std::string MainTimeHidePanelStr;
extern std::string MainTrainingStr;
extern std::string MainTextStr;
extern std::string MainFontStr;
extern std::string MainListStr;
extern std::string MainNumberListStr;
extern std::string MainBoldStr;
extern std::string MainIStr;
extern std::string MainUStr;
extern std::string MainAlignLeftStr;
extern std::string MainAlignCenterStr;
extern std::string MainAlignRightStr;
extern std::string MainPasteImageStr;
extern std::string MainPasteHyperlinkStr;
extern std::string MainFindInMessageStr;
extern std::string MainBooksStr;
extern std::string MainHelpStr;
extern std::string MainDovrelHelpStr;
extern std::string MainOurProductStr;
extern std::string MainAboutStr;
extern std::string MainHomeStr;
extern std::string EditBookStr;
extern std::string EditBookCaptionBookStr;
extern std::string EditBookDescriptionStr;
extern std::string EditBookChangeStr;
extern std::string EditBookCancelStr;
extern std::string EditBookDirectoryExportStr;
extern std::string EditBookDirectoryImportStr;
extern std::string FindTextStr;
extern std::string FindTextNameMessageStr;
extern std::string FindTextTextInMessageStr;
extern std::string FindTextRegisterStr;
extern std::string FindTextWhereSearchStr;
extern std::string FindTextSearchCurrentCategoryStr;
extern std::string FindTextAllCategoryStr;
extern std::string FindTextMoreStr;
extern std::string FindTextSmallerStr;
extern std::string FindTextFindStr;
extern std::string FindTextCancleStr;
extern std::string FindTextWhenLastChStr;
extern std::string FindTextItIsNotKnownStr;
extern std::string FindTextLastWeekStr;
extern std::string FindTextLastMonthStr;
extern std::string FindTextLastYearStr;
extern std::string FindTextSetRangStr;
extern std::string FindTextChangedStr;
extern std::string FindTextCreateStr;
extern std::string FindTextCStr;
extern std::string FindTextToStr;
extern std::string ManagerBooksStr;
extern std::string ManagerBooksBooksStr;
extern std::string ManagerBooksDescriptionStr;
extern std::string ManagerBooksNewStr;
extern std::string ManagerBooksEditStr;
extern std::string ManagerBooksDeleteStr;
extern std::string ManagerBooksExportStr;
extern std::string ManagerBooksImportStr;
extern std::string ManagerBooksOKStr;
extern std::string MoveMessageStr;
extern std::string MoveMessageNameMessageStr;
extern std::string MoveMessageDataCreateStr;
extern std::string MoveMessageDataChStr;
extern std::string MoveMessageCategoryStr;
extern std::string MoveMessageMoveToStr;
extern std::string MoveMessageOKStr;
extern std::string MoveMessageCancelStr;
extern std::string NewBookStr;
extern std::string NewBookCaptionBookStr;
extern std::string NewBookDescriptionStr;
extern std::string NewBookAddStr;
extern std::string NewBookCancelStr;
extern std::string NewCategoryStr;
extern std::string NewCategoryCaptionStr;
extern std::string NewCategoryColorStr;
extern std::string NewCategoryEditStr;
extern std::string NewCategoryDescriptionStr;
extern std::string NewCategoryAddStr;
extern std::string NewCategoryCancelStr;
extern std::string FormNewRecordStr;
extern std::string FormNewRecordNameMessageStr;
extern std::string FormNewRecordOKStr;
extern std::string FormNewRecordCancelStr;
extern std::string FormHelpStr;
extern std::string FormHelpExitStr;
extern std::string AboutOKStr;

// The added texts (see AddedInterfaceTextTable).
extern std::string DExportIntoItselfStr;
extern std::string DExportIncompleteStr;
extern std::string DEditedNoteGoneStr;
extern std::string DBookFullStr;
extern std::string DSaveAsFailedStr;        // %1: the file
extern std::string DSaveAsPicturesLostStr;  // %1: the file, %2: how many pictures
extern std::string NSaveAsStr;
extern std::string SaveAsStr;
extern std::string SaveAsHtmlFilesStr;
extern std::string SaveAsAllFilesStr;

// The text with each "%1" to "%9" replaced by that value (counting from 1); a mark without
// its value, and a value's own "%" marks, stay as they are.
std::string FillText(const std::string& text, const std::vector<std::string>& values);
