// Interface texts with their built-in defaults, and the program-wide objects
// built before the first window and released after the last: the navigation
// history with its staging entry and the language globals. Objects here are
// built in the order they stand and released in the reverse order.
#include "primary/Application/Languages/InterfaceTexts.h"

// Keeps the user-visible texts as global strings and fills them through two tables that tie a
// lookup key and a built-in default to each string's address. The defaults go in during static
// initialisation; LoadInterfaceTexts later overwrites the same strings from a Localization, so a
// reader gets whatever was assigned last. FillText stands apart from the tables and puts run-time
// values into a text with numbered places. The navigation objects at the top are shared state: a
// window fills CurrentPosition, then adds it to NavigationHistory.
JustObject CurrentPosition;
// Stands after CurrentPosition, so it is destroyed first and the staging entry outlives it.
// ShowNote sets the fields of CurrentPosition, calls Add and then refreshes the history controls;
// keep that order, because Add takes the entry as it is at that moment.
TempHistory NavigationHistory;
// Starts at 1, so notes are recorded from the first one on. While it is 0, ShowNote displays a
// note without adding an entry and without the teaching hint. Code that clears it for a step
// through the history has to set it again, or later notes go unrecorded.
uint8_t RecordHistory = 1;

// Separate state from the texts themselves: LoadInterfaceTexts fills the strings but does not
// touch this one, so whoever switches the language has to keep the two in step.
std::string CurrentLanguage;
std::vector<std::string> LanguageNames;
// Plain pointers: destroying or clearing the vector releases its array, not the menu items. An
// entry must not be used once its menu item has been deleted.
std::vector<TMenuItem*> LanguageItems;

