// Tests of the interface texts: every key and built-in default, the order the
// language application fills them, replacing them from a language file, and
// the program-wide objects built with them.
#include "primary/Application/Languages/InterfaceTexts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "secondary/XFunc/XFunc.h"

namespace {

// Every key in the order the language application fills them, with its
// built-in default as the program has always shipped it (typos included).
// nullptr: a teaching hint whose wording is ours; it only has to be there.
const struct {
    // Plain char, whereas the table under test holds its keys as char16_t, so Narrow converts
    // those before the two are compared.
    const char* key;
    // Compared by content with EXPECT_STREQ, so a changed space, newline or corrected typo in the
    // program's text fails the test. With nullptr the test takes its other branch and checks only
    // length and script.
    const char* builtInDefault;
} Expected[] = {
    {"OurPropositionStr", "Our Products"},
    {"SecondRemoveMessageStr", "Удалить сообщение"},
    {"SecondMessageCreatedStr", "Дата создания: "},
    {"SecondMessageChangeStr", "Дата изменения: "},
    {"SecondRenameMessageStr", "Переименовать сообщение"},
    {"SecondMoveMessageStr", "Переместить сообщение в другую категорию"},
    {"PassageToCategoryStr", "Переход в категорию: "},
    {"PassageToMessageStr", "Переход в сообщение: "},
    {"PassageToBookStr", "Переход к началу книги: "},
    {"PassageNotStr", "Конец истории"},
    {"TextSearchResulStr", "Результат поиска:"},
    {"TextNoSearchResulStr", "Извиние, но по вашему запросу ничего не было найдено. Попробуйте задать более мягкие условия поиска."},
    {"ReturnResulStr", "К результату поиска"},
    {"NListNoMessageStr", "Пустая категория"},
    {"DListNoMessageStr", nullptr},
    {"NListMessageStr", "Список сообщений"},
    {"DListMessageStr", nullptr},
    {"NViewMessageStr", "Просмотр сообщения"},
    {"DViewMessageStr", nullptr},
    {"NEditMessageStr", "Режим редактирования"},
    {"DEditMessageStr", nullptr},
    {"NWindowFindStr", "Окно поиска"},
    {"DWindowFindStr", nullptr},
    {"NAddedMessageStr", "Новое сообщение"},
    {"DAddedMessageStr", nullptr},
    {"NWindowStartStr", "Первый запуск"},
    {"DWindowStartStr", nullptr},
    {"NWindowCategoryStr", "Окно менеджера категорий"},
    {"DWindowCategoryStr", nullptr},
    {"NWindowsMBookStr", "Окно менеджера книг"},
    {"DWindowsMBookStr", nullptr},
    {"NBookErrorStr", "Ошибка"},
    {"DBookErrorStr", "Неверный формат книги. Возможно вы указали не верную книгу"},
    {"DNotBookStr", "Не найдено книги поэтому вернуться невозможно"},
    {"NNotBookStr", "Невозможно перейти"},
    {"DErrorBeackOrNextStr", "Невозможно перейти на запись в истории, так как она устарела"},
    {"NErrorBeackOrNextStr", "Ошибка в истории"},
    {"DWarningGlobalSearchStr", "Внимание! При использовании данной опции в случае наличия большого количества сообщений в книге может потребоватся много ресурсов вашего компьютера. А также это может занять определенное время."},
    {"NWarningGlobalSearchStr", "К результату поиска"},
    {"DDontDeleteStr", "Возникла ошибка при удалении книги. Возможно вы сейчас находитесь в этой книге. Если это так, тогда перейдите в другую книге и повторите попытку еще раз"},
    {"NDontDeleteStr", "Ошибка при удалении книги"},
    {"DDeleteBookStr", "Вы уверены, что хотите удалть данную книгу?\n Все категорри с сообщениями в данной книге будут безвозратно удалены!"},
    {"NDeleteBookStr", "Удаление категории"},
    {"DNoCategoresStr", nullptr},
    {"NNoCategoresStr", "Нет категорий"},
    {"DNoBooksExitStr", "Не было добавленно ни одной книги. Прогамма будет завершена."},
    {"NNoBooksExitStr", "Отсутствие книг"},
    {"DNoBooksStr", "Для работы с программой необходима хотя бы одна книга.\n Пожалуйста, создайте ее."},
    {"NNoBooksStr", "Отсутствие книг"},
    {"DEmptyNameMessageStr", "Название сообщения не может быть пустым"},
    {"NEmptyNameMessageStr", "Ошибка в названии сообщения"},
    {"NSysErrorStr", "Неизвестная ошибка"},
    {"DSysErrorStr", "Невозможно создать книгу"},
    {"DEmptyCaptionStr", "Заголовок не может быть пустым"},
    {"NEmptyCaptionStr", "Пустой заголовок"},
    {"NRemCategoryStr", "Удаление категории"},
    {"DRemCategoryStr", "Вы уверены, что хоите удалить категорию? Все сообщения будут удалены!"},
    {"DSameDirStr", "Проект с таким именем уже существует, переписать его?"},
    {"NSameDirStr", "Экспорт пректа"},
    {"DNonFoundBookStr", "Книга, которая была открыта в последний раз не была найдена, но была найдена другая книга, поэтому автоматически будет открыта именно эта книга. После чего вы будете иметь возможность выбрать необходимую вам книгу."},
    {"NNonFoundBookStr", "Не обнаружена книга"},
    {"NotRecordsStr", "Данная категория не имеет записей"},
    {"DFileChangedlStr", "Данная запись была изменена. Хотите ли вы его сохранить?"},
    {"NFileChangedlStr", "Изменение записи"},
    {"DDelMessageStr", "Вы уверены что хотите удалить данное сообщение: "},
    {"NDelMessageStr", "Удаление сообщения"},
    {"millSecStr", "млс"},
    {"InEditMessageStr", "Вы вошли в режим редактирования"},
    {"OutEditMessageStr", "Вы вышли из режима редактированя"},
    {"ManagerCategoryStr", "Менеджер категорий"},
    {"ListCategoryStr", "List Category:"},
    {"DescriptionCategoryStr", "Description:"},
    {"ButtonCategoryAddStr", "Add..."},
    {"ButtonCategoryEditStr", "Edit..."},
    {"ButtonCategoryRemoveStr", "Remove"},
    {"MCategoryOKStr", "OK"},
    {"ButtonHelpStr", "Help"},
    {"CategoryColorStr", "Color"},
    {"CategoryCaptionStr", "Caption"},
    {"EditCategoryStr", "Изменение категории"},
    {"EditCategoryCaptionStr", "Caption:"},
    {"EditCategoryColorStr", "Color:"},
    {"EditCategoryEditStr", "Edit..."},
    {"EditCategoryDescriptionStr", "Description:"},
    {"EditCategoryChangeStr", "Change"},
    {"EditCategoryCancleStr", "Cancle"},
    {"ChangeMessageStr", "Изменить имя сообщения"},
    {"ChangeMessageNameMessageStr", "Name Message:"},
    {"ChangeMessageOKStr", "OK"},
    {"ChangeMessageCancelStr", "Cancel"},
    {"MainFileStr", "File"},
    {"MainManadgerCategoresStr", "Manadger Categores..."},
    {"MainManadgerBooksStr", "Manadger Books..."},
    {"MainNewRecordStr", "Новая запись..."},
    {"MainSaveStr", "Save"},
    {"MainImportStr", "Import"},
    {"MainBookStr", "Book..."},
    {"MainExportStr", "Export"},
    {"MainMessagetoHtmlStr", "Message to Html..."},
    {"MainBook_Str", "Book..."},
    {"MainSendtoMailStr", "Send to Mail..."},
    {"MainPageSetupStr", "Page Setup..."},
    {"MainPrintStr", "Print..."},
    {"MainPreviewStr", "Preview..."},
    {"MainExitStr", "Exit"},
    {"MainEditStr", "Edit"},
    {"MainUndoStr", "Undo"},
    {"MainRedoStr", "Redo"},
    {"MainCutStr", "Cut"},
    {"MainCopyStr", "Copy"},
    {"MainPasteStr", "Paste"},
    {"MainSelectAllStr", "Select All"},
    {"MainGlobalFindStr", "Global Find..."},
    {"MainViewStr", "View"},
    {"MainEditRecordStr", "Edit Record"},
    {"MainLanguageStr", "Language"},
    {"MainSortMessageByStr", "Sort Message by"},
    {"MainNameStr", "Name"},
    {"MainTimeCreateStr", "Time Create"},
    {"MainTimeChangeStr", "Time Change"},
    {"MainPassageStr", "Переход"},
    {"MainNextStr", "Next"},
    {"MainBackStr", "Back"},
    {"MainHidePanelStr", "Прятать панель инструментов"},
    {"MainTimeHidePanelStr", "Задержка исчезания панели"},
    {"MainTrainingStr", "Обучение"},
    {"MainTextStr", "Text"},
    {"MainFontStr", "Font"},
    {"MainListStr", "List"},
    {"MainNumberListStr", "Number List"},
    {"MainBoldStr", "Bold"},
    {"MainIStr", "I"},
    {"MainUStr", "U"},
    {"MainAlignLeftStr", "Align Left"},
    {"MainAlignCenterStr", "Align Center"},
    {"MainAlignRightStr", "Align Right"},
    {"MainPasteImageStr", "Paste Image..."},
    {"MainPasteHyperlinkStr", "Paste Hyperlink..."},
    {"MainFindInMessageStr", "Find in Message..."},
    {"MainBooksStr", "BooksS"},
    {"MainHelpStr", "Help"},
    {"MainDovrelHelpStr", "Dovrel Help"},
    {"MainOurProductStr", "Our Product"},
    {"MainAboutStr", "About..."},
    {"MainHomeStr", "На первую страницу дневника"},
    {"EditBookStr", "Изменить свойства книги"},
    {"EditBookCaptionBookStr", "Caption Book:"},
    {"EditBookDescriptionStr", "Description:"},
    {"EditBookChangeStr", "Change"},
    {"EditBookCancelStr", "Cancel"},
    {"EditBookDirectoryExportStr", "Выберите директорию для экспорта книги"},
    {"EditBookDirectoryImportStr", "Папку \"книга\" для импорта"},
    {"FindTextStr", "Искать в сообщениях"},
    {"FindTextNameMessageStr", "Название сообщение:"},
    {"FindTextTextInMessageStr", "Текст в сообщении:"},
    {"FindTextRegisterStr", "С учетом регистра (в сообщениях)"},
    {"FindTextWhereSearchStr", "Где искать?"},
    {"FindTextSearchCurrentCategoryStr", "В данной категории или в найденных сообщениях"},
    {"FindTextAllCategoryStr", "Во всех категориях текущей книги"},
    {"FindTextMoreStr", "More >>"},
    {"FindTextSmallerStr", "Smaller <<"},
    {"FindTextFindStr", "Find"},
    {"FindTextCancleStr", "Отмена"},
    {"FindTextWhenLastChStr", "Когда были произведены последние изменения?"},
    {"FindTextItIsNotKnownStr", "Дата последних изменений неизвестна"},
    {"FindTextLastWeekStr", "На прошлой неделе"},
    {"FindTextLastMonthStr", "В прошедшем месяце"},
    {"FindTextLastYearStr", "В прошедшем году"},
    {"FindTextSetRangStr", "Указать диапазон"},
    {"FindTextChangedStr", "Изменено"},
    {"FindTextCreateStr", "Создано"},
    {"FindTextCStr", "c"},
    {"FindTextToStr", "По"},
    {"ManagerBooksStr", "Менеджер книг"},
    {"ManagerBooksBooksStr", "Books:"},
    {"ManagerBooksDescriptionStr", "Description:"},
    {"ManagerBooksNewStr", "New..."},
    {"ManagerBooksEditStr", "Edit..."},
    {"ManagerBooksDeleteStr", "Delete"},
    {"ManagerBooksExportStr", "Export..."},
    {"ManagerBooksImportStr", "Import..."},
    {"ManagerBooksOKStr", "OK"},
    {"MoveMessageStr", "Перемещение сообщения"},
    {"MoveMessageNameMessageStr", "Название сообщения:"},
    {"MoveMessageDataCreateStr", "Дата создания:"},
    {"MoveMessageDataChStr", "Дата изменения:"},
    {"MoveMessageCategoryStr", "Каегория:"},
    {"MoveMessageMoveToStr", "Переместить в:"},
    {"MoveMessageOKStr", "OK"},
    {"MoveMessageCancelStr", "Cancel"},
    {"NewBookStr", "Создание новой книги"},
    {"NewBookCaptionBookStr", "Caption Book:"},
    {"NewBookDescriptionStr", "Description"},
    {"NewBookAddStr", "Add"},
    {"NewBookCancelStr", "Cancel"},
    {"NewCategoryStr", "Создание новой категории"},
    {"NewCategoryCaptionStr", "Caption:"},
    {"NewCategoryColorStr", "Color:"},
    {"NewCategoryEditStr", "Edit..."},
    {"NewCategoryDescriptionStr", "Description:"},
    {"NewCategoryAddStr", "Add"},
    {"NewCategoryCancelStr", "Cancel"},
    {"FormNewRecordStr", "Создание новой категории"},
    {"FormNewRecordNameMessageStr", "Name Message:"},
    {"FormNewRecordOKStr", "OK"},
    {"FormNewRecordCancelStr", "Cancel"},
    {"FormHelpStr", "Больше не обучать"},
    {"FormHelpExitStr", "Выход"},
    {"AboutOKStr", "OK"},
};

// Turns a UTF-16 key into a std::string that can be compared and printed. Code units from 0x80 up
// become '?', so a Cyrillic С (0x0421) typed in place of a Latin C gives '?' and no longer matches
// the expected key instead of passing by its looks. The loop runs to the terminating zero, so key
// must not be null.
std::string Narrow(const char16_t* key) {
    std::string out;
    for (; *key; ++key) out += static_cast<char>(*key < 0x80 ? *key : '?');
    return out;
}

// Gives each test its own temporary folder for language files and puts the interface texts back to
// their defaults afterwards. Those texts are program-wide variables, so what one test loads would
// otherwise be seen by the next. Tests write a .loc file with the helpers, read it through a
// Localization built on the same folder, and pass that to LoadInterfaceTexts.
class InterfaceTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a string literal.
        char pattern[] = "/tmp/interfacetexts-XXXXXX";
        // A fatal check: if the folder can't be created, SetUp returns here and the test body
        // doesn't run, so no test writes files under an empty path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash is needed because WriteLanguageFile joins folder and file name by
        // plain concatenation.
        folder = std::string(pattern) + "/";
        ProgramFolder = folder;
    }
    void TearDown() override {
        // Several tests expect the defaults at their start and don't set them themselves. Without
        // this reset their result would depend on which test ran before.
        SetDefaultInterfaceTexts();
        std::filesystem::remove_all(folder);
    }
    // A language file whose value of each key is "<key>=" + suffix, leaving
    // out the key at index skip.
    void WriteLanguage(const std::string& name, const std::string& suffix, size_t skip) {
        // Each key gives two lines, the key and then its value, both ended by CR LF. With suffix
        // "old", MainFileStr becomes "MainFileStr", then "MainFileStr=old". Because the value
        // repeats the key, a text filled from a neighbouring key shows up as a mismatch.
        std::u16string text;
        for (size_t i = 0; i < InterfaceTextCount; ++i) {
            // A skip equal to InterfaceTextCount is never reached by i, which is how callers ask
            // for a file with no key left out.
            if (i == skip) continue;
            const std::u16string key = InterfaceTextTable[i].key;
            text += key + u"\r\n" + key + u"=" + AnsiToWide(suffix) + u"\r\n";
        }
        WriteLanguageFile(name, text);
    }
    // folder + name + ".loc": the byte-order mark, then text in UTF-16LE.
    void WriteLanguageFile(const std::string& name, const std::u16string& text) {
        // Binary mode keeps the bytes as written. In text mode a platform that translates line
        // ends would insert extra bytes and shift the two-byte units after them. The stream closes
        // when the method returns, so the file is complete before a test loads it.
        std::ofstream out(folder + name + ".loc", std::ios::binary);
        for (char16_t u : u"\xFEFF" + text) {
            // Low byte first, then high byte: the mark 0xFEFF goes out as FF FE, and Ж (0x0416) as
            // 16 04. The mask and the shift keep the result independent of the byte order of the
            // machine running the test.
            out.put(static_cast<char>(u & 0xFF));
            out.put(static_cast<char>(u >> 8));
        }
    }

    // Path of this test's folder including the final slash; also what the tests hand to
    // Localization.
    std::string folder;
};

