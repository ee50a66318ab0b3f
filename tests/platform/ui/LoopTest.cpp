// The loop: timers only from the loop on the virtual clock, exceptions escaping handlers,
// posted events after the running handler, message boxes answered from the queue.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/os/MessageBox.h"
#include "platform/testing/Driver.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

using platform::testing::Driver;

// Exercises the event loop through a Driver, whose virtual clock moves when a test advances it, so
// timer results are exact. Clicks, posted functions and due timers are delivered one at a time,
// and whatever arrives while a handler runs waits until it has returned. Exceptions that leave a
// handler are collected as texts for the test to take, and message boxes draw their answers from a
// queue filled beforehand. Unexpected exceptions, unanswered boxes and unused answers become test
// failures; the tests of those cases wrap a whole Driver in a block that expects the failure.
TEST(Timers, FireOnlyFromTheLoopAtTheirInterval) {
  Driver driver;
  TForm* form = new TForm(Application);
  TTimer* timer = new TTimer(form);
  timer->SetInterval(100);
  std::vector<std::int64_t> fired;
  std::int64_t start = driver.Now();
  timer->OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, timer);
    fired.push_back(driver.Now() - start);
  };
  driver.Pump();
  EXPECT_TRUE(fired.empty()) << "nothing is due before the clock moves";
  // Advance stops the clock at each due time on the way, so the handler reads 100, 200 and 300
  // rather than 350 three times.
  driver.Advance(350);
  EXPECT_EQ(fired, (std::vector<std::int64_t>{100, 200, 300}));
  // Disabling removes the pending tick at 400 as well, so another 1000 adds nothing.
  timer->SetEnabled(false);
  driver.Advance(1000);
  EXPECT_EQ(fired.size(), 3u);
}

TEST(Timers, NeverFireInsideAnotherHandler) {
  Driver driver;
  TForm* form = new TForm(Application);
  TButton* button = new TButton(form);
  button->SetParent(form);
  TTimer* timer = new TTimer(form);
  timer->SetInterval(10);
  bool inHandler = false;
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    EXPECT_FALSE(inHandler) << "a timer ran inside a handler";
    ++ticks;
  };
  button->OnClick = [&](TObject*) {
    inHandler = true;
    // As a native call that waits would: the clock moves and the loop is asked to run.
    driver.Backend().now_ += 50;
    // Five intervals have passed by now, yet ProcessPending must refuse with false because the
    // click handler is still running.
    EXPECT_FALSE(platform::ProcessPending());
    EXPECT_EQ(ticks, 0);
    inHandler = false;
  };
  driver.Click(button);
  // The end of the click does not deliver the overdue tick by itself; that takes the Pump below.
  EXPECT_EQ(ticks, 0);
  driver.Pump();
  // Missed intervals are not made up: 50 units at an interval of 10 still give a single tick.
  EXPECT_EQ(ticks, 1) << "the late tick comes once, from the loop";
}

TEST(Timers, EnablingARunningTimerKeepsItsCountdownChangingRestarts) {
  Driver driver;
  TForm* form = new TForm(Application);
  TTimer* hide = new TTimer(form);
  hide->SetEnabled(false);
  int fired = 0;
  hide->OnTimer = [&](TObject*) {
    ++fired;
    // Switching itself off makes this a one-shot timer, so each further tick needs a new
    // SetEnabled(true).
    hide->SetEnabled(false);
  };
  hide->SetInterval(1000);
  hide->SetEnabled(true);
  driver.Advance(600);
  hide->SetInterval(1000);  // same values: the countdown goes on
  hide->SetEnabled(true);
  driver.Advance(400);
  // 600 + 400 reaches the original 1000. Had the repeated setters restarted the countdown, the
  // tick would still be 600 away.
  EXPECT_EQ(fired, 1);
  hide->SetEnabled(true);
  driver.Advance(600);
  hide->SetEnabled(false);
  hide->SetEnabled(true);  // stopped and started: a new period
  driver.Advance(600);
  // The second countdown had run for 600 when it was stopped. Continuing it would have fired 400
  // later, so a count still at 1 after another 600 proves the restart.
  EXPECT_EQ(fired, 1);
  driver.Advance(400);
  EXPECT_EQ(fired, 2);
}

TEST(Timers, AFreedTimerNeverFires) {
  Driver driver;
  TForm* form = new TForm(Application);
  TTimer* a = new TTimer(form);
  TTimer* b = new TTimer(form);
  a->SetInterval(50);
  b->SetInterval(50);
  int bTicks = 0;
  // Both timers are due at 50 and the test relies on this one being served first. It then deletes
  // b, whose tick is due at the same moment, so the loop must not go on to a timer that has gone.
  a->OnTimer = [&](TObject*) {
    delete b;
    b = nullptr;
    a->SetEnabled(false);
  };
  b->OnTimer = [&](TObject*) { ++bTicks; };
  driver.Advance(200);
  EXPECT_EQ(bTicks, 0);
}

