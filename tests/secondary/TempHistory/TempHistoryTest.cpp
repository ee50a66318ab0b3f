// Tests of the navigation history: walks, cuts, truncation, entry copies,
// ownership and the failures past either end.
#include "secondary/TempHistory/TempHistory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "secondary/XFunc/XFunc.h"

namespace {

class TempHistoryTest : public ::testing::Test {
protected:
    // ProgramFolder gets a trailing slash while folder has none. The error log is written below
    // ProgramFolder, so a fresh folder for each test starts with no log.
    void SetUp() override {
        char pattern[] = "/tmp/temphistory-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ProgramFolder = folder + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Gives an empty string while no log has been written. Binary mode keeps the CR LF pairs that
    // the tests search for.
    std::string ErrorLog() const {
        std::ifstream in(folder + "/errorlog.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Fills the staging entry as a producer does and adds it.
    void Push(TempHistory& history, const char* title, uint32_t noteId) {
        // This entry is gone when Push returns, so whatever the history shows later must be its
        // own copy. The category is ten times the note number, so a test can tell the two fields
        // apart: note 1 has category 10.
        JustObject position;
        position.kind = HistoryKindNote;
        position.noteId = noteId;
        position.categoryId = noteId * 10;
        position.flag = 0;
        position.bookFolder = "/data/book1";
        position.title.Assign(title);
        history.Add(position);
    }

    static std::string Title(const TempHistory& history, size_t i) {
        return history.At(i)->title.ToStdString();
    }

    // Titles of all entries, for compact comparisons.
    static std::string Titles(const TempHistory& history) {
        std::string all;
        // The tests use one-letter titles, so "AD" stands for two entries with A the older.
        for (size_t i = 0; i < history.Count(); ++i) all += Title(history, i);
        return all;
    }

    std::string folder;
};

// Counts live entries so that ownership can be checked.
struct CountedItem : HistoryItem {
    static int alive;
    // Only this constructor counts up, while the destructor always counts down. An entry made by
    // the implicit copy constructor would upset the balance, so Clone uses the default one.
    CountedItem() { ++alive; }
    ~CountedItem() override { --alive; }
    // Returns an entry without the title, as Clone of JustObject does. The contents have to come
    // through Assign.
    HistoryItem* Clone() const override { return new CountedItem(); }
    void Assign(const HistoryItem& other) override { title.Assign(other.title); }
};
int CountedItem::alive = 0;

TEST_F(TempHistoryTest, NewHistoryCannotStepAndBackLogsAndThrows) {
    TempHistory history;
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    // The value -1 means that no entry is current.
    EXPECT_EQ(history.Current(), -1);

    JustObject out;
    try {
        history.Back(out);
        FAIL() << "Back on an empty history must throw";
    } catch (const char* text) {
        EXPECT_STREQ(text, "There are no more objects in this direction (Back)");
    }
    const std::string log = ErrorLog();
    // The source name and the line number are part of the expected text, so a change of the number
    // that Back reports has to be made here too. A search is used because the log may hold more
    // than this text.
    EXPECT_NE(log.find("secondary/TempHistory/TempHistory line 64: "
                       "There are no more objects in this direction (Back)\r\n\r\n"),
              std::string::npos)
        << log;
}

TEST_F(TempHistoryTest, EveryFailingStepLogsItsOwnLine) {
    // The steps are lambdas without captures, which convert to plain function pointers.
    struct Case {
        void (*step)(TempHistory&);
        const char* text;
        const char* logLine;
    };
    const Case cases[] = {
        {[](TempHistory& h) { JustObject o; h.Back(o); },
         "There are no more objects in this direction (Back)", " line 64: "},
        {[](TempHistory& h) { h.StepBack(); },
         "There are no more objects in this direction (Back)", " line 79: "},
        {[](TempHistory& h) { JustObject o; h.Forward(o); },
         "There are no more objects in this direction (Front)", " line 91: "},
        {[](TempHistory& h) { h.StepForward(); },
         "There are no more objects in this direction (Front)", " line 105: "},
    };
    for (const Case& c : cases) {
        // Back and StepBack throw the same text and differ only in the logged number. An entry
        // left from an earlier case must not be taken for the one of this case.
        std::filesystem::remove(folder + "/errorlog.txt");
        TempHistory history;
        Push(history, "A", 1);  // one entry: neither direction is open
        const int32_t before = history.Current();
        try {
            c.step(history);
            ADD_FAILURE() << "expected a throw for " << c.logLine;
        } catch (const char* text) {
            EXPECT_STREQ(text, c.text);
        }
        // A refused step must leave the index where it was, here at 0, or the next valid step
        // would start from the wrong place.
        EXPECT_EQ(history.Current(), before);
        EXPECT_NE(ErrorLog().find(std::string("secondary/TempHistory/TempHistory") + c.logLine +
                                  c.text),
                  std::string::npos)
            << c.logLine;
    }
}

TEST_F(TempHistoryTest, WalkBackThenAddCutsTheNewerBranch) {
    TempHistory history;
    Push(history, "A", 1);
    EXPECT_FALSE(history.CanGoBack());
    Push(history, "B", 2);
    Push(history, "C", 3);
    ASSERT_EQ(history.Current(), 2);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());

    JustObject out;
    // Back moves first and then copies, so out receives the entry arrived at (B) and not the one
    // left (C).
    history.Back(out);
    EXPECT_EQ(out.title.ToStdString(), "B");
    EXPECT_EQ(out.noteId, 2u);
    history.Back(out);
    EXPECT_EQ(out.title.ToStdString(), "A");
    EXPECT_EQ(out.categoryId, 10u);
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_TRUE(history.CanGoForward());

    history.Forward(out);
    EXPECT_EQ(out.title.ToStdString(), "B");
    history.Back(out);

    // A is current at index 0 with B and C newer. Add deletes both and then appends D, which
    // becomes current at index 1.
    Push(history, "D", 4);
    EXPECT_EQ(Titles(history), "AD");
    EXPECT_EQ(history.Current(), 1);
    EXPECT_FALSE(history.CanGoForward());
}

TEST_F(TempHistoryTest, AddWithCurrentLastAppends) {
    TempHistory history;
    Push(history, "A", 1);
    Push(history, "B", 2);
    Push(history, "C", 3);
    EXPECT_EQ(Titles(history), "ABC");
    EXPECT_EQ(history.Current(), 2);
}

TEST_F(TempHistoryTest, StepsMoveWithoutCopying) {
    TempHistory history;
    Push(history, "A", 1);
    Push(history, "B", 2);
    // These variants take no target object. They move the index, and the caller gets no copy of
    // the entry.
    history.StepBack();
    EXPECT_EQ(history.Current(), 0);
    history.StepForward();
    EXPECT_EQ(history.Current(), 1);
}

TEST_F(TempHistoryTest, TruncateWithFlagKeepsOlderEntriesAndIndexPastEnd) {
    TempHistory history;
    // The letter's character code serves as the note number, which this test does not look at.
    for (const char* t : {"A", "B", "C", "D"}) Push(history, t, t[0]);
    JustObject out;
    history.Back(out);  // C current, index 2
    ASSERT_EQ(history.Current(), 2);

    // Deletes the current entry C and the newer D. The index stays at 2, one past the last entry
    // B, so that the following Back arrives at index 1 and finds B without skipping it.
    history.Truncate(true);
    EXPECT_EQ(Titles(history), "AB");
    EXPECT_EQ(history.Current(), 2);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    history.Back(out);
    EXPECT_EQ(out.title.ToStdString(), "B");
    EXPECT_EQ(history.Current(), 1);
}

TEST_F(TempHistoryTest, TruncateWithoutFlagKeepsNewerEntries) {
    TempHistory history;
    for (const char* t : {"A", "B", "C", "D"}) Push(history, t, t[0]);
    JustObject out;
    history.Back(out);  // C current

    // Deletes C and everything older. The index becomes -1, one before the remaining D, so that
    // Forward arrives at index 0 and returns D.
    history.Truncate(false);
    EXPECT_EQ(Titles(history), "D");
    EXPECT_EQ(history.Current(), -1);
    EXPECT_TRUE(history.CanGoForward());
    history.Forward(out);
    EXPECT_EQ(out.title.ToStdString(), "D");
    EXPECT_FALSE(history.CanGoBack());
}

TEST_F(TempHistoryTest, AddAfterTruncateWithoutFlagLeavesOnlyTheNewEntry) {
    TempHistory history;
    for (const char* t : {"A", "B", "C", "D"}) Push(history, t, t[0]);
    JustObject out;
    history.Back(out);
    history.Truncate(false);
    // The index is -1 here, so D counts as newer than the current position and is cut off like any
    // other forward branch.
    Push(history, "E", 5);
    EXPECT_EQ(Titles(history), "E");
    EXPECT_EQ(history.Current(), 0);
}

// The index left one past the end by Truncate(true) must not make a following
// Add point beyond the entries.
TEST_F(TempHistoryTest, AddAfterTruncateWithFlagMakesTheNewEntryCurrent) {
    TempHistory history;
    for (const char* t : {"A", "B", "C"}) Push(history, t, t[0]);
    JustObject out;
    history.Back(out);  // B current
    history.Truncate(true);  // A left, index 1
    // Index 1 lies past the only entry A. Setting the index by adding one to it would give 2,
    // while X is stored at 1, so it has to follow the number of entries.
    Push(history, "X", 9);
    EXPECT_EQ(Titles(history), "AX");
    EXPECT_EQ(history.Current(), 1);
    EXPECT_FALSE(history.CanGoForward());
    history.Back(out);
    EXPECT_EQ(out.title.ToStdString(), "A");
}

TEST_F(TempHistoryTest, TruncateOnEmptyOrPastEndIsHarmless) {
    TempHistory empty;
    // With the index at -1 there is no current entry to delete from, and the call must not use -1
    // as a position.
    empty.Truncate(true);
    empty.Truncate(false);
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_EQ(empty.Current(), -1);

    TempHistory history;
    Push(history, "A", 1);
    history.Truncate(true);  // nothing left, index 0
    history.Truncate(true);
    // Works on an empty history whose index is past the end, and brings the index back to -1.
    history.Truncate(false);
    EXPECT_EQ(history.Count(), 0u);
    EXPECT_EQ(history.Current(), -1);
}

TEST_F(TempHistoryTest, AddStoresIndependentCopies) {
    TempHistory history;
    JustObject position;
    position.kind = HistoryKindNote;
    position.noteId = 7;
    position.categoryId = 3;
    position.bookFolder = "/data/book1";
    position.title.Assign("first");
    history.Add(position);
    // The same object is added twice, as a caller that reuses one staging entry would do, and must
    // give two separate entries.
    history.Add(position);

    position.noteId = 99;
    position.bookFolder = "/data/book2";
    position.title.Assign("changed");

    ASSERT_EQ(history.Count(), 2u);
    EXPECT_NE(history.At(0), history.At(1));
    for (size_t i = 0; i < 2; ++i) {
        // At returns the base type, so the cast is needed to reach the note fields. It also shows
        // that the stored copy kept its concrete type.
        const JustObject* stored = dynamic_cast<const JustObject*>(history.At(i));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->noteId, 7u);
        EXPECT_EQ(stored->bookFolder, "/data/book1");
        EXPECT_EQ(stored->title.ToStdString(), "first");
    }
}

TEST_F(TempHistoryTest, CloneIsEmptyAndAssignCopiesEveryField) {
    JustObject source;
    source.kind = HistoryKindNote;
    source.noteId = 0xFFFFFFFFu;
    source.flag = 0xAB;
    source.categoryId = 42;
    // The zero inside the folder name would end a copy made through a C string, and "ига" would be
    // lost.
    source.bookFolder = std::string("/data/кн") + '\0' + "ига";
    source.title.Assign("Переход в сообщение: x");

    HistoryItem* clone = source.Clone();
    JustObject* copy = dynamic_cast<JustObject*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->title.ToStdString(), "");
    EXPECT_EQ(copy->bookFolder, "");

