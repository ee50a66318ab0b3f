// Headless tests of the content window: the title page and its fitting, the window shape, the
// category tabs with their scroll bar (arrows, thumb, wheel), hovering, and the hint of a book
// without categories.
#include <gtest/gtest.h>

#include "platform/os/Clock.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "tests/primary/Application/Books/BooksFixture.h"

using namespace booktest;

namespace {

class FormSecondTest : public BooksFixture {
 protected:
  // Starts with one open book holding the categories given.
  void StartWith(const std::vector<std::u16string>& categories) {
    std::string a = MakeBook("Alpha", "", categories);
    SetKey("CURRENT_BOOK", a);
    Start();
    ASSERT_NE(CurrentDB, nullptr);
    ASSERT_TRUE(FormSecond->Visible());
  }
};

std::u16string Repeat(char16_t c, int n) { return std::u16string(static_cast<size_t>(n), c); }

}  // namespace

TEST(RegionFromBitmap, EachRowRunsFromItsFirstToItsLastOpaquePixel) {
  TBitmap b(5, 4, clGreen);
  b.SetPixel(2, 1, clRed);            // one opaque pixel
  b.SetPixel(1, 2, clRed);            // two, with a see-through one between
  b.SetPixel(3, 2, clRed);
  b.SetPixel(4, 3, 0x00800A);         // the stored stand-in for the key is opaque
  TRegion r = TFormSecond::RegionFromBitmap(b);
  ASSERT_EQ(r.Rects().size(), 3u);  // the see-through first row adds nothing
  EXPECT_EQ(r.Rects()[0], TRect(2, 1, 3, 2));
  EXPECT_EQ(r.Rects()[1], TRect(1, 2, 4, 3));
  EXPECT_EQ(r.Rects()[2], TRect(4, 3, 5, 4));
  EXPECT_TRUE(TFormSecond::RegionFromBitmap(TBitmap()).Empty());
}

TEST_F(FormSecondTest, TabsStandInCategoryOrderSizedByTheirCaptions) {
  StartWith({u"A", u"Longer caption", u"Mid"});
  TFormSecond* s = FormSecond;
  ASSERT_EQ(s->TabPanels.size(), 3u);
  ASSERT_EQ(s->TabImages.size(), 3u);
  const int lengths[] = {1, 14, 3};
  for (size_t i = 0; i < 3; ++i) {
    TPanel* p = s->TabPanels[i];
    TImage* img = s->TabImages[i];
    EXPECT_EQ(img->Tag(), static_cast<int>(CategoryList->At(static_cast<uint32_t>(i)).id));
    EXPECT_EQ(p->Height(), lengths[i] * 6 + 13);
    EXPECT_EQ(img->Picture()->Width(), 50);
    EXPECT_EQ(p->Left(), TFormSecond::kTabIn);
    EXPECT_EQ(p->Top(), i == 0 ? 0 : s->TabPanels[i - 1]->Top() + s->TabPanels[i - 1]->Height() - 1);
    EXPECT_TRUE(p->HasRegion());
    // The tab's picture is the category colour inside its rounded corners.
    EXPECT_EQ(img->Picture()->Bitmap()->Pixel(25, p->Height() / 2), 0x80C0FFu);
  }
  EXPECT_EQ(s->Panel1->Width(), 32);
  EXPECT_EQ(s->Panel1->Height(), s->TabPanels[2]->Top() + s->TabPanels[2]->Height());
  // Everything fits: no scroll bar, and the page area leaves room for the strip.
  EXPECT_FALSE(s->Panel4->Visible());
  EXPECT_EQ(s->XScrollBox->Width(), 32);
  EXPECT_EQ(s->XScrollBox->Left(), s->Width() - 32 - 15);
  EXPECT_EQ(s->PanelHTML->Width(), s->Width() - 32 - 67);
  EXPECT_EQ(s->PanelHTML->Height(), s->Height() - 40);
  EXPECT_EQ(s->PanelHTML->Left(), 53);
  EXPECT_TRUE(s->PanelHTML->HasRegion());
  // The window is shaped from its painted image: the rounded corners are see-through.
  ASSERT_TRUE(s->HasRegion());
  EXPECT_FALSE(s->Region().Contains(0, 0));
  EXPECT_TRUE(s->Region().Contains(s->Width() / 2, s->Height() / 2));
  // The browser and the editor cover the page area below the header, borders outside it.
  EXPECT_EQ(s->CppWebBrowser->Left(), -2);
  EXPECT_EQ(s->CppWebBrowser->Width(), s->PanelHTML->Width() + 4);
  EXPECT_EQ(s->DHTMLEdit1->Top(), s->Panel5->Height() - 2);
  EXPECT_FALSE(s->TimerNoCategores->Enabled());
}

