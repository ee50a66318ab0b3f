// The backend in use, the fallback backend without peers, and the headless text metric.
#include "platform/ui/Backend.h"

#include <cstdio>

#include "platform/os/Clock.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Graphics.h"

namespace platform {

int CodePointCount(const std::string& text) {
  int count = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is 0xE, so
    // 3. A stray continuation byte falls through to 1.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // Checking the length first keeps the loop below from reading past the end of a cut-off
    // sequence.
    bool ok = i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) ok = false;
    // A broken sequence advances by one byte, so the bytes after it are examined afresh: the two
    // bytes E2 82 count as 2.
    i += ok ? len : 1;
    ++count;
  }
  return count;
}

int HeadlessCharWidth(const TFont& font) {
  if (font.Width() > 0) return font.Width();
  // Integer division rounds down: a pixel height of 13 gives 6, so "abc" measures 18 wide. Heights
  // below 2 would give 0 and are raised to 1.
  int w = font.PixelHeight() / 2;
  return w < 1 ? 1 : w;
}

int Backend::TextWidth(const TFont& font, const std::string& text) {
  return CodePointCount(text) * HeadlessCharWidth(font);
}

int Backend::TextHeight(const TFont& font, const std::string& text) {
  (void)text;
  return font.PixelHeight();
}

namespace {

// Used while no backend was chosen: no peers; the loop delivers what waits and returns.
class FallbackBackend : public Backend {
 public:
  const char* Name() const override { return "fallback"; }
  bool IsHeadless() const override { return true; }
  std::unique_ptr<Peer> CreatePeer(TComponent&) override { return nullptr; }
  void RunLoop(const std::function<bool()>& done) override {
    while (!done()) {
      // Nothing new can arrive while this loop waits, so it returns when idle even if done() does
      // not hold.
      if (!ProcessPending()) return;
    }
  }
  std::int64_t NowMs() override { return MonotonicMs(); }
  TPoint CursorPos() override { return TPoint(); }
  bool KeyDown(int) override { return false; }
  void ClearKeyboardState() override {}
  void SendKeys(const std::vector<KeyInput>&) override {}
  bool AppIsForeground() override { return true; }
  TRect ScreenRect() override { return TRect(0, 0, 1920, 1080); }
  void BeginSystemMove(TForm&) override {}
  bool ExecuteColorDialog(TColorDialog&) override { return false; }
  bool SelectDirectory(const std::string&, const std::string&, std::string&) override { return false; }
  void PopupMenu(TPopupMenu&, TPoint) override {}
  void ShowException(const std::string& title, const std::string& message) override {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), message.c_str());
  }
};

// A function-local static is built on first use, so a backend can be chosen even during static
// initialisation.
std::unique_ptr<Backend>& Chosen() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

}  // namespace

Backend& CurrentBackend() {
  static FallbackBackend fallback;
  // The choice is looked up on every call. Do not keep the returned reference across UseBackend,
  // which destroys the backend it replaces.
  if (Chosen()) return *Chosen();
  return fallback;
}

void UseBackend(std::unique_ptr<Backend> backend) { Chosen() = std::move(backend); }

// Moving out leaves the stored pointer null, which is what makes CurrentBackend return the
// fallback again.
std::unique_ptr<Backend> ReleaseBackend() { return std::move(Chosen()); }

}  // namespace platform
