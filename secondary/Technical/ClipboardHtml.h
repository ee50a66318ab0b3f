// RewriteClipboardHtml: the rewrite of the clipboard's "HTML Format" data
// before the note editor pastes it. Picture references become absolute on
// the folder of the source address and the header's byte offsets are
// recomputed for the changed text, each field keeping its width.
//
// This is the text part alone. The clipboard side (platform/os) hands over
// the "HTML Format" data (header lines "Name:value" ended by CR LF, then the
// HTML; offsets counted in bytes from the start of the header; UTF-8) up to
// its first zero byte, and puts the result back as the same format when this
// function returns true. On false, or on any failure of its own, it leaves
// the clipboard as it was.
#pragma once

#include <string>

// Rewrites data into out. True when out is to replace the clipboard data
// (at least one of SourceURL, EndHTML, EndFragment and EndSelection was
// there); false when the clipboard is to stay unchanged (none of them, or a
// failure: a field wider than its number can be padded, a line without its
// end, a picture reference that cannot be resolved, memory). Never throws.
bool RewriteClipboardHtml(const std::string& data, std::string& out) noexcept;