TEST_F(FormSecondTest, HoveredTabSlidesOutAndEveryTabReturnsWhenTheMouseLeaves) {
  StartWith({u"One", u"Two", u"Three"});
  TFormSecond* s = FormSecond;
  driver_->SetCursor(s->Panel1->ClientToScreen(TPoint(5, 5)));
  s->TabImages[1]->UserMouseMove(0, 3, 3);
  EXPECT_EQ(s->TabPanels[1]->Left(), TFormSecond::kTabOut);
  EXPECT_EQ(s->TabPanels[0]->Left(), TFormSecond::kTabIn);
  EXPECT_TRUE(s->Timer2->Enabled());
  // Moving to another tab slides the first back at once.
  s->TabImages[2]->UserMouseMove(0, 3, 3);
  EXPECT_EQ(s->TabPanels[1]->Left(), TFormSecond::kTabIn);
  EXPECT_EQ(s->TabPanels[2]->Left(), TFormSecond::kTabOut);
  // Inside the strip (its edge included) the tab stays out.
  driver_->SetCursor(s->Panel1->ClientToScreen(TPoint(s->Panel1->Width(), 0)));
  driver_->Advance(100);
  EXPECT_EQ(s->TabPanels[2]->Left(), TFormSecond::kTabOut);
  // The tab of the current category stays out when the mouse leaves.
  CurrentDB->SelectCategory(CategoryList->At(0).id);
  s->TabPanels[0]->SetLeft(TFormSecond::kTabOut);  // as the tab handler leaves it
  driver_->SetCursor(s->Panel1->ClientToScreen(TPoint(-40, 0)));
  driver_->Advance(100);
  EXPECT_FALSE(s->Timer2->Enabled());
  EXPECT_EQ(s->TabPanels[0]->Left(), TFormSecond::kTabOut);
  EXPECT_EQ(s->TabPanels[1]->Left(), TFormSecond::kTabIn);
  EXPECT_EQ(s->TabPanels[2]->Left(), TFormSecond::kTabIn);
}