// The fixture resets only the interface texts, not the history, position or language lists checked
// here. A test that changes one of those must restore it, or this test starts to depend on the
// order of running.
TEST_F(InterfaceTextsTest, ProgramWideObjectsStartEmpty) {
    EXPECT_EQ(NavigationHistory.Count(), 0u);
    // With nothing recorded there is no valid index, so the current position is -1 and not 0,
    // which would name a first entry.
    EXPECT_EQ(NavigationHistory.Current(), -1);
    EXPECT_FALSE(NavigationHistory.CanGoBack());
    EXPECT_FALSE(NavigationHistory.CanGoForward());
    EXPECT_EQ(CurrentPosition.title.ToStdString(), "");
    EXPECT_EQ(CurrentPosition.bookFolder, "");
    EXPECT_EQ(RecordHistory, 1);
    EXPECT_EQ(CurrentLanguage, "");
    EXPECT_TRUE(LanguageNames.empty());
    EXPECT_TRUE(LanguageItems.empty());
}

TEST_F(InterfaceTextsTest, EveryKeyAndDefaultInFillingOrder) {
    // Both counts are fatal checks because the loop below indexes Expected with the table's own
    // count; a longer table would read past its end. Adding a key to the table therefore means
    // adding a row to Expected at the same position and raising both numbers.
    ASSERT_EQ(sizeof(Expected) / sizeof(Expected[0]), 209u);
    ASSERT_EQ(InterfaceTextCount, 209u);
    std::set<std::string> keys;
    // Holds addresses, not contents. Equal wording is normal, for example several buttons read
    // "Cancel", but two keys pointing at one variable would let the later key overwrite what the
    // earlier one loaded.
    std::set<const std::string*> texts;
    for (size_t i = 0; i < InterfaceTextCount; ++i) {
        const InterfaceText& entry = InterfaceTextTable[i];
        const std::string key = Narrow(entry.key);
        SCOPED_TRACE(key);
        // Position matters as well as presence: LoadInterfaceTexts stops at the first required key
        // it can't find, so the order decides which texts have already changed by then. The check
        // isn't fatal, so one run reports each key out of place.
        EXPECT_EQ(key, Expected[i].key) << "position " << i;
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
        EXPECT_TRUE(texts.insert(entry.text).second) << "two keys share one text";
        EXPECT_EQ(key.substr(key.size() - 3), "Str");
        if (Expected[i].builtInDefault != nullptr) {
            EXPECT_STREQ(entry.builtInDefault, Expected[i].builtInDefault);
        } else {
            // Teaching hints: a Russian text of some length.
            EXPECT_GT(std::strlen(entry.builtInDefault), 60u);
            // Decoded to UTF-16 first so that the range test sees whole letters and not the bytes
            // of an encoding. 0x0410 to 0x044F runs from А to я, and a single letter in that range
            // is enough.
            const std::u16string wide = AnsiToWide(entry.builtInDefault);
            EXPECT_TRUE(std::any_of(wide.begin(), wide.end(),
                                    [](char16_t c) { return c >= 0x0410 && c <= 0x044F; }));
        }
        // At start every text holds its default.
        EXPECT_EQ(*entry.text, entry.builtInDefault);
    }
}

