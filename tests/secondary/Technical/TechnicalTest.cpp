// Tests of the note HTML conversions: encodings, picture references in
// UTF-8 and UTF-16 text (with other scripts before the pictures), collecting
// pictures without losing any, and word wrapping by characters.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// Builds the copy from the stored length and not from the first zero, so a StringXP whose Length()
// disagrees with its text makes a comparison fail.
std::string N(const StringXP<char>& s) { return std::string(s.c_str(), s.Length()); }
std::u16string W(const StringXP<char16_t>& s) { return std::u16string(s.c_str(), s.Length()); }

// AbsolutizeImageSources edits its second argument in place. The html is therefore copied into h
// first, and the edited copy is what the tests compare.
std::string Absolutize(const std::string& base, const std::string& html) {
    StringXP<char> h(html);
    AbsolutizeImageSources(StringXP<char>(base), h);
    return N(h);
}

// Catches only const char* errors. An exception of another type goes on to the test framework and
// fails the test, and a normal return gives a text that matches no expected error.
std::string ThrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "(nothing thrown)";
}

TEST(TechnicalEncodingTest, RoundTripsKeepEveryCharacter) {
    // Latin, Cyrillic, Chinese, and a character outside the basic plane.
    const std::string text = "Note: Привет, 世界 \xF0\x9F\x98\x80 ÄÖ";
    const StringXP<char16_t> wide = Utf8ToWide(StringXP<char>(text));
    EXPECT_EQ(W(wide), u"Note: Привет, 世界 \U0001F600 ÄÖ");
    EXPECT_EQ(N(WideToUtf8(wide)), text);
    // The second conversion undoes the first. The next check is stricter: valid text comes out of
    // Utf8ToAnsi byte for byte as it went in.
    EXPECT_EQ(N(AnsiToUtf8(Utf8ToAnsi(StringXP<char>(text)))), text);
    EXPECT_EQ(N(Utf8ToAnsi(StringXP<char>(text))), text);
    EXPECT_EQ(N(Utf8ToAnsi(StringXP<char>())), "");
}

TEST(TechnicalEncodingTest, MalformedUtf8AndZeroUnits) {
    // A stray continuation byte and a cut sequence become U+FFFD; the rest stays.
    EXPECT_EQ(W(Utf8ToWide(StringXP<char>("a\x80z\xD0"))), u"a\uFFFDz\uFFFD");
    // The wide text is converted up to its length, then cut at the first zero.
    const std::u16string withZero(u"ab\0cd", 5);
    EXPECT_EQ(N(WideToUtf8(StringXP<char16_t>(withZero))), "ab");
}

// ---- picture references in narrow (UTF-8) text ----------------------------------

TEST(TechnicalPictureTest, AbsolutizeRewritesExactlyTheValues) {
    const std::string base = "https://example.com/articles/";
    // Each expected text differs from its html just in the value, so quotes, letter case, other
    // attributes and the scripts before the element must survive. The exception is v:imagedata,
    // whose element name becomes IMG. A quoted value that is never closed ends at the ">", but an
    // element without any ">" is left alone.
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<p>Привет мир</p><IMG SRC=\"a.gif\">", "<p>Привет мир</p><IMG SRC=\"https://example.com/articles/a.gif\">"},
        {"汉字汉字<img src='p/b.png' alt=\"x\">尾", "汉字汉字<img src='https://example.com/articles/p/b.png' alt=\"x\">尾"},
        {"<img alt=x src=c.jpg>", "<img alt=x src=https://example.com/articles/c.jpg>"},
        {"<img src=c.jpg alt=x>", "<img src=https://example.com/articles/c.jpg alt=x>"},
        {"<Img Src=\"../up.gif\">", "<Img Src=\"https://example.com/up.gif\">"},
        {"<img src=\"http://other/x.gif\">", "<img src=\"http://other/x.gif\">"},
        {"<img src=\"\">", "<img src=\"\">"},           // an empty quoted value stays
        {"<img alt=none>text", "<img alt=none>text"},  // no SRC= after the element
        {"<img alt=x><b src=y.gif>", "<img alt=x><b src=y.gif>"},  // SRC= of a later element
        {"<img src=\"open.gif>never closed", "<img src=\"https://example.com/articles/open.gif>never closed"},
        {"<img src=a.gif", "<img src=a.gif"},  // no ">" at all
        {"Ё<v:imagedata src=\"v.png\" o:title=\"\"/>", "Ё<IMG src=\"https://example.com/articles/v.png\" o:title=\"\"/>"},
        {"<img src=\"1.gif\"><img src=\"2.gif\">",
         "<img src=\"https://example.com/articles/1.gif\"><img src=\"https://example.com/articles/2.gif\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Absolutize(base, c.html), c.expected) << c.html;
}