TEST(Timers, AnOwnerlessTimerDoesNotLeakIntoTheNextTest) {
  int ticks = 0;
  // Declared outside both blocks because the timer has to outlive the first Driver. It has no
  // owner, so the test deletes it itself.
  TTimer* stray = nullptr;
  {
    Driver driver;
    stray = new TTimer(nullptr);
    stray->SetInterval(10);
    stray->OnTimer = [&](TObject*) { ++ticks; };
    driver.Advance(10);
    EXPECT_EQ(ticks, 1);
  }
  {
    Driver driver;
    driver.Advance(100);
    EXPECT_EQ(ticks, 1) << "a fresh start forgets the timers of the last one";
    stray->SetInterval(20);  // changed: it runs again
    driver.Advance(20);
    EXPECT_EQ(ticks, 2);
    delete stray;
  }
}

TEST(Exceptions, EscapingAHandlerIsShownAndTheLoopGoesOn) {
  Driver driver;
  TForm* form = new TForm(Application);
  TButton* button = new TButton(form);
  button->SetParent(form);
  int clicks = 0;
  button->OnClick = [&](TObject*) {
    ++clicks;
    throw Exception("File input-output error occurred");
  };
  driver.Click(button);
  driver.Click(button);
  EXPECT_EQ(clicks, 2);
  // Taking the texts also marks them as expected; left untaken, they would fail the test.
  EXPECT_EQ(driver.TakeExceptions(),
            (std::vector<std::string>{"File input-output error occurred", "File input-output error occurred"}));
}

TEST(Exceptions, TextsOfOtherKindsAndNestedHandlers) {
  Driver driver;
  TForm* form = new TForm(Application);
  TButton* inner = new TButton(form);
  TButton* outer = new TButton(form);
  inner->SetParent(form);
  outer->SetParent(form);
  bool afterInner = false;
  // Without a translator, a thrown int is shown as its decimal digits, hence "3000" below.
  inner->OnClick = [](TObject*) { throw 3000; };
  outer->OnClick = [&](TObject*) {
    inner->Click();  // the program's own call: the failure goes on to this handler's caller
    afterInner = true;
  };
  driver.Click(outer);
  EXPECT_FALSE(afterInner);
  // One entry, not two: the exception passes through both handlers and is reported once, where it
  // leaves the outer one.
  EXPECT_EQ(driver.TakeExceptions(), std::vector<std::string>{"3000"});
  inner->OnClick = [](TObject*) { throw "Memory allocation error"; };
  driver.Click(inner);
  inner->OnClick = [](TObject*) { throw std::runtime_error("std failure"); };
  driver.Click(inner);
  struct Odd {};
  // A type that nothing recognises still has to be caught and recorded, with an empty text.
  inner->OnClick = [](TObject*) { throw Odd(); };
  driver.Click(inner);
  // The earlier "3000" is missing here because TakeExceptions empties the list.
  EXPECT_EQ(driver.TakeExceptions(), (std::vector<std::string>{"Memory allocation error", "std failure", ""}));
}

TEST(Exceptions, ATranslatorGivesTheTextOfTheProgramsOwnTypes) {
  Driver driver;
  struct Coded {
    int code;
  };
  // The translator rethrows the stored exception to find its type. Returning nullopt means the
  // type is not its own, and the catch-all keeps a foreign exception from escaping the translator.
  Application->AddExceptionTranslator([](std::exception_ptr e) -> std::optional<std::string> {
    try {
      std::rethrow_exception(e);
    } catch (const Coded& c) {
      return "code " + std::to_string(c.code);
    } catch (...) {
      return std::nullopt;
    }
  });
  // The exception leaves a posted function instead of a control's handler, and is reported in the
  // same way.
  platform::Post([] { throw Coded{101}; });
  driver.Pump();
  EXPECT_EQ(driver.TakeExceptions(), std::vector<std::string>{"code 101"});
}

TEST(Exceptions, UnexpectedExceptionBoxFailsTheTest) {
  // The macro passes if the block yields exactly one non-fatal failure containing the given text.
  // The Driver lives inside the block so that failures raised at its destruction count too.
  EXPECT_NONFATAL_FAILURE(
      {
        Driver driver;
        platform::Post([] { throw Exception("nobody looked"); });
        driver.Pump();
      },
      "exception box nobody expected: nobody looked");
}