// From here to SaveAsAllFilesStr each string is built empty and gets its default only when
// defaultsAtStart is constructed near the end. A static object in another source file may run
// earlier, so it must not count on these texts. To add one, define it here, give it a row in one
// of the two tables and raise that table's count. Without a row, neither the defaults nor a loaded
// language reaches it.
std::string OurPropositionStr;
std::string SecondRemoveMessageStr;
std::string SecondMessageCreatedStr;
std::string SecondMessageChangeStr;
std::string SecondRenameMessageStr;
std::string SecondMoveMessageStr;
std::string PassageToCategoryStr;
// ShowNote puts this in front of the note's title to name the history entry. The joined title is
// made when the note is opened, so loading another language later does not reword a title already
// built.
std::string PassageToMessageStr;
std::string PassageToBookStr;
std::string PassageNotStr;
std::string TextSearchResulStr;
std::string TextNoSearchResulStr;
// Doubles as the header's category label in ShowNote: it appears where the category caption would
// stand when no category is current or the current one is not in the list. It therefore has to
// read well between brackets after a note title.
std::string ReturnResulStr;
// In the pairs that differ only in the first letter, N holds the heading and D the message body.
// ShowPrompting and MessageBox are both called with D first and N second. Both are strings, so
// swapping them still compiles and merely shows the heading as the message.
std::string NListNoMessageStr;
// The default quotes two menu captions, «File» and «Новая запись...», which are the defaults of
// MainFileStr and MainNewRecordStr. Change them together, here and in a language's own texts, or
// the hint sends the user to a command that the menu does not show.
std::string DListNoMessageStr;
std::string NListMessageStr;
std::string DListMessageStr;
std::string NViewMessageStr;
// Shown by ShowNote the first time a note is opened with teaching on. Its default names the «Edit
// Record» command in the View menu, so it has to agree with MainEditRecordStr and MainViewStr.
std::string DViewMessageStr;
std::string NEditMessageStr;
// Quotes four captions in its default: «Edit Record» in View and «Save» in File. A new wording of
// MainEditRecordStr, MainViewStr, MainSaveStr or MainFileStr has to be carried over here.
std::string DEditMessageStr;
std::string NWindowFindStr;
std::string DWindowFindStr;
std::string NAddedMessageStr;
std::string DAddedMessageStr;
std::string NWindowStartStr;
// The default tells the user to untick «Обучение» in the View menu, so it depends on
// MainTrainingStr and MainViewStr in the same way.
std::string DWindowStartStr;
std::string NWindowCategoryStr;
std::string DWindowCategoryStr;
std::string NWindowsMBookStr;
std::string DWindowsMBookStr;
std::string NBookErrorStr;
std::string DBookErrorStr;
std::string DNotBookStr;
std::string NNotBookStr;
std::string DErrorBeackOrNextStr;
std::string NErrorBeackOrNextStr;
std::string DWarningGlobalSearchStr;
std::string NWarningGlobalSearchStr;
std::string DDontDeleteStr;
std::string NDontDeleteStr;
std::string DDeleteBookStr;
std::string NDeleteBookStr;
std::string DNoCategoresStr;
std::string NNoCategoresStr;
std::string DNoBooksExitStr;
std::string NNoBooksExitStr;
std::string DNoBooksStr;
std::string NNoBooksStr;
std::string DEmptyNameMessageStr;
std::string NEmptyNameMessageStr;
std::string NSysErrorStr;
std::string DSysErrorStr;
// The new-category dialog shows this with NEmptyCaptionStr when the caption is empty after
// trimming, so a caption made of blanks alone gets the message too.
std::string DEmptyCaptionStr;
std::string NEmptyCaptionStr;
std::string NRemCategoryStr;
std::string DRemCategoryStr;
std::string DSameDirStr;
std::string NSameDirStr;
std::string DNonFoundBookStr;
std::string NNonFoundBookStr;
std::string NotRecordsStr;
std::string DFileChangedlStr;
std::string NFileChangedlStr;
std::string DDelMessageStr;
std::string NDelMessageStr;
std::string millSecStr;
std::string InEditMessageStr;
std::string OutEditMessageStr;
std::string ManagerCategoryStr;
std::string ListCategoryStr;
std::string DescriptionCategoryStr;
std::string ButtonCategoryAddStr;
// Several texts share the default "Edit..." (this one, EditCategoryEditStr, NewCategoryEditStr and
// ManagerBooksEditStr), but each has its own key. Folding them into one string would stop a
// language from wording them differently.
std::string ButtonCategoryEditStr;
std::string ButtonCategoryRemoveStr;
std::string MCategoryOKStr;
std::string ButtonHelpStr;
std::string CategoryColorStr;
std::string CategoryCaptionStr;
std::string EditCategoryStr;
std::string EditCategoryCaptionStr;
std::string EditCategoryColorStr;
std::string EditCategoryEditStr;
std::string EditCategoryDescriptionStr;
std::string EditCategoryChangeStr;
// A language is searched by the key in the table, not by the name of this variable. Renaming the
// variable is a matter of this program's code alone, but a key spelled differently would no longer
// match the entry a language has for it.
std::string EditCategoryCancleStr;
std::string ChangeMessageStr;
std::string ChangeMessageNameMessageStr;
std::string ChangeMessageOKStr;
std::string ChangeMessageCancelStr;
std::string MainFileStr;
std::string MainManadgerCategoresStr;
std::string MainManadgerBooksStr;
std::string MainNewRecordStr;
std::string MainSaveStr;
std::string MainImportStr;
std::string MainBookStr;
std::string MainExportStr;
std::string MainMessagetoHtmlStr;
// A different text from MainBookStr in spite of the equal default "Book...": the underscore is
// part of the key as well, and the two can be translated apart.
std::string MainBook_Str;
std::string MainSendtoMailStr;
std::string MainPageSetupStr;
std::string MainPrintStr;
std::string MainPreviewStr;
std::string MainExitStr;
std::string MainEditStr;
std::string MainUndoStr;
std::string MainRedoStr;
std::string MainCutStr;
std::string MainCopyStr;
std::string MainPasteStr;
std::string MainSelectAllStr;
std::string MainGlobalFindStr;
std::string MainViewStr;
std::string MainEditRecordStr;
std::string MainLanguageStr;
std::string MainSortMessageByStr;
std::string MainNameStr;
std::string MainTimeCreateStr;
std::string MainTimeChangeStr;
std::string MainPassageStr;
std::string MainNextStr;
std::string MainBackStr;
std::string MainHidePanelStr;
std::string MainTimeHidePanelStr;
std::string MainTrainingStr;
std::string MainTextStr;
std::string MainFontStr;
std::string MainListStr;
std::string MainNumberListStr;
std::string MainBoldStr;
std::string MainIStr;
std::string MainUStr;
std::string MainAlignLeftStr;
std::string MainAlignCenterStr;
std::string MainAlignRightStr;
std::string MainPasteImageStr;
std::string MainPasteHyperlinkStr;
std::string MainFindInMessageStr;
std::string MainBooksStr;
std::string MainHelpStr;
std::string MainDovrelHelpStr;
std::string MainOurProductStr;
std::string MainAboutStr;
std::string MainHomeStr;
std::string EditBookStr;
std::string EditBookCaptionBookStr;
std::string EditBookDescriptionStr;
std::string EditBookChangeStr;
std::string EditBookCancelStr;
std::string EditBookDirectoryExportStr;
std::string EditBookDirectoryImportStr;
std::string FindTextStr;
std::string FindTextNameMessageStr;
std::string FindTextTextInMessageStr;
std::string FindTextRegisterStr;
std::string FindTextWhereSearchStr;
std::string FindTextSearchCurrentCategoryStr;
std::string FindTextAllCategoryStr;
std::string FindTextMoreStr;
std::string FindTextSmallerStr;
std::string FindTextFindStr;
std::string FindTextCancleStr;
std::string FindTextWhenLastChStr;
std::string FindTextItIsNotKnownStr;
std::string FindTextLastWeekStr;
std::string FindTextLastMonthStr;
std::string FindTextLastYearStr;
std::string FindTextSetRangStr;
std::string FindTextChangedStr;
std::string FindTextCreateStr;
std::string FindTextCStr;
std::string FindTextToStr;
std::string ManagerBooksStr;
std::string ManagerBooksBooksStr;
std::string ManagerBooksDescriptionStr;
std::string ManagerBooksNewStr;
std::string ManagerBooksEditStr;
std::string ManagerBooksDeleteStr;
std::string ManagerBooksExportStr;
std::string ManagerBooksImportStr;
std::string ManagerBooksOKStr;
std::string MoveMessageStr;
std::string MoveMessageNameMessageStr;
std::string MoveMessageDataCreateStr;
std::string MoveMessageDataChStr;
std::string MoveMessageCategoryStr;
std::string MoveMessageMoveToStr;
std::string MoveMessageOKStr;
std::string MoveMessageCancelStr;
std::string NewBookStr;
std::string NewBookCaptionBookStr;
std::string NewBookDescriptionStr;
std::string NewBookAddStr;
std::string NewBookCancelStr;
std::string NewCategoryStr;
std::string NewCategoryCaptionStr;
std::string NewCategoryColorStr;
std::string NewCategoryEditStr;
std::string NewCategoryDescriptionStr;
std::string NewCategoryAddStr;
std::string NewCategoryCancelStr;
std::string FormNewRecordStr;
std::string FormNewRecordNameMessageStr;
std::string FormNewRecordOKStr;
std::string FormNewRecordCancelStr;
std::string FormHelpStr;
std::string FormHelpExitStr;
std::string AboutOKStr;

