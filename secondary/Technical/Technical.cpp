// Note HTML conversions: encodings, the picture-reference scan and its three
// users (absolute references, collected pictures, prefixed references), and
// word wrapping.
#include "secondary/Technical/Technical.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/CodePage.h"
#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"

namespace {

const char kBoundsError[] = "Can't access element outside of boundaries";

template <typename C>
using Text = std::basic_string<C>;

// All units of a StringXP (zero units included).
template <typename C>
Text<C> Units(const StringXP<C>& s) {
    return Text<C>(s.c_str(), s.Length());
}

template <typename C>
Text<C> Lit(const char* ascii) {
    Text<C> out;
    for (const char* p = ascii; *p; ++p) out.push_back(static_cast<C>(*p));
    return out;
}

// A copy whose ASCII small letters are capitals: same length, same positions.
template <typename C>
Text<C> AsciiUpper(const Text<C>& s) {
    Text<C> u(s);
    for (C& c : u) {
        if (c >= C('a') && c <= C('z')) c = static_cast<C>(c - 0x20);
    }
    return u;
}

// Length in bytes of the UTF-8 sequence a lead byte announces (1 for a byte
// that cannot lead one).
size_t SequenceLength(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 1;
}

// The length of the character at i: a well-formed UTF-8 sequence, or one byte.
size_t CharLength(const std::string& s, size_t i) {
    const size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
    if (n > 1 && i + n <= s.size() && platform::IsValidUtf8(s.data() + i, n)) return n;
    return 1;
}

// One picture element found by the scan: its number (every "<IMG " counts)
// and its reference value. Return true and set replacement to rewrite it.
template <typename C>
using ValueHandler = std::function<bool(uint32_t element, const Text<C>& value, Text<C>& replacement)>;

// The picture-reference scan. Finds "<IMG " in any letter case; its value is
// the "SRC=" that follows before the element's ">", quoted (double or single,
// running to the end of the text when the quote never closes; an empty one is
// left alone) or bare (up to a blank or the ">"). After a value the search
// goes on behind it, so text the scan has put into the HTML is never scanned
// again.
template <typename C>
void ScanImageSources(Text<C>& html, const ValueHandler<C>& handler) {
    Text<C> upper = AsciiUpper(html);
    const Text<C> img = Lit<C>("<IMG ");
    const Text<C> src = Lit<C>("SRC=");
    const size_t npos = Text<C>::npos;
    size_t from = 0;
    uint32_t element = 0;
    for (;;) {
        const size_t o = upper.find(img, from);
        if (o == npos) return;
        from = o + 1;
        const uint32_t number = element++;
        const size_t s = upper.find(src, o + 1);
        const size_t g = upper.find(C('>'), o + 1);
        if (s == npos) continue;  // no "SRC=" after this element: unchanged
        const size_t p = s + 4;
        if (p >= upper.size()) throw static_cast<const char*>(kBoundsError);
        if (g == npos || s > g) continue;  // the "SRC=" belongs to a later element
        size_t begin;
        size_t end;
        const C first = upper[p];
        if (first == C('"') || first == C('\'')) {
            begin = s + 5;
            const size_t close = upper.find(first, begin);
            end = close == npos ? upper.size() : close;
            if (end == begin) continue;  // empty quoted value: unchanged
        } else {
            begin = p;
            const size_t blank = upper.find(C(' '), p);
            end = (blank != npos && blank < g) ? blank : g;
        }
        const Text<C> value = html.substr(begin, end - begin);
        Text<C> replacement;
        if (handler(number, value, replacement)) {
            html.replace(begin, end - begin, replacement);
            upper.replace(begin, end - begin, AsciiUpper(replacement));
            end = begin + replacement.size();
        }
        from = std::max(from, end);
    }
}

// True for a reference that names no place relative to a folder: a drive,
// an address with a scheme, or an absolute path.
bool IsAbsoluteReference(const std::string& value) {
    return value.find(':') != std::string::npos || (!value.empty() && value[0] == '/');
}

// Removes the provisional copies of a collecting pass on every way out.
struct ProvisionalFiles {
    std::vector<std::string> paths;
    ~ProvisionalFiles() {
        for (const std::string& p : paths) {
            if (!p.empty()) std::remove(p.c_str());
        }
    }
};

}  // namespace

// ---- encodings -----------------------------------------------------------------

