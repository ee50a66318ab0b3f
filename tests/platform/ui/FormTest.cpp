// Forms: modal runs and their results, closing, size checks, event order, layout, activation.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/os/MessageBox.h"
#include "platform/testing/Driver.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Windowing.h"

namespace {

using platform::testing::Driver;

// A small dialog with the two usual ways to end: OK through the button's own modal result, Cancel
// through a handler that calls Close. The struct frees nothing, as the form belongs to the given
// owner. The Cancel handler keeps a pointer to the struct, so the struct must not be copied or
// moved and must outlive any click on that button.
struct Dialog {
  TForm* form;
  TButton* ok;
  TButton* cancel;
  explicit Dialog(TComponent* owner) {
    form = new TForm(owner);
    form->SetName("TFormDialog");
    form->SetCaption("Dialog");
    ok = new TButton(form);
    ok->SetParent(form);
    ok->SetModalResult(mrOk);
    cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->OnClick = [this](TObject*) { form->Close(); };
  }
};

TEST(FormModal, ShowModalReturnsTheResultOfTheButton) {
  Driver driver;
  Dialog d(Application);
  bool okHandlerSawModal = false;
  // The button's handler runs while the form is still modal; the button's result ends the run only
  // afterwards.
  d.ok->OnClick = [&](TObject*) { okHandlerSawModal = d.form->Modal(); };
  // Runs inside ShowModal, when the dialog is already on the screen. Each queued answer is used
  // once.
  driver.AnswerModal([&](TForm& f) {
    EXPECT_EQ(&f, d.form);
    EXPECT_TRUE(f.Visible());
    driver.Click(d.ok);
  });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_TRUE(okHandlerSawModal);
  EXPECT_FALSE(d.form->Visible());
  EXPECT_FALSE(d.form->Modal());
}

TEST(FormModal, CloseEndsTheModalRunAsCancel) {
  Driver driver;
  Dialog d(Application);
  // The Cancel button has no modal result of its own. Its handler calls Close, and for a modal
  // form that means mrCancel.
  driver.AnswerModal([&](TForm&) { driver.Click(d.cancel); });
  EXPECT_EQ(d.form->ShowModal(), mrCancel);
}

TEST(FormModal, OnCloseWithCaNoneKeepsTheDialogOpen) {
  Driver driver;
  Dialog d(Application);
  int closes = 0;
  // Refuses the first close only. The count ends at 2, which shows that OnClose is asked for the
  // OK button's result as well and not just for Close.
  d.form->OnClose = [&](TObject*, TCloseAction& action) {
    if (++closes == 1) action = caNone;
  };
  driver.AnswerModal([&](TForm&) { driver.Click(d.cancel); });
  // The dialog is still open after the first answer, so the run goes on and takes this second one.
  driver.AnswerModal([&](TForm& f) {
    EXPECT_TRUE(f.Visible()) << "still open after the refused close";
    // A refused close puts the result back to mrNone; if it stayed at mrCancel the run would end
    // all the same.
    EXPECT_EQ(f.ModalResult(), mrNone);
    driver.Click(d.ok);
  });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_EQ(closes, 2);
}

TEST(FormModal, UnansweredModalDialogFailsTheTestWithItsName) {
  // Passes only if the block raises exactly one non-fatal failure and that one contains the text.
  // The check inside the block must therefore hold: with no answer queued the driver reports the
  // dialog, and the run still ends with mrCancel instead of hanging.
  EXPECT_NONFATAL_FAILURE(
      {
        Driver driver;
        Dialog d(Application);
        EXPECT_EQ(d.form->ShowModal(), mrCancel);
      },
      "unanswered modal dialog TFormDialog \"Dialog\"");
}

TEST(FormModal, ExceptionInsideTheDialogIsShownAndTheDialogStaysOpen) {
  Driver driver;
  Dialog d(Application);
  // Without its modal result the button cannot end the run, so what follows depends only on the
  // handler that throws.
  d.ok->SetModalResult(mrNone);
  d.ok->OnClick = [](TObject*) { throw Exception("XContainer object doesn't exist"); };
  driver.AnswerModal([&](TForm& f) {
    // The exception does not come out of Click: it is caught on the way and kept by the driver.
    // The answer goes on to the next line and ends the run itself.
    driver.Click(d.ok);
    EXPECT_TRUE(f.Visible());
    f.SetModalResult(mrOk);
  });
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  // Fetches the messages that were shown; the list must hold exactly this one.
  EXPECT_EQ(driver.TakeExceptions(), std::vector<std::string>{"XContainer object doesn't exist"});
}

TEST(FormModal, ActivationComesBackSilentlyAfterTheDialog) {
  Driver driver;
  TForm* main = nullptr;
  Application->CreateForm(main);
  int activations = 0;
  main->OnActivate = [&](TObject*) { ++activations; };
  main->Show();
  EXPECT_EQ(activations, 1);
  Dialog d(main);
  int dialogActivations = 0;
  d.form->OnActivate = [&](TObject*) { ++dialogActivations; };
  // The short form of an answer: it only gives the dialog this result.
  driver.AnswerModal(mrOk);
  d.form->ShowModal();
  EXPECT_EQ(dialogActivations, 1);
  // The main form is the active window again although its OnActivate was not raised, so the two
  // have to be told apart.
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(activations, 1) << "coming back from a dialog is no activation";
  // Another form of the program taking the activation and giving it back is one.
  TForm* help = new TForm(Application);
  help->Show();
  main->UserActivated();
  EXPECT_EQ(activations, 2);
}

TEST(FormModal, NestedDialogsAndBoxesAnswerInOrder) {
  Driver driver;
  Dialog manager(Application);
  std::vector<std::string> steps;
  // The OK button is only used to open the inner dialogs here; with mrOk it would end the
  // manager's run as well.
  manager.ok->SetModalResult(mrNone);
  manager.ok->OnClick = [&](TObject*) {
    // Owned by the manager's form and not by Application. The struct lives until the handler
    // returns, which is longer than its modal run, so its Cancel handler stays valid throughout.
    Dialog sub(manager.form);
    sub.form->SetName("TFormNew");
    steps.push_back("sub " + std::to_string(sub.form->ShowModal()));
    steps.push_back("box " + std::to_string(MessageBox(nullptr, "Delete the book?", "Delete", MB_OKCANCEL | MB_ICONEXCLAMATION)));
  };
  // Queue order is the order in which the dialogs open. This answer is taken by the manager, and
  // the click inside it opens the sub-dialog, which takes the next one while this one is still
  // running.
  driver.AnswerModal([&](TForm&) {
    driver.Click(manager.ok);   // opens the sub-dialog and then the box
    driver.Click(manager.cancel);
  });
  driver.AnswerModal([&](TForm& sub) {
    EXPECT_EQ(sub.Name(), "TFormNew");
    sub.SetModalResult(mrOk);
  });
  driver.AnswerBox(IDCANCEL, "Delete");
  EXPECT_EQ(manager.form->ShowModal(), mrCancel);
  // mrOk is 1 and IDCANCEL is 2, so the steps read "sub 1" and "box 2".
  EXPECT_EQ(steps, (std::vector<std::string>{"sub 1", "box 2"}));
  auto modals = driver.Log("modal");
  // Only the two forms are logged as modal; the message box is not among them.
  ASSERT_EQ(modals.size(), 2u);
  EXPECT_EQ(modals[1].Text, "TFormNew \"Dialog\"");
}

// A modal form (and a pmAuto one) stands on the form the user was in; while another form of the
// program stays on top, it is in the topmost band too; a form whose OnShow still runs is not
// on the screen and so opens nothing; the forms that showed when a modal run began take no
// activation until it ends.
TEST(FormModal, DialogsStandOnTheFormTheyWereOpenedFrom) {
  Driver driver;
  TForm* main = nullptr;
  Application->CreateForm(main);
  main->Show();
  TForm* content = new TForm(Application);
  // While this form shows, the dialogs opened below must join the topmost band, or they would be
  // hidden behind it.
  content->SetFormStyle(fsStayOnTop);
  Dialog first(main);
  Dialog second(main);
  TForm* help = new TForm(Application);
  help->SetPopupMode(pmAuto);
  std::vector<std::string> seen;
  // Notes which form the given one stands on and whether it is in the topmost band. The notes are
  // compared as one list at the end, so the order of the calls counts too.
  auto record = [&](TForm& f, const char* what) {
    const TForm* p = f.PopupParent();
    const char* on = p == main ? " on main" : p == content ? " on content" : p == first.form ? " on first"
                     : p == second.form ? " on second" : " on none";
    seen.push_back(std::string(what) + on + (f.InTopmostBand() ? ", topmost" : ""));
  };
  // From the content window's OnShow (not on the screen yet): the main window opens it.
  content->OnShow = [&](TObject*) {
    driver.AnswerModal([&](TForm& f) {
      record(f, "from OnShow");
      f.SetModalResult(mrOk);
    });
    first.form->ShowModal();
  };
  content->Show();
  // From here on the content window can be shown without opening the dialog again.
  content->OnShow = nullptr;
  // From the content window, then a dialog from that dialog, and a help window from it.
  driver.AnswerModal([&](TForm& f) {
    record(f, "first");
    // The windows that showed when the run began are disabled: they take no activation.
    content->SetFocus();
    main->UserActivated();
    EXPECT_EQ(Application->ActiveForm(), &f);
    // Queued from inside the first dialog's answer, so it is there for the second dialog, which
    // opens a few lines further down.
    driver.AnswerModal([&](TForm& g) {
      record(g, "second");
      // The help form is not modal and opens while the second dialog is active; with pmAuto it
      // stands on that dialog and not on the main form.
      help->Show();
      record(*help, "help");
      help->Hide();
      g.SetModalResult(mrOk);
    });
    second.form->ShowModal();
    f.SetModalResult(mrOk);
  });
  // The form with the focus is the one a dialog stands on. Focus is moved here so that the same
  // dialog, which stood on the main form before, now stands on the content window.
  content->SetFocus();
  first.form->ShowModal();
  EXPECT_EQ(first.form->PopupParent(), nullptr) << "a hidden form stands on nothing";
  // With no form on top, a dialog of the main window stays in the normal band.
  content->SetTopmost(false);
  main->SetFocus();
  driver.AnswerModal([&](TForm& f) {
    record(f, "normal");
    f.SetModalResult(mrOk);
  });
  // The content window is still visible but no longer on top, so the dialog is noted as "normal on
  // main" without the topmost mark.
  first.form->ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"from OnShow on main, topmost", "first on content, topmost",
                                             "second on first, topmost", "help on second, topmost",
                                             "normal on main"}));
}

