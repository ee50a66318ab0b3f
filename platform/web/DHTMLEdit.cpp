// The editor model: document, dirty flag, commands, events.
#include "platform/web/DHTMLEdit.h"

#include <fstream>

#include "platform/os/CodePage.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Graphics.h"

// Keeps an HTML document and its dirty flag, asking the peer while there is one and using html_
// and dirty_ otherwise. Realize hands the stored document to a new peer and Unrealize fetches
// document and flag back, so html_ can be out of date in between. The user entry points go through
// DispatchUser and check that the control still exists before touching it.
TDHTMLEdit::TDHTMLEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetBoundsRaw(0, 0, 300, 150);
}

void TDHTMLEdit::Realize() {
  // Without this return, a second call would load the older html_ over edits made in the peer.
  if (Realized()) return;
  TWinControl::Realize();
  if (platform::EditorPeer* peer = EditPeer()) {
    peer->SetDocumentHTML(html_);
    if (!dirty_) peer->ClearDirty();
  }
}

void TDHTMLEdit::Unrealize() {
  bool teardown = Destroying();
  // The walk covers every ancestor, because a parent being destroyed also ends the need to keep
  // the document; the peer is then not queried.
  for (TWinControl* p = Parent(); p && !teardown; p = p->Parent()) teardown = p->Destroying();
  platform::EditorPeer* peer = teardown ? nullptr : EditPeer();
  if (peer) {
    std::u16string html;
    // A failed fetch keeps the last text the model had, yet the dirty flag is still taken over.
    // Both reads must come before the base Unrealize.
    if (peer->GetDocumentHTML(html)) html_ = html;
    dirty_ = peer->IsDirty();
  }
  TWinControl::Unrealize();
}

platform::EditorPeer* TDHTMLEdit::EditPeer() const { return dynamic_cast<platform::EditorPeer*>(Peer()); }

std::u16string TDHTMLEdit::DocumentHTML() {
  if (platform::EditorPeer* peer = EditPeer()) {
    std::u16string html;
    // Returning html_ instead could pass off an outdated copy as the current document, which
    // SaveDocument would then write.
    if (!peer->GetDocumentHTML(html)) throw Exception("The editor cannot hand over its document");
    return html;
  }
  return html_;
}

void TDHTMLEdit::SetDocumentHTML(const std::u16string& html) {
  // The model is updated even with a peer, so a later failed fetch in Unrealize falls back on this
  // text.
  html_ = html;
  dirty_ = false;
  if (platform::EditorPeer* peer = EditPeer()) peer->SetDocumentHTML(html);
}

bool TDHTMLEdit::IsDirty() {
  if (platform::EditorPeer* peer = EditPeer()) return peer->IsDirty();
  return dirty_;
}

void TDHTMLEdit::SetBrowseMode(bool v) {
  if (v == browseMode_) return;
  browseMode_ = v;
  Changed(platform::Prop::ReadOnly);
}

void TDHTMLEdit::NewDocument() {
  html_.clear();
  dirty_ = false;
  if (platform::EditorPeer* peer = EditPeer()) peer->NewDocument();
}

void TDHTMLEdit::SaveDocument(const std::string& path, bool promptUser) {
  (void)promptUser;
  if (!path.empty()) {
    // The document is fetched before the file is opened, because opening truncates it: if the
    // fetch throws, the old file is intact.
    std::string text = platform::Utf16ToUtf8(DocumentHTML());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())))
      throw Exception("The editor cannot save its document to " + path);
  }
  // A failed write throws before this point, so the document stays dirty.
  dirty_ = false;
  if (platform::EditorPeer* peer = EditPeer()) peer->ClearDirty();
}

void TDHTMLEdit::ExecCommand(int command, int option) {
  if (platform::EditorPeer* peer = EditPeer()) {
    peer->ExecCommand(command, option);
    return;
  }
  // Without a peer the model keeps the document; a command that edits marks it changed.
  switch (command) {
    case DECMD_COPY:
    case DECMD_SELECTALL:
    case DECMD_FINDTEXT:
      break;
    default:
      dirty_ = true;
  }
}

void TDHTMLEdit::UserInput() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    // This flag shows only without a peer, as IsDirty asks the peer first.
    if (!alive.expired()) dirty_ = true;
  });
}

void TDHTMLEdit::UserEditorKeyDown() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    // An unset handler is skipped, since calling an empty std::function throws.
    if (!alive.expired() && onkeydown) onkeydown(this);
  });
}

void TDHTMLEdit::UserEditorKeyUp() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired() && onkeyup) onkeyup(this);
  });
}

void TDHTMLEdit::UserEditorMouseDown() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired() && onmousedown) onmousedown(this);
  });
}

void TDHTMLEdit::UserEditorMouseUp() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired() && onmouseup) onmouseup(this);
  });
}