StringXP<char16_t> Utf8ToWide(const StringXP<char>& text) {
    const std::string bytes = text.ToStdString();  // up to the first zero byte
    if (platform::IsValidUtf8(bytes)) return StringXP<char16_t>(platform::NarrowToUtf16(bytes));
    // Not well-formed: every byte outside a well-formed sequence becomes U+FFFD.
    std::u16string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t n = CharLength(bytes, i);
        if (n == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) {
            out.push_back(u'\uFFFD');
        } else {
            out += platform::NarrowToUtf16(bytes.substr(i, n));
        }
        i += n;
    }
    return StringXP<char16_t>(out);
}

StringXP<char> WideToUtf8(const StringXP<char16_t>& text) {
    std::string out = platform::Utf16ToUtf8(Units(text));
    const size_t zero = out.find('\0');
    if (zero != std::string::npos) out.resize(zero);
    return StringXP<char>(out);
}

StringXP<char> Utf8ToAnsi(const StringXP<char>& text) {
    return StringXP<char>(WideToAnsi(Units(Utf8ToWide(text))));
}

StringXP<char> AnsiToUtf8(const StringXP<char>& text) {
    return WideToUtf8(StringXP<char16_t>(AnsiToWide(text.ToStdString())));
}

// ---- picture references ---------------------------------------------------------

std::string AddressScheme(const std::string& address) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t i = 0;
    while (i < address.size()) {
        const char c = address[i];
        if (!letter(c) && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) break;
        ++i;
    }
    if (i < 2 || i >= address.size() || address[i] != ':') return std::string();
    std::string scheme = address.substr(0, i);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

void AbsolutizeImageSources(StringXP<char> base, StringXP<char>& html) {
    std::string text = Units(html);
    // Every V:IMAGEDATA element becomes an IMG element first.
    {
        const std::string upper = AsciiUpper(text);
        const std::string mark = "V:IMAGEDATA";
        std::string out;
        size_t last = 0;
        size_t at = upper.find(mark);
        while (at != std::string::npos) {
            out.append(text, last, at - last);
            out += "IMG";
            last = at + mark.size();
            at = upper.find(mark, last);
        }
        out.append(text, last, std::string::npos);
        text.swap(out);
    }
    const std::string baseText = base.ToStdString();
    // A base with a scheme is a web address: "//host/x" takes its scheme and
    // "/x" its scheme and host (its origin). Without a scheme the base is a
    // folder and "/x" an absolute path.
    const std::string scheme = AddressScheme(baseText);
    std::string origin;
    if (!scheme.empty()) {
        const size_t rest = scheme.size() + 1;
        if (baseText.compare(rest, 2, "//") == 0) {
            origin = baseText.substr(0, baseText.find_first_of("/?#", rest + 2));
        } else {
            origin = baseText.substr(0, rest);
        }
    }
    ScanImageSources<char>(text, [&](uint32_t, const std::string& value, std::string& replacement) {
        if (!scheme.empty() && value.compare(0, 2, "//") == 0) {
            replacement = scheme + ":" + value;
        } else if (!scheme.empty() && !value.empty() && value[0] == '/') {
            replacement = origin + value;
        } else {
            replacement = OFileSystem::ResolveRelativePath(baseText.c_str(), value.c_str()).ToStdString();
        }
        return true;
    });
    html = StringXP<char>(text);
}

void PrefixImageSources(StringXP<char> prefix, StringXP<char16_t>& html) {
    std::u16string text = Units(html);
    const std::u16string widePrefix = AnsiToWide(prefix.ToStdString());
    ScanImageSources<char16_t>(text, [&](uint32_t, const std::u16string& value, std::u16string& replacement) {
        if (IsAbsoluteReference(WideToAnsi(value))) return false;
        replacement = widePrefix + value;
        return true;
    });
    html = StringXP<char16_t>(text);
}