TEST(FormModal, EscInAnInputRunsTheDialogsCancel) {
  Driver driver;
  Dialog d(Application);
  TEdit* name = new TEdit(d.form);
  name->SetParent(d.form);
  // The form has no Esc handling of its own in this test: the edit gets the key first and its
  // handler closes the dialog.
  name->OnKeyDown = [&](TObject*, unsigned short& key, TShiftState) {
    if (key == VK_ESCAPE) d.form->Close();
  };
  driver.AnswerModal([&](TForm&) { driver.PressKey(name, VK_ESCAPE); });
  EXPECT_EQ(d.form->ShowModal(), mrCancel);
}

TEST(FormClose, MainFormCloseEndsTheApplicationUnlessRefused) {
  Driver driver;
  TForm* main = nullptr;
  Application->CreateForm(main);
  TForm* second = nullptr;
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), main);
  bool refuse = true;
  main->OnClose = [&](TObject*, TCloseAction& action) {
    if (refuse) action = caNone;
  };
  // Under the driver, Run comes back after showing the main form, so the test can go on and close
  // it.
  Application->Run();
  EXPECT_TRUE(main->Visible());
  // The refusal has to stop both effects of the close: the form stays visible and the application
  // keeps running.
  main->UserClose();
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(main->Visible());
  refuse = false;
  main->UserClose();
  EXPECT_TRUE(Application->Terminated());
  // Closing another form must still work after the application has been told to end.
  second->Close();
  EXPECT_FALSE(second->Visible());
}

