// Tests of the clipboard "HTML Format" rewrite on fragments laid out as
// browsers put them on the clipboard: with and without SourceURL, with
// StartSelection/EndSelection, Cyrillic text and fields of different widths.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Clipboard.h"
#include "secondary/Technical/ClipboardHtml.h"

namespace {

// One header line, used both to build a clipboard text and to check the rewritten one. The order
// in the vector is the order of the lines.
struct HeaderField {
    std::string name;  // without the colon
    int width;         // digits; 0 for SourceURL
};

// The fields of one header, in order, parsed back from a clipboard text.
std::map<std::string, std::string> Fields(const std::string& t) {
    std::map<std::string, std::string> out;
    size_t pos = 0;
    // The header ends at the first "<", where the HTML begins, or at a line without a colon.
    while (pos < t.size() && t[pos] != '<') {
        const size_t crlf = t.find("\r\n", pos);
        const size_t colon = t.find(':', pos);
        if (crlf == std::string::npos || colon > crlf) break;
        // Only the first colon of a line separates the name, so the colon in "https:" stays part
        // of the SourceURL value.
        out[t.substr(pos, colon - pos)] = t.substr(colon + 1, crlf - colon - 1);
        pos = crlf + 2;
    }
    return out;
}

// Writes a number in exactly the given number of digits, padding with zeros or keeping only the
// last digits: 7 in width 10 gives 0000000007, and 1234 in width 2 gives 34. The width may not
// exceed 22 plus the number of digits.
std::string Padded(size_t value, int width) {
    std::string digits = std::string(22, '0') + std::to_string(value);
    return digits.substr(digits.size() - width);
}

// A clipboard text as a browser writes it: the header with correct offsets,
// then html (which holds the fragment markers).
std::string MakeClipboard(const std::vector<HeaderField>& fields, const std::string& sourceUrl,
                          const std::string& html) {
    // The offsets depend on the header's length, and the header contains the offsets. A first pass
    // with zeros in fields of the final width settles the length, so the positions measured in it
    // also hold for the second pass.
    std::string header;
    for (const HeaderField& f : fields) {
        if (f.name == "SourceURL") {
            header += "SourceURL:" + sourceUrl + "\r\n";
        } else {
            // Version takes three characters here because "0.9" is written in the second pass.
            header += f.name + ":" + std::string(f.name == "Version" ? 3 : f.width, '0') + "\r\n";
        }
    }
    const std::string text = header + html;
    // Offsets are byte positions in the UTF-8 text, so Cyrillic letters count twice. The fragment
    // fields point at the marker comments themselves, and the selection covers the same span as
    // the fragment.
    std::map<std::string, size_t> values = {
        {"StartHTML", header.size()},
        {"EndHTML", text.size()},
        {"StartFragment", text.find("<!--StartFragment")},
        {"EndFragment", text.find("<!--EndFragment")},
        {"StartSelection", text.find("<!--StartFragment")},
        {"EndSelection", text.find("<!--EndFragment")},
    };
    std::string out;
    for (const HeaderField& f : fields) {
        if (f.name == "SourceURL") {
            out += "SourceURL:" + sourceUrl + "\r\n";
        } else if (f.name == "Version") {
            out += "Version:0.9\r\n";
        } else {
            out += f.name + ":" + Padded(values[f.name], f.width) + "\r\n";
        }
    }
    return out + html;
}

// Every offset field of the rewritten text describes the text itself.
void ExpectOffsetsValid(const std::string& out, const std::vector<HeaderField>& fields) {
    // The header is parsed back from the rewritten text, and each offset is then compared with a
    // position found in that same text. No expected numbers are needed, however much the rewrite
    // has added.
    const auto got = Fields(out);
    for (const HeaderField& f : fields) {
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(got.count(f.name)) << f.name;
        if (f.name == "SourceURL" || f.name == "Version") continue;
        // The rewrite must fill a field within its old width, because a longer or shorter header
        // would move everything behind it.
        EXPECT_EQ(got.at(f.name).size(), static_cast<size_t>(f.width)) << f.name;
    }
    // Skips a field the header does not have. The expected number is cut or padded to the width
    // found, so fields too narrow for the full offset can be checked as well.
    auto expect = [&](const char* name, size_t value) {
        if (!got.count(name)) return;
        const int width = static_cast<int>(got.at(name).size());
        EXPECT_EQ(got.at(name), Padded(value, width)) << name;
    };
    expect("EndHTML", out.size());
    expect("StartFragment", out.find("<!--StartFragment"));
    expect("EndFragment", out.find("<!--EndFragment"));
    expect("StartSelection", out.find("<!--StartFragment"));
    expect("EndSelection", out.find("<!--EndFragment"));
    if (got.count("StartHTML")) {
        // The HTML begins with a tag in these tests, so a correct StartHTML lands on "<". stoul
        // reads decimal here, so the leading zeros do no harm.
        EXPECT_EQ(out.compare(std::stoul(got.at("StartHTML")), 1, "<"), 0);
    }
}

// Ten-digit offsets with the source address as the last line, right before the HTML.
const std::vector<HeaderField> kChrome = {{"Version", 3},     {"StartHTML", 10},   {"EndHTML", 10},
                                          {"StartFragment", 10}, {"EndFragment", 10}, {"SourceURL", 0}};
// Nine-digit offsets plus the two selection fields, which must be updated along with the fragment
// fields.
const std::vector<HeaderField> kSelection = {
    {"Version", 3},     {"StartHTML", 9},      {"EndHTML", 9},      {"StartFragment", 9},
    {"EndFragment", 9}, {"StartSelection", 9}, {"EndSelection", 9}, {"SourceURL", 0}};

TEST(ClipboardHtmlTest, ChromeFragmentWithSourceUrlAndCyrillic) {
    // Mixes the forms that have to be told apart: a quoted relative address with Cyrillic letters,
    // an unquoted one in an upper-case tag that climbs a folder, and an absolute one that must
    // stay as it is.
    const std::string html =
        "<html>\r\n<body>\r\n<!--StartFragment--><p>Съешь же ещё этих мягких булок 😀</p>"
        "<img src=\"images/кот.png\" alt=\"кот\"><IMG SRC=../up.gif><img src=\"https://cdn.example/x.gif\">"
        "<!--EndFragment-->\r\n</body>\r\n</html>";
    const std::string in = MakeClipboard(kChrome, "https://example.com/блог/post.html?id=1", html);
    std::string out;
    ASSERT_TRUE(RewriteClipboardHtml(in, out));
    EXPECT_NE(out.find("<img src=\"https://example.com/блог/images/кот.png\" alt=\"кот\">"), std::string::npos) << out;
    EXPECT_NE(out.find("<IMG SRC=https://example.com/up.gif>"), std::string::npos) << out;
    EXPECT_NE(out.find("<img src=\"https://cdn.example/x.gif\">"), std::string::npos);
    EXPECT_NE(out.find("<p>Съешь же ещё этих мягких булок 😀</p>"), std::string::npos);
    ExpectOffsetsValid(out, kChrome);
}

TEST(ClipboardHtmlTest, RootAndProtocolRelativePicturesJoinTheSourceAddress) {
    // One picture starts at the root of the site, one names a host without a scheme, and one is
    // relative to the page's folder.
    const std::string html =
        "<html><body><!--StartFragment--><img src=\"/img/a.png\"><img src=//cdn.x.org/a.png>"
        "<img src=\"b.png\"><!--EndFragment--></body></html>";
    struct Case {
        const char* source;
        // The expected addresses: a for the picture given from the root, b for the one given
        // relative to the folder.
        const char* a;
        const char* b;
    } cases[] = {
        {"https://site.org/dir/page", "https://site.org/img/a.png", "https://site.org/dir/b.png"},
        // The query and the fragment are no part of the folder.
        {"https://site.org/dir/page?from=x/y#a/b", "https://site.org/img/a.png", "https://site.org/dir/b.png"},
        // The address of a whole site is its root folder.
        {"https://site.org", "https://site.org/img/a.png", "https://site.org/b.png"},
        {"https://site.org?from=x/y", "https://site.org/img/a.png", "https://site.org/b.png"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(RewriteClipboardHtml(MakeClipboard(kChrome, c.source, html), out)) << c.source;
        EXPECT_NE(out.find(std::string("<img src=\"") + c.a + "\">"), std::string::npos) << c.source << "\n" << out;
        // An address that starts with "//" takes only the scheme from the source, so the result is
        // the same for each source here. The unquoted attribute stays unquoted.
        EXPECT_NE(out.find("<img src=https://cdn.x.org/a.png>"), std::string::npos) << c.source << "\n" << out;
        EXPECT_NE(out.find(std::string("<img src=\"") + c.b + "\">"), std::string::npos) << c.source << "\n" << out;
        ExpectOffsetsValid(out, kChrome);
    }
}

TEST(ClipboardHtmlTest, SelectionFieldsFollowTheFragment) {
    const std::string html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<HTML><HEAD></HEAD><BODY>"
        "<!--StartFragment--><IMG src=\"pic.gif\"> Привет<!--EndFragment--></BODY></HTML>";
    // A file address is resolved like a web address: "page.htm" gives way to "pic.gif" in the same
    // folder.
    const std::string in = MakeClipboard(kSelection, "file:///home/user/page.htm", html);
    std::string out;
    ASSERT_TRUE(RewriteClipboardHtml(in, out));
    EXPECT_NE(out.find("<IMG src=\"file:///home/user/pic.gif\">"), std::string::npos) << out;
    ExpectOffsetsValid(out, kSelection);
    const auto f = Fields(out);
    // MakeClipboard set both pairs to the same markers, so they must still agree after the
    // rewrite. The picture's address grows behind the start marker, which moves the two end fields
    // but not the two start fields.
    EXPECT_EQ(f.at("StartSelection"), f.at("StartFragment"));
    EXPECT_EQ(f.at("EndSelection"), f.at("EndFragment"));
}

TEST(ClipboardHtmlTest, WithoutSourceUrlTheTextIsNotConverted) {
    const std::vector<HeaderField> fields = {
        {"Version", 3}, {"StartHTML", 10}, {"EndHTML", 10}, {"StartFragment", 10}, {"EndFragment", 10}};
    // Bytes that are not UTF-8 pass through untouched when nothing converts them.
    const std::string html = "<html><body><!--StartFragment-->\xCF\xF0\xE8 <img src=\"http://h/a.gif\">"
                             "<!--EndFragment--></body></html>";
    const std::string in = MakeClipboard(fields, "", html);
    std::string out;
    // The result is true although the output equals the input, so true does not mean that
    // something changed.
    ASSERT_TRUE(RewriteClipboardHtml(in, out));
    EXPECT_EQ(out, in);  // offsets were right already, nothing else changes
    ExpectOffsetsValid(out, fields);

    // Relative pictures cannot be resolved without a source address: the
    // clipboard stays as it is.
    const std::string relative = MakeClipboard(
        fields, "", "<html><body><!--StartFragment--><img src=a.gif><!--EndFragment--></body></html>");
    // The header is as good as the one above; the relative address alone makes the result false.
    EXPECT_FALSE(RewriteClipboardHtml(relative, out));
}

TEST(ClipboardHtmlTest, FieldWidthsArePaddedOrCut) {
    // Offsets that grow with the rewrite; each field keeps its own width.
    const std::vector<HeaderField> fields = {{"Version", 3},     {"StartHTML", 12}, {"EndHTML", 2},
                                             {"StartFragment", 6}, {"EndFragment", 4}, {"SourceURL", 0}};
    std::string html = "<html><body><!--StartFragment-->";
    for (int i = 0; i < 30; ++i) html += "<img src=\"p" + std::to_string(i) + ".png\">";
    html += "<!--EndFragment--></body></html>";
    const std::string in = MakeClipboard(fields, "http://example.org/some/deep/folder/index.html", html);
    std::string out;
    ASSERT_TRUE(RewriteClipboardHtml(in, out));
    // With more than 1000 bytes the end offset has at least four digits, so the two-digit EndHTML
    // field is certain to be cut.
    EXPECT_GT(out.size(), 1000u);
    ExpectOffsetsValid(out, fields);
    EXPECT_EQ(Fields(out).at("EndHTML"), Padded(out.size(), 2));  // only the last two digits
}

TEST(ClipboardHtmlTest, NothingToRewriteLeavesTheClipboard) {
    // The starting text shows that a false result leaves the output parameter alone: it must still
    // be there after all three calls.
    std::string out = "unchanged";
    EXPECT_FALSE(RewriteClipboardHtml("just plain text", out));
    EXPECT_FALSE(RewriteClipboardHtml("", out));
    // This text has a header line and fragment markers, but no EndHTML field and no picture.
    EXPECT_FALSE(RewriteClipboardHtml(
        "Version:0.9\r\nStartHTML:0000000040\r\n<html><!--StartFragment-->x<!--EndFragment--></html>", out));
    EXPECT_EQ(out, "unchanged");
}

TEST(ClipboardHtmlTest, FieldNamesInThePastedTextAreNotRewritten) {
    const std::vector<HeaderField> fields = {
        {"Version", 3}, {"StartHTML", 10}, {"EndHTML", 10}, {"StartFragment", 10}, {"EndFragment", 10}};
    // The pasted text contains lines that look like header fields. The real header has no
    // selection fields, so a search that ran past the header would find these and overwrite the
    // user's text.
    const std::string html =
        "<html><body><!--StartFragment--><pre>EndSelection:12345\r\nStartSelection:99\r\n</pre>"
        "<!--EndFragment--></body></html>";
    const std::string in = MakeClipboard(fields, "", html);
    std::string out;
    ASSERT_TRUE(RewriteClipboardHtml(in, out));
    EXPECT_NE(out.find("<pre>EndSelection:12345\r\nStartSelection:99\r\n</pre>"), std::string::npos);
}

TEST(ClipboardHtmlTest, FailuresLeaveTheClipboard) {
    std::string out;
    // A field wider than the padding and the number together.
    const std::string wide = "Version:0.9\r\nEndHTML:" + std::string(30, '0') + "\r\n<html>x</html>";
    // The text is 67 bytes long, so its two-digit length would need 28 zeros in front to fill the
    // field.
    EXPECT_FALSE(RewriteClipboardHtml(wide, out));
    // "SRC=" at the very end of the text.
    EXPECT_FALSE(RewriteClipboardHtml("Version:0.9\r\nEndHTML:0000000000\r\n<img src=", out));
}

TEST(ClipboardHtmlTest, DataEndsAtItsFirstZeroByte) {
    const std::vector<HeaderField> fields = {{"Version", 3}, {"StartHTML", 10}, {"EndHTML", 10},
                                             {"StartFragment", 10}, {"EndFragment", 10}, {"SourceURL", 0}};
    // There is no picture and the offsets are already right, so the rewrite has nothing to alter
    // in the part before the zero byte.
    const std::string in = MakeClipboard(fields, "http://h/",
                                         "<html><!--StartFragment-->x<!--EndFragment--></html>");
    std::string out;
    // The zero byte is added as a string of length one, because a literal would end at it. The
    // output must stop before it: neither the terminator nor the garbage is copied, and EndHTML
    // does not count them.
    ASSERT_TRUE(RewriteClipboardHtml(in + std::string(1, '\0') + "garbage after the terminator", out));
    EXPECT_EQ(out, in);
}

}  // namespace

namespace {

// The rewrite on the clipboard of the headless layer, which presents
// text/html as "HTML Format".
class ClipboardRewriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetClipboardStore hands back the store it replaces. The fixture owns that store for the
        // length of a test, and TearDown moves it back, so no test sees the clipboard of another.
        previous = platform::SetClipboardStore(std::unique_ptr<platform::ClipboardStore>(
            new platform::MemoryClipboardStore()));
    }
    void TearDown() override { platform::SetClipboardStore(std::move(previous)); }
    // Asks the store directly by MIME type, so a test sees the HTML as stored and not as "HTML
    // Format" with its header.
    static std::string Get(const std::string& type) {
        std::string data;
        platform::CurrentClipboardStore().Get(type, data);
        return data;
    }
    std::unique_ptr<platform::ClipboardStore> previous;
};

