// Tests of the files the program ships with: the settings file sys.cini and
// the language files under localization/.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/Languages/Localization.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// The path ends in a slash, so tests append relative names to it directly. It points into the
// source tree, so tests read from it and write their own output to the fixture's folder instead.
const std::string Shipped = std::string(SCRIV_SOURCE_DIR) + "/shipped/";

// Binary mode keeps CR, LF and zero bytes as they stand, which the layout and round-trip checks
// depend on. A file that can't be opened gives an empty string rather than an error, so callers
// check the size or content themselves.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The built-in default as a language file carries it: a line break becomes
// a lone CR, since a LF would end the value line.
std::string AsInFile(std::string text) {
    // Each LF is replaced one for one, so "a\nb" becomes "a\rb" and the length stays the same.
    // Text that already holds a lone CR passes through unchanged, so the helper can be applied to
    // both defaults and loaded values.
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

// Gives each test a fresh temporary folder for whatever gets written, while the shipped files are
// read in place. ProgramFolder is a global, so it has to be set before the test body loads any
// language or settings file.
class ShippedSettingsAndLanguagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/shippeddata-XXXXXX";
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a string literal. The folder name is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        ProgramFolder = folder;  // any error-log entry goes here
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

TEST_F(ShippedSettingsAndLanguagesTest, LanguageFolderHoldsOnlyLanguageFiles) {
    // Every entry of localization/ becomes an item of the language menu.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Shipped + "localization")) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        EXPECT_EQ(entry.path().extension(), ".loc") << entry.path();
        names.insert(entry.path().stem().string());
    }
    // The whole set is compared, so a third language file fails here until it is added. The other
    // tests name their languages in lists of their own and need the same addition.
    EXPECT_EQ(names, (std::set<std::string>{"English", "Russian"}));
}

TEST_F(ShippedSettingsAndLanguagesTest, LanguageFilesHaveTheFileLayout) {
    for (const char* name : {"English", "Russian"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(Shipped + "localization/" + name + ".loc");
        ASSERT_GE(bytes.size(), 2u);
        // FF FE is the byte order mark of little-endian UTF-16. The unit loop below relies on it:
        // it starts at byte 2 and reads the low byte first.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        EXPECT_EQ(bytes.size() % 2, 0u);
        EXPECT_LT(bytes.size(), Localization::MaxFileBytes);
        // Every LF unit is preceded by CR, and no line is longer than one read.
        size_t lineUnits = 0;
        // The bound i + 1 keeps the second byte of a pair inside the buffer even when the
        // even-size expectation above has failed, since that one doesn't stop the test.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            // Going through unsigned char stops bytes from 0x80 up being sign-extended. Bytes 0x24
            // 0x04 give 0x24 | 0x04 << 8 = 0x0424, a Cyrillic letter.
            const unsigned unit = static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8;
            // The count includes the line's own CR and LF, so "AB" with its line end measures 4
            // units against the limit.
            ++lineUnits;
            if (unit == 0x0A) {
                // An LF as the first unit after the mark sits at byte 2, and the look back would
                // then read the mark itself. Stopping here requires at least one real unit before
                // any LF.
                ASSERT_GE(i, 4u);
                EXPECT_EQ(bytes[i - 2], '\r') << "lone LF at byte " << i;
                EXPECT_LE(lineUnits, Localization::MaxLineUnits);
                lineUnits = 0;
            }
            EXPECT_NE(unit, 0u) << "zero unit at byte " << i;
        }
    }
}

// Every text of the program, the added ones included, with its built-in default.
std::vector<const InterfaceText*> AllTexts() {
    // The loops bind by reference so that the stored pointers lead to the table entries
    // themselves. With a copy as loop variable they would dangle once the loop moved on.
    std::vector<const InterfaceText*> all;
    for (const InterfaceText& entry : InterfaceTextTable) all.push_back(&entry);
    for (const InterfaceText& entry : AddedInterfaceTextTable) all.push_back(&entry);
    return all;
}

bool HasCyrillic(const std::string& text) {
    const std::u16string wide = AnsiToWide(text);
    // One letter in the range U+0400 to U+04FF is enough, so mixed text counts as Cyrillic and
    // empty text does not.
    return std::any_of(wide.begin(), wide.end(), [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; });
}