namespace {

// How a pass of CopyPictures names, copies and refers to the pictures of a page.
struct PictureCopyPlan {
    std::string destination;      // the folder the pictures go into, with its trailing "/"
    std::string referencePrefix;  // put before a picture's new name in the page
    // The new name of picture element n shown by value.
    std::function<std::string(uint32_t n, const std::string& value)> name;
    // Copies the picture shown by value into the provisional file; sets inPlace (and returns
    // true) when value already names the target itself. False when it is not copied.
    std::function<bool(const std::string& value, const std::string& target, const std::string& provisional,
                       bool& inPlace)>
        copy;
};

// Copies every picture the page shows as the plan says and rewrites the reference of each one
// copied to the plan's prefix and its new name; the others keep theirs. Returns the new names
// in document order. Every picture is first copied to a provisional file beside the targets
// before any target is written, so a picture shown under a name that another picture's new
// name takes (1.gif shown before 0.gif) is read before it is replaced.
VectorXP<StringXP<char> > CopyPictures(std::u16string& text, const PictureCopyPlan& plan) {
    struct Picture {
        uint32_t element = 0;
        std::string value;    // the reference, narrow
        std::string name;     // the new name
        std::string target;   // destination + name
        bool inPlace = false;  // the picture already is the target file
        bool collected = false;
    };

    // First pass: the pictures, in document order, without changing anything.
    std::vector<Picture> pictures;
    ScanImageSources<char16_t>(text, [&](uint32_t element, const std::u16string& value, std::u16string&) {
        Picture pic;
        pic.element = element;
        pic.value = WideToAnsi(value);
        pic.name = plan.name(element, pic.value);
        pic.target = plan.destination + pic.name;
        pictures.push_back(pic);
        return false;
    });

    // Second pass: the provisional copies.
    ProvisionalFiles provisional;
    provisional.paths.resize(pictures.size());
    const std::string stem = plan.destination + ".collect-" + std::to_string(static_cast<long>(getpid())) + "-";
    for (size_t i = 0; i < pictures.size(); ++i) {
        Picture& pic = pictures[i];
        provisional.paths[i] = stem + std::to_string(i);
        pic.collected = plan.copy(pic.value, pic.target, provisional.paths[i], pic.inPlace);
    }
    // Third pass: the provisional files take their names.
    for (size_t i = 0; i < pictures.size(); ++i) {
        Picture& pic = pictures[i];
        if (!pic.collected || pic.inPlace) continue;
        if (std::rename(provisional.paths[i].c_str(), pic.target.c_str()) != 0) {
            pic.collected = false;
        } else {
            provisional.paths[i].clear();
        }
    }

    // Last pass: the references of the copied pictures become their names.
    VectorXP<StringXP<char> > names;
    size_t next = 0;
    ScanImageSources<char16_t>(text, [&](uint32_t element, const std::u16string&, std::u16string& replacement) {
        while (next < pictures.size() && pictures[next].element < element) ++next;
        if (next >= pictures.size() || pictures[next].element != element || !pictures[next].collected) {
            return false;
        }
        const Picture& pic = pictures[next];
        const uint32_t count = names.Count();
        names.Resize(count + 1);
        names.At(count) = StringXP<char>(pic.name);
        replacement = AnsiToWide(plan.referencePrefix + pic.name);
        return true;
    });
    return names;
}

// A reference as a relative address of a page: every byte outside the unreserved characters
// of an address, "/" and non-ASCII text is written as %XX.
std::string EscapeReference(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/' || c >= 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

VectorXP<StringXP<char> > CollectImageAttachments(StringXP<char> folder, StringXP<char16_t>& html) {
    std::u16string text = Units(html);
    const std::string dir = ProgramFolder + folder.ToStdString();
    PictureCopyPlan plan;
    plan.destination = dir;
    plan.name = [](uint32_t element, const std::string& value) {
        const size_t dot = value.rfind('.');
        return UIntToString(element, false) + (dot == std::string::npos ? value : value.substr(dot));
    };
    plan.copy = [&dir](const std::string& value, const std::string& target, const std::string& temp, bool& inPlace) {
        if (value == target) return inPlace = true;
        // A relative reference is taken from the program folder (never from the working
        // folder, which may be anywhere), then from the folder.
        const std::string first = IsAbsoluteReference(value) ? value : ProgramFolder + value;
        if (OFileSystem::CopyFileUrl(first, temp, true)) return true;
        std::string source;
        try {
            source = OFileSystem::ResolveRelativePath(dir.c_str(), value.c_str()).ToStdString();
        } catch (const char*) {
            return false;  // an empty reference names no file
        }
        if (source == target) return inPlace = true;
        return OFileSystem::CopyFileUrl(source, temp, true);
    };
    VectorXP<StringXP<char> > names = CopyPictures(text, plan);
    html = StringXP<char16_t>(text);
    return names;
}

uint32_t SavePageWithPictures(StringXP<char16_t> html, const std::string& pageFolder, const std::string& target) {
    // The pictures' folder: the page's file name without its extension, and "_files".
    const size_t slash = target.rfind('/');
    const std::string fileName = target.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = fileName.rfind('.');
    const std::string folderName = (dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot)) + "_files";
    const std::string folder = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + folderName;

    std::u16string text = Units(html);
    uint32_t failed = 0;
    bool folderMade = false;
    PictureCopyPlan plan;
    plan.destination = folder + "/";
    plan.referencePrefix = EscapeReference(folderName) + "/";
    plan.name = [](uint32_t element, const std::string& value) {
        // The extension of the last part of the reference, when it has one.
        const size_t cut = value.find_first_of("?#");
        const std::string path = value.substr(0, cut);
        const size_t last = path.find_last_of("/\\");
        const size_t ext = path.rfind('.');
        const bool hasExt = ext != std::string::npos && (last == std::string::npos || ext > last + 1);
        return UIntToString(element, false) + (hasExt ? path.substr(ext) : std::string());
    };
    plan.copy = [&](const std::string& value, const std::string&, const std::string& temp, bool&) {
        // A web address (any scheme but file) stays as it is; so does an empty reference.
        const std::string scheme = AddressScheme(value);
        if (value.empty() || (!scheme.empty() && scheme != "file")) return false;
        const std::string source = IsAbsoluteReference(value) ? value : pageFolder + value;
        // Only the pictures' own folder is made: the page's folder must be there already.
        if (!folderMade) folderMade = OFileSystem::IsDirectory(folder) || mkdir(folder.c_str(), 0777) == 0;
        if (folderMade && OFileSystem::CopyFileUrl(source, temp, true)) return true;
        ++failed;
        return false;
    };
    CopyPictures(text, plan);
    // The file gets one byte-order mark, whether the page text began with one or not.
    if (!text.empty() && text[0] == u'\xFEFF') text.erase(0, 1);
    WriteWideFile(target, text);
    return failed;
}

// ---- word wrapping --------------------------------------------------------------

StringXP<char> WrapText(StringXP<char> textIn, unsigned int width) {
    if (width == 0) width = 1;
    // CR LF pairs become LF.
    const std::string raw = ReplaceAll(textIn.c_str(), "\r\n", "\n", 0);
    // The text as characters, each a whole UTF-8 sequence (or one stray byte).
    std::vector<std::string> chars;
    for (size_t i = 0; i < raw.size();) {
        const size_t n = CharLength(raw, i);
        chars.push_back(raw.substr(i, n));
        i += n;
    }
    auto is = [&](size_t i, char c) { return chars[i].size() == 1 && chars[i][0] == c; };
    // Everything before start is finished and already in out; a break puts
    // an LF into out and may drop the one blank, tab or LF that follows it.
    std::string out;
    out.reserve(raw.size() + raw.size() / 8 + 2);
    auto emit = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) out += chars[i];
    };
    size_t start = 0;
    size_t nextLf = 0;  // first LF at or after a former start, or chars.size()
    bool lfKnown = false;
    while (chars.size() - start > width) {
        // The first line break at or after start; one at index 0 counts as none.
        if (!lfKnown || (nextLf < start)) {
            nextLf = chars.size();
            for (size_t i = start; i < chars.size(); ++i) {
                if (is(i, '\n')) {
                    nextLf = i;
                    break;
                }
            }
            lfKnown = true;
        }
        const bool haveLf = nextLf < chars.size() && nextLf != 0;
        if (haveLf && nextLf - start <= width) {
            emit(start, nextLf + 1);  // the line already fits
            start = nextLf + 1;
            continue;
        }
        size_t breakAt = start + width;  // a hard break inside a word
        const size_t last = start + width - 1;
        for (char sep : {' ', '\t'}) {
            size_t b = last + 1;
            for (size_t i = last + 1; i-- > start;) {
                if (is(i, sep)) {
                    b = i;
                    break;
                }
            }
            if (b <= last && b > start) {
                breakAt = b + 1;  // the blank stays at the end of the line
                break;
            }
        }
        emit(start, breakAt);
        out += '\n';
        start = breakAt;
        if (start < chars.size() && (is(start, ' ') || is(start, '\t') || is(start, '\n'))) ++start;
    }
    emit(start, chars.size());
    return StringXP<char>(ReplaceAll(out.c_str(), "\n", "\r\n", 0));
}