TEST_F(FormSecondTest, ArrowsThumbAndWheelScrollTheStripWithinItsEnds) {
  std::vector<std::u16string> many;
  for (int i = 0; i < 12; ++i) many.push_back(Repeat(u'a' + static_cast<char16_t>(i), 30));
  StartWith(many);
  TFormSecond* s = FormSecond;
  ASSERT_GT(s->Panel1->Height(), s->PanelCon->Height());
  EXPECT_TRUE(s->Panel4->Visible());
  const int range = s->XScrollLine->Height() - s->XScrollTravelerBox->Height();
  ASSERT_GT(range, 20);
  auto stripTop = [s, range]() {
    return static_cast<int>(-static_cast<double>(s->XScrollTravelerBox->Top()) *
                            (static_cast<double>(s->Panel1->Height() - s->PanelCon->Height()) / range));
  };

  // The down arrow: 7 pixels every 30 ms while held, up to the end.
  driver_->MouseDown(s->XScrollBottomImage, mbLeft, 3, 3);
  driver_->Advance(30);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 7);
  EXPECT_EQ(s->Panel1->Top(), stripTop());
  EXPECT_EQ(s->Image8->Top(), -s->Panel1->Top());
  driver_->Advance(30 * 200);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), range);
  EXPECT_EQ(s->Panel1->Top(), -(s->Panel1->Height() - s->PanelCon->Height()));
  driver_->MouseUp(s->XScrollBottomImage, mbLeft, 3, 3);
  EXPECT_FALSE(s->TimerMousDown->Enabled());
  // A right press does not start it.
  driver_->MouseDown(s->XScrollBottomImage, mbRight, 3, 3);
  EXPECT_FALSE(s->TimerMousDown->Enabled());

  // The up arrow back to the top.
  driver_->MouseDown(s->ImageXScrollTop, mbLeft, 3, 3);
  driver_->Advance(30);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), range - 7);
  driver_->Advance(30 * 200);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 0);
  EXPECT_EQ(s->Panel1->Top(), 0);
  driver_->MouseUp(s->ImageXScrollTop, mbLeft, 3, 3);

  // Dragging the thumb: the grab point follows the cursor; past the end it stops there; a tick
  // without a vertical move does nothing.
  const TPoint grab = s->XScrollTravelerBox->ClientToScreen(TPoint(5, 10));
  driver_->SetCursor(grab);
  driver_->MouseDown(s->Image5, mbLeft, 5, 10);
  EXPECT_TRUE(s->Timer1->Enabled());
  driver_->SetCursor(TPoint(grab.x, grab.y + 25));
  driver_->Advance(40);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 25);
  driver_->SetCursor(TPoint(grab.x + 30, grab.y + 25));
  driver_->Advance(40);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 25);
  driver_->SetCursor(TPoint(grab.x, grab.y + 5000));
  driver_->Advance(40);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), range);
  driver_->SetCursor(TPoint(grab.x, grab.y - 5000));
  driver_->Advance(40);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 0);
  driver_->MouseUp(s->Image5, mbLeft, 5, 10);
  EXPECT_FALSE(s->Timer1->Enabled());

  // The wheel: 15 pixels a notch; a notch within 20 ms of the last one is ignored.
  int64_t clockMs = 100000;
  auto previous = platform::SetMonotonicSource([&clockMs]() { return clockMs; });
  const TPoint overStrip = s->XScrollBox->ClientToScreen(TPoint(10, 10));
  s->UserMouseWheel(0, -120, overStrip);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 15);
  clockMs += 5;
  s->UserMouseWheel(0, -120, overStrip);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 15);
  clockMs += 30;
  s->UserMouseWheel(0, 120, overStrip);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 0);
  // Over the page area while a list or note header is shown: ignored; on the title page: it scrolls.
  const TPoint overPage = s->XScrollBox->ClientToScreen(TPoint(-100, 10));
  s->Panel5->SetVisible(true);
  clockMs += 30;
  s->UserMouseWheel(0, -120, overPage);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 0);
  s->Panel5->SetVisible(false);
  clockMs += 30;
  s->UserMouseWheel(0, -120, overPage);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 15);
  platform::SetMonotonicSource(previous);

  // A rebuild puts the thumb and the strip back to the top.
  s->FormShow(s);
  EXPECT_EQ(s->XScrollTravelerBox->Top(), 0);
  EXPECT_EQ(s->Panel1->Top(), 0);
}

TEST_F(FormSecondTest, BookWithoutCategoriesHasNoStripAndHintsAfterHalfASecond) {
  StartWith({});
  TFormSecond* s = FormSecond;
  EXPECT_EQ(s->XScrollBox->Width(), 0);
  EXPECT_EQ(s->PanelCon->Width(), 0);
  EXPECT_EQ(s->PanelHTML->Width(), s->Width() - 75);
  EXPECT_TRUE(s->TabPanels.empty());
  EXPECT_TRUE(s->TimerNoCategores->Enabled());
  // Teaching off: the timer stops without a hint.
  driver_->Advance(500);
  EXPECT_FALSE(s->TimerNoCategores->Enabled());
  // Teaching on: the hint after 500 ms, once.
  FormScrivalon->teaching->SetChecked(true);
  s->FormShow(s);
  driver_->Advance(499);
  std::string shownTitle, shownText;
  driver_->AnswerModal([&](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    shownTitle = hint->LabelLamp->Caption();
    shownText = hint->RichEditHelp->Text();
    driver_->PressKey(hint->RichEditHelp, VK_ESCAPE);
  });
  driver_->Advance(1);
  EXPECT_EQ(shownTitle, NNoCategoresStr);
  EXPECT_EQ(TrimTrailingNewlines(shownText), TrimTrailingNewlines(DNoCategoresStr));
  driver_->Advance(2000);
}

