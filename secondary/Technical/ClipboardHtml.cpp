// RewriteClipboardHtml: absolute picture references and recomputed offsets
// in the clipboard's "HTML Format" text.
#include "secondary/Technical/ClipboardHtml.h"

#include <vector>

#include "platform/os/Clipboard.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/XFunc.h"

namespace {

const char kBoundsError[] = "Can't access element outside of boundaries";

// One header line "Name:value": the value runs from just after the name to
// just before the line's CR LF (a lone LF is taken as the line end too).
struct Field {
    size_t lineStart = 0;
    size_t valueEnd = 0;
};

// The header: the lines at the start of the text, each holding a ":" and not
// beginning with "<". It ends at the first other line; fields are looked up
// only here, so HTML text that mentions a field name is never rewritten.
struct Header {
    std::vector<Field> lines;
    size_t end = 0;  // index of the first byte after the header

    explicit Header(const std::string& t) {
        size_t pos = 0;
        while (pos < t.size() && t[pos] != '<') {
            const size_t lf = t.find('\n', pos);
            if (lf == std::string::npos) break;  // a line without its end
            const size_t colon = t.find(':', pos);
            if (colon == std::string::npos || colon > lf) break;
            Field f;
            f.lineStart = pos;
            f.valueEnd = (lf > pos && t[lf - 1] == '\r') ? lf - 1 : lf;
            lines.push_back(f);
            pos = lf + 1;
        }
        end = pos;
    }

    // The value's start of the first line that begins with name, or npos.
    size_t Find(const std::string& t, const std::string& name, size_t& valueEnd) const {
        for (const Field& f : lines) {
            if (t.compare(f.lineStart, name.size(), name) == 0 && f.lineStart + name.size() <= f.valueEnd) {
                valueEnd = f.valueEnd;
                return f.lineStart + name.size();
            }
        }
        return std::string::npos;
    }
};

// Writes number into the value [begin, end) keeping its width: right-aligned,
// padded with "0", only the last width digits when it has more.
void WriteNumber(std::string& t, size_t begin, size_t end, uint32_t number) {
    const std::string padded = std::string(22, '0') + UIntToString(number, false);
    const size_t width = end - begin;
    if (width > padded.size()) throw static_cast<const char*>(kBoundsError);
    t.replace(begin, width, padded, padded.size() - width, width);
}

}  // namespace

bool RewriteClipboardHtml(const std::string& data, std::string& out) noexcept {
    try {
        std::string t(data.c_str());  // the data as a zero-terminated text
        int missing = 0;
        size_t valueEnd = 0;
        {
            const Header header(t);
            const size_t url = header.Find(t, "SourceURL:", valueEnd);
            if (url != std::string::npos) {
                // The page's folder, as a browser takes it: without the query or
                // fragment, and the root folder for the address of a whole site.
                std::string value = t.substr(url, valueEnd - url);
                const std::string scheme = AddressScheme(value);
                if (!scheme.empty()) {
                    value = value.substr(0, value.find_first_of("?#"));
                    if (value.compare(scheme.size() + 1, 2, "//") == 0 &&
                        value.find('/', scheme.size() + 3) == std::string::npos)
                        value += "/";
                }
                StringXP<char> base = Utf8ToAnsi(StringXP<char>(ExtractDirectory(value.c_str())));
                t = Utf8ToAnsi(StringXP<char>(t)).ToStdString();
                const Header converted(t);
                StringXP<char> html(t.substr(converted.end));
                AbsolutizeImageSources(base, html);
                t = AnsiToUtf8(StringXP<char>(t.substr(0, converted.end) + html.ToStdString())).ToStdString();
            } else {
                ++missing;
                StringXP<char> html(t.substr(header.end));
                AbsolutizeImageSources(StringXP<char>(), html);
                t = t.substr(0, header.end) + html.ToStdString();
            }
        }
        // Offsets count the bytes of the final text, header included; no
        // field changes its width, so the positions found stay valid.
        const Header header(t);
        if (t.size() > 0xFFFFFFFFu) return false;
        const size_t startMark = t.find("<!--StartFragment", header.end);
        const size_t endMark = t.find("<!--EndFragment", header.end);

        const size_t endHtml = header.Find(t, "EndHTML:", valueEnd);
        if (endHtml == std::string::npos) {
            ++missing;
        } else {
            WriteNumber(t, endHtml, valueEnd, static_cast<uint32_t>(t.size()));
            if (startMark != std::string::npos) {
                for (const char* name : {"StartFragment:", "StartSelection:"}) {
                    const size_t v = header.Find(t, name, valueEnd);
                    if (v != std::string::npos) WriteNumber(t, v, valueEnd, static_cast<uint32_t>(startMark));
                }
            }
        }
        const size_t endFragment = header.Find(t, "EndFragment:", valueEnd);
        bool endFragmentWritten = false;
        if (endFragment == std::string::npos) {
            ++missing;
        } else if (endMark != std::string::npos) {
            WriteNumber(t, endFragment, valueEnd, static_cast<uint32_t>(endMark));
            endFragmentWritten = true;
        }
        const size_t endSelection = header.Find(t, "EndSelection:", valueEnd);
        if (endSelection == std::string::npos) {
            ++missing;
        } else if (endFragmentWritten) {
            WriteNumber(t, endSelection, valueEnd, static_cast<uint32_t>(endMark));
        }
        if (missing >= 4) return false;
        out.swap(t);
        return true;
    } catch (...) {
        return false;
    }
}

void RewriteClipboardHtml(const void* owner) noexcept {
    if (!OpenClipboard(owner)) return;
    try {
        // The first format, in offer order, whose registered name is "HTML Format".
        unsigned html = 0;
        unsigned format = 0;
        const int count = CountClipboardFormats();
        for (int i = 0; i < count; ++i) {
            format = EnumClipboardFormats(format);
            if (format == 0) break;
            char name[16];
            const int length = GetClipboardFormatNameA(format, name, sizeof name);
            if (length > 0 && std::string(name, static_cast<size_t>(length)) == "HTML Format") {
                html = format;
                break;
            }
        }
        std::string data;
        std::string out;
        if (html != 0 && GetClipboardData(html, data) && RewriteClipboardHtml(data, out)) {
            EmptyClipboard();
            SetClipboardData(html, out);
        }
    } catch (...) {
        // The paste goes on with the clipboard as it is.
    }
    CloseClipboard();
}
