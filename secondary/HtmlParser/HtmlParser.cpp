// HtmlParser: template loading, tag index and filling, and the CGI page
// operations (request input, cookies, option lists, links).
#include "secondary/HtmlParser/HtmlParser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// The location every entry of the template engine is logged under.
const char* const kLogSource = "secondary/HtmlParser/HtmlParser";

// Marker lengths: "<!--%" and "%-->".
const size_t kStartLen = 5;
// ParseTeg, FindTag and the deleting methods do their arithmetic with these two lengths instead of
// measuring the markers, so they must match the texts set in the constructor. A tag with a
// three-letter name takes 5 + 3 + 4 = 12 bytes.
const size_t kEndLen = 4;

// Building a std::string from a null pointer is undefined, so null becomes the empty text here.
std::string Str(const char* text) { return text ? std::string(text) : std::string(); }

// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// CONTENT_LENGTH: optional leading blanks, then decimal digits and nothing
// else. Anything else (a sign, other characters, no digits, a value beyond
// 32 bits) is refused.
bool ParseContentLength(const std::string& text, uint32_t& n) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        // Testing after every digit keeps v below 2^32 before the next multiplication, so v itself
        // cannot overflow however long the text is. "4294967296" is refused at its last digit, and
        // n is written only on success.
        if (v > 0xFFFFFFFFull) return false;
    }
    n = static_cast<uint32_t>(v);
    return true;
}

// True for bytes that must never reach a response header line unchanged.
bool IsHeaderBreaking(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

// The marker texts and kStartLen and kEndLen belong together: change one and the other must
// follow.
HtmlParser::HtmlParser() : startMarker("<!--%"), endMarker("%-->") {}

HtmlParser::~HtmlParser() = default;

// ---- templates ---------------------------------------------------------------

void HtmlParser::LoadTemplate(const char* fileName, std::string charset, bool header) {
    std::string headerText;
    if (header) {
        headerText = charset.empty() ? std::string("Content-type:text/html;\n\n")
                                     : "Content-type:text/html; charset=" + charset + "\n\n";
    }
    // The old document is gone from here on, even if the file cannot be opened. The tag list still
    // describes the old text until ParseTeg runs.
    document = headerText;
    std::FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!f) {
        // line 277 is the log location callers rely on
        AppendErrorLog(kLogSource, 277, "Файл " + Str(fileName) + " не был найден");
        // The exception is a plain int, so a handler for std::exception does not see it.
        throw 101;
    }
    // The file's bytes up to its first zero byte, without line-end translation.
    char buf[65536];
    bool cut = false;
    while (!cut) {
        size_t got = std::fread(buf, 1, sizeof buf, f);
        if (got == 0) break;
        const void* zero = std::memchr(buf, 0, got);
        if (zero) {
            got = static_cast<size_t>(static_cast<const char*>(zero) - buf);
            cut = true;
        }
        document.append(buf, got);
    }
    std::fclose(f);
}

// Rebuilds the tag list from the document, in ascending order of position, which the index-based
// shifting relies on. Setting resetFlag makes the next FindTag start at the ends of the new list.
// An unclosed start marker throws the int 101.
void HtmlParser::ParseTeg() {
    tags.clear();
    resetFlag = 1;
    size_t s = document.find(startMarker);
    size_t lastEnd = std::string::npos;
    while (s != std::string::npos) {
        const size_t p = s + kStartLen;
        // The first end marker at or after p; when start markers nest, the
        // one found for the previous tag is still the first.
        size_t e;
        if (lastEnd != std::string::npos && lastEnd >= p) {
            e = lastEnd;
        } else {
            e = document.find(endMarker, p);
        }
        if (e == std::string::npos) {
            AppendErrorLog(kLogSource, 63, "Вызов функции ParseTeg: Конфликт тегов или неверный формат тегов");
            throw 101;
        }
        lastEnd = e;
        TegPos tag;
        tag.position = static_cast<int32_t>(s);
        // The name is everything between the markers, blanks included. With a start marker at 10,
        // p is 15; an end marker at 18 gives the three bytes 15 to 17.
        tag.name = document.substr(p, e - p);
        tags.push_back(std::move(tag));
        // The search goes on right after the start marker, not after the end marker, so a nested
        // start marker gets its own entry. "<!--%A<!--%B%-->" gives the two names "A<!--%B" and
        // "B", both ended by the same marker.
        s = document.find(startMarker, p);
    }
}