TEST_F(FormSecondTest, TitleShrinksToFitItsLongestWordAndResetsWhenNothingFits) {
  StartWith({});
  TFormSecond* s = FormSecond;
  ASSERT_EQ(s->WasActivated, 1);
  TLabel* label = s->LabelNameBook;
  const int width = label->Width();
  ASSERT_GT(width, 100);
  // A word that fits at 36 points keeps the size.
  FormScrivalon->CurrentBook.caption = "Short words only";
  label->Font()->SetSize(36);
  s->FitBookTitle();
  EXPECT_EQ(label->Font()->Size(), 36);
  // A long word shrinks the font until it is narrower than the label - 9; a later short word
  // does not enlarge it again.
  const int chars = width / 15;
  const std::string word(static_cast<size_t>(chars), 'M');
  FormScrivalon->CurrentBook.caption = "A " + word + " b";
  label->Font()->SetSize(36);
  s->FitBookTitle();
  const int fitted = label->Font()->Size();
  EXPECT_LT(fitted, 36);
  EXPECT_LT(label->Canvas()->TextWidth(word), width - 9);
  label->Font()->SetSize(fitted + 1);
  EXPECT_GE(label->Canvas()->TextWidth(word), width - 9);
  // A word too wide at every size above 1: back to 36.
  FormScrivalon->CurrentBook.caption = std::string(static_cast<size_t>(width * 2), 'W');
  label->Font()->SetSize(36);
  s->FitBookTitle();
  EXPECT_EQ(label->Font()->Size(), 36);
}

TEST(ShortenLabel, CutsAtCharactersAndEndsInDots) {
  TLabel label(nullptr);
  label.SetAutoSize(false);
  label.SetBounds(0, 0, 60, 16);
  label.Font()->SetHeight(-10);  // 5 pixels a character
  label.SetCaption("Короткий");    // 8 characters: 40 pixels, fits
  TFormSecond::ShortenLabel(&label, 0, 10);
  EXPECT_EQ(label.Caption(), "Короткий");
  label.SetCaption("Очень длинный заголовок");
  TFormSecond::ShortenLabel(&label, 0, 10);
  // Shortened until narrower than 50 pixels: 9 characters, then the dots.
  EXPECT_EQ(label.Caption(), "Очень дли...");
}

TEST_F(FormSecondTest, ResizingRelaysTheListTitleAndKeepsTheShape) {
  StartWith({u"Recipes", u"Garden"});
  TFormSecond* s = FormSecond;
  s->ContentState = 1;
  CurrentDB->SelectCategory(CategoryList->At(1).id);
  s->SetBounds(s->Left(), s->Top(), s->Width() - 40, s->Height() - 30);
  EXPECT_EQ(s->Label1->Caption(), "Garden");
  EXPECT_EQ(s->Image17->Top(), (s->Image18->Top() - s->Image4->Top()) / 2 + s->Image4->Top());
  EXPECT_EQ(s->CppWebBrowser->Width(), s->PanelHTML->Width() + 4);
  EXPECT_TRUE(s->Region().Contains(s->Width() / 2, s->Height() / 2));
  // Search results: no current category.
  CurrentDB->SetCurrentCategory(0);
  s->SetBounds(s->Left(), s->Top(), s->Width() + 40, s->Height() + 30);
  EXPECT_EQ(s->Label1->Caption().substr(0, 3), TextSearchResulStr.substr(0, 3));
}
