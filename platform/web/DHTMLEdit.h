// TDHTMLEdit: the model of the HTML editing control: DocumentHTML, IsDirty, BrowseMode,
// NewDocument, SaveDocument, ExecCommand with the editing command ids, its key and mouse events
// and its pop-up menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/web/CppWebBrowser.h"

// ExecCommand ids of the editing commands.
constexpr int DECMD_BOLD = 5000;
constexpr int DECMD_COPY = 5002;
constexpr int DECMD_CUT = 5003;
constexpr int DECMD_FINDTEXT = 5008;
constexpr int DECMD_FONT = 5009;
constexpr int DECMD_HYPERLINK = 5016;
constexpr int DECMD_IMAGE = 5017;
constexpr int DECMD_ITALIC = 5023;
constexpr int DECMD_JUSTIFYCENTER = 5024;
constexpr int DECMD_JUSTIFYLEFT = 5025;
constexpr int DECMD_JUSTIFYRIGHT = 5026;
constexpr int DECMD_ORDERLIST = 5030;
constexpr int DECMD_PASTE = 5032;
constexpr int DECMD_REDO = 5033;
constexpr int DECMD_SELECTALL = 5035;
constexpr int DECMD_UNDERLINE = 5048;
constexpr int DECMD_UNDO = 5049;
constexpr int DECMD_UNORDERLIST = 5051;

namespace platform {

// The peer of an editor. Without one the model keeps the document and the dirty flag itself.
class EditorPeer : public Peer {
 public:
  // False when the editor cannot hand its document over.
  virtual bool GetDocumentHTML(std::u16string& html) = 0;
  virtual void SetDocumentHTML(const std::u16string& html) = 0;
  virtual bool IsDirty() = 0;
  virtual void ClearDirty() = 0;
  virtual void NewDocument() = 0;
  virtual void ExecCommand(int command, int option) = 0;
};

}  // namespace platform

class TDHTMLEdit : public TWinControl {
 public:
  explicit TDHTMLEdit(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::HtmlEditor; }

  // The document as the editor holds it. Throws Exception when the editor cannot hand it over.
  std::u16string DocumentHTML();
  // Loads a document; it is not dirty afterwards.
  void SetDocumentHTML(const std::u16string& html);
  bool IsDirty();
  bool BrowseMode() const { return browseMode_; }
  void SetBrowseMode(bool v);
  // An empty document, not dirty.
  void NewDocument();
  // Writes the document to path as UTF-8 and clears the dirty flag; an empty path only clears
  // the flag. Throws Exception when the file cannot be written.
  void SaveDocument(const std::string& path, bool promptUser = false);
  void ExecCommand(int command, int option = OLECMDEXECOPT_DODEFAULT);

  // The editor's own events (they carry no key or button: read the key state).
  TNotifyEvent onkeydown;
  TNotifyEvent onkeyup;
  TNotifyEvent onmousedown;
  TNotifyEvent onmouseup;

  // The peer starts with the model's document; a peer going away leaves its document here.
  void Realize() override;
  void Unrealize() override;

  // Backend entry points.
  void UserInput();  // the user changed the document
  void UserEditorKeyDown();
  void UserEditorKeyUp();
  void UserEditorMouseDown();
  void UserEditorMouseUp();

 private:
  platform::EditorPeer* EditPeer() const;
  std::u16string html_;
  bool dirty_ = false;
  bool browseMode_ = false;
};