// Shifts by list index, not by position: right only while the tags from fromIndex on are exactly
// those behind the change. The sums are unsigned, where wrapping is defined. An index past the end
// changes nothing.
int HtmlParser::ShiftPositions(unsigned int fromIndex, unsigned int delta, bool add) {
    for (size_t i = fromIndex; i < tags.size(); ++i) {
        uint32_t pos = static_cast<uint32_t>(tags[i].position);
        pos = add ? pos + delta : pos - delta;
        tags[i].position = static_cast<int32_t>(pos);
    }
    return 0;
}

// Walks the list from a cursor that survives between calls, so repeated calls give one match after
// another. After a forward match the found tag is tags[forwardCursor - 1], which InsertText,
// ReplaceTag and PageThema depend on. With wantEnd a match is at least 9, so 0 can only mean that
// nothing was found.
int HtmlParser::FindTag(const char* name, bool wantEnd, bool backward) {
    const uint32_t count = static_cast<uint32_t>(tags.size());
    if (resetFlag == 1) {
        forwardCursor = 0;
        // For an empty list this wraps to the largest uint32_t, which fails the "< count" test, so
        // the backward search ends at once. Stepping below index 0 ends it the same way.
        backwardCursor = count - 1;
        resetFlag = 0;
    }
    const char* want = name ? name : "";
    const size_t wantLen = std::strlen(want);
    auto result = [&](const TegPos& t) {
        // The end is the index just after the tag: position 10 and a three-letter name give 10 + 5
        // + 3 + 4 = 22.
        return wantEnd ? static_cast<int>(t.position + kStartLen + t.name.size() + kEndLen) : t.position;
    };
    if (!backward) {
        while (forwardCursor < count) {
            const TegPos& t = tags[forwardCursor];
            ++forwardCursor;
            if (t.name.size() == wantLen && std::memcmp(t.name.data(), want, wantLen) == 0) return result(t);
        }
        // The extra step keeps a miss apart from a match on the last tag, which leaves the cursor
        // equal to count. After a miss it is at least count + 1, and InsertText then refuses to
        // delete a tag.
        ++forwardCursor;
        return 0;
    }
    while (backwardCursor < count) {
        const TegPos& t = tags[backwardCursor];
        --backwardCursor;
        if (t.name.size() == wantLen && std::memcmp(t.name.data(), want, wantLen) == 0) return result(t);
    }
    --backwardCursor;
    return 0;
}

// Works together with a preceding forward FindTag: tags from forwardCursor on move with the text,
// those before it stay. The position must therefore lie between the found tag and the next one.
// With deleteTag it must be the found tag's end, because the tag is erased at its unshifted
// position.
void HtmlParser::InsertText(const std::string& text, unsigned int position, bool deleteTag) {
    if (position > document.size()) throw std::out_of_range("HtmlParser::InsertText: position outside the document");
    // Both checks come before the first change, so a refused call leaves document and tags as they
    // were.
    if (deleteTag && (forwardCursor == 0 || forwardCursor - 1 >= tags.size())) {
        throw std::out_of_range("HtmlParser::InsertText: no tag found to delete");
    }
    document.insert(position, text);
    ShiftPositions(forwardCursor, static_cast<unsigned>(text.size()), true);
    if (deleteTag) {
        const uint32_t index = forwardCursor - 1;
        const size_t len = tags[index].name.size() + kStartLen + kEndLen;
        const size_t pos = static_cast<uint32_t>(tags[index].position);
        if (pos < document.size()) document.erase(pos, len);
        // The tags behind lose the deleted tag's length again: a 20-byte text replacing a 12-byte
        // tag moves them by 8 in all.
        ShiftPositions(forwardCursor, static_cast<unsigned>(len), false);
        tags.erase(tags.begin() + index);
        // The list is one shorter, so the cursor steps back to keep pointing at the same next tag.
        --forwardCursor;
    }
}