TEST(Posted, EventsPostedByAHandlerArriveAfterItReturned) {
  Driver driver;
  std::vector<std::string> order;
  platform::Post([&] {
    order.push_back("first begins");
    // The inner function joins the queue while the outer one runs. The single Pump below delivers
    // both, so the loop also picks up events added during its run.
    platform::Post([&] { order.push_back("posted by first"); });
    EXPECT_FALSE(platform::ProcessPending()) << "nothing is delivered inside a handler";
    order.push_back("first ends");
  });
  driver.Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"first begins", "first ends", "posted by first"}));
}

TEST(Posted, UserActionsDuringAHandlerWaitForIt) {
  Driver driver;
  TForm* form = new TForm(Application);
  TButton* a = new TButton(form);
  TButton* b = new TButton(form);
  a->SetParent(form);
  b->SetParent(form);
  std::vector<std::string> order;
  b->OnClick = [&](TObject*) { order.push_back("b"); };
  a->OnClick = [&](TObject*) {
    // UserClick stands for input from the user and is held back while a handler runs, unlike
    // Click, which calls the handler at once.
    b->UserClick();  // a native toolkit delivering a click while a handler waits
    order.push_back("a");
  };
  driver.Click(a);
  driver.Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

TEST(MessageBoxes, AnsweredFromTheQueueAndRecorded) {
  Driver driver;
  // Answers are used in the order they were queued. The optional text must occur in the box's
  // message, as "changed" does in the first one.
  driver.AnswerBox(IDCANCEL, "changed");
  driver.AnswerBox(IDOK);
  EXPECT_EQ(MessageBox(nullptr, "The record was changed. Save it?", "Change", MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST),
            IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Done", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
  ASSERT_EQ(driver.Boxes().size(), 2u);
  // The flags are recorded unmasked: 0x3 for the buttons, 0x20 for the icon and 0x40000 for
  // topmost add up to 0x40023.
  EXPECT_EQ(driver.Boxes()[0].Flags, 0x40023u);
  EXPECT_EQ(driver.Boxes()[1].Caption, "Info");
}

// The unanswered box still returns, with the cancel answer, so the calling code can go on. The
// inner check must hold, because a second failure would break the outer expectation.
TEST(MessageBoxes, UnansweredBoxFailsWithItsText) {
  EXPECT_NONFATAL_FAILURE(
      {
        Driver driver;
        EXPECT_EQ(MessageBox(nullptr, "Delete the category?", "Remove", MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
      },
      "unanswered message box \"Remove\": Delete the category?");
}

// Each block is wrong in one way, since one failure is expected. In the first the text matches but
// an OK box has no Yes button; in the second the button exists but the text differs.
TEST(MessageBoxes, WrongTextOrImpossibleAnswerFails) {
  EXPECT_NONFATAL_FAILURE(
      {
        Driver driver;
        driver.AnswerBox(IDYES, "other");
        MessageBox(nullptr, "other words", "c", MB_OK);
      },
      "no button of the box");
  EXPECT_NONFATAL_FAILURE(
      {
        Driver driver;
        driver.AnswerBox(IDOK, "expected words");
        MessageBox(nullptr, "other words", "c", MB_OK);
      },
      "does not hold \"expected words\"");
}

TEST(MessageBoxes, LeftOverAnswerFails) {
  // No box is shown, so the unused answer comes to light when the Driver goes out of scope.
  EXPECT_NONFATAL_FAILURE({ Driver driver; driver.AnswerBox(IDOK); }, "was never used");
}

TEST(MessageBoxes, FlagsAndAnswers) {
  struct Row {
    unsigned flags;
    int answer;
    bool valid;
  } rows[] = {{MB_OK, IDOK, true},          {MB_OK, IDCANCEL, false},     {MB_OKCANCEL, IDCANCEL, true},
              {MB_YESNOCANCEL, IDNO, true}, {MB_YESNOCANCEL, IDOK, false}, {MB_YESNO, IDCANCEL, false}};
  for (const Row& r : rows) EXPECT_EQ(platform::IsValidAnswer(r.flags, r.answer), r.valid) << r.flags << " " << r.answer;
  // The icon bits share the value with the button set, so they must be ignored when the first
  // button is looked up.
  EXPECT_EQ(platform::FirstButtonAnswer(MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(platform::CancelAnswer(MB_YESNOCANCEL), IDCANCEL);
  // A Yes/No box has no cancel button, and 0 says so.
  EXPECT_EQ(platform::CancelAnswer(MB_YESNO), 0);
}

}  // namespace
