// The main window's editing commands: formatting, alignment, lists, the font, hyperlink and
// picture dialogs, cut, copy, paste (after the clipboard's HTML is rewritten), undo, redo,
// select all and find. Each is one command of the content window's editor, or of its browser
// for copy, select all and find outside edit mode. The editor's pop-up menu runs them too.
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "secondary/Technical/ClipboardHtml.h"

namespace {

void EditorCommand(int command) {
  if (FormSecond) FormSecond->DHTMLEdit1->ExecCommand(command, OLECMDEXECOPT_DODEFAULT);
}

void BrowserCommand(int command) {
  if (FormSecond) FormSecond->CppWebBrowser->ExecWB(command, OLECMDEXECOPT_DODEFAULT);
}

}  // namespace

void TFormScrivalon::ToolButton2Click(TObject*) { EditorCommand(DECMD_BOLD); }
void TFormScrivalon::ToolButton3Click(TObject*) { EditorCommand(DECMD_ITALIC); }
void TFormScrivalon::ToolButton4Click(TObject*) { EditorCommand(DECMD_UNDERLINE); }
void TFormScrivalon::ToolButton6Click(TObject*) { EditorCommand(DECMD_JUSTIFYLEFT); }
void TFormScrivalon::ToolButton7Click(TObject*) { EditorCommand(DECMD_JUSTIFYCENTER); }
void TFormScrivalon::ToolButton8Click(TObject*) { EditorCommand(DECMD_JUSTIFYRIGHT); }
void TFormScrivalon::ToolButton9Click(TObject*) { EditorCommand(DECMD_UNORDERLIST); }
void TFormScrivalon::ToolButton10Click(TObject*) { EditorCommand(DECMD_ORDERLIST); }
void TFormScrivalon::ToolButton13Click(TObject*) { EditorCommand(DECMD_FONT); }
void TFormScrivalon::ToolButton14Click(TObject*) { EditorCommand(DECMD_HYPERLINK); }

void TFormScrivalon::ToolButton15Click(TObject*) {
  // The picture dialog reports nothing: a failure of the command is ignored.
  try {
    EditorCommand(DECMD_IMAGE);
  } catch (...) {
  }
}

void TFormScrivalon::ToolButton17Click(TObject*) { EditorCommand(DECMD_CUT); }

void TFormScrivalon::ToolButton18Click(TObject*) {
  if (EditRecord1->Checked())
    EditorCommand(DECMD_COPY);
  else
    BrowserCommand(OLECMDID_COPY);
}

void TFormScrivalon::ToolButton19Click(TObject*) {
  // Picture references of the copied HTML become absolute before the editor takes it; the
  // rewrite never fails towards here, and the paste runs whatever it did.
  RewriteClipboardHtml(this);
  EditorCommand(DECMD_PASTE);
}

void TFormScrivalon::ToolButton21Click(TObject*) { EditorCommand(DECMD_UNDO); }
void TFormScrivalon::ToolButton22Click(TObject*) { EditorCommand(DECMD_REDO); }

void TFormScrivalon::SelectAll1Click(TObject*) {
  if (EditRecord1->Checked())
    EditorCommand(DECMD_SELECTALL);
  else
    BrowserCommand(OLECMDID_SELECTALL);
}

void TFormScrivalon::Find1Click(TObject*) {
  if (EditRecord1->Checked())
    EditorCommand(DECMD_FINDTEXT);
  else
    BrowserCommand(OLECMDID_SHOWFIND);
  InvalidateContentSkin();
}