// Fills every tag of that name in one pass from the start. Markers inside value are not filled,
// since only ParseTeg adds to the list. Without deleteTag the tag stays for further calls, and
// each later value lands right behind the tag, in front of the earlier ones.
void HtmlParser::ReplaceTag(const char* name, std::string value, bool deleteTag) {
    resetFlag = 1;
    const size_t len = std::strlen(name ? name : "") + kStartLen + kEndLen;
    for (;;) {
        const int e = FindTag(name, true, false);
        if (e == 0) break;
        InsertText(value, static_cast<unsigned>(e), false);
        if (deleteTag) {
            // The value was put in at e, behind the tag, so the tag's own bytes are still where
            // they were: e = 22 and len = 12 erase bytes 10 to 21.
            document.erase(static_cast<size_t>(e) - len, len);
            ShiftPositions(forwardCursor, static_cast<unsigned>(len), false);
            tags.erase(tags.begin() + (forwardCursor - 1));
            --forwardCursor;
        }
    }
}

// Callers get the document itself. A change of length made through this reference does not move
// the tag positions; run ParseTeg before using tags again.
std::string& HtmlParser::GetText() { return document; }

// ---- position upkeep -------------------------------------------------------------

void HtmlParser::ShiftFromPosition(size_t pos, size_t delta, bool add) {
    // Compares positions instead of indexes, so it holds for edits anywhere in the page, whatever
    // the cursor is. A tag exactly at pos moves too, because the new text goes in front of it.
    for (TegPos& t : tags) {
        if (static_cast<uint32_t>(t.position) >= pos) {
            uint32_t p = static_cast<uint32_t>(t.position);
            p = add ? p + static_cast<uint32_t>(delta) : p - static_cast<uint32_t>(delta);
            t.position = static_cast<int32_t>(p);
        }
    }
}

// For edits found by text search rather than by FindTag; the cursors stay as they are.
void HtmlParser::InsertAt(size_t pos, const std::string& text) {
    document.insert(pos, text);
    ShiftFromPosition(pos, text.size(), true);
}

void HtmlParser::EraseSpan(size_t a, size_t b) {
    // Erases the bytes from a up to but not including b, along with every tag that starts among
    // them. A reversed span is refused first, since b - a would wrap.
    if (a > b || b > document.size()) throw std::out_of_range("HtmlParser: span outside the document");
    document.erase(a, b - a);
    std::vector<TegPos> kept;
    kept.reserve(tags.size());
    uint32_t before = 0;
    for (TegPos& t : tags) {
        const size_t p = static_cast<uint32_t>(t.position);
        if (p < a) {
            kept.push_back(std::move(t));
            ++before;
        } else if (p >= b) {
            // Tags behind the span move back by its length: erasing 10 to 50 takes a tag from 60
            // to 20.
            t.position = static_cast<int32_t>(p - (b - a));
            kept.push_back(std::move(t));
        }
    }
    tags.swap(kept);
    // The number of tags before the span is also the index of the first one after it, so a forward
    // search continues there.
    forwardCursor = before;
}

// ---- CGI page operations ---------------------------------------------------------

void HtmlParser::InsertRepeated(unsigned int start, unsigned int end, unsigned int position, unsigned int count) {
    // This count means no work and is tested before the ranges, so it returns quietly even when
    // they are invalid.
    if (count == 0xFFFFFFFFu) return;
    if (end <= start || end - 1 > document.size() || position > document.size()) {
        throw std::out_of_range("HtmlParser::InsertRepeated: range outside the document");
    }
    // The last byte of the range is left out and a blank takes its place: start 10 and end 15 copy
    // bytes 10 to 13 plus a blank, five bytes again.
    const std::string piece = document.substr(start, end - start - 1) + " ";
    // The product is taken in 64 bits, so it cannot wrap before the size check. The limit matters
    // because tag positions are int32_t.
    const unsigned long long total = static_cast<unsigned long long>(piece.size()) * count;
    if (total + document.size() > static_cast<unsigned long long>(INT32_MAX)) {
        throw std::length_error("HtmlParser::InsertRepeated: the page would grow beyond 2 GB");
    }
    std::string all;
    all.reserve(static_cast<size_t>(total));
    for (unsigned int i = 0; i < count; ++i) all += piece;
    document.insert(position, all);
    // Tags inside the copies are not added to the list. Only tags from the cursor on move, so
    // position must lie in front of them and behind the earlier ones.
    ShiftPositions(forwardCursor, static_cast<unsigned>(total), true);
}