// The words in text made of Latin letters.
std::vector<std::string> LatinWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added blank ends a word that reaches the end of the text, which would otherwise be lost.
    // "HTML, OK" gives "HTML" and "OK". The bytes of Cyrillic letters fall outside both ranges and
    // act as separators.
    for (char c : text + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// What both languages write alike: the program's name, a format's name and the button OK.
const std::set<std::string> SameInEveryLanguage = {"OK"};
// Matched word by word and case-sensitively, whereas the set above is matched against whole
// values. A value added there also needs its Latin words here, because the Russian test checks
// words even in values it excuses from Cyrillic.
const std::set<std::string> LatinInRussian = {"Scrivalon", "HTML", "OK"};

TEST_F(ShippedSettingsAndLanguagesTest, EachLanguageFileHoldsEveryKeyOnce) {
    for (const char* name : {"English", "Russian"}) {
        SCOPED_TRACE(name);
        Localization language(Shipped + "localization");
        language.Load(name);
        // The equal count, the duplicate check and the lookup of each table key work together: a
        // key missing from the file, repeated in it or unknown to the tables shows up in one of
        // them.
        EXPECT_EQ(language.Entries().size(), InterfaceTextCount + AddedInterfaceTextCount);
        std::set<std::u16string> keys;
        for (const auto& entry : language.Entries()) EXPECT_TRUE(keys.insert(entry.first).second);
        for (const InterfaceText* entry : AllTexts()) {
            std::string value;
            EXPECT_NO_THROW(value = language.Get(entry->key)) << WideToAnsi(entry->key);
            EXPECT_FALSE(value.empty()) << WideToAnsi(entry->key);
        }
        EXPECT_NO_THROW(LoadInterfaceTexts(language));
        for (const InterfaceText& entry : AddedInterfaceTextTable)
            EXPECT_EQ(*entry.text, AsInFile(language.Get(entry.key)));
        // Loading writes into the program's global text variables. Putting the defaults back keeps
        // one language from leaking into the next round or into later tests.
        SetDefaultInterfaceTexts();
    }
}

TEST_F(ShippedSettingsAndLanguagesTest, BothFilesKeepWhatTheCodeReliesOn) {
    for (const char* name : {"English", "Russian"}) {
        Localization language(Shipped + "localization");
        language.Load(name);
        for (const InterfaceText* entry : AllTexts()) {
            const std::string def = entry->builtInDefault;
            const std::string value = language.Get(entry->key);
            SCOPED_TRACE(std::string(name) + " " + WideToAnsi(entry->key));
            // Texts that something is appended to keep their trailing blank.
            EXPECT_EQ(def.back() == ' ', value.back() == ' ') << value;
            // A message with a line break keeps it, as the lone CR a value line can hold.
            EXPECT_EQ(def.find('\n') != std::string::npos, value.find('\r') != std::string::npos);
            // Line breaks must already be lone CRs in the loaded value.
            EXPECT_EQ(value.find('\n'), std::string::npos);
            // This also covers the end of the value, so a text that keeps its trailing blank has
            // exactly one.
            EXPECT_EQ(value.find("  "), std::string::npos) << value;
        }
    }
}

TEST_F(ShippedSettingsAndLanguagesTest, RussianFileIsRussianThroughout) {
    Localization language(Shipped + "localization");
    language.Load("Russian");
    for (const InterfaceText* entry : AllTexts()) {
        const std::string value = language.Get(entry->key);
        SCOPED_TRACE(WideToAnsi(entry->key));
        // Only a value that equals a listed text as a whole is excused. "OK" passes without
        // Cyrillic, but a longer caption containing it does not.
        if (!SameInEveryLanguage.count(value)) {
            EXPECT_TRUE(HasCyrillic(value)) << value;
        }
        for (const std::string& word : LatinWords(value)) EXPECT_TRUE(LatinInRussian.count(word)) << value;
    }
    // The menu bar and the buttons a Russian desktop user knows.
    const struct {
        // Keys are looked up by exact spelling, so the odd ones in this table must stay as the
        // program's text tables have them.
        const char16_t* key;
        const char* text;
    } known[] = {
        {u"MainFileStr", "Файл"},       {u"MainEditStr", "Правка"},       {u"MainViewStr", "Вид"},
        {u"MainBooksStr", "Книги"},     {u"MainHelpStr", "Справка"},      {u"MainSaveStr", "Сохранить"},
        {u"MainExitStr", "Выход"},      {u"MainCopyStr", "Копировать"},   {u"MainPasteStr", "Вставить"},
        {u"FindTextCancleStr", "Отмена"}, {u"NewBookCancelStr", "Отмена"}, {u"EditCategoryCancleStr", "Отмена"},
        {u"NDeleteBookStr", "Удаление книги"}, {u"FindTextCStr", "с"},
    };
    for (const auto& k : known) EXPECT_EQ(language.Get(k.key), k.text) << WideToAnsi(k.key);
    // The delete-book box is not captioned as a category deletion.
    EXPECT_NE(language.Get(u"NDeleteBookStr"), language.Get(u"NRemCategoryStr"));
}

TEST_F(ShippedSettingsAndLanguagesTest, EnglishFileIsEnglishThroughout) {
    Localization language(Shipped + "localization");
    language.Load("English");
    for (const InterfaceText* entry : AllTexts()) {
        const std::string value = language.Get(entry->key);
        // A single Cyrillic letter fails the value, including one that looks the same as a Latin
        // letter on the screen.
        EXPECT_FALSE(HasCyrillic(value)) << WideToAnsi(entry->key) << ": " << value;
    }
    EXPECT_EQ(language.Get(u"MainFileStr"), "File");
    EXPECT_EQ(language.Get(u"NRemCategoryStr"), "Delete Category");
    EXPECT_EQ(language.Get(u"NDeleteBookStr"), "Delete Book");
}

TEST_F(ShippedSettingsAndLanguagesTest, NoEntryOfOneLanguageIsLeftAsTheOthers) {
    Localization english(Shipped + "localization");
    english.Load("English");
    Localization russian(Shipped + "localization");
    russian.Load("Russian");
    for (const InterfaceText* entry : AllTexts()) {
        const std::string value = english.Get(entry->key);
        // Skipped by the English value, since identical text is expected there. For the rest,
        // equality means that an entry was never translated.
        if (SameInEveryLanguage.count(value)) continue;
        EXPECT_NE(value, russian.Get(entry->key)) << WideToAnsi(entry->key);
    }
}

TEST_F(ShippedSettingsAndLanguagesTest, NoTypoOfTheOldTextsIsShipped) {
    // Misspellings the first language files carried; none may come back.
    const char* const typos[] = {"BooksS", "Manadger", "Categores", "Cancle", "удалть", "категорри",
                                 "хоите", "безвозратно", "пректа", "Прогамма", "добавленно",
                                 "Каегория", "редактированя", "Извиние", "потребоватся",
                                 "Название сообщение", "исчезания"};
    for (const char* name : {"English", "Russian"}) {
        Localization language(Shipped + "localization");
        language.Load(name);
        for (const auto& entry : language.Entries()) {
            // Only the values are searched, not the keys, so a key such as FindTextCancleStr
            // doesn't trip the check. The search is case-sensitive and also finds a misspelling
            // inside a longer word.
            const std::string value = WideToAnsi(entry.second);
            for (const char* typo : typos)
                EXPECT_EQ(value.find(typo), std::string::npos) << name << " " << WideToAnsi(entry.first);
        }
    }
}

TEST_F(ShippedSettingsAndLanguagesTest, HelpNamesMenuItemsAsEachLanguageCaptionsThem) {
    // "<b>File &gt; Export &gt; Book...</b>" in a help file: every step is a caption of its
    // language file, so the help leads to items that are there.
    for (const char* name : {"English", "Russian"}) {
        SCOPED_TRACE(name);
        Localization language(Shipped + "localization");
        language.Load(name);
        std::set<std::string> captions;
        // All values of the language are collected, not just menu captions, and steps must match
        // them exactly, including trailing dots.
        for (const auto& entry : language.Entries()) captions.insert(WideToAnsi(entry.second));
        const std::string help = ReadBytes(Shipped + "help/Help_" + name + ".htm");
        size_t paths = 0;
        for (size_t at = help.find("<b>"); at != std::string::npos; at = help.find("<b>", at + 3)) {
            const size_t end = help.find("</b>", at);
            if (end == std::string::npos) break;
            // The extra separator lets the last step be cut off like the others. "File &gt; Exit"
            // becomes "File &gt; Exit &gt; " and yields "File", then "Exit", then an empty rest
            // that ends the loop.
            std::string path = help.substr(at + 3, end - at - 3) + " &gt; ";
            // Bold text with tags inside is no menu path, nor is a single step. "Note" grows to 10
            // characters with its only separator at 4, and 4 + 6 = 10 marks it as plain emphasis.
            if (path.find("<") != std::string::npos || path.find(" &gt; ") + 6 == path.size()) continue;
            ++paths;
            for (size_t step = path.find(" &gt; "); step != std::string::npos; step = path.find(" &gt; ")) {
                EXPECT_TRUE(captions.count(path.substr(0, step))) << path.substr(0, step);
                path.erase(0, step + 6);
            }
        }
        // Without a minimum, the test would pass on a help file in which no path was recognised at
        // all.
        EXPECT_GE(paths, 20u);
    }
}

TEST_F(ShippedSettingsAndLanguagesTest, AddedTextsDefaultToTheirShippedRussian) {
    Localization language(Shipped + "localization");
    language.Load("Russian");
    for (const InterfaceText& entry : AddedInterfaceTextTable)
        EXPECT_EQ(language.Get(entry.key), AsInFile(entry.builtInDefault)) << WideToAnsi(entry.key);
}

TEST_F(ShippedSettingsAndLanguagesTest, SettingsFileHoldsEveryKeyWithFirstRunValues) {
    const std::string path = Shipped + "sys.cini";
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            // The i > 0 test comes first so that an LF at the very start fails cleanly instead of
            // reading before the buffer.
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
        }
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    // Changes stay in this object until SaveAs writes them to the temporary folder, so the shipped
    // file is not touched.
    SIniFileClass ini(path);
    // Every key the program writes must stand in the file: a missing one
    // makes the writer fail. Setting each to its own value proves it is there.
    for (const char* key : {"CURRENT_BOOK", "CURRENT LOCALIZATION", "CURRENT_HIDE_PERIOD",
                            "AUTO_HIDE_PANEL", "INTENSE_TRAINING", "START", "WIDTH", "HEIGHT"}) {
        EXPECT_NO_THROW(ini.SetString(key, ini.GetString(key))) << key;
    }
    // And every key it reads.
    std::set<std::string> keys;
    for (const auto& v : ini.Values()) EXPECT_TRUE(keys.insert(v.key).second) << v.key;
    // The set must match exactly, so a setting added to the shipped file has to be listed here
    // too. HIDE_PERIODS appears only here because the list above holds the keys the program
    // writes.
    EXPECT_EQ(keys, (std::set<std::string>{"CURRENT_BOOK", "CURRENT LOCALIZATION",
                                           "CURRENT_HIDE_PERIOD", "HIDE_PERIODS",
                                           "AUTO_HIDE_PANEL", "INTENSE_TRAINING", "START",
                                           "WIDTH", "HEIGHT"}));

    EXPECT_EQ(ini.GetString("CURRENT LOCALIZATION"), "English");
    EXPECT_TRUE(std::filesystem::is_regular_file(Shipped + "localization/" +
                                                 ini.GetString("CURRENT LOCALIZATION") + ".loc"));
    EXPECT_EQ(ini.GetInt("INTENSE_TRAINING"), 1);
    EXPECT_NE(ini.GetInt("START"), 0);
    EXPECT_EQ(ini.GetString("CURRENT_BOOK"), "");
    EXPECT_GE(ini.GetInt("WIDTH"), 450);
    EXPECT_GE(ini.GetInt("HEIGHT"), 500);

    // The list is split at blanks, so "5 10 20" would give 5, 10 and 20. The current period must
    // be one of its numbers, and zero is allowed but negative values are not.
    const std::vector<int32_t> periods = ini.GetList("HIDE_PERIODS", ' ').ToInts();
    EXPECT_GE(periods.size(), 3u);
    EXPECT_NE(std::find(periods.begin(), periods.end(), ini.GetInt("CURRENT_HIDE_PERIOD")),
              periods.end());
    for (int32_t p : periods) EXPECT_GE(p, 0);

    // Saving it back keeps every key and comment (CR LF throughout).
    ini.SaveAs(folder + "sys.cini");
    // Byte equality also shows that setting the keys to their own values above left the text as it
    // was.
    EXPECT_EQ(ReadBytes(folder + "sys.cini"), bytes);
}

}  // namespace
