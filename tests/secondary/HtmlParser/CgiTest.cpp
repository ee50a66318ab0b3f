// Tests of the CGI side of the template engine: request decoding (also of
// hostile input), cookies and the page operations.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "secondary/HtmlParser/CgiGet.h"
#include "secondary/HtmlParser/HtmlParser.h"
#include "tests/secondary/HtmlParser/TestFolder.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs PairsOf(const CgiGet& g) {
    Pairs out;
    for (const auto& p : g.pairs) out.emplace_back(p.name, p.value);
    return out;
}

// A multipart body in a heap block of exactly its size, so that a read past
// its end is caught by the address sanitizer.
std::unique_ptr<CgiGet> Multipart(const std::string& body) {
    std::unique_ptr<unsigned char[]> block(new unsigned char[body.size() ? body.size() : 1]);
    std::memcpy(block.get(), body.data(), body.size());
    // The block is freed on return, so the parsed parts must hold copies of the data; one that
    // pointed into the body would dangle in the checks that follow.
    return std::unique_ptr<CgiGet>(new CgiGet(block.get(), static_cast<uint32_t>(body.size())));
}

const std::string kSep = "------------------------d74496d66958873e";

// Builds one part that starts with its own separator line. The line break after the data belongs
// to the next separator and must not count as data; the caller adds the separator that ends the
// part.
std::string FilePart(const std::string& data) {
    return "--" + kSep + "\r\n" + "Content-Disposition: form-data; name=\"upload\"; filename=\"a b.txt\"\r\n" +
           "Content-Type: text/plain\r\n\r\n" + data + "\r\n";
}

TEST(CgiQueryTest, DecodesPairs) {
    // A piece is split at its first =, so n=a=b gives the value a=b, and a piece with no = is
    // dropped. A % needs just two characters behind it, not hex digits, so %zz becomes a zero
    // byte.
    struct Case {
        const char* text;
        Pairs pairs;
    } cases[] = {
        {"a=1&b=2+3&c=%41", {{"a", "1"}, {"b", "2 3"}, {"c", "A"}}},
        {"abc", {}},
        {"", {}},
        {"a=1&b", {{"a", "1"}}},
        {"a=&=v&x=%e0%0A", {{"a", ""}, {"", "v"}, {"x", "\xe0\n"}}},
        {"k=%zz&m=%2", {}},  // a "%" without two characters after it fails the whole text
        {"k=%zzq", {{"k", std::string(1, '\0') + "q"}}},
        {"n=a=b", {{"n", "a=b"}}},
        // A piece without "=" gives no pair, and a pair never reaches past its "&".
        {"x&a=1", {{"a", "1"}}},
        {"a=%2541", {{"a", "%41"}}},  // a decoded byte is not decoded again
    };
    for (const Case& c : cases) {
        Pairs got;
        try {
            got = PairsOf(CgiGet(c.text));
        } catch (const std::invalid_argument&) {
            // A failed parse is folded into an empty list here, so the table cannot tell it from a
            // text without pairs; the EXPECT_THROW lines below do.
            got.clear();
        }
        EXPECT_EQ(got, c.pairs) << c.text;
    }
    EXPECT_THROW(CgiGet("a=%4"), std::invalid_argument);
    EXPECT_THROW(CgiGet("a=1%"), std::invalid_argument);
    EXPECT_TRUE(CgiGet(static_cast<const char*>(nullptr)).pairs.empty());
}

TEST(CgiQueryTest, ManyAmpersandsBeforeOneEqualsStayLinear) {
    // Each piece before the "=" would otherwise be a name holding the rest.
    std::string text(200000, '&');
    text += "z=1";
    CgiGet g(text.c_str());
    EXPECT_EQ(PairsOf(g), (Pairs{{"z", "1"}}));
}