int HtmlParser::Print() { return PrintTo(stdout); }

int HtmlParser::PrintTo(std::FILE* out) {
    size_t written = std::fwrite(document.data(), 1, document.size(), out);
    // Output is buffered, so a failed write may show only at the flush; without it the result
    // could report success too early.
    if (written != document.size() || std::fputc('\n', out) == EOF || std::fflush(out) != 0) return -1;
    // The added line end counts too: a document of 100 bytes gives 101.
    return static_cast<int>(written + 1);
}

std::string HtmlParser::ScriptFolder(bool useProgramFolder) {
    if (useProgramFolder) return ProgramFolder;
    const std::string script = Env("SCRIPT_NAME");
    const size_t slash = script.rfind('/');
    // The folder keeps its slash: "/cgi/shop/page" gives "/cgi/shop/". A name without a slash
    // gives the empty text.
    return slash == std::string::npos ? std::string() : script.substr(0, slash + 1);
}

void HtmlParser::ReadCgiInput() { ReadCgiInputFrom(stdin); }

bool HtmlParser::ReadBody(std::FILE* input, uint32_t n, std::string& body) {
    // Grows with the data that really arrives, so a large CONTENT_LENGTH
    // over a short body costs no large allocation.
    body.clear();
    char buf[65536];
    while (body.size() < n) {
        // Never asks for more than is still due, since waiting for further bytes could block on a
        // stream that stays open.
        const size_t want = std::min<size_t>(sizeof buf, n - body.size());
        const size_t got = std::fread(buf, 1, want, input);
        if (got == 0) return false;  // the body ends before CONTENT_LENGTH
        body.append(buf, got);
    }
    return true;
}

void HtmlParser::ReadCgiInputFrom(std::FILE* input) {
    // 19 is the length of "multipart/form-data", so the boundary parameter after it does not
    // disturb the comparison. CgiGet takes the separator from the body itself.
    cgiContentKind = Env("CONTENT_TYPE").compare(0, 19, "multipart/form-data") == 0 ? 2 : 1;
    std::unique_ptr<CgiGet> result;
    try {
        // Every method other than GET, and an unset one too, is read as a post with a body.
        if (Env("REQUEST_METHOD") != "GET") {
            // Standard input needs no switch to binary mode here: POSIX
            // streams never translate line ends.
            uint32_t n = 0;
            std::string body;
            // The order matters: n is set only when the length parses, and the limit is tested
            // before any byte is read.
            if (input && ParseContentLength(Env("CONTENT_LENGTH"), n) && n > 0 && n <= MaxCgiBody &&
                ReadBody(input, n, body)) {
                if (cgiContentKind == 2) {
                    result.reset(new CgiGet(reinterpret_cast<const unsigned char*>(body.data()), n));
                } else {
                    // Passed as a zero-terminated text, so a URL-encoded body ends at its first
                    // zero byte; the multipart branch passes the length instead.
                    result.reset(new CgiGet(body.c_str()));
                }
            }
        } else {
            result.reset(new CgiGet(Env("QUERY_STRING").c_str()));
        }
    } catch (...) {
        // Input that cannot be read or decoded counts as no input.
        result.reset();
    }
    // Failed or refused input still leaves an object without pairs or parts, so callers need no
    // null test.
    if (!result) result.reset(new CgiGet(""));
    cgiInput = std::move(result);
}

