// Tests of the template engine: loading, the tag index and filling.
#include <gtest/gtest.h>

#include <stdexcept>

#include "secondary/HtmlParser/HtmlParser.h"
#include "tests/secondary/HtmlParser/TestFolder.h"

namespace {

// Checks the template engine by writing small templates to a temporary folder, loading them into
// an HtmlParser and comparing the resulting text and tag index. Load runs LoadTemplate and then
// ParseTeg, since filling works from the index that ParseTeg builds. Tests that look at the state
// between those two steps, or expect one of them to throw, call them separately. Positions are
// byte offsets into the text, so each insertion or deletion has to move the tags behind it.
class HtmlTemplateTest : public TempFolderTest {
protected:
    // A parser holding text, with its tags indexed.
    void Load(HtmlParser& p, const std::string& text) {
        p.LoadTemplate(Write("t.htm", text).c_str(), "", false);
        p.ParseTeg();
    }
};

TEST_F(HtmlTemplateTest, LoadTemplateHeaderForms) {
    struct Case {
        const char* charset;
        bool header;
        const char* expected;
    } cases[] = {
        {"", false, "<p>x</p>\r\n"},
        {"", true, "Content-type:text/html;\n\n<p>x</p>\r\n"},
        {"utf-8", true, "Content-type:text/html; charset=utf-8\n\n<p>x</p>\r\n"},
        {"utf-8", false, "<p>x</p>\r\n"},
    };
    const std::string path = Write("t.htm", "<p>x</p>\r\n");
    for (const Case& c : cases) {
        HtmlParser p;
        p.LoadTemplate(path.c_str(), c.charset, c.header);
        // The charset shows up only inside the header: with header false, "utf-8" and "" give the
        // same text. The file's own CR LF must come through unchanged.
        EXPECT_EQ(p.GetText(), c.expected) << c.charset << " " << c.header;
    }
}

TEST_F(HtmlTemplateTest, ZeroByteEndsTheTemplateAndEmptyFileGivesHeaderOnly) {
    HtmlParser p;
    // The length 18 is passed because a plain literal would stop at the zero byte: 5 bytes of
    // "ab", zero and "cd", then 13 of tag. The tag behind the zero must not be indexed.
    p.LoadTemplate(Write("z.htm", std::string("ab\0cd<!--%List%-->", 18)).c_str(), "", false);
    EXPECT_EQ(p.GetText(), "ab");
    p.ParseTeg();
    EXPECT_TRUE(p.Tags().empty());

    p.LoadTemplate(Write("e.htm", "").c_str(), "", true);
    EXPECT_EQ(p.GetText(), "Content-type:text/html;\n\n");
    p.ParseTeg();
    p.ReplaceTag("List", "item", false);
    EXPECT_EQ(p.GetText(), "Content-type:text/html;\n\n");
}

TEST_F(HtmlTemplateTest, MissingTemplateIsLoggedAndThrows101) {
    HtmlParser p;
    const std::string missing = dir + "nowhere.htm";
    try {
        p.LoadTemplate(missing.c_str(), "", true);
        FAIL() << "no failure";
    } catch (int code) {
        EXPECT_EQ(code, 101);
    }
    // The header is already in the text when opening the file fails, so a caller that catches 101
    // still holds it.
    EXPECT_EQ(p.GetText(), "Content-type:text/html;\n\n");
    const std::string log = Log();
    // The logged text includes a source line number, so moving that code in HtmlParser changes
    // what this test must expect.
    EXPECT_NE(log.find("secondary/HtmlParser/HtmlParser line 277: Файл " + missing + " не был найден\r\n\r\n"),
              std::string::npos)
        << log;
}

TEST_F(HtmlTemplateTest, ParseTegIndexesNamesAsWritten) {
    HtmlParser p;
    Load(p, "<b><!--%List%--> x <!--%%--> <!--% list %--><!--%a<!--%b%-->");
    const auto& t = p.Tags();
    ASSERT_EQ(t.size(), 5u);
    // The position is that of the start marker, not of the name: "<b>" takes bytes 0 to 2.
    EXPECT_EQ(t[0].position, 3);
    EXPECT_EQ(t[0].name, "List");
    EXPECT_EQ(t[1].name, "");
    EXPECT_EQ(t[2].name, " list ");
    // Nested start markers: both tags end at the one end marker.
    EXPECT_EQ(t[3].name, "a<!--%b");
    EXPECT_EQ(t[4].name, "b");
    // The second start marker follows five marker characters and the "a", hence 6.
    EXPECT_EQ(t[4].position, t[3].position + 6);
}

TEST_F(HtmlTemplateTest, StartMarkerWithoutEndMarkerIsLoggedAndThrows101) {
    // In the second template the only percent sign belongs to the start marker. A search for the
    // end marker must begin behind it, or "%-->" would match there and give an empty name.
    const char* templates[] = {
        "<!--%List%--> and <!--%Broken-->",  // an HTML comment end is no end marker
        "<!--%-->",
        "text <!--%List%--> <!--%",
    };
    for (const char* text : templates) {
        HtmlParser p;
        p.LoadTemplate(Write("b.htm", text).c_str(), "", false);
        try {
            p.ParseTeg();
            FAIL() << text;
        } catch (int code) {
            EXPECT_EQ(code, 101);
        }
        // The tags before the broken one stay.
        const bool hasList = std::string(text).find("<!--%List%-->") != std::string::npos;
        EXPECT_EQ(p.Tags().size(), hasList ? 1u : 0u) << text;
    }
    // The log is appended to, so the three failing templates of this one test leave three entries.
    EXPECT_EQ(Count(Log(), "line 63: Вызов функции ParseTeg: Конфликт тегов или неверный формат тегов\r\n"), 3);
}

TEST_F(HtmlTemplateTest, ReplaceTagKeepingTagsPutsValuesInReverseOrder) {
    HtmlParser p;
    Load(p, "<ul><!--%List%--></ul><p><!--%List%--></p><i><!--%Other%--></i>");
    // Each value goes directly behind the kept tag and pushes earlier ones right: "one", "twoone",
    // "threetwoone".
    for (const char* v : {"one", "two", "three"}) p.ReplaceTag("List", v, false);
    p.ReplaceTag("Other", "X", false);
    EXPECT_EQ(p.GetText(),
              "<ul><!--%List%-->threetwoone</ul><p><!--%List%-->threetwoone</p><i><!--%Other%-->X</i>");
    // Every kept tag still points at its "<!--%".
    for (const TegPos& t : p.Tags()) EXPECT_EQ(p.GetText().compare(t.position, 5, "<!--%"), 0) << t.name;
}

TEST_F(HtmlTemplateTest, ReplaceTagDeletingTagsLeavesOnlyValues) {
    HtmlParser p;
    Load(p, "<p><!--%NotRecords%--></p><!--%Keep%--><p><!--%NotRecords%--></p>");
    p.ReplaceTag("NotRecords", "No notes", true);
    EXPECT_EQ(p.GetText(), "<p>No notes</p><!--%Keep%--><p>No notes</p>");
    ASSERT_EQ(p.Tags().size(), 1u);
    EXPECT_EQ(p.Tags()[0].name, "Keep");
    // "<p>No notes</p>" is 3 + 8 + 4 = 15 bytes. The index must follow the text although the first
    // tag was longer than its value.
    EXPECT_EQ(p.Tags()[0].position, 15);
    p.ReplaceTag("Keep", "!", true);
    EXPECT_EQ(p.GetText(), "<p>No notes</p>!<p>No notes</p>");
    EXPECT_TRUE(p.Tags().empty());
}

TEST_F(HtmlTemplateTest, NamesAreComparedWholeAndCaseSensitively) {
    HtmlParser p;
    // The names differ from "List" by case, a trailing space, a missing letter and an extra
    // letter, so neither trimming nor prefix matching would pass.
    Load(p, "<!--%list%--><!--%List %--><!--%Lis%--><!--%Lists%-->");
    const std::string before = p.GetText();
    p.ReplaceTag("List", "X", true);
    EXPECT_EQ(p.GetText(), before);
}

TEST_F(HtmlTemplateTest, FindTagForwardBackwardAndTheZeroResult) {
    HtmlParser p;
    Load(p, "<!--%A%-->..<!--%B%-->..<!--%A%-->");
    // ParseTeg leaves the cursors to be reset by the first search.
    EXPECT_EQ(p.FindTag("A", false, false), 0);  // a tag at index 0 reads as none
    // Tags are 10 bytes long and start at 0, 12 and 24. With the second argument true the result
    // is the offset behind the tag, 24 + 10 = 34. Getting the second A here shows that the 0
    // before it was a hit that moved the cursor.
    EXPECT_EQ(p.FindTag("A", true, false), 34);
    EXPECT_EQ(p.FindTag("A", false, false), 0);  // exhausted
    EXPECT_EQ(p.FindTag("A", false, true), 24);
    // Backward search has the same choice of offset: B starts at 12 and ends at 22.
    EXPECT_EQ(p.FindTag("B", true, true), 22);
    EXPECT_EQ(p.FindTag("B", true, true), 0);
}

TEST_F(HtmlTemplateTest, InsertTextChecksItsPosition) {
    HtmlParser p;
    Load(p, "<!--%A%-->");
    // The text is 10 bytes long, so 10 is the last valid position and 11 is refused.
    EXPECT_THROW(p.InsertText("x", 11, false), std::out_of_range);
    // Nothing found yet: there is no tag to delete.
    EXPECT_THROW(p.InsertText("x", 0, true), std::out_of_range);
    EXPECT_EQ(p.GetText(), "<!--%A%-->");
    // Deleting needs a preceding successful FindTag, because InsertText removes the tag that was
    // found last.
    EXPECT_EQ(p.FindTag("A", true, false), 10);
    p.InsertText("v", 10, true);
    EXPECT_EQ(p.GetText(), "v");
}

TEST_F(HtmlTemplateTest, SecondLoadKeepsTheOldTagsUntilParseTeg) {
    HtmlParser p;
    Load(p, "<!--%A%-->");
    p.LoadTemplate(Write("u.htm", "plain").c_str(), "", false);
    // Between the two calls the index describes the former text, so its positions must not be used
    // on the new one.
    EXPECT_EQ(p.Tags().size(), 1u);
    p.ParseTeg();
    EXPECT_TRUE(p.Tags().empty());
}

}  // namespace