// The texts from here on have their rows in AddedInterfaceTextTable. A language may lack their
// keys, in which case LoadInterfaceTexts puts the built-in default back.
std::string DExportIntoItselfStr;
std::string DExportIncompleteStr;
std::string DEditedNoteGoneStr;
std::string DBookFullStr;
// Carries the place %1 for the file name. A translation must keep it: FillText drops a value that
// has no place in the text and gives no sign of it.
std::string DSaveAsFailedStr;
// Uses %1 for the file and %2 for the number of pictures that were not saved. The places are
// numbered, so a translation may put %2 before %1 and the values still land correctly.
std::string DSaveAsPicturesLostStr;
std::string NSaveAsStr;
std::string SaveAsStr;
std::string SaveAsHtmlFilesStr;
std::string SaveAsAllFilesStr;

// Each row joins a key, the address of the string to fill and its default. The loops below visit
// every row, so row order does not matter, but the pointer does: two rows with the same address
// would leave the later text in that string and the other one unfilled. InterfaceTextCount has to
// equal the number of rows. Too many rows do not compile; too few compile and leave tail entries
// with a null text pointer, which SetDefaultInterfaceTexts would then write through at start-up.
const InterfaceText InterfaceTextTable[InterfaceTextCount] = {
    {u"OurPropositionStr", &OurPropositionStr, "Our Products"},
    {u"SecondRemoveMessageStr", &SecondRemoveMessageStr, "Удалить сообщение"},
    {u"SecondMessageCreatedStr", &SecondMessageCreatedStr, "Дата создания: "},
    {u"SecondMessageChangeStr", &SecondMessageChangeStr, "Дата изменения: "},
    {u"SecondRenameMessageStr", &SecondRenameMessageStr, "Переименовать сообщение"},
    {u"SecondMoveMessageStr", &SecondMoveMessageStr, "Переместить сообщение в другую категорию"},
    {u"PassageToCategoryStr", &PassageToCategoryStr, "Переход в категорию: "},
    {u"PassageToMessageStr", &PassageToMessageStr, "Переход в сообщение: "},
    {u"PassageToBookStr", &PassageToBookStr, "Переход к началу книги: "},
    {u"PassageNotStr", &PassageNotStr, "Конец истории"},
    {u"TextSearchResulStr", &TextSearchResulStr, "Результат поиска:"},
    {u"TextNoSearchResulStr", &TextNoSearchResulStr, "Извиние, но по вашему запросу ничего не было найдено. Попробуйте задать более мягкие условия поиска."},
    {u"ReturnResulStr", &ReturnResulStr, "К результату поиска"},
    {u"NListNoMessageStr", &NListNoMessageStr, "Пустая категория"},
    {u"DListNoMessageStr", &DListNoMessageStr, "В этой категории пока нет ни одного сообщения. Чтобы добавить сообщение, выберите в меню File пункт «Новая запись...»."},
    {u"NListMessageStr", &NListMessageStr, "Список сообщений"},
    {u"DListMessageStr", &DListMessageStr, "Это список сообщений категории. Щелкните по названию сообщения, чтобы открыть его. Значки рядом с каждым сообщением позволяют удалить его, переименовать или переместить в другую категорию."},
    {u"NViewMessageStr", &NViewMessageStr, "Просмотр сообщения"},
    {u"DViewMessageStr", &DViewMessageStr, "Сообщение открыто для просмотра, в этом режиме его нельзя изменить. Чтобы редактировать сообщение, выберите пункт «Edit Record» в меню View."},
    {u"NEditMessageStr", &NEditMessageStr, "Режим редактирования"},
    {u"DEditMessageStr", &DEditMessageStr, "Вы в режиме редактирования: можно изменять текст сообщения, добавлять рисунки и ссылки. Чтобы выйти из режима, снова выберите пункт «Edit Record» в меню View; перед этим сохраните изменения командой «Save» в меню File."},
    {u"NWindowFindStr", &NWindowFindStr, "Окно поиска"},
    {u"DWindowFindStr", &DWindowFindStr, "Это окно поиска: здесь сообщения ищутся по названию, по тексту и по дате. Поиск по всем сообщениям большой книги может занять время и потребовать много ресурсов компьютера."},
    {u"NAddedMessageStr", &NAddedMessageStr, "Новое сообщение"},
    {u"DAddedMessageStr", &DAddedMessageStr, "Новое сообщение добавлено и открыто для редактирования. Введите текст, вставьте рисунки и ссылки и сохраните сообщение командой «Save» в меню File."},
    {u"NWindowStartStr", &NWindowStartStr, "Первый запуск"},
    {u"DWindowStartStr", &DWindowStartStr, "Добро пожаловать! Это первый запуск программы, поэтому она работает в режиме обучения и будет подсказывать вам, что делать дальше. Чтобы отключить подсказки, поставьте флажок внизу окна подсказки или снимите отметку с пункта «Обучение» в меню View."},
    {u"NWindowCategoryStr", &NWindowCategoryStr, "Окно менеджера категорий"},
    {u"DWindowCategoryStr", &DWindowCategoryStr, "Здесь создаются, изменяются и удаляются категории открытой книги. Цвет категории - это цвет ее закладки в главном окне."},
    {u"NWindowsMBookStr", &NWindowsMBookStr, "Окно менеджера книг"},
    {u"DWindowsMBookStr", &DWindowsMBookStr, "Здесь создаются, изменяются, удаляются, экспортируются и импортируются книги. Чтобы перейти в другую книгу, выберите ее в меню книг главного окна."},
    {u"NBookErrorStr", &NBookErrorStr, "Ошибка"},
    {u"DBookErrorStr", &DBookErrorStr, "Неверный формат книги. Возможно вы указали не верную книгу"},
    {u"DNotBookStr", &DNotBookStr, "Не найдено книги поэтому вернуться невозможно"},
    {u"NNotBookStr", &NNotBookStr, "Невозможно перейти"},
    {u"DErrorBeackOrNextStr", &DErrorBeackOrNextStr, "Невозможно перейти на запись в истории, так как она устарела"},
    {u"NErrorBeackOrNextStr", &NErrorBeackOrNextStr, "Ошибка в истории"},
    {u"DWarningGlobalSearchStr", &DWarningGlobalSearchStr, "Внимание! При использовании данной опции в случае наличия большого количества сообщений в книге может потребоватся много ресурсов вашего компьютера. А также это может занять определенное время."},
    {u"NWarningGlobalSearchStr", &NWarningGlobalSearchStr, "К результату поиска"},
    {u"DDontDeleteStr", &DDontDeleteStr, "Возникла ошибка при удалении книги. Возможно вы сейчас находитесь в этой книге. Если это так, тогда перейдите в другую книге и повторите попытку еще раз"},
    {u"NDontDeleteStr", &NDontDeleteStr, "Ошибка при удалении книги"},
    {u"DDeleteBookStr", &DDeleteBookStr, "Вы уверены, что хотите удалть данную книгу?\n Все категорри с сообщениями в данной книге будут безвозратно удалены!"},
    {u"NDeleteBookStr", &NDeleteBookStr, "Удаление категории"},
    {u"DNoCategoresStr", &DNoCategoresStr, "В этой книге пока нет ни одной категории. Чтобы продолжить работу, создайте категорию в менеджере категорий (меню File)."},
    {u"NNoCategoresStr", &NNoCategoresStr, "Нет категорий"},
    {u"DNoBooksExitStr", &DNoBooksExitStr, "Не было добавленно ни одной книги. Прогамма будет завершена."},
    {u"NNoBooksExitStr", &NNoBooksExitStr, "Отсутствие книг"},
    {u"DNoBooksStr", &DNoBooksStr, "Для работы с программой необходима хотя бы одна книга.\n Пожалуйста, создайте ее."},
    {u"NNoBooksStr", &NNoBooksStr, "Отсутствие книг"},
    {u"DEmptyNameMessageStr", &DEmptyNameMessageStr, "Название сообщения не может быть пустым"},
    {u"NEmptyNameMessageStr", &NEmptyNameMessageStr, "Ошибка в названии сообщения"},
    {u"NSysErrorStr", &NSysErrorStr, "Неизвестная ошибка"},
    {u"DSysErrorStr", &DSysErrorStr, "Невозможно создать книгу"},
    {u"DEmptyCaptionStr", &DEmptyCaptionStr, "Заголовок не может быть пустым"},
    {u"NEmptyCaptionStr", &NEmptyCaptionStr, "Пустой заголовок"},
    {u"NRemCategoryStr", &NRemCategoryStr, "Удаление категории"},
    {u"DRemCategoryStr", &DRemCategoryStr, "Вы уверены, что хоите удалить категорию? Все сообщения будут удалены!"},
    {u"DSameDirStr", &DSameDirStr, "Проект с таким именем уже существует, переписать его?"},
    {u"NSameDirStr", &NSameDirStr, "Экспорт пректа"},
    {u"DNonFoundBookStr", &DNonFoundBookStr, "Книга, которая была открыта в последний раз не была найдена, но была найдена другая книга, поэтому автоматически будет открыта именно эта книга. После чего вы будете иметь возможность выбрать необходимую вам книгу."},
    {u"NNonFoundBookStr", &NNonFoundBookStr, "Не обнаружена книга"},
    {u"NotRecordsStr", &NotRecordsStr, "Данная категория не имеет записей"},
    {u"DFileChangedlStr", &DFileChangedlStr, "Данная запись была изменена. Хотите ли вы его сохранить?"},
    {u"NFileChangedlStr", &NFileChangedlStr, "Изменение записи"},
    {u"DDelMessageStr", &DDelMessageStr, "Вы уверены что хотите удалить данное сообщение: "},
    {u"NDelMessageStr", &NDelMessageStr, "Удаление сообщения"},
    {u"millSecStr", &millSecStr, "млс"},
    {u"InEditMessageStr", &InEditMessageStr, "Вы вошли в режим редактирования"},
    {u"OutEditMessageStr", &OutEditMessageStr, "Вы вышли из режима редактированя"},
    {u"ManagerCategoryStr", &ManagerCategoryStr, "Менеджер категорий"},
    {u"ListCategoryStr", &ListCategoryStr, "List Category:"},
    {u"DescriptionCategoryStr", &DescriptionCategoryStr, "Description:"},
    {u"ButtonCategoryAddStr", &ButtonCategoryAddStr, "Add..."},
    {u"ButtonCategoryEditStr", &ButtonCategoryEditStr, "Edit..."},
    {u"ButtonCategoryRemoveStr", &ButtonCategoryRemoveStr, "Remove"},
    {u"MCategoryOKStr", &MCategoryOKStr, "OK"},
    {u"ButtonHelpStr", &ButtonHelpStr, "Help"},
    {u"CategoryColorStr", &CategoryColorStr, "Color"},
    {u"CategoryCaptionStr", &CategoryCaptionStr, "Caption"},
    {u"EditCategoryStr", &EditCategoryStr, "Изменение категории"},
    {u"EditCategoryCaptionStr", &EditCategoryCaptionStr, "Caption:"},
    {u"EditCategoryColorStr", &EditCategoryColorStr, "Color:"},
    {u"EditCategoryEditStr", &EditCategoryEditStr, "Edit..."},
    {u"EditCategoryDescriptionStr", &EditCategoryDescriptionStr, "Description:"},
    {u"EditCategoryChangeStr", &EditCategoryChangeStr, "Change"},
    {u"EditCategoryCancleStr", &EditCategoryCancleStr, "Cancle"},
    {u"ChangeMessageStr", &ChangeMessageStr, "Изменить имя сообщения"},
    {u"ChangeMessageNameMessageStr", &ChangeMessageNameMessageStr, "Name Message:"},
    {u"ChangeMessageOKStr", &ChangeMessageOKStr, "OK"},
    {u"ChangeMessageCancelStr", &ChangeMessageCancelStr, "Cancel"},
    {u"MainFileStr", &MainFileStr, "File"},
    {u"MainManadgerCategoresStr", &MainManadgerCategoresStr, "Manadger Categores..."},
    {u"MainManadgerBooksStr", &MainManadgerBooksStr, "Manadger Books..."},
    {u"MainNewRecordStr", &MainNewRecordStr, "Новая запись..."},
    {u"MainSaveStr", &MainSaveStr, "Save"},
    {u"MainImportStr", &MainImportStr, "Import"},
    {u"MainBookStr", &MainBookStr, "Book..."},
    {u"MainExportStr", &MainExportStr, "Export"},
    {u"MainMessagetoHtmlStr", &MainMessagetoHtmlStr, "Message to Html..."},
    {u"MainBook_Str", &MainBook_Str, "Book..."},
    {u"MainSendtoMailStr", &MainSendtoMailStr, "Send to Mail..."},
    {u"MainPageSetupStr", &MainPageSetupStr, "Page Setup..."},
    {u"MainPrintStr", &MainPrintStr, "Print..."},
    {u"MainPreviewStr", &MainPreviewStr, "Preview..."},
    {u"MainExitStr", &MainExitStr, "Exit"},
    {u"MainEditStr", &MainEditStr, "Edit"},
    {u"MainUndoStr", &MainUndoStr, "Undo"},
    {u"MainRedoStr", &MainRedoStr, "Redo"},
    {u"MainCutStr", &MainCutStr, "Cut"},
    {u"MainCopyStr", &MainCopyStr, "Copy"},
    {u"MainPasteStr", &MainPasteStr, "Paste"},
    {u"MainSelectAllStr", &MainSelectAllStr, "Select All"},
    {u"MainGlobalFindStr", &MainGlobalFindStr, "Global Find..."},
    {u"MainViewStr", &MainViewStr, "View"},
    {u"MainEditRecordStr", &MainEditRecordStr, "Edit Record"},
    {u"MainLanguageStr", &MainLanguageStr, "Language"},
    {u"MainSortMessageByStr", &MainSortMessageByStr, "Sort Message by"},
    {u"MainNameStr", &MainNameStr, "Name"},
    {u"MainTimeCreateStr", &MainTimeCreateStr, "Time Create"},
    {u"MainTimeChangeStr", &MainTimeChangeStr, "Time Change"},
    {u"MainPassageStr", &MainPassageStr, "Переход"},
    {u"MainNextStr", &MainNextStr, "Next"},
    {u"MainBackStr", &MainBackStr, "Back"},
    {u"MainHidePanelStr", &MainHidePanelStr, "Прятать панель инструментов"},
    {u"MainTimeHidePanelStr", &MainTimeHidePanelStr, "Задержка исчезания панели"},
    {u"MainTrainingStr", &MainTrainingStr, "Обучение"},
    {u"MainTextStr", &MainTextStr, "Text"},
    {u"MainFontStr", &MainFontStr, "Font"},
    {u"MainListStr", &MainListStr, "List"},
    {u"MainNumberListStr", &MainNumberListStr, "Number List"},
    {u"MainBoldStr", &MainBoldStr, "Bold"},
    {u"MainIStr", &MainIStr, "I"},
    {u"MainUStr", &MainUStr, "U"},
    {u"MainAlignLeftStr", &MainAlignLeftStr, "Align Left"},
    {u"MainAlignCenterStr", &MainAlignCenterStr, "Align Center"},
    {u"MainAlignRightStr", &MainAlignRightStr, "Align Right"},
    {u"MainPasteImageStr", &MainPasteImageStr, "Paste Image..."},
    {u"MainPasteHyperlinkStr", &MainPasteHyperlinkStr, "Paste Hyperlink..."},
    {u"MainFindInMessageStr", &MainFindInMessageStr, "Find in Message..."},
    {u"MainBooksStr", &MainBooksStr, "BooksS"},
    {u"MainHelpStr", &MainHelpStr, "Help"},
    {u"MainDovrelHelpStr", &MainDovrelHelpStr, "Dovrel Help"},
    {u"MainOurProductStr", &MainOurProductStr, "Our Product"},
    {u"MainAboutStr", &MainAboutStr, "About..."},
    {u"MainHomeStr", &MainHomeStr, "На первую страницу дневника"},
    {u"EditBookStr", &EditBookStr, "Изменить свойства книги"},
    {u"EditBookCaptionBookStr", &EditBookCaptionBookStr, "Caption Book:"},
    {u"EditBookDescriptionStr", &EditBookDescriptionStr, "Description:"},
    {u"EditBookChangeStr", &EditBookChangeStr, "Change"},
    {u"EditBookCancelStr", &EditBookCancelStr, "Cancel"},
    {u"EditBookDirectoryExportStr", &EditBookDirectoryExportStr, "Выберите директорию для экспорта книги"},
    {u"EditBookDirectoryImportStr", &EditBookDirectoryImportStr, "Папку \"книга\" для импорта"},
    {u"FindTextStr", &FindTextStr, "Искать в сообщениях"},
    {u"FindTextNameMessageStr", &FindTextNameMessageStr, "Название сообщение:"},
    {u"FindTextTextInMessageStr", &FindTextTextInMessageStr, "Текст в сообщении:"},
    {u"FindTextRegisterStr", &FindTextRegisterStr, "С учетом регистра (в сообщениях)"},
    {u"FindTextWhereSearchStr", &FindTextWhereSearchStr, "Где искать?"},
    {u"FindTextSearchCurrentCategoryStr", &FindTextSearchCurrentCategoryStr, "В данной категории или в найденных сообщениях"},
    {u"FindTextAllCategoryStr", &FindTextAllCategoryStr, "Во всех категориях текущей книги"},
    {u"FindTextMoreStr", &FindTextMoreStr, "More >>"},
    {u"FindTextSmallerStr", &FindTextSmallerStr, "Smaller <<"},
    {u"FindTextFindStr", &FindTextFindStr, "Find"},
    {u"FindTextCancleStr", &FindTextCancleStr, "Отмена"},
    {u"FindTextWhenLastChStr", &FindTextWhenLastChStr, "Когда были произведены последние изменения?"},
    {u"FindTextItIsNotKnownStr", &FindTextItIsNotKnownStr, "Дата последних изменений неизвестна"},
    {u"FindTextLastWeekStr", &FindTextLastWeekStr, "На прошлой неделе"},
    {u"FindTextLastMonthStr", &FindTextLastMonthStr, "В прошедшем месяце"},
    {u"FindTextLastYearStr", &FindTextLastYearStr, "В прошедшем году"},
    {u"FindTextSetRangStr", &FindTextSetRangStr, "Указать диапазон"},
    {u"FindTextChangedStr", &FindTextChangedStr, "Изменено"},
    {u"FindTextCreateStr", &FindTextCreateStr, "Создано"},
    {u"FindTextCStr", &FindTextCStr, "c"},
    {u"FindTextToStr", &FindTextToStr, "По"},
    {u"ManagerBooksStr", &ManagerBooksStr, "Менеджер книг"},
    {u"ManagerBooksBooksStr", &ManagerBooksBooksStr, "Books:"},
    {u"ManagerBooksDescriptionStr", &ManagerBooksDescriptionStr, "Description:"},
    {u"ManagerBooksNewStr", &ManagerBooksNewStr, "New..."},
    {u"ManagerBooksEditStr", &ManagerBooksEditStr, "Edit..."},
    {u"ManagerBooksDeleteStr", &ManagerBooksDeleteStr, "Delete"},
    {u"ManagerBooksExportStr", &ManagerBooksExportStr, "Export..."},
    {u"ManagerBooksImportStr", &ManagerBooksImportStr, "Import..."},
    {u"ManagerBooksOKStr", &ManagerBooksOKStr, "OK"},
    {u"MoveMessageStr", &MoveMessageStr, "Перемещение сообщения"},
    {u"MoveMessageNameMessageStr", &MoveMessageNameMessageStr, "Название сообщения:"},
    {u"MoveMessageDataCreateStr", &MoveMessageDataCreateStr, "Дата создания:"},
    {u"MoveMessageDataChStr", &MoveMessageDataChStr, "Дата изменения:"},
    {u"MoveMessageCategoryStr", &MoveMessageCategoryStr, "Каегория:"},
    {u"MoveMessageMoveToStr", &MoveMessageMoveToStr, "Переместить в:"},
    {u"MoveMessageOKStr", &MoveMessageOKStr, "OK"},
    {u"MoveMessageCancelStr", &MoveMessageCancelStr, "Cancel"},
    {u"NewBookStr", &NewBookStr, "Создание новой книги"},
    {u"NewBookCaptionBookStr", &NewBookCaptionBookStr, "Caption Book:"},
    {u"NewBookDescriptionStr", &NewBookDescriptionStr, "Description"},
    {u"NewBookAddStr", &NewBookAddStr, "Add"},
    {u"NewBookCancelStr", &NewBookCancelStr, "Cancel"},
    {u"NewCategoryStr", &NewCategoryStr, "Создание новой категории"},
    {u"NewCategoryCaptionStr", &NewCategoryCaptionStr, "Caption:"},
    {u"NewCategoryColorStr", &NewCategoryColorStr, "Color:"},
    {u"NewCategoryEditStr", &NewCategoryEditStr, "Edit..."},
    {u"NewCategoryDescriptionStr", &NewCategoryDescriptionStr, "Description:"},
    {u"NewCategoryAddStr", &NewCategoryAddStr, "Add"},
    {u"NewCategoryCancelStr", &NewCategoryCancelStr, "Cancel"},
    {u"FormNewRecordStr", &FormNewRecordStr, "Создание новой категории"},
    {u"FormNewRecordNameMessageStr", &FormNewRecordNameMessageStr, "Name Message:"},
    {u"FormNewRecordOKStr", &FormNewRecordOKStr, "OK"},
    {u"FormNewRecordCancelStr", &FormNewRecordCancelStr, "Cancel"},
    {u"FormHelpStr", &FormHelpStr, "Больше не обучать"},
    {u"FormHelpExitStr", &FormHelpExitStr, "Выход"},
    {u"AboutOKStr", &AboutOKStr, "OK"},
};