void HtmlParser::PageThema(const char* opening, const char* closing, std::string linkText) {
    // Both tags stay in the page, so the pass runs forward once. Starting over after each pair
    // would find the same opening tag forever.
    resetFlag = 1;
    for (;;) {
        const int e = FindTag(opening, true, false);
        if (e == 0) return;
        InsertText(linkText, static_cast<unsigned>(e), false);
        const int b = FindTag(closing, false, false);
        if (b == 0) {
            AppendErrorLog(kLogSource, 303,
                           Str(opening) + ": Вызов функции PageThema: Не найден закрывающий Тег " + Str(closing));
            return;
        }
        InsertText("</a>", static_cast<unsigned>(b), false);
        // "</a>" stands in front of the closing tag: the tag moves with it.
        tags[forwardCursor - 1].position += 4;
    }
}

void HtmlParser::PageThema(const char* opening, const char* closing, std::string openText, std::string closeText) {
    auto missingClosing = [&]() {
        AppendErrorLog(kLogSource, 340,
                       Str(opening) + ": Вызов функции PageThema: Не найден закрывающий Тег " + Str(closing));
    };
    for (;;) {
        // Here both tags are deleted, so each round can start from the top and the loop ends when
        // no opening tag is left.
        resetFlag = 1;
        if (FindTag(opening, true, false) == 0) return;
        resetFlag = 1;
        // A trial search before anything changes: if the closing tag is missing, this opening tag
        // stays untouched.
        if (FindTag(closing, true, false) == 0) {
            missingClosing();
            return;
        }
        resetFlag = 1;
        // The opening tag is searched again because InsertText deletes the tag just before the
        // cursor, and the trial search left the cursor behind the closing tag.
        const int o = FindTag(opening, true, false);
        InsertText(openText, static_cast<unsigned>(o), true);
        resetFlag = 1;
        const int c = FindTag(closing, true, false);
        if (c == 0) {  // the opening and closing names were one tag
            missingClosing();
            return;
        }
        InsertText(closeText, static_cast<unsigned>(c), true);
    }
}

int HtmlParser::DelInformation(const char* opening, const char* closing) {
    const size_t openLen = std::strlen(opening ? opening : "") + kStartLen + kEndLen;
    const size_t closeLen = std::strlen(closing ? closing : "") + kStartLen + kEndLen;
    int deleted = 0;
    resetFlag = 1;
    for (;;) {
        const int c = FindTag(opening, true, false);
        if (c == 0) break;
        // A failed search leaves the cursor beyond the list, so the place is kept for going on
        // after an unclosed block.
        const uint32_t afterOpening = forwardCursor;
        const int d = FindTag(closing, false, false);
        if (d != 0) {
            // The span covers both tags: an opening tag ending at 112 with length 12 and a closing
            // tag at 150 with length 13 erase 100 up to 163. EraseSpan also sets the cursor for
            // the next round.
            EraseSpan(static_cast<size_t>(c) - openLen, static_cast<size_t>(d) + closeLen);
            ++deleted;
        } else {
            AppendErrorLog(kLogSource, 398,
                           Str(opening) + ": Вызов функции DelInformation: Не найден закрывающий Тег " + Str(closing));
            WriteErrorLogDefault("ERRORLOG_BRASKO_POSMOTRI_MENYA.log", document);
            forwardCursor = afterOpening;  // on with the next opening tag
        }
    }
    return deleted;
}

std::string& HtmlParser::TrimBlanks(std::string& text) {
    // Only blanks count; tabs and line ends stay. The text is changed in place and the same
    // reference returned.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    const size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
    return text;
}

std::string HtmlParser::TrimmedCopy(std::string text) {
    TrimBlanks(text);
    return text;
}

bool HtmlParser::IsValidEmail(std::string text) {
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0 || at == text.size() - 1) return false;
    const size_t dot = text.find('.', at);
    if (dot != std::string::npos && (dot == at + 1 || dot == text.size() - 1)) return false;
    return true;
}