TEST(FormClose, CaFreeReleasesTheFormFromTheLoop) {
  Driver driver;
  TForm* form = new TForm(Application);
  form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  // The form cannot be asked whether it still exists, so its life is watched from outside.
  std::weak_ptr<int> alive = form->Liveness();
  form->Show();
  form->Close();
  EXPECT_FALSE(alive.expired()) << "freed only after the handler returned";
  // Close only marks the form for release. The loop frees it on this turn, when no handler of the
  // form is running any more.
  driver.Pump();
  EXPECT_TRUE(alive.expired());
}

TEST(FormBounds, CanResizeVetoKeepsTheSizeButNotThePosition) {
  Driver driver;
  TForm* form = new TForm(Application);
  // Set before the handlers are connected, so this first size is neither asked about nor counted.
  form->SetBounds(10, 20, 500, 600);
  bool veto = true;
  std::vector<std::string> calls;
  // The handler is asked with the wanted size, 700x800 on the first call. Clearing resize keeps
  // the old size of 500x600.
  form->OnCanResize = [&](TObject*, int& w, int& h, bool& resize) {
    calls.push_back(std::to_string(w) + "x" + std::to_string(h));
    if (veto) resize = false;
  };
  int resizes = 0;
  form->OnResize = [&](TObject*) { ++resizes; };
  form->SetBounds(30, 40, 700, 800);
  // The position is taken and the size is not: left 30 and top 40 with 500 by 600 give the right
  // edge at 530 and the bottom at 640.
  EXPECT_EQ(form->BoundsRect(), TRect(30, 40, 530, 640));
  EXPECT_EQ(resizes, 0);
  form->SetLeft(50);  // a move alone asks too, with the size unchanged
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "500x600");
  veto = false;
  form->UserSetBounds(50, 40, 640, 480);
  EXPECT_EQ(form->Width(), 640);
  // Counts only the resize that went through; the refused one and the plain move raised no
  // OnResize.
  EXPECT_EQ(resizes, 1);
}