TEST(TechnicalPictureTest, RootAndProtocolRelativeReferencesJoinAWebBaseAsABrowserDoes) {
    struct Case {
        const char* base;
        const char* html;
        const char* expected;
    } cases[] = {
        {"https://site.org/dir/", "<img src=\"/img/a.png\">", "<img src=\"https://site.org/img/a.png\">"},
        {"https://site.org/dir/", "<img src=//cdn.x.org/a.png>", "<img src=https://cdn.x.org/a.png>"},
        {"http://site.org:8080/a/b/", "<img src='/c.gif'>", "<img src='http://site.org:8080/c.gif'>"},
        {"HTTP://Site.org/", "<img src=\"//cdn/x.gif\">", "<img src=\"http://cdn/x.gif\">"},
        {"file:///home/u/dir/", "<img src=\"/img/a.png\">", "<img src=\"file:///img/a.png\">"},
        // Without a scheme the base is a folder: "/" starts an absolute path, which stays.
        {"/home/u/dir/", "<img src=\"/img/a.png\">", "<img src=\"/img/a.png\">"},
        {"/home/u/dir/", "<img src=\"//cdn/a.png\">", "<img src=\"//cdn/a.png\">"},
        // Relative references keep joining the base's folder.
        {"https://site.org/dir/", "<img src=\"a.png\">", "<img src=\"https://site.org/dir/a.png\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Absolutize(c.base, c.html), c.expected) << c.base << " " << c.html;
}

TEST(TechnicalPictureTest, AddressSchemeIsTheLeadingNameBeforeAColon) {
    // The name must start with a letter and comes back in lower case. A single letter does not
    // count, so "C:/pictures/a.gif" is a drive path and not an address, and a slash before the
    // colon also rules a scheme out.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTPS://x/y", "https"}, {"mailto:a@b.org", "mailto"}, {"x+y-z.1:rest", "x+y-z.1"},
        {"C:/pictures/a.gif", ""}, {"a.png", ""},            {"/x:y", ""},
        {"1http://x", ""},         {":", ""},                 {"", ""},
        {"no-colon", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressScheme(c.first), c.second) << c.first;
}

TEST(TechnicalPictureTest, AbsolutizeFailures) {
    const std::string bounds = "Can't access element outside of boundaries";
    // The text ends right after the equals sign, which raises the boundary error. A started value
    // such as "<img src=a.gif" is left as it stands instead.
    EXPECT_EQ(ThrownText([] { Absolutize("http://x/", "<img src="); }), bounds);
    // Relative values need a base; an empty bare value cannot be resolved.
    EXPECT_EQ(ThrownText([] { Absolutize("", "<img src=a.gif>"); }), bounds);
    // An empty bare value throws even though a base is given, while an empty quoted value is kept
    // unchanged.
    EXPECT_EQ(ThrownText([] { Absolutize("http://x/", "<img src=>"); }), bounds);
    // A drive path is already absolute, so the empty base is never needed and nothing is thrown.
    EXPECT_EQ(Absolutize("", "<img src=\"C:/a.gif\">"), "<img src=\"C:/a.gif\">");
}

TEST(TechnicalPictureTest, TextPutInByTheScanIsNotScannedAgain) {
    // A base that itself holds a picture element must not make the scan run on.
    const std::string base = "http://x/<IMG SRC=\"";
    // The scan has to go on behind the inserted text. If it went back to the start of the value,
    // it would meet the "<IMG SRC=" of the base and resolve "/a.gif" as a further picture. The
    // slash before a.gif comes from the join, because this base does not end with one.
    const std::string out = Absolutize(base, "<img src=\"a.gif\">");
    EXPECT_EQ(out, "<img src=\"http://x/<IMG SRC=\"/a.gif\">");
}

// ---- picture references in wide text -----------------------------------------------

class TechnicalFolderTest : public ::testing::Test {
protected:
    // mkdtemp writes the final name into pattern, which must therefore be a writable array.
    // ProgramFolder is global, and the relative "temp/" that the collecting tests pass is looked
    // up below it, so it has to be set before any conversion runs.
    void SetUp() override {
        char pattern[] = "/tmp/scriv-tech-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        ProgramFolder = dir;
        std::filesystem::create_directory(dir + "temp");
    }
    // The error_code form keeps a failed cleanup from throwing out of TearDown.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call reads it. A folder that does not exist makes the write fail
    // silently, so create it first.
    void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // A file that cannot be opened reads as an empty string. Comparing with non-empty content thus
    // also proves that the file exists.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Lets a test build wide html from UTF-8 literals joined with the folder name, which is a
    // narrow string.
    static std::u16string U(const std::string& utf8) { return AnsiToWide(utf8); }
    std::vector<std::string> Names(const VectorXP<StringXP<char> >& v) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < v.Count(); ++i) out.push_back(N(v.At(i)));
        return out;
    }
    // Sorted because a directory is listed in no fixed order. The whole listing is compared, so a
    // leftover file fails the test as surely as a lost one.
    std::vector<std::string> TempFiles() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir + "temp")) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Ends with a slash, so the tests append names to it directly.
    std::string dir;
};