// The other tests reach the texts through the table's pointers. This one goes through the
// variables themselves, to show that both lead to the same strings.
TEST_F(InterfaceTextsTest, NamedTextsAreTheTableEntries) {
    // A few texts read directly by name, as the windows read them.
    EXPECT_EQ(DDelMessageStr, "Вы уверены что хотите удалить данное сообщение: ");
    EXPECT_EQ(DDeleteBookStr,
              "Вы уверены, что хотите удалть данную книгу?\n"
              " Все категорри с сообщениями в данной книге будут безвозратно удалены!");
    EXPECT_EQ(PassageToMessageStr, "Переход в сообщение: ");
    EXPECT_EQ(millSecStr, "млс");
    EXPECT_EQ(FindTextCStr, "c");
    EXPECT_EQ(MainBooksStr, "BooksS");
    EXPECT_EQ(EditBookDirectoryImportStr, "Папку \"книга\" для импорта");
    // Compares addresses at both ends of the table. Together with the checked order, this ties the
    // first and last keys to their own variables even if the contents happened to match.
    EXPECT_EQ(InterfaceTextTable[0].text, &OurPropositionStr);
    EXPECT_EQ(InterfaceTextTable[InterfaceTextCount - 1].text, &AboutOKStr);
}

TEST_F(InterfaceTextsTest, LoadReplacesEveryTextAndDefaultsComeBack) {
    // The suffix is a letter outside ASCII on purpose: it's widened for the file and has to come
    // back as the same bytes after loading. An ASCII suffix would pass even if the conversion were
    // wrong.
    WriteLanguage("Test", "ü", InterfaceTextCount);
    Localization language(folder);
    // Load takes the bare name, without folder or ".loc", and has to come before
    // LoadInterfaceTexts, which reads the values from this object.
    language.Load("Test");
    LoadInterfaceTexts(language);
    for (const InterfaceText& entry : InterfaceTextTable) {
        EXPECT_EQ(*entry.text, Narrow(entry.key) + "=ü");
    }
    EXPECT_EQ(MainFileStr, "MainFileStr=ü");

    // Run on texts that have just been checked to be replaced, so the loop below shows that the
    // defaults are really written back.
    SetDefaultInterfaceTexts();
    for (const InterfaceText& entry : InterfaceTextTable) EXPECT_EQ(*entry.text, entry.builtInDefault);
}