int HtmlParser::SelectOption(std::string value, int from, std::string listName, bool matchValueAttribute) {
    size_t start = from < 0 ? 0 : static_cast<size_t>(from);
    if (!listName.empty()) {
        size_t f = document.find("<select name=\"" + listName + "\"", start);
        // The unquoted spelling is a second try and is searched from the start of the page,
        // whatever from says.
        if (f == std::string::npos) f = document.find("<select name=" + listName, 0);
        if (f == std::string::npos) return -1;
        start = f;
    }
    size_t o;
    size_t insertAt;
    if (matchValueAttribute) {
        o = document.find("<option value=\"" + value + "\">", start);
        insertAt = o + 7;  // right after "<option"
    } else {
        o = document.find(">" + value + "</option>", start);
        // The text goes in front of the ">" that closes the option tag: "<option>Red" becomes
        // "<option selected>Red".
        insertAt = o;
    }
    // This must come before insertAt is used: when nothing was found, it holds no usable position.
    if (o == std::string::npos) return -1;
    const size_t end = document.find("</select>", o);
    if (end == std::string::npos) return -1;
    if (end > o) InsertAt(insertAt, " selected");
    return static_cast<int>(end);
}

int HtmlParser::SelectOption(unsigned int value, int from, std::string listName, bool matchValueAttribute) {
    return SelectOption(UIntToString(value, false), from, listName, matchValueAttribute);
}

int HtmlParser::CheckInput(std::string inputName, unsigned int value, int from) {
    const size_t start = from < 0 ? 0 : static_cast<size_t>(from);
    const std::string key = "name=\"" + inputName + "\"";
    // The closing quote is part of the wanted text, so 1 does not match value="12".
    const std::string wanted = "value=\"" + UIntToString(value, false) + "\"";
    size_t p = document.find(key, start);
    for (;;) {
        if (p == std::string::npos || p == 0) return -1;
        // The value attribute is expected after the name. For each input of that name the next
        // value is compared, and a mismatch moves on to the next name behind it.
        const size_t v = document.find("value=\"", p);
        if (v == std::string::npos) return -1;
        if (document.compare(v, wanted.size(), wanted) == 0) {
            InsertAt(v, "checked ");
            const size_t g = document.find('>', v);
            return g == std::string::npos ? -1 : static_cast<int>(g);
        }
        p = document.find(key, v);
    }
}

void HtmlParser::SetCookies(CookieRecord& cookie, int count, unsigned char unit) {
    // cookie is the caller's record: its value comes back coded, even when the cookie is then
    // refused.
    UrlEncode(cookie.value);
    // The coding leaves bytes below 0x80 as they are; a line break or a ";"
    // in the value would end the header line or the cookie. They get the
    // same "%0x" form, which the decoder turns back.
    {
        std::string coded;
        coded.reserve(cookie.value.size());
        for (unsigned char c : cookie.value) {
            if (IsHeaderBreaking(c) || c == ';') {
                char esc[8];
                // A ";" becomes "%0x3b", five characters, which fit into esc with the ending zero.
                std::snprintf(esc, sizeof esc, "%%0x%02x", c);
                coded += esc;
            } else {
                coded.push_back(static_cast<char>(c));
            }
        }
        cookie.value.swap(coded);
    }
    // The first empty line ends the response header. LoadTemplate writes one when asked for a
    // header.
    const size_t h = document.find("\n\n");
    if (h == std::string::npos) {
        AppendErrorLog(kLogSource, 583, "SetCookies(): Не была найдена заголовочная информация");
        return;
    }
    if (cookie.name.empty()) {
        AppendErrorLog(kLogSource, 589, "SetCookies(): NAME=VALUE: VALUE - пустая строка");
        return;
    }
    // Every other field is the program's own; a control character in one
    // would split the response header, so such a cookie is refused.
    for (const std::string* field : {&cookie.name, &cookie.weekday, &cookie.day, &cookie.month, &cookie.year,
                                     &cookie.time, &cookie.path}) {
        for (unsigned char c : *field) {
            if (IsHeaderBreaking(c)) {
                AppendErrorLog(kLogSource, 595, "SetCookies(): control character in the cookie " + cookie.name);
                return;
            }
        }
    }
    std::string month = cookie.month;
    std::string year = cookie.year;
    // Unit 1 counts months and unit 2 years. With any other unit, or count 0, month and year go
    // out exactly as given.
    if (count != 0 && (unit == 1 || unit == 2)) {
        long long m = StrToLong32(month.c_str());
        long long y = StrToLong32(year.c_str());
        if (unit == 1) {
            // Months past December (or before January) carry into the year.
            long long total = y * 12 + (m - 1) + count;
            // Rounds down for negative totals as well, so m stays within 1 to 12. Month 11 of 2023
            // plus 3 gives total 24289, hence year 2024 and month 2.
            y = total >= 0 ? total / 12 : (total - 11) / 12;
            m = total - y * 12 + 1;
        } else {
            y += count;
        }
        month = std::to_string(m);
        year = std::to_string(y);
    }
    std::string line = "Set-Cookie: " + cookie.name + "=" + cookie.value;
    // Without a day and a count no expiry is written, and a browser then keeps the cookie for its
    // session only.
    if (!cookie.day.empty() || count != 0) {
        line += "; expires=" + cookie.weekday + ", " + cookie.day + "-" + month + "-" + year + " " + cookie.time +
                " GMT";
    }
    if (!cookie.path.empty()) line += "; path=" + cookie.path;
    if (cookie.secure == 1) line += "; secure";
    line += "\n";
    // Goes in after the line end of the last header line. The cookie's own line end keeps the
    // empty line in place, so a further cookie finds it again and follows this one.
    InsertAt(h + 1, line);
}