TEST_F(TechnicalFolderTest, PrefixWithOtherScriptsBeforePictures) {
    const std::string prefix = dir + "temp/";
    StringXP<char16_t> html(U("<p>Заметка 笔记 \xF0\x9F\x98\x80</p><img src=0.gif><IMG SRC=\"sub/1.png\" alt=x>"
                               "<img src=\"http://h/2.gif\"><img src='/abs/3.gif'>"));
    // The emoji takes four bytes in UTF-8 but two units in UTF-16, and the other scripts differ as
    // well, so a position counted in one form and used in the other would put the prefix in the
    // wrong place. Addresses with a scheme and paths from the root get no prefix.
    PrefixImageSources(StringXP<char>(prefix), html);
    EXPECT_EQ(W(html), U("<p>Заметка 笔记 \xF0\x9F\x98\x80</p><img src=" + prefix + "0.gif><IMG SRC=\"" + prefix +
                         "sub/1.png\" alt=x><img src=\"http://h/2.gif\"><img src='/abs/3.gif'>"));
}

TEST_F(TechnicalFolderTest, CollectKeepsEveryPictureWhenNamesCross) {
    // The shown note's pictures lie in temp/ as 0.gif and 1.gif; the edited
    // note shows 1.gif first, so it becomes 0.gif and 0.gif becomes 1.gif.
    Write(dir + "temp/0.gif", "picture zero");
    Write(dir + "temp/1.gif", "picture one");
    StringXP<char16_t> html(U("<p>Пример 例子</p><img src=\"" + dir + "temp/1.gif\"><br><IMG src=\"" + dir +
                              "temp/0.gif\" alt=\"й\">"));
    const auto names = CollectImageAttachments(StringXP<char>("temp/"), html);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"0.gif", "1.gif"}));
    EXPECT_EQ(W(html), U("<p>Пример 例子</p><img src=\"0.gif\"><br><IMG src=\"1.gif\" alt=\"й\">"));
    // The contents must have changed places. Copying 1.gif straight onto 0.gif would destroy
    // "picture zero" before it was read, which is why provisional names are needed in between.
    EXPECT_EQ(Read(dir + "temp/0.gif"), "picture one");
    EXPECT_EQ(Read(dir + "temp/1.gif"), "picture zero");
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{"0.gif", "1.gif"}));  // no provisional file left
}