// Same row layout and the same rule for its count, with AddedInterfaceTextCount for these ten
// rows. The table is separate because loading treats it differently: a key missing from the
// language falls back to the default given here. Moving a row to the other table changes what
// happens when its key is missing.
const InterfaceText AddedInterfaceTextTable[AddedInterfaceTextCount] = {
    {u"DExportIntoItselfStr", &DExportIntoItselfStr, "Книгу нельзя экспортировать в её собственную папку или в папку внутри неё. Выберите другую папку."},
    {u"DExportIncompleteStr", &DExportIncompleteStr, "Не удалось полностью скопировать книгу в выбранную папку. Проверьте, что в эту папку можно записывать и что на диске достаточно места."},
    {u"DEditedNoteGoneStr", &DEditedNoteGoneStr, "Редактируемая запись больше не открыта, поэтому она не сохранена."},
    {u"DBookFullStr", &DBookFullStr, "Книга заполнена: в неё больше не помещаются записи и рисунки. Это изменение не сохранено. Удалите ненужные записи или продолжите работу в новой книге."},
    {u"DSaveAsFailedStr", &DSaveAsFailedStr, "Не удалось сохранить страницу в файл %1."},
    {u"DSaveAsPicturesLostStr", &DSaveAsPicturesLostStr, "Страница сохранена в файл %1, но %2 из её рисунков не удалось сохранить вместе с ней."},
    {u"NSaveAsStr", &NSaveAsStr, "Сохранение страницы"},
    {u"SaveAsStr", &SaveAsStr, "Сохранить как"},
    {u"SaveAsHtmlFilesStr", &SaveAsHtmlFilesStr, "Файлы HTML"},
    {u"SaveAsAllFilesStr", &SaveAsAllFilesStr, "Все файлы"},
};