TEST(FormBounds, ConstraintsRaiseTooSmallSizes) {
  Driver driver;
  TForm* form = new TForm(Application);
  form->Constraints()->MinWidth = 450;
  form->Constraints()->MinHeight = 500;
  // Each dimension is raised by itself: 300 becomes 450 here, and 200 becomes 500 in the next
  // call.
  form->SetWidth(300);
  form->SetHeight(200);
  EXPECT_EQ(form->Width(), 450);
  EXPECT_EQ(form->Height(), 500);
}

TEST(FormEvents, ShowRaisesOnShowThenOnActivateHideDeactivates) {
  Driver driver;
  TForm* form = new TForm(Application);
  std::vector<std::string> order;
  form->OnShow = [&](TObject*) { order.push_back("show"); };
  form->OnActivate = [&](TObject*) { order.push_back("activate"); };
  form->OnDeactivate = [&](TObject*) { order.push_back("deactivate"); };
  form->OnHide = [&](TObject*) { order.push_back("hide"); };
  form->Show();
  form->Hide();
  // Shows the form without giving it the activation, so the last event is "show" with no
  // "activate" after it.
  ShowWindow(form, SW_SHOWNOACTIVATE);
  // On hiding, OnHide comes before OnDeactivate, so a handler for the loss of activation runs when
  // the form is already being hidden.
  EXPECT_EQ(order, (std::vector<std::string>{"show", "activate", "hide", "deactivate", "show"}));
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->Active());
}

TEST(FormLayout, AlignAndAnchorsFollowTheClientArea) {
  Driver driver;
  TForm* form = new TForm(Application);
  // Without a border the client area is as large as the form, so the rectangles below can be read
  // straight from the form's size.
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 400, 300);
  TPanel* top = new TPanel(form);
  top->SetParent(form);
  top->SetHeight(24);
  top->SetAlign(alTop);
  TPanel* client = new TPanel(form);
  client->SetParent(form);
  client->SetAlign(alClient);
  TPanel* corner = new TPanel(form);
  corner->SetParent(form);
  corner->SetBounds(300, 250, 50, 20);
  // Tied to the right and bottom edges only, so it moves with them and keeps its size. The form
  // grows by 100 and 50, which takes the corner from (300, 250) to (400, 300).
  corner->SetAnchors(akRight | akBottom);
  TPanel* stretch = new TPanel(form);
  stretch->SetParent(form);
  stretch->SetBounds(10, 100, 100, 50);
  // Tied to all four edges, so it keeps its distance to each and grows: the right edge goes from
  // 110 to 210 and the bottom from 150 to 200.
  stretch->SetAnchors(akLeft | akTop | akRight | akBottom);
  EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 400, 24));
  // The client panel takes what the top panel leaves, from y 24 down; the anchored panels take no
  // room from it.
  EXPECT_EQ(client->BoundsRect(), TRect(0, 24, 400, 300));
  form->SetBounds(0, 0, 500, 350);
  EXPECT_EQ(top->Width(), 500);
  EXPECT_EQ(client->BoundsRect(), TRect(0, 24, 500, 350));
  EXPECT_EQ(corner->BoundsRect(), TRect(400, 300, 450, 320));
  EXPECT_EQ(stretch->BoundsRect(), TRect(10, 100, 210, 200));
}