TEST_F(TechnicalFolderTest, CollectNumbersFollowTheElements) {
    Write(dir + "a.png", "A");
    Write(dir + "temp/bare", "B");
    Write(dir + "temp/rel.jpg", "R");
    const std::string a = dir + "a.png";
    // The number in a new name is the position of the element among all picture elements, counted
    // from 0. Those without a source (1), with a file that does not exist (5) or with an empty
    // value (6) use up their numbers too, which is why the last picture becomes 7.png.
    StringXP<char16_t> html(U("<img src=\"" + a + "\"><img alt=no-source><img src=\"file://" + a +
                              "\"><img src=bare><img src=rel.jpg><img src=\"" + dir +
                              "missing.gif\"><img src=><img src=\"" + a + "\">"));
    const auto names = CollectImageAttachments(StringXP<char>("temp/"), html);
    // The extension follows the number, so rel.jpg becomes 4.jpg. A name without an extension is
    // appended whole, which turns "bare" into "3bare".
    EXPECT_EQ(Names(names), (std::vector<std::string>{"0.png", "2.png", "3bare", "4.jpg", "7.png"}));
    EXPECT_EQ(W(html), U("<img src=\"0.png\"><img alt=no-source><img src=\"2.png\"><img src=3bare><img src=4.jpg>"
                         "<img src=\"" + dir + "missing.gif\"><img src=><img src=\"7.png\">"));
    EXPECT_EQ(Read(dir + "temp/2.png"), "A");
    EXPECT_EQ(Read(dir + "temp/3bare"), "B");
    EXPECT_EQ(Read(dir + "temp/4.jpg"), "R");
    // The sources "bare" and "rel.jpg" are still there: pictures are copied, not moved.
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{"0.png", "2.png", "3bare", "4.jpg", "7.png", "bare", "rel.jpg"}));
}

TEST_F(TechnicalFolderTest, CollectPictureAlreadyUnderItsName) {
    Write(dir + "temp/0.gif", "zero");
    // Element 0 already shows 0.gif, so source and target are the same file. Copying must not
    // empty or delete it.
    StringXP<char16_t> html(U("<img src=\"0.gif\">"));
    const auto names = CollectImageAttachments(StringXP<char>("temp/"), html);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"0.gif"}));
    EXPECT_EQ(Read(dir + "temp/0.gif"), "zero");
}

TEST_F(TechnicalFolderTest, SavedPageTakesItsPicturesIntoAFolderNamedAfterIt) {
    Write(dir + "temp/0.gif", "G0");
    Write(dir + "temp/up.png", "UP");
    std::filesystem::create_directory(dir + "out");
    std::filesystem::create_directory(dir + "out/page_files");  // left by an earlier save
    Write(dir + "out/page_files/old.txt", "kept");
    Write(dir + "pic", "NOEXT");
    // The elements count from 0 here as well: the data address is 3, nowhere.gif is 4, the one
    // without a source is 5, and "../temp/0.gif" is 6 and resolves from temp/ back to the first
    // picture.
    StringXP<char16_t> html(U("\xEF\xBB\xBF<p>Ж</p><img src=\"0.gif\"><img src=\"file://" + dir +
                              "temp/up.png\"><img src=" + dir + "pic><img src=\"data:image/png;base64,AA\">"
                              "<img src=\"nowhere.gif\"><img alt=x><img src=\"../temp/0.gif\">"));
    const uint32_t lost = SavePageWithPictures(html, dir + "temp/", dir + "out/page.html");
    // Only a picture that should have been copied and could not be counts as lost. The data
    // address and the element without SRC do not.
    EXPECT_EQ(lost, 1u);  // nowhere.gif
    EXPECT_EQ(Read(dir + "out/page_files/0.gif"), "G0");
    EXPECT_EQ(Read(dir + "out/page_files/1.png"), "UP");
    // With no extension the copy is named by its number alone, unlike the "3bare" that
    // CollectImageAttachments makes.
    EXPECT_EQ(Read(dir + "out/page_files/2"), "NOEXT");
    EXPECT_EQ(Read(dir + "out/page_files/6.gif"), "G0");
    EXPECT_EQ(Read(dir + "out/page_files/old.txt"), "kept");
    const std::string page = Read(dir + "out/page.html");
    ASSERT_GE(page.size(), 4u);
    // The page is stored as little-endian UTF-16. The html already starts with a mark, so a second
    // one would put FF FE where "<" is expected. The length 4 is needed because of the zero byte.
    EXPECT_EQ(page.substr(0, 4), std::string("\xFF\xFE<\0", 4));  // one byte-order mark
    EXPECT_EQ(WideToAnsi(ReadWideFile(dir + "out/page.html")),
              "\xEF\xBB\xBF<p>Ж</p><img src=\"page_files/0.gif\"><img src=\"page_files/1.png\"><img src=page_files/2>"
              "<img src=\"data:image/png;base64,AA\"><img src=\"nowhere.gif\"><img alt=x>"
              "<img src=\"page_files/6.gif\">");
    // Nothing provisional is left beside the pictures.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir + "out/page_files")) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"0.gif", "1.png", "2", "6.gif", "old.txt"}));
    // A page that cannot be written is an input-output failure.
    EXPECT_EQ(ThrownText([&] { SavePageWithPictures(html, dir + "temp/", dir + "missing/page.htm"); }),
              "File input-output error occurred");
}

