// Tests of reading language files: layout, blank lines, long lines, lookups,
// and damaged or hostile files.
#include "primary/Application/Languages/Localization.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "secondary/XFunc/XFunc.h"

namespace {

// Writes each unit low byte first, whatever the byte order of the machine: U+0423 becomes 23 04.
// No byte-order mark is added here, so a test can leave it out.
std::string Bytes(const std::u16string& units) {
    std::string out;
    for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// Gives each test its own empty folder, which serves both as the language folder and as the
// ProgramFolder where errorlog.txt is looked for. Tests write a .loc file, read it through Loaded
// and compare entries, lookups or the log.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array: mkdtemp replaces the X characters in place, and the folder
        // name is then taken from it.
        char pattern[] = "/tmp/localization-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        ProgramFolder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Binary mode keeps CR, LF and zero bytes exactly as given. The stream closes on return, so
    // the file is complete before a test loads it.
    void WriteRaw(const std::string& name, const std::string& bytes) {
        std::ofstream out(folder + name + ".loc", std::ios::binary);
        out << bytes;
    }
    // A language file: byte-order mark and the text.
    void Write(const std::string& name, const std::u16string& text) {
        WriteRaw(name, "\xFF\xFE" + Bytes(text));
    }
    // Builds a new object on each call, so nothing from an earlier load can show. A missing or
    // refused file still gives an object, just one without entries.
    Localization Loaded(const std::string& name) {
        Localization loc(folder);
        loc.Load(name);
        return loc;
    }
    // Get reports a missing key by throwing a C string. An exception of another type is not caught
    // here and fails the test as well.
    static void ExpectMissing(const Localization& loc, const std::u16string& key) {
        try {
            loc.Get(key);
            ADD_FAILURE() << "key should be missing";
        } catch (const char* text) {
            EXPECT_STREQ(text, "Invalid localization string taken");
        }
    }
    // A log that was never created also gives "", because the stream then has nothing to copy.
    std::string ErrorLog() const {
        std::ifstream in(folder + "errorlog.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Ends with "/", so file names are appended directly.
    std::string folder;
};

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

TEST_F(LocalizationTest, FolderGetsATrailingSeparator) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"/opt/scriv/localization", "/opt/scriv/localization/"},
        {"/opt/scriv/localization/", "/opt/scriv/localization/"},
        {"C:\\scriv\\localization\\", "C:\\scriv\\localization\\"},
        {"", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(Localization(c.given).Folder(), c.kept);
}

TEST_F(LocalizationTest, KeyAndValueLinesMakeEntriesInFileOrder) {
    Write("Lang", u"FindTextFindStr\r\nFind\r\nFindTextCancleStr\r\nCancel\r\n");
    Localization loc = Loaded("Lang");
    EXPECT_EQ(loc.Entries(), (Entries{{u"FindTextFindStr", u"Find"}, {u"FindTextCancleStr", u"Cancel"}}));
    EXPECT_EQ(loc.Get(u"FindTextFindStr"), "Find");
    EXPECT_EQ(loc.Get(u"FindTextCancleStr"), "Cancel");
}

TEST_F(LocalizationTest, ParseRulesForLinesAndBlanks) {
    // Blank lines are skipped only where a key is expected. In the second case K1 takes the blank
    // line as its value, V1 becomes a key with the value K2, and V2 is left without a value and
    // dropped.
    const struct {
        const char* what;
        std::u16string text;
        Entries entries;
    } cases[] = {
        {"blank lines (CR LF and lone LF) before keys are skipped",
         u"\r\n\nK1\r\nV1\r\n\r\n\nK2\nV2\n", {{u"K1", u"V1"}, {u"K2", u"V2"}}},
        {"a blank line between key and value is an empty value and shifts the rest",
         u"K1\r\n\r\nV1\r\nK2\r\nV2\r\n", {{u"K1", u""}, {u"V1", u"K2"}}},
        {"a value made of CR LF alone is empty",
         u"K\r\n\r\n", {{u"K", u""}}},
        {"blanks and tabs around a value are kept",
         u"K\r\n \tName: \r\n", {{u"K", u" \tName: "}}},
        {"a blank after the key is part of the key",
         u"FindTextFindStr \r\nFind\r\n", {{u"FindTextFindStr ", u"Find"}}},
        {"the last value needs no line end",
         u"K\r\nlast", {{u"K", u"last"}}},
        {"a key on the last line without a value is dropped",
         u"K\r\nV\r\nLonely\r\n", {{u"K", u"V"}}},
        {"a lone CR ends no line and stays inside the value",
         u"K\r\nline one\rline two\r\n", {{u"K", u"line one\rline two"}}},
        {"several trailing CR and LF units are all removed",
         u"K\r\r\nV\r\r\n", {{u"K", u"V"}}},
        {"a zero unit ends the text of its line",
         std::u16string(u"K\r\nab") + u'\0' + u"cd\r\nK2\r\nV2", {{u"K", u"ab"}, {u"K2", u"V2"}}},
        {"only the mark: no entries", u"", {}},
    };
    // Each text goes both through a file and straight to Parse. Parse gets it without the mark,
    // since removing the first unit belongs to loading.
    for (const auto& c : cases) {
        Write("Lang", c.text);
        EXPECT_EQ(Loaded("Lang").Entries(), c.entries) << c.what;
        EXPECT_EQ(Localization::Parse(c.text), c.entries) << c.what;
    }
}

TEST_F(LocalizationTest, MissingKeysAndEmptyFilesFailWithTheLookupText) {
    Write("Empty", u"");
    ExpectMissing(Loaded("Empty"), u"MainFileStr");

    Write("Lang", u"MainFileStr\r\nFile\r\n");
    Localization loc = Loaded("Lang");
    ExpectMissing(loc, u"MainEditStr");
    ExpectMissing(loc, u"mainfilestr");  // case counts
    ExpectMissing(loc, u"MainFileStr ");

    ExpectMissing(Loaded("NoSuchLanguage"), u"MainFileStr");
    EXPECT_EQ(ErrorLog(), "");  // lookups and missing files leave no log entry
}

TEST_F(LocalizationTest, FileWithoutByteOrderMarkLosesItsFirstUnit) {
    // The first unit is dropped without a look at what it is, so here the M is lost and the first
    // key can no longer be found under its name.
    WriteRaw("Lang", Bytes(u"MainFileStr\r\nFile\r\n"));
    Localization loc = Loaded("Lang");
    EXPECT_EQ(loc.Entries(), (Entries{{u"ainFileStr", u"File"}}));
    ExpectMissing(loc, u"MainFileStr");
}

TEST_F(LocalizationTest, LongLinesAreReadInPiecesOf2047Units) {
    // 3000 units, the line end included: a piece of 2047 and one of 953.
    const std::u16string longLine = std::u16string(2998, u'x') + u"\r\n";
    // The rest of a split line counts as a line of its own and changes the pairing. The value
    // takes 2047 of the 2998 x units; the remaining 951 become the next key, with Tail as its
    // value.
    Write("Lang", u"K\r\n" + longLine + u"Tail\r\n");
    // A copy, because the object returned by Loaded is gone at the end of this statement.
    const Entries got = Loaded("Lang").Entries();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, u"K");
    EXPECT_EQ(got[0].second, std::u16string(2047, u'x'));
    EXPECT_EQ(got[1].first, std::u16string(951, u'x'));  // 953 less CR LF
    EXPECT_EQ(got[1].second, u"Tail");

    // A line of exactly 2047 units with its line end stays one line.
    const std::u16string exact = std::u16string(2045, u'y') + u"\r\n";
    Write("Lang", u"K\r\n" + exact + u"K2\r\nV2\r\n");
    EXPECT_EQ(Loaded("Lang").Entries(),
              (Entries{{u"K", std::u16string(2045, u'y')}, {u"K2", u"V2"}}));
}

TEST_F(LocalizationTest, FirstOfDuplicateKeysWins) {
    Write("Lang", u"K\r\nfirst\r\nK\r\nsecond\r\n");
    EXPECT_EQ(Loaded("Lang").Get(u"K"), "first");
}

TEST_F(LocalizationTest, ValuesComeBackInTheNarrowCodePage) {
    Write("Lang", u"NRemCategoryStr\r\nУдаление категории\r\nK\r\nÄ – ✓\r\n");
    Localization loc = Loaded("Lang");
    EXPECT_EQ(loc.Get(u"NRemCategoryStr"), "Удаление категории");
    // The Cyrillic value above is compared with fixed text, whereas this one only has to agree
    // with what WideToAnsi makes of the same characters.
    EXPECT_EQ(loc.Get(u"K"), WideToAnsi(u"Ä – ✓"));
}

TEST_F(LocalizationTest, SecondLoadReplacesEveryEntry) {
    Write("One", u"A\r\n1\r\n");
    Write("Two", u"B\r\n2\r\n");
    // One object is used for all three loads, since a new one each time would hide leftovers.
    // Loading a missing file must clear the entries too.
    Localization loc(folder);
    loc.Load("One");
    loc.Load("Two");
    EXPECT_EQ(loc.Entries(), (Entries{{u"B", u"2"}}));
    loc.Load("Missing");
    EXPECT_TRUE(loc.Entries().empty());
}

TEST_F(LocalizationTest, DamagedFilesGiveWhatCanBeReadAndNeverFail) {
    // The mark and 16 units, 34 bytes in all. Cutting 3 bytes leaves 14 whole units and one odd
    // byte, so V2 survives without its line end. Keeping 5 units ends after the V of V1, and
    // keeping 10 ends after K2, which has no value and is dropped.
    const std::string good = "\xFF\xFE" + Bytes(u"K1\r\nV1\r\nK2\r\nV2\r\n");
    const struct {
        const char* what;
        std::string bytes;
        Entries entries;
    } cases[] = {
        {"odd byte count: the last byte is dropped", good + "A", {{u"K1", u"V1"}, {u"K2", u"V2"}}},
        {"cut inside the last unit", good.substr(0, good.size() - 3),
         {{u"K1", u"V1"}, {u"K2", u"V2"}}},
        {"cut inside a value", good.substr(0, 2 + 2 * 5), {{u"K1", u"V"}}},
        {"cut after a key", good.substr(0, 2 + 2 * 10), {{u"K1", u"V1"}}},
        {"only one byte", "\xFF", {}},
        {"empty file", "", {}},
        {"byte-order mark and one odd byte", "\xFF\xFE\x41", {}},
        {"unpaired surrogates", "\xFF\xFE" + Bytes(u"K\r\n") + std::string("\x00\xD8", 2) + Bytes(u"x\r\n"),
         {{u"K", std::u16string(1, char16_t(0xD800)) + u"x"}}},
    };
    for (const auto& c : cases) {
        WriteRaw("Bad", c.bytes);
        Localization loc = Loaded("Bad");
        EXPECT_EQ(loc.Entries(), c.entries) << c.what;
        // Every key that was read must also be found again, and its value converted without an
        // exception, even with an unpaired surrogate in it.
        for (const auto& e : loc.Entries()) EXPECT_NO_THROW(loc.Get(e.first)) << c.what;
    }
}

TEST_F(LocalizationTest, FolderNamedLikeALanguageIsRefused) {
    std::filesystem::create_directory(folder + "Sub.loc");
    Localization loc = Loaded("Sub");
    EXPECT_TRUE(loc.Entries().empty());
    ExpectMissing(loc, u"MainFileStr");
    // Unlike a missing file, a refused one leaves a log entry. Only part of the text is searched
    // for, so the entry may hold more.
    EXPECT_NE(ErrorLog().find("Sub.loc is not a regular file"), std::string::npos);
}

TEST_F(LocalizationTest, PipeNamedLikeALanguageDoesNotBlock) {
    // Opening a pipe for reading normally waits for a writer, so a plain open would hang the test
    // run instead of failing it.
    ASSERT_EQ(mkfifo((folder + "Pipe.loc").c_str(), 0600), 0);
    Localization loc = Loaded("Pipe");  // must return at once: nobody writes the pipe
    EXPECT_TRUE(loc.Entries().empty());
}

TEST_F(LocalizationTest, HugeFileIsRefusedWithoutReadingIt) {
    Write("Huge", u"MainFileStr\r\nFile\r\n");
    // The file still begins with a valid entry, so an empty result shows that the whole file was
    // refused, not cut at the limit.
    std::filesystem::resize_file(folder + "Huge.loc", 1ull << 30);  // sparse
    Localization loc = Loaded("Huge");
    EXPECT_TRUE(loc.Entries().empty());
    ExpectMissing(loc, u"MainFileStr");
    EXPECT_NE(ErrorLog().find("Huge.loc is too large"), std::string::npos) << ErrorLog();

    std::filesystem::resize_file(folder + "Huge.loc", Localization::MaxFileBytes + 1);
    EXPECT_TRUE(Loaded("Huge").Entries().empty());

    // The largest accepted size still loads.
    Write("Big", u"MainFileStr\r\nFile\r\n");
    // The added bytes are zeros and come after the real entry, so its lookup is not affected.
    std::filesystem::resize_file(folder + "Big.loc", Localization::MaxFileBytes);
    Localization big = Loaded("Big");
    EXPECT_EQ(big.Get(u"MainFileStr"), "File");
}

TEST_F(LocalizationTest, ReadOnlyFileStillLoads) {
    Write("Lang", u"K\r\nV\r\n");
    // Removes write permission, so loading must not ask for write access. TearDown can still
    // delete the file, as that depends on the folder's permissions.
    std::filesystem::permissions(folder + "Lang.loc", std::filesystem::perms::owner_read);
    EXPECT_EQ(Loaded("Lang").Get(u"K"), "V");
}

}  // namespace