// Replaces %1 to %9 by the first to ninth value in one pass from left to right. Inserted values
// are not scanned again, so a file name that contains "%2" stays as it is. With "Файл %1, %2" and
// the values "a.htm" and "3" the result is "Файл a.htm, 3". A place may occur more than once or
// not at all, and there is no escape: "%%1" gives a percent sign followed by the first value.
std::string FillText(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    // Just a starting size; the result grows past it when the values are longer than their places.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test comes before text[i + 1] is read, so a percent sign at the very end is
        // copied as an ordinary character. One digit is taken: "%12" means value 1 followed by the
        // character 2. "%0" is not a place.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // Places count from 1 and the vector from 0, so '1' gives index 0 and '9' gives index
            // 8.
            const size_t index = static_cast<size_t>(text[i + 1] - '1');
            // A place without a value stays readable in the output: with one value, "%2" fails
            // this test, its percent sign is copied below and the digit follows in the next round.
            if (index < values.size()) {
                out += values[index];
                // Steps over the digit, while the loop's own increment steps over the percent
                // sign. Without it the digit would be printed after the value.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Overwrites every text in both tables, so a call after a language has been loaded brings all the
// built-in wording back. It writes through the row pointers, so the strings must already be
// constructed.
void SetDefaultInterfaceTexts() {
    for (const InterfaceText& entry : InterfaceTextTable) *entry.text = entry.builtInDefault;
    for (const InterfaceText& entry : AddedInterfaceTextTable) *entry.text = entry.builtInDefault;
}

namespace {

// Gives every text its default at start-up, right after the texts are built.
struct DefaultsAtStart {
    // Runs as a side effect of building defaultsAtStart. Objects of one source file are built from
    // top to bottom, so this has to stay below the strings and both tables; placed above them it
    // would assign to strings that do not exist yet.
    DefaultsAtStart() { SetDefaultInterfaceTexts(); }
} const defaultsAtStart;

}  // namespace

// Replaces the texts in place, one by one. If a lookup throws halfway, the rows already visited
// hold the new language and the rest keep the old one.
void LoadInterfaceTexts(const Localization& language) {
    // Takes whatever Get returns for the key; unlike the loop below, this one does not turn to
    // builtInDefault itself.
    for (const InterfaceText& entry : InterfaceTextTable) *entry.text = language.Get(entry.key);
    for (const InterfaceText& entry : AddedInterfaceTextTable) {
        // Find writes straight into the global and reports whether it had the key. On false the
        // default is assigned explicitly, so that wording from a language loaded earlier cannot
        // remain among the new texts.
        if (!language.Find(entry.key, *entry.text)) *entry.text = entry.builtInDefault;
    }
}