// Loading isn't all or nothing. With index 100 left out, entries 0 to 99 hold the new values,
// while 100 to 208 keep their defaults even though the file has values for 101 onwards. Code that
// catches the failure is left with a mix of two languages until it loads or resets the texts
// again.
TEST_F(InterfaceTextsTest, MissingKeyStopsPartWayInKeyOrder) {
    const size_t missing = 100;
    WriteLanguage("Partial", "new", missing);
    Localization language(folder);
    language.Load("Partial");
    // Written out instead of using EXPECT_THROW because the message is checked too. The thrown
    // value is a plain const char*, so a handler for std::exception wouldn't catch it.
    try {
        LoadInterfaceTexts(language);
        // Reached only if nothing was thrown; FAIL also leaves the test, so the loop below doesn't
        // add a long list of follow-on failures.
        FAIL() << "a missing key must fail";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Invalid localization string taken");
    }
    for (size_t i = 0; i < InterfaceTextCount; ++i) {
        const InterfaceText& entry = InterfaceTextTable[i];
        if (i < missing) {
            EXPECT_EQ(*entry.text, Narrow(entry.key) + "=new") << i;
        } else {
            EXPECT_EQ(*entry.text, entry.builtInDefault) << i;
        }
    }
}

TEST_F(InterfaceTextsTest, AddedTextsAreOptionalInALanguageFile) {
    // Their keys follow the naming of the table and stand apart from it.
    std::set<std::string> keys;
    // Starts from the keys of the main table, so the insert below catches an added key that
    // repeats a required one as well as a repeat among the added ones.
    for (const InterfaceText& entry : InterfaceTextTable) keys.insert(Narrow(entry.key));
    for (const InterfaceText& entry : AddedInterfaceTextTable) {
        const std::string key = Narrow(entry.key);
        SCOPED_TRACE(key);
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
        // A message (D), its caption (N), or a text of the save dialog.
        EXPECT_TRUE(key[0] == 'D' || key[0] == 'N' || key.compare(0, 6, "SaveAs") == 0);
        EXPECT_EQ(key.substr(key.size() - 3), "Str");
        if (key[0] == 'D') {
            EXPECT_GT(std::strlen(entry.builtInDefault), 20u);
        }
        EXPECT_GT(std::strlen(entry.builtInDefault), 0u);
        EXPECT_EQ(*entry.text, entry.builtInDefault) << "not the default at start";
    }
    // Pins this variable to its position, so inserting an added text before it means changing this
    // index.
    EXPECT_EQ(AddedInterfaceTextTable[3].text, &DBookFullStr);

    // A language file made before the added texts: it loads, and they show their defaults.
    WriteLanguage("Older", "old", InterfaceTextCount);
    Localization older(folder);
    older.Load("Older");
    EXPECT_NO_THROW(LoadInterfaceTexts(older));
    // Shows that the load took effect; without it, the defaults checked next could also come from
    // a call that did nothing.
    EXPECT_EQ(MainFileStr, "MainFileStr=old");
    for (const InterfaceText& entry : AddedInterfaceTextTable) EXPECT_EQ(*entry.text, entry.builtInDefault);

    // A file that holds them replaces them, like every other text.
    std::u16string text;
    // The required keys all get the same value here, since they're present only to let the load
    // get as far as the added texts.
    for (const InterfaceText& entry : InterfaceTextTable) text += std::u16string(entry.key) + u"\r\nnew\r\n";
    for (const InterfaceText& entry : AddedInterfaceTextTable)
        text += std::u16string(entry.key) + u"\r\n" + entry.key + u"=новый\r\n";
    WriteLanguageFile("Newer", text);
    Localization newer(folder);
    newer.Load("Newer");
    LoadInterfaceTexts(newer);
    for (const InterfaceText& entry : AddedInterfaceTextTable) EXPECT_EQ(*entry.text, Narrow(entry.key) + "=новый");

    // Back to the older file: the defaults again, not the texts of the language before.
    LoadInterfaceTexts(older);
    for (const InterfaceText& entry : AddedInterfaceTextTable) EXPECT_EQ(*entry.text, entry.builtInDefault);

    // A file lacking one of the required keys still fails before the added texts change.
    LoadInterfaceTexts(newer);
    // Leaves out index 5, SecondMoveMessageStr. The load fails there, so the added texts keep the
    // values of the newer language, although this file has no entry for them either.
    WriteLanguage("Partial", "p", 5);
    Localization partial(folder);
    partial.Load("Partial");
    EXPECT_THROW(LoadInterfaceTexts(partial), const char*);
    EXPECT_EQ(DBookFullStr, "DBookFullStr=новый");

    // The reset covers both tables, not just the required texts; TearDown relies on that as well.
    SetDefaultInterfaceTexts();
    for (const InterfaceText& entry : AddedInterfaceTextTable) EXPECT_EQ(*entry.text, entry.builtInDefault);
}

