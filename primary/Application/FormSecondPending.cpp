// Stand-ins of the content window for the note list page and the note view until their own
// files define them: a tab click selects its category and puts the tabs in place; the note
// header needs no layout while no note is shown.
#include "primary/Application/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"

void TFormSecond::MouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
  TImage* tab = dynamic_cast<TImage*>(Sender);
  if (!tab || Button != mbLeft || !CurrentDB) return;
  CurrentDB->SelectCategory(static_cast<uint32_t>(tab->Tag()));
  for (size_t i = 0; i < TabImages.size(); ++i)
    TabPanels[i]->SetLeft(TabImages[i] == tab ? kTabOut : kTabIn);
}

void TFormSecond::LayOutNoteHeader() {}