TEST(CgiMultipartTest, FileAndTextParts) {
    const std::string data = "line one\r\nline two\r\n--not the separator\r\n\0bin";
    // The zero byte is joined on as a counted string, because a literal ends at its first zero.
    // The data also holds a line that starts with two dashes, which must not be taken for the
    // separator.
    const std::string body = FilePart(std::string(data.c_str(), data.size()) + std::string(1, '\0') + "end") +
                             "--" + kSep + "\r\n" + "Content-Disposition: form-data; name=\"title\"\r\n\r\n" +
                             "Привет\r\n" + "--" + kSep + "\r\n" +
                             "Content-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n" + "--" + kSep + "--\r\n";
    auto g = Multipart(body);
    EXPECT_EQ(g->length, body.size());
    ASSERT_EQ(g->parts.size(), 3u);
    const CgiGet::xmultipart& f = g->parts[0];
    EXPECT_EQ(f.name, "upload");
    EXPECT_EQ(f.filename, "a b.txt");
    EXPECT_EQ(f.contenttype, "text/plain");
    const std::string expected = data + std::string(1, '\0') + "end";
    ASSERT_EQ(f.length, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(f.data.get(), f.length), expected);
    // One zero stands behind the counted data, which lets the text parts below be read as C
    // strings.
    EXPECT_EQ(f.data[f.length], '\0');
    EXPECT_EQ(g->parts[1].name, "title");
    EXPECT_EQ(std::string(g->parts[1].data.get()), "Привет");
    EXPECT_EQ(g->parts[1].filename, "");
    EXPECT_EQ(g->parts[2].length, 0);
    // An empty part has a null data pointer, so a caller must test it before making a string from
    // it.
    EXPECT_FALSE(g->parts[2].data);
    EXPECT_EQ(g->Part("title"), &g->parts[1]);
    EXPECT_EQ(g->Part("nothing"), nullptr);
}

