// Stand-ins for the main window's edit-mode, editing, history, note, find, sort and print
// commands. Each is a weak definition that does nothing: the file that writes a command for
// real defines it normally and its definition replaces the one here (remove it from here then).
#include "primary/Application/FormScrivalon.h"

#define SCRIV_PENDING(name) \
  __attribute__((weak)) void TFormScrivalon::name(TObject*) {}

SCRIV_PENDING(EditRecord1Click)
SCRIV_PENDING(Save1Click)
SCRIV_PENDING(NewRecordClick)
SCRIV_PENDING(ManadgerCategoresClick)
SCRIV_PENDING(GlobalFindClick)
SCRIV_PENDING(Find1Click)
SCRIV_PENDING(SelectAll1Click)
SCRIV_PENDING(SortNameClick)
SCRIV_PENDING(TimeCreateClick)
SCRIV_PENDING(TimeChange1Click)
SCRIV_PENDING(Back1Click)
SCRIV_PENDING(Next1Click)
SCRIV_PENDING(ToolButton1Click)
SCRIV_PENDING(PageSetup1Click)
SCRIV_PENDING(Prewu1Click)
SCRIV_PENDING(Print1Click)
SCRIV_PENDING(MessageToHtml1Click)
SCRIV_PENDING(ToolButton2Click)
SCRIV_PENDING(ToolButton3Click)
SCRIV_PENDING(ToolButton4Click)
SCRIV_PENDING(ToolButton6Click)
SCRIV_PENDING(ToolButton7Click)
SCRIV_PENDING(ToolButton8Click)
SCRIV_PENDING(ToolButton9Click)
SCRIV_PENDING(ToolButton10Click)
SCRIV_PENDING(ToolButton13Click)
SCRIV_PENDING(ToolButton14Click)
SCRIV_PENDING(ToolButton15Click)
SCRIV_PENDING(ToolButton17Click)
SCRIV_PENDING(ToolButton18Click)
SCRIV_PENDING(ToolButton19Click)
SCRIV_PENDING(ToolButton21Click)
SCRIV_PENDING(ToolButton22Click)