TEST(FormLayout, AutoSizeFormTakesItsBackgroundsSize) {
  Driver driver;
  TForm* dialog = new TForm(Application);
  dialog->SetBorderStyle(bsNone);
  dialog->SetAutoSize(true);
  TImage* background = new TImage(dialog);
  background->SetParent(dialog);
  background->SetAutoSize(true);
  // The size is set last and has to travel up: from the bitmap to the image, which sizes itself to
  // its picture, and from there to the form.
  background->Picture()->Bitmap()->SetSize(225, 135);
  EXPECT_EQ(dialog->ClientWidth(), 225);
  EXPECT_EQ(dialog->ClientHeight(), 135);
}

TEST(FormLayout, ClientToScreenAddsTheFrameAndParents) {
  Driver driver;
  TForm* form = new TForm(Application);
  form->SetBounds(100, 50, 400, 300);
  // The four values are the frame's widths at the left, top, right and bottom, not a rectangle on
  // the screen.
  form->SetFrameInsets(TRect(3, 42, 3, 3));
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 20, 100, 100);
  EXPECT_EQ(form->ClientToScreen(TPoint(0, 0)), TPoint(103, 92));
  // Adds up the whole chain: 100 + 3 for form and frame, 10 for the panel and 1 for the point give
  // 114; downwards it is 50 + 42 + 20 + 2 = 114.
  EXPECT_EQ(panel->ClientToScreen(TPoint(1, 2)), TPoint(114, 114));
  EXPECT_EQ(panel->ScreenToClient(TPoint(114, 114)), TPoint(1, 2));
  // 400 less 3 at either side is 394; below, 300 less 42 and 3 is 255.
  EXPECT_EQ(form->ClientWidth(), 394);
  EXPECT_EQ(form->ClientHeight(), 255);
}

TEST(FormWindowing, TopmostForegroundCursorAndKeysAreTestValues) {
  Driver driver;
  TForm* form = new TForm(Application);
  form->Show();
  SetWindowTopmost(form, HWND_TOPMOST);
  EXPECT_TRUE(form->Topmost());
  SetWindowTopmost(form, HWND_NOTOPMOST);
  EXPECT_FALSE(form->Topmost());
  EXPECT_EQ(GetForegroundWindow(), form);
  // As if another program had come to the front: there is no foreground window of this program,
  // but its own active window stays the same.
  driver.SetForeground(false);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetActiveWindow(), form);
  driver.SetCursor(TPoint(12, 34));
  EXPECT_EQ(GetCursorPos(), TPoint(12, 34));
  // The left key alone also makes the general VK_CONTROL read as down, while the right key stays
  // up.
  driver.SetKeyDown(VK_LCONTROL, true);
  EXPECT_TRUE(GetKeyState(VK_LCONTROL) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_RCONTROL) & 0x8000);
  ClearKeyboardState();
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
  // The second value of each pair is true for a release, so this is Tab pressed and released
  // twice, and entry 3 is the last release.
  SendKeyInput({{VK_TAB, false}, {VK_TAB, true}, {VK_TAB, false}, {VK_TAB, true}});
  ASSERT_EQ(driver.SentKeys().size(), 4u);
  EXPECT_TRUE(driver.SentKeys()[3].Up);
  // The driver only logs the request, so no real window move starts and the test does not wait for
  // a mouse.
  BeginSystemMove(form);
  EXPECT_EQ(driver.Log("systemmove").size(), 1u);
}

}  // namespace