    copy->Assign(source);
    EXPECT_EQ(copy->kind, source.kind);
    EXPECT_EQ(copy->noteId, source.noteId);
    EXPECT_EQ(copy->flag, source.flag);
    EXPECT_EQ(copy->categoryId, source.categoryId);
    EXPECT_EQ(copy->bookFolder, source.bookFolder);  // byte for byte, zero included
    EXPECT_EQ(copy->title.ToStdString(), source.title.ToStdString());
    // Clone passes ownership to its caller. Deleting through the base pointer works because the
    // destructor of HistoryItem is virtual.
    delete clone;

    // An Assign that cleared its target before copying would lose the text here.
    source.Assign(source);  // assigning itself changes nothing
    EXPECT_EQ(source.bookFolder, std::string("/data/кн") + '\0' + "ига");
    EXPECT_EQ(source.title.ToStdString(), "Переход в сообщение: x");
}

TEST_F(TempHistoryTest, HistoryOwnsAndDeletesEveryEntryOnce) {
    CountedItem::alive = 0;
    {
        CountedItem position;
        TempHistory history;
        for (int i = 0; i < 5; ++i) history.Add(position);
        // Five entries owned by the history and the local position make six.
        EXPECT_EQ(CountedItem::alive, 6);
        history.StepBack();
        history.StepBack();
        // Two steps back from index 4 lead to 2, so entries 3 and 4 are deleted and one is added:
        // four entries and position make five.
        history.Add(position);  // two newer entries cut off
        EXPECT_EQ(CountedItem::alive, 5);
        history.Truncate(false);  // first four gone
        EXPECT_EQ(CountedItem::alive, 1);
        history.Add(position);
        history.Add(position);
        EXPECT_EQ(CountedItem::alive, 3);
    }
    // At the end of the block the history is destroyed before position, having been declared after
    // it. A leak leaves the count above zero, and a double deletion takes it below.
    EXPECT_EQ(CountedItem::alive, 0);
}

}  // namespace
