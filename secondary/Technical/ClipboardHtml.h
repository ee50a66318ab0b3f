// RewriteClipboardHtml: the rewrite of the clipboard's "HTML Format" data
// before the note editor pastes it. Picture references become absolute on
// the folder of the source address and the header's byte offsets are
// recomputed for the changed text, each field keeping its width.
//
// The text part works on the "HTML Format" data (header lines "Name:value"
// ended by CR LF, then the HTML; offsets counted in bytes from the start of
// the header; UTF-8) up to its first zero byte. The clipboard part takes that
// data from the clipboard (platform/os presents text/html in this form) and
// puts the result back as the same format.
#pragma once

#include <string>

// Rewrites data into out. True when out is to replace the clipboard data
// (at least one of SourceURL, EndHTML, EndFragment and EndSelection was
// there); false when the clipboard is to stay unchanged (none of them, or a
// failure: a field wider than its number can be padded, a line without its
// end, a picture reference that cannot be resolved, memory). Never throws.
bool RewriteClipboardHtml(const std::string& data, std::string& out) noexcept;

// The rewrite on the clipboard itself, run before the editor pastes: opens
// the clipboard for owner, takes the first format named "HTML Format",
// rewrites it and, when there is something to put back, empties the
// clipboard and sets the result as that format. The clipboard is closed on
// every way out; a failure leaves its data as they were. Never throws.
void RewriteClipboardHtml(const void* owner = nullptr) noexcept;