std::string HtmlParser::GetCookies(std::string name) {
    try {
        const std::string cookies = Env("HTTP_COOKIE");
        if (cookies.empty()) return std::string();
        size_t p = cookies.find(name + "=");
        if (p == std::string::npos) return std::string();
        p += name.size() + 1;
        const size_t e = cookies.find(';', p);
        std::string value = cookies.substr(p, e == std::string::npos ? std::string::npos : e - p);
        UrlDecode(value);
        return value;
    } catch (...) {
        // Whatever goes wrong while reading or decoding reaches the caller as the int 100; a
        // missing cookie is just the empty text.
        throw 100;
    }
}

void HtmlParser::WrapLink(const char* name, std::string text, int position, int cursor) {
    if (cursor != -1) {
        forwardCursor = static_cast<uint32_t>(cursor);
        // A cursor given by the caller wins over a pending reset; otherwise FindTag would start
        // again at the first tag.
        resetFlag = 0;
    } else if (resetFlag == 1) {
        // The same start values as in FindTag, set here because InsertText uses forwardCursor
        // before FindTag runs.
        forwardCursor = 0;
        backwardCursor = static_cast<uint32_t>(tags.size()) - 1;
        resetFlag = 0;
    }
    if (position < 0) throw std::out_of_range("HtmlParser::WrapLink: position outside the document");
    InsertText(text, static_cast<unsigned>(position), false);
    const uint32_t before = forwardCursor;
    const int b = FindTag(name, false, false);
    if (b == 0) throw 101;
    // "</a>" goes in front of the tag just found. With the cursor put back, InsertText shifts that
    // tag too, and the caller's next search can still find it.
    forwardCursor = before;
    InsertText("</a>", static_cast<unsigned>(b), false);
}

void HtmlParser::DeleteUpTo(const char* opening, const char* closing, int position, int cursor) {
    if (cursor != -1) {
        forwardCursor = static_cast<uint32_t>(cursor);
        resetFlag = 0;
    } else if (resetFlag == 1) {
        forwardCursor = 0;
        backwardCursor = static_cast<uint32_t>(tags.size()) - 1;
        resetFlag = 0;
    }
    // The caller has already found the opening tag; position is its end, as FindTag gives it with
    // wantEnd. A missing closing tag throws before anything is erased.
    const int d = FindTag(closing, false, false);
    if (d == 0) throw 101;
    const size_t openLen = std::strlen(opening ? opening : "") + kStartLen + kEndLen;
    const size_t closeLen = std::strlen(closing ? closing : "") + kStartLen + kEndLen;
    // A position smaller than the opening tag's length would wrap in the subtraction below.
    if (position < 0 || static_cast<size_t>(position) < openLen) {
        throw std::out_of_range("HtmlParser::DeleteUpTo: position outside the document");
    }
    // Every tag inside the span leaves the list (the opening tag too); the
    // cursor points at the first tag after the span.
    EraseSpan(static_cast<size_t>(position) - openLen, static_cast<size_t>(d) + closeLen);
}