TEST(CgiMultipartTest, HostileBodiesStopWithoutOverrun) {
    const std::string disp = "Content-Disposition: form-data; name=\"f\"\r\n";
    // A part counts only once the separator line after it has been found. A good part followed by
    // a cut one therefore gives 1, and a body that breaks off inside a header, a value or the
    // separator line gives 0.
    struct Case {
        const char* what;
        std::string body;
        size_t parts;
    } cases[] = {
        {"no separator line at all", disp + "\r\nvalue\r\n", 0},
        {"separator never repeated", "--" + kSep + "\r\n" + disp + "\r\nvalue without end", 0},
        {"header that never ends", "--" + kSep + "\r\nContent-Disposition: form-data; name=\"f", 0},
        {"header name without a colon", "--" + kSep + "\r\nxxxxxxxxxxxxxxxxxxxxxx", 0},
        {"separator line without CR", "--" + kSep, 0},
        {"only a closing line", "--" + kSep + "--\r\n", 0},
        {"CR alone", "\r\n\r\n\r\n", 0},
        {"one good part then a cut", FilePart("ok") + "--" + kSep + "\r\n" + disp + "\r\ncut", 1},
        {"two bytes", "--", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        auto g = Multipart(c.body);
        EXPECT_EQ(g->parts.size(), c.parts) << c.what;
    }
    EXPECT_TRUE(CgiGet(static_cast<const unsigned char*>(nullptr), 10).parts.empty());
}

// A request is made of environment variables, which the test sets, and for a POST a body read from
// a stream. The variables must be in place before the input is read. They belong to the whole
// process, so later requests in a test overwrite or unset them.
class CgiRequestTest : public TempFolderTest {
protected:
    // Runs ReadCgiInputFrom with the given body on a memory stream.
    void Read(HtmlParser& p, const std::string& body) {
        std::FILE* in = fmemopen(const_cast<char*>(body.data()), body.size(), "rb");
        if (body.empty()) in = std::tmpfile();
        ASSERT_NE(in, nullptr);
        p.ReadCgiInputFrom(in);
        std::fclose(in);
    }
};

TEST_F(CgiRequestTest, GetReadsTheQueryString) {
    setenv("REQUEST_METHOD", "GET", 1);
    HtmlParser p;
    EXPECT_EQ(p.CgiInput(), nullptr);
    p.ReadCgiInput();
    ASSERT_NE(p.CgiInput(), nullptr);
    EXPECT_TRUE(p.CgiInput()->pairs.empty());  // no QUERY_STRING
    EXPECT_EQ(p.CgiContentKind(), 1);

    setenv("QUERY_STRING", "q=a+b&n=%31", 1);
    HtmlParser q;
    q.ReadCgiInput();
    EXPECT_EQ(PairsOf(*q.CgiInput()), (Pairs{{"q", "a b"}, {"n", "1"}}));

    // One bad escape empties the whole input: the good pair q=1 is lost too, and ReadCgiInput lets
    // no exception out.
    setenv("QUERY_STRING", "q=1&bad=%", 1);
    HtmlParser r;
    r.ReadCgiInput();
    EXPECT_TRUE(r.CgiInput()->pairs.empty());
}

TEST_F(CgiRequestTest, PostReadsExactlyContentLength) {
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_TYPE", "application/x-www-form-urlencoded", 1);
    // Seven bytes are exactly a=1&b=2; the rest of the body must not be used, or c=3 would appear.
    setenv("CONTENT_LENGTH", "7", 1);
    HtmlParser p;
    Read(p, "a=1&b=2&c=3");
    EXPECT_EQ(PairsOf(*p.CgiInput()), (Pairs{{"a", "1"}, {"b", "2"}}));
}

TEST_F(CgiRequestTest, HostileContentLengthGivesEmptyInput) {
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_TYPE", "application/x-www-form-urlencoded", 1);
    // The body is 34 bytes and starts with good pairs, so a lenient reading would show: 12abc
    // taken as 12 or +3 taken as 3 would yield a=1. 4294967296 is 2 to the power 32 and would wrap
    // to 0 in 32 bits; 65 and 100 ask for more than there is.
    const char* lengths[] = {"-5", "4294967295", "4294967296", "99999999999999999999", "12abc", "", " ", "+3",
                             "100" /* longer than the body */, "65"};
    for (const char* len : lengths) {
        setenv("CONTENT_LENGTH", len, 1);
        HtmlParser p;
        Read(p, "a=1&b=2 and some more text to read");
        ASSERT_NE(p.CgiInput(), nullptr) << len;
        EXPECT_TRUE(p.CgiInput()->pairs.empty()) << len;
    }
    unsetenv("CONTENT_LENGTH");
    HtmlParser p;
    Read(p, "a=1");
    EXPECT_TRUE(p.CgiInput()->pairs.empty());
    // A trailing "%" in a posted text.
    setenv("CONTENT_LENGTH", "7", 1);
    HtmlParser q;
    Read(q, "a=1&b=%");
    EXPECT_TRUE(q.CgiInput()->pairs.empty());
}

TEST_F(CgiRequestTest, MultipartPost) {
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_TYPE", ("multipart/form-data; boundary=" + kSep).c_str(), 1);
    const std::string body = FilePart("hello") + "--" + kSep + "--\r\n";
    setenv("CONTENT_LENGTH", std::to_string(body.size()).c_str(), 1);
    HtmlParser p;
    Read(p, body);
    EXPECT_EQ(p.CgiContentKind(), 2);
    ASSERT_EQ(p.CgiInput()->parts.size(), 1u);
    EXPECT_EQ(std::string(p.CgiInput()->parts[0].data.get()), "hello");
    EXPECT_EQ(p.CgiInput()->length, body.size());

    // Declared longer than what arrives: no input.
    setenv("CONTENT_LENGTH", std::to_string(body.size() + 1).c_str(), 1);
    HtmlParser q;
    Read(q, body);
    EXPECT_TRUE(q.CgiInput()->parts.empty());
}

TEST_F(CgiRequestTest, GetCookies) {
    HtmlParser p;
    EXPECT_EQ(p.GetCookies("a"), "");
    // Cookie values use %0x and two hex digits, so %0x3b is a semicolon that belongs to the value,
    // while a plain one ends the cookie.
    setenv("HTTP_COOKIE", "session=abc%0xe0%0x3b; xid=7; id=x+y", 1);
    EXPECT_EQ(p.GetCookies("session"), "abc\xe0;");
    EXPECT_EQ(p.GetCookies("id"), "7");  // the tail of another cookie's name
    EXPECT_EQ(p.GetCookies("xid"), "7");
    EXPECT_EQ(p.GetCookies("none"), "");
    setenv("HTTP_COOKIE", "bad=%4", 1);
    try {
        p.GetCookies("bad");
        FAIL() << "no failure";
    } catch (int code) {
        EXPECT_EQ(code, 100);
    }
}

class CgiPageTest : public TempFolderTest {
protected:
    // Writes the text to a file, loads it and collects its tags. With header set, the page starts
    // with the Content-type line and an empty line, and the tag positions count them in.
    void Load(HtmlParser& p, const std::string& text, bool header = false) {
        p.LoadTemplate(Write("page.htm", text).c_str(), "", header);
        p.ParseTeg();
    }
    // Every tag of the list points at its "<!--%" and its name.
    static void ExpectTagsInPlace(HtmlParser& p) {
        // Each edit of the text must move the positions of the tags behind it, and this check
        // finds those it missed. For Body it compares 5 + 4 + 4 = 13 bytes at the stored position.
        for (const TegPos& t : p.Tags()) {
            EXPECT_EQ(p.GetText().compare(t.position, 5 + t.name.size() + 4, "<!--%" + t.name + "%-->"), 0)
                << t.name << " at " << t.position << " in " << p.GetText();
        }
    }
};

TEST_F(CgiPageTest, SetCookiesWritesTheHeaderLine) {
    HtmlParser p;
    Load(p, "<p><!--%Body%--></p>", true);
    CookieRecord c;
    c.name = "session";
    c.value = "a b\xd0\xaf";
    c.weekday = "Thu";
    c.day = "17";
    c.month = "11";
    c.year = "2026";
    c.time = "10:00:00";
    c.path = "/cgi";
    c.secure = 1;
    p.SetCookies(c, 3, 1);  // three months on: past December into the next year
    // SetCookies changes the record itself: the space becomes + and each of the two bytes above
    // ASCII its %0x code.
    EXPECT_EQ(c.value, "a+b%0xd0%0xaf");
    EXPECT_EQ(p.GetText(),
              "Content-type:text/html;\nSet-Cookie: session=a+b%0xd0%0xaf; expires=Thu, 17-2-2027 10:00:00 GMT; "
              "path=/cgi; secure\n\n<p><!--%Body%--></p>");
    ExpectTagsInPlace(p);
    p.ReplaceTag("Body", "x", true);
    EXPECT_EQ(p.GetText().substr(p.GetText().size() - 8), "<p>x</p>");
}

TEST_F(CgiPageTest, SetCookiesExpiryArithmeticAndValueCoding) {
    // Unit 1 counts months and unit 2 years, and the count may be negative. Month 5 plus 25 is 30,
    // that is two full years and month 6, so June 2028; month 1 minus 1 is month 12 of the year
    // before. The month is written as a number without a leading zero, so 05 comes out as 5.
    struct Case {
        int count;
        unsigned char unit;
        const char* month;
        const char* expires;
    } cases[] = {
        {0, 1, "5", "; expires=Mon, 1-5-2026 00:00:00 GMT"},
        {1, 1, "12", "; expires=Mon, 1-1-2027 00:00:00 GMT"},
        {-1, 1, "1", "; expires=Mon, 1-12-2025 00:00:00 GMT"},
        {25, 1, "5", "; expires=Mon, 1-6-2028 00:00:00 GMT"},
        {2, 2, "05", "; expires=Mon, 1-5-2028 00:00:00 GMT"},
    };
    for (const Case& k : cases) {
        HtmlParser p;
        Load(p, "", true);
        CookieRecord c;
        c.name = "n";
        c.value = "v";
        c.weekday = "Mon";
        c.day = "1";
        c.month = k.month;
        c.year = "2026";
        c.time = "00:00:00";
        p.SetCookies(c, k.count, k.unit);
        EXPECT_EQ(p.GetText(), std::string("Content-type:text/html;\nSet-Cookie: n=v") + k.expires + "\n\n")
            << k.count << " " << int(k.unit);
    }
    // A line break or ";" in the value never ends the header line or the cookie.
    HtmlParser p;
    Load(p, "", true);
    CookieRecord c;
    c.name = "n";
    c.value = "x\r\nSet-Cookie: admin=1; a";
    p.SetCookies(c, 0, 1);
    EXPECT_EQ(p.GetText(), "Content-type:text/html;\nSet-Cookie: n=x%0x0d%0x0aSet-Cookie:+admin=1%0x3b+a\n\n");
    setenv("HTTP_COOKIE", ("n=" + c.value).c_str(), 1);
    EXPECT_EQ(p.GetCookies("n"), "x\r\nSet-Cookie: admin=1; a");
}

// Each refusal is logged and leaves the page as it was: a page loaded without a header, an empty
// value, and a line break in the path, which would otherwise start a header line of its own.
TEST_F(CgiPageTest, SetCookiesRefusals) {
    HtmlParser p;
    Load(p, "<p>no header</p>");
    CookieRecord c;
    c.name = "n";
    c.value = "v";
    p.SetCookies(c, 0, 1);
    EXPECT_EQ(p.GetText(), "<p>no header</p>");
    HtmlParser q;
    Load(q, "", true);
    CookieRecord empty;
    q.SetCookies(empty, 0, 1);
    CookieRecord broken;
    broken.name = "n";
    broken.path = "/\r\nLocation: x";
    q.SetCookies(broken, 0, 1);
    EXPECT_EQ(q.GetText(), "Content-type:text/html;\n\n");
    const std::string log = Log();
    EXPECT_EQ(Count(log, "line 583: SetCookies(): Не была найдена заголовочная информация\r\n"), 1);
    EXPECT_EQ(Count(log, "line 589: SetCookies(): NAME=VALUE: VALUE - пустая строка\r\n"), 1);
    EXPECT_EQ(Count(log, "SetCookies(): control character in the cookie n"), 1);
}

TEST_F(CgiPageTest, PageThemaWrapsEachOpeningToClosingSpan) {
    HtmlParser p;
    Load(p, "<!--%O%-->one<!--%C%--> <!--%O%-->two<!--%C%--><!--%T%-->");
    // The opening text goes behind each opening tag and the closing link in front of each closing
    // tag; both tags stay in the page.
    p.PageThema("O", "C", "<a href=x>");
    EXPECT_EQ(p.GetText(),
              "<!--%O%--><a href=x>one</a><!--%C%--> <!--%O%--><a href=x>two</a><!--%C%--><!--%T%-->");
    ExpectTagsInPlace(p);
    p.ReplaceTag("C", "|", false);
    EXPECT_EQ(p.GetText(),
              "<!--%O%--><a href=x>one</a><!--%C%-->| <!--%O%--><a href=x>two</a><!--%C%-->|<!--%T%-->");

    HtmlParser q;
    Load(q, "<!--%O%-->one");
    q.PageThema("O", "C", "<a>");
    EXPECT_EQ(q.GetText(), "<!--%O%--><a>one");
    EXPECT_EQ(Count(Log(), "line 303: O: Вызов функции PageThema: Не найден закрывающий Тег C\r\n"), 1);
}

TEST_F(CgiPageTest, PageThemaSecondFormReplacesTagPairs) {
    HtmlParser p;
    Load(p, "<!--%O%-->a<!--%C%-->b<!--%O%-->c<!--%C%--><!--%O%-->d");
    // The form with two texts removes the tags. The third O has no partner, so it is left in place
    // and logged rather than half replaced.
    p.PageThema("O", "C", "<b>", "</b>");
    EXPECT_EQ(p.GetText(), "<b>a</b>b<b>c</b><!--%O%-->d");
    ExpectTagsInPlace(p);
    EXPECT_EQ(Count(Log(), "line 340: O: Вызов функции PageThema: Не найден закрывающий Тег C\r\n"), 1);
}

TEST_F(CgiPageTest, DelInformationDeletesSpans) {
    HtmlParser p;
    Load(p, "x<!--%O%-->a<!--%M%-->b<!--%C%-->y<!--%O%-->c<!--%C%-->z<!--%K%-->");
    // Returns the number of spans deleted. Tag M lies inside the first one and must leave the tag
    // list with it, so K is the only tag left.
    EXPECT_EQ(p.DelInformation("O", "C"), 2);
    EXPECT_EQ(p.GetText(), "xyz<!--%K%-->");
    ASSERT_EQ(p.Tags().size(), 1u);
    ExpectTagsInPlace(p);

    // Without a closing tag: two log entries, the second with the whole page
    // in the file of the working folder.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The page dump is looked for in the working folder, so the test moves into its temporary
    // folder and goes back before it checks.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    HtmlParser q;
    Load(q, "<!--%O%-->open<!--%O%-->again");
    EXPECT_EQ(q.DelInformation("O", "C"), 0);
    EXPECT_EQ(q.GetText(), "<!--%O%-->open<!--%O%-->again");
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(Count(Log(), "line 398: O: Вызов функции DelInformation: Не найден закрывающий Тег C\r\n"), 2);
    const std::string second = Read(dir + "ERRORLOG_BRASKO_POSMOTRI_MENYA.log");
    EXPECT_EQ(Count(second, "none line 0: <!--%O%-->open<!--%O%-->again\r\n"), 2);
}

TEST_F(CgiPageTest, WrapLinkAndDeleteUpTo) {
    HtmlParser p;
    Load(p, "<ul><!--%I%-->first<!--%E%--><!--%I%-->second<!--%E%--></ul>");
    const int e = p.FindTag("I", true, false);
    p.WrapLink("E", "<a href=1>", e, -1);
    EXPECT_EQ(p.GetText(), "<ul><!--%I%--><a href=1>first</a><!--%E%--><!--%I%-->second<!--%E%--></ul>");
    ExpectTagsInPlace(p);
    // Delete the second item: from its opening tag through its closing tag.
    p.FindTag("E", false, false);
    // The same call gave the first item above and now gives the second, so the parser keeps its
    // place between searches and the order of these calls matters.
    const int e2 = p.FindTag("I", true, false);
    p.DeleteUpTo("I", "E", e2, -1);
    EXPECT_EQ(p.GetText(), "<ul><!--%I%--><a href=1>first</a><!--%E%--></ul>");
    EXPECT_EQ(p.Tags().size(), 2u);
    ExpectTagsInPlace(p);
    try {
        p.WrapLink("missing", "x", 0, 0);
        FAIL() << "no failure";
    } catch (int code) {
        EXPECT_EQ(code, 101);
    }
    try {
        p.DeleteUpTo("I", "missing", 14, 0);
        FAIL() << "no failure";
    } catch (int code) {
        EXPECT_EQ(code, 101);
    }
}

TEST_F(CgiPageTest, SelectOptionAndCheckInput) {
    // The options of colour carry values, while those of size have only their texts; the last
    // argument of SelectOption chooses between matching the value and matching the text.
    const std::string form =
        "<!--%Top%--><select name=\"colour\"><option value=\"1\">red</option><option value=\"2\">blue</option>"
        "</select><select name=size><option>S</option><option>L</option></select>"
        "<input name=\"n\" value=\"1\"><input name=\"n\" value=\"2\"><!--%End%-->";
    HtmlParser p;
    Load(p, form);
    const int close = p.SelectOption(2u, -1, "colour", true);
    // The position of "</select>" as it stood before " selected" went in.
    EXPECT_EQ(p.GetText().substr(close + 9, 9), "</select>");
    EXPECT_NE(p.GetText().find("<option selected value=\"2\">blue"), std::string::npos);
    EXPECT_GT(p.SelectOption("L", -1, "size", false), 0);
    EXPECT_NE(p.GetText().find("<option selected>L</option>"), std::string::npos);
    EXPECT_EQ(p.SelectOption("green", -1, "colour", false), -1);
    EXPECT_EQ(p.SelectOption("1", -1, "shape", true), -1);
    const int gt = p.CheckInput("n", 2, -1);
    EXPECT_NE(p.GetText().find("<input name=\"n\" checked value=\"2\">"), std::string::npos);
    EXPECT_EQ(p.GetText()[gt], '>');
    EXPECT_EQ(p.CheckInput("n", 9, -1), -1);
    EXPECT_EQ(p.CheckInput("missing", 1, -1), -1);
    // Two times 9 bytes for the options and 8 for the input went in before End, so its position
    // must have grown by 26, while Top stays at 0.
    ExpectTagsInPlace(p);

    HtmlParser q;
    Load(q, "<input name=\"n\"> no value anywhere");
    EXPECT_EQ(q.CheckInput("n", 1, 0), -1);
}

TEST_F(CgiPageTest, TextHelpers) {
    HtmlParser p;
    std::string s = "  a b \t ";
    EXPECT_EQ(p.TrimBlanks(s), "a b \t");
    std::string blanks = "    ";
    EXPECT_EQ(p.TrimBlanks(blanks), "");
    EXPECT_EQ(p.TrimmedCopy(" x "), "x");
    // There must be text on both sides of the @, and the part behind it may neither start nor end
    // with a dot; a dot is not required.
    struct Case {
        const char* text;
        bool valid;
    } mails[] = {{"a@b.c", true}, {"a@b", true},  {"@b.c", false}, {"a@", false},
                 {"a@.c", false}, {"a@b.", false}, {"abc", false},  {"a@b.c.d", true}};
    for (const Case& m : mails) EXPECT_EQ(p.IsValidEmail(m.text), m.valid) << m.text;
}

TEST_F(CgiPageTest, InsertRepeatedPrintAndScriptFolder) {
    HtmlParser p;
    Load(p, "[row]<!--%A%-->");
    // Each copy is [row] with a space behind it, six bytes, so three of them move tag A from 5 to
    // 23.
    p.InsertRepeated(0, 6, 5, 3);
    EXPECT_EQ(p.GetText(), "[row][row] [row] [row] <!--%A%-->");
    ExpectTagsInPlace(p);
    // This count must not fill the memory. The page printed below has to fit a 64-byte buffer, so
    // the call can have added next to nothing.
    p.InsertRepeated(0, 6, 5, 0xFFFFFFFFu);
    EXPECT_THROW(p.InsertRepeated(6, 6, 0, 1), std::out_of_range);
    EXPECT_THROW(p.InsertRepeated(0, 2, 999, 1), std::out_of_range);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(p.PrintTo(out), static_cast<int>(p.GetText().size() + 1));
    std::rewind(out);
    char buf[64] = {0};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, out), p.GetText().size() + 1);
    std::fclose(out);
    EXPECT_EQ(std::string(buf), p.GetText() + "\n");

    // True gives the folder on disk; false gives the path from SCRIPT_NAME up to its last slash,
    // or nothing when it is not set.
    EXPECT_EQ(p.ScriptFolder(true), dir);
    EXPECT_EQ(p.ScriptFolder(false), "");
    setenv("SCRIPT_NAME", "/cgi-bin/page.cgi", 1);
    EXPECT_EQ(p.ScriptFolder(false), "/cgi-bin/");
}

}  // namespace