TEST_F(InterfaceTextsTest, FillTextPutsTheValuesAtTheirMarks) {
    // Each row gives a text with marks, the values for them, and the result.
    struct Case {
        const char* text;
        // The number in a mark picks the value by position, counted from 1, not by order of
        // appearance: in "%2 of %1" with a.htm and 3, %2 takes the second value, giving "3 of
        // a.htm". This lets a translation put the values in a different order.
        std::vector<std::string> values;
        const char* expected;
    } cases[] = {
        {"saved as %1.", {"/home/a.htm"}, "saved as /home/a.htm."},
        {"%2 of %1", {"a.htm", "3"}, "3 of a.htm"},
        {"%1 and %1", {"x"}, "x and x"},
        {"100% done, %3 left", {"a"}, "100% done, %3 left"},  // no third value: the mark stays
        {"%1", {"%2 stays"}, "%2 stays"},                      // a value's marks are not filled
        {"ends in %", {"a"}, "ends in %"},
        {"", {"a"}, ""},
    };
    // The "%2 stays" row has only one value, so it shows that inserted text keeps its mark. The
    // row with "100% done" shows that a percent sign with no digit after it is ordinary text.
    for (const Case& c : cases) EXPECT_EQ(FillText(c.text, c.values), c.expected) << c.text;
}

TEST_F(InterfaceTextsTest, EmptyLanguageFileFailsAtTheFirstKey) {
    Localization language(folder);
    // No file of this name was written to the new folder. Load itself must not throw, as it stands
    // outside the EXPECT_THROW; the failure comes only when the first required key is looked up.
    language.Load("Absent");
    EXPECT_THROW(LoadInterfaceTexts(language), const char*);
    // The first text in filling order still has its default, so the failed lookup stored nothing
    // in it.
    EXPECT_EQ(OurPropositionStr, "Our Products");
}

}  // namespace
