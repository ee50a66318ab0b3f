// The editor model: document, dirty flag, commands, events.
#include "platform/web/DHTMLEdit.h"

#include <fstream>

#include "platform/ui/EventLoop.h"
#include "platform/ui/Graphics.h"

namespace {
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}
}  // namespace

TDHTMLEdit::TDHTMLEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetBoundsRaw(0, 0, 300, 150);
}

void TDHTMLEdit::Realize() {
  if (Realized()) return;
  TWinControl::Realize();
  if (platform::EditorPeer* peer = EditPeer()) {
    peer->SetDocumentHTML(html_);
    if (!dirty_) peer->ClearDirty();
  }
}

void TDHTMLEdit::Unrealize() {
  bool teardown = Destroying();
  for (TWinControl* p = Parent(); p && !teardown; p = p->Parent()) teardown = p->Destroying();
  platform::EditorPeer* peer = teardown ? nullptr : EditPeer();
  if (peer) {
    std::u16string html;
    if (peer->GetDocumentHTML(html)) html_ = html;
    dirty_ = peer->IsDirty();
  }
  TWinControl::Unrealize();
}

platform::EditorPeer* TDHTMLEdit::EditPeer() const { return dynamic_cast<platform::EditorPeer*>(Peer()); }

std::u16string TDHTMLEdit::DocumentHTML() {
  if (platform::EditorPeer* peer = EditPeer()) {
    std::u16string html;
    if (!peer->GetDocumentHTML(html)) throw Exception("The editor cannot hand over its document");
    return html;
  }
  return html_;
}

void TDHTMLEdit::SetDocumentHTML(const std::u16string& html) {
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
    std::string text = ToUtf8(DocumentHTML());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())))
      throw Exception("The editor cannot save its document to " + path);
  }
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
    if (!alive.expired()) dirty_ = true;
  });
}

void TDHTMLEdit::UserEditorKeyDown() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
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