// ---- word wrapping -------------------------------------------------------------------

TEST(TechnicalWrapTest, BreaksByCharacters) {
    const std::string word50(50, 'w');
    const std::string cyr10 = "ЖжЖжЖжЖжЖж";  // ten two-byte characters
    std::string cyr120;
    for (int i = 0; i < 12; ++i) cyr120 += cyr10;
    std::string cyr50;
    for (int i = 0; i < 5; ++i) cyr50 += cyr10;
    std::string cyr20 = cyr10 + cyr10;
    // With width 50, 45 x, a blank and 14 y make 60 characters, so the line breaks behind the
    // blank, at 46. A word longer than the width is cut at 50, and a lone line feed becomes CR LF
    // while an existing CR LF is not doubled.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"short text", "short text"},
        {"a\nb\r\nc", "a\r\nb\r\nc"},
        {std::string(45, 'x') + " " + std::string(14, 'y'), std::string(45, 'x') + " \r\n" + std::string(14, 'y')},
        {std::string(120, 'z'), std::string(50, 'z') + "\r\n" + std::string(50, 'z') + "\r\n" + std::string(20, 'z')},
        // Characters, not bytes: 120 Cyrillic letters are 240 bytes.
        {cyr120, cyr50 + "\r\n" + cyr50 + "\r\n" + cyr20},
        {"Это " + cyr50 + " конец", "Это \r\n" + cyr50 + "\r\nконец"},
        // A line break within the width stays and ends the line.
        {"first line\n" + word50 + "tail", "first line\r\n" + word50 + "\r\ntail"},
        // The blank stays at the end of the line; one following blank goes.
        {std::string(49, 'a') + "  b" + std::string(10, 'c'),
         std::string(49, 'a') + " \r\nb" + std::string(10, 'c')},
        {std::string(30, 'a') + "\t" + std::string(30, 'b'), std::string(30, 'a') + "\t\r\n" + std::string(30, 'b')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(N(WrapText(StringXP<char>(c.text), 50)), c.expected) << c.text;
    }
}

TEST(TechnicalWrapTest, NeverSplitsASequenceAndEveryLineFits) {
    // Mixed widths of characters (1 to 4 bytes), no blanks: hard breaks only.
    std::string text;
    // Each round adds four characters in ten bytes, so a limit counted in bytes would fall inside
    // a sequence.
    for (int i = 0; i < 40; ++i) text += "aЖ世\xF0\x9F\x98\x80";
    const std::string out = N(WrapText(StringXP<char>(text), 7));
    std::string joined;
    size_t start = 0;
    // Walks the output line by line. The last piece has no CR LF behind it, so substr takes the
    // rest and the loop ends.
    for (;;) {
        const size_t crlf = out.find("\r\n", start);
        const std::string line = out.substr(start, crlf == std::string::npos ? std::string::npos : crlf - start);
        // Relies on a broken sequence not coming back unchanged from the conversion.
        EXPECT_EQ(N(Utf8ToAnsi(StringXP<char>(line))), line);  // whole characters only
        // The emoji is every fourth character, so seven in a row hold at most two of them, which
        // allows 7 + 2 = 9 units.
        EXPECT_LE(W(Utf8ToWide(StringXP<char>(line))).size(), 7u + 2u);  // 7 characters, surrogate pairs count 2
        joined += line;
        if (crlf == std::string::npos) break;
        start = crlf + 2;
    }
    // Without blanks there is nothing the wrapping may drop, so the joined lines must give back
    // the whole text.
    EXPECT_EQ(joined, text);
}

}  // namespace