TEST_F(ClipboardRewriteTest, PictureOfACopiedPageBecomesAbsolute) {
    // The HTML is stored without a header, and the address of the page travels under a type of its
    // own.
    platform::CurrentClipboardStore().Set(
        {{"text/html", "<html><body><!--StartFragment--><p>Кошка</p><img src=\"img/cat.png\"><!--EndFragment-->"
                       "</body></html>"},
         {platform::kSourceUrlMimeType, "https://example.com/pets/cats.html"}});
    // The overload without arguments works on the current clipboard and returns nothing, so the
    // tests judge it by what the store holds afterwards.
    RewriteClipboardHtml();
    const std::string html = Get("text/html");
    EXPECT_NE(html.find("<p>Кошка</p><img src=\"https://example.com/pets/img/cat.png\">"), std::string::npos)
        << html;
    EXPECT_EQ(html.find("Version:"), std::string::npos);  // the header is not left in the HTML
    EXPECT_TRUE(OpenClipboard(this));                   // closed again
    // Closes what the check above opened, so the clipboard is not left open when TearDown swaps
    // the store.
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardRewriteTest, PlainTextAndFailuresLeaveTheClipboard) {
    platform::CurrentClipboardStore().Set({{"text/plain", "just text"}});
    // There is no HTML on the clipboard here, so the call has nothing to rewrite and the plain
    // text must stay.
    RewriteClipboardHtml();
    EXPECT_EQ(Get("text/plain"), "just text");

    // A relative picture without a source address cannot be resolved.
    const std::string html = "<html><body><img src=\"a.png\"></body></html>";
    // Two types are set so that the test also notices a failed rewrite that keeps the HTML but
    // loses what lies beside it.
    platform::CurrentClipboardStore().Set({{"text/html", html}, {"text/plain", "alt"}});
    RewriteClipboardHtml();
    EXPECT_EQ(Get("text/html"), html);
    EXPECT_EQ(Get("text/plain"), "alt");
    // The clipboard must be released on the failing path too, or opening it here would not
    // succeed.
    EXPECT_TRUE(OpenClipboard(this));
    EXPECT_TRUE(CloseClipboard());
}

}  // namespace
