// The desktop clipboard (GTK, CLIPBOARD selection) as the clipboard store of the OS layer.
#include <map>

#include "platform/os/Clipboard.h"
#include "platform/wx/WxPeers.h"

namespace platform {
namespace wxn {

namespace {

// Reads and writes the desktop clipboard through GTK. A read asks the program that owns the
// selection and blocks in a nested GTK loop until it answers. A write gives GTK a heap copy of the
// data and a list of target names; the bytes leave later, when a program pastes, through a
// callback that turns the target's index back into an entry. That copy belongs to GTK until its
// clear callback deletes it.
class GtkClipboardStore : public ClipboardStore {
 public:
  std::vector<std::string> Types() override {
    std::vector<std::string> out;
    GtkClipboard* cb = Board();
    if (!cb) return out;
    GdkAtom* targets = nullptr;
    gint count = 0;
    ScriptWait wait;  // GTK waits for the owner in a loop of its own
    // With no owner or no answer the list stays empty, just as without a clipboard.
    if (gtk_clipboard_wait_for_targets(cb, &targets, &count) && targets) {
      for (gint i = 0; i < count; ++i) {
        gchar* name = gdk_atom_name(targets[i]);
        if (name) {
          out.push_back(name);
          g_free(name);
        }
      }
      g_free(targets);
    }
    return out;
  }

  bool Get(const std::string& mimeType, std::string& data) override {
    GtkClipboard* cb = Board();
    if (!cb) return false;
    ScriptWait wait;
    // GTK converts whichever text target the owner offers to UTF-8, so these names share one path.
    if (mimeType == "text/plain" || mimeType == "text/plain;charset=utf-8" || mimeType == "UTF8_STRING") {
      gchar* text = gtk_clipboard_wait_for_text(cb);
      if (!text) return false;
      data = text;
      g_free(text);
      return true;
    }
    GtkSelectionData* sel = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern(mimeType.c_str(), FALSE));
    if (!sel) return false;
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(sel, &length);
    // GTK reports a failed transfer with a negative length; data is then left untouched.
    bool ok = bytes && length >= 0;
    if (ok) {
      data.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
      // Some programs offer text/html as UTF-16 with a byte-order mark.
      if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
          static_cast<unsigned char>(data[1]) == 0xFE) {
        // Skips the two mark bytes: FF FE 41 00 becomes the single byte "A".
        wxString s(data.data() + 2, wxMBConvUTF16LE(), data.size() - 2);
        wxScopedCharBuffer u = s.utf8_str();
        data.assign(u.data(), u.length());
      }
    }
    gtk_selection_data_free(sel);
    return ok;
  }

  bool Set(const std::map<std::string, std::string>& data) override {
    GtkClipboard* cb = Board();
    if (!cb) return false;
    if (data.empty()) {
      gtk_clipboard_clear(cb);
      return true;
    }
    Owned* owned = new Owned;
    owned->data = data;
    std::vector<GtkTargetEntry> targets;
    std::vector<std::string> names;
    for (const auto& kv : data) {
      names.push_back(kv.first);
      if (kv.first == "text/plain") {
        names.push_back("UTF8_STRING");
        names.push_back("text/plain;charset=utf-8");
        names.push_back("STRING");
        names.push_back("TEXT");
      }
    }
    // The index becomes the callback's info value, so targets and names must keep the same order.
    // With text/html and text/plain, UTF8_STRING gets 2.
    for (size_t i = 0; i < names.size(); ++i)
      targets.push_back(GtkTargetEntry{const_cast<gchar*>(names[i].c_str()), 0, static_cast<guint>(i)});
    owned->names = names;
    for (size_t i = 0; i < owned->names.size(); ++i)
      targets[i].target = const_cast<gchar*>(owned->names[i].c_str());
    bool ok = gtk_clipboard_set_with_data(
        cb, targets.data(), static_cast<guint>(targets.size()),
        [](GtkClipboard*, GtkSelectionData* sel, guint info, gpointer user) {
          Owned* o = static_cast<Owned*>(user);
          if (info >= o->names.size()) return;
          std::string name = o->names[info];
          auto it = o->data.find(name);
          // The added aliases have no entry of their own: info 2 above gives UTF8_STRING, which is
          // answered with the text/plain bytes.
          if (it == o->data.end()) it = o->data.find("text/plain");
          if (it == o->data.end()) return;
          gtk_selection_data_set(sel, gtk_selection_data_get_target(sel), 8,
                                 reinterpret_cast<const guchar*>(it->second.data()),
                                 static_cast<gint>(it->second.size()));
        },
        [](GtkClipboard*, gpointer user) { delete static_cast<Owned*>(user); }, owned);
    // GTK ignores both callbacks when the call fails, so the copy must be freed here.
    if (!ok) {
      delete owned;
      return false;
    }
    // A clipboard manager may keep the data after the program ends.
    gtk_clipboard_set_can_store(cb, nullptr, 0);
    return true;
  }

 private:
  struct Owned {
    std::map<std::string, std::string> data;
    std::vector<std::string> names;
  };
  static GtkClipboard* Board() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }
};

}  // namespace

// The store looks up the clipboard on each call, so creating it makes no GTK call.
void InstallNativeClipboard() { SetClipboardStore(std::make_unique<GtkClipboardStore>()); }

}  // namespace wxn
}  // namespace platform
