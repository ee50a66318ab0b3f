// CgiGet: decoding of query texts, URL-encoded posts and multipart bodies.
// Every scan is bounded by the input's own length: hostile input ends the
// reading early, never reads past the buffer and never loops.
#include "secondary/HtmlParser/CgiGet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// "+" becomes a blank; "%" and the two characters after it become the byte
// those two characters give as a hexadecimal number (read as strtol reads
// them: 0 when they hold no hexadecimal digit). Left to right, so a decoded
// byte is never decoded again.
std::string DecodeQueryPart(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (text.size() - i < 3) {
                throw std::invalid_argument("CGI input: \"%\" without two characters after it");
            }
            char hex[3] = {text[i + 1], text[i + 2], 0};
            long v = std::strtol(hex, nullptr, 16);
            out.push_back(static_cast<char>(static_cast<unsigned char>(v)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Index of the first byte of [from, end) equal to one of the stop bytes, or end.
size_t FindAny(const unsigned char* body, size_t from, size_t end, const char* stops) {
    for (size_t i = from; i < end; ++i) {
        if (std::strchr(stops, body[i]) != nullptr && body[i] != 0) return i;
    }
    return end;
}

}  // namespace

CgiGet::CgiGet(const char* query) {
    if (query != nullptr) ParseQuery(query);
}

CgiGet::CgiGet(const unsigned char* body, uint32_t len) : length(len) {
    if (body != nullptr && len != 0) ParseMultipart(body, len);
}

CgiGet::~CgiGet() = default;

std::string CgiGet::Value(const std::string& name) const {
    for (const twostrings& p : pairs) {
        if (p.name == name) return p.value;
    }
    return std::string();
}

const CgiGet::xmultipart* CgiGet::Part(const std::string& name) const {
    for (const xmultipart& p : parts) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// The text is cut into pieces at every "&"; a piece with an "=" is one pair
// (name before the first "=", value after it), a piece without one gives no
// pair. A pair never reaches past its "&", so the decoded pairs together are
// never longer than the input.
void CgiGet::ParseQuery(const std::string& text) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        size_t end = (amp == std::string::npos) ? text.size() : amp;
        size_t eq = text.find('=', pos);
        if (eq == std::string::npos) break;  // no further "=": no further pair
        if (eq < end) {
            twostrings pair;
            pair.name = DecodeQueryPart(text.substr(pos, eq - pos));
            pair.value = DecodeQueryPart(text.substr(eq + 1, end - eq - 1));
            pairs.push_back(std::move(pair));
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
}

void CgiGet::ParseMultipart(const unsigned char* body, uint32_t len) {
    const size_t n = len;
    std::string separator;  // the current separator line, "--" + boundary
    xmultipart work;
    size_t pos = 0;
    // Reading stops when the next item would reach the last two bytes.
    while (pos + 2 < n) {
        const unsigned char first = body[pos];
        if (first == '\r') {
            // The blank line before a part's data.
            if (separator.empty()) return;  // no separator line yet: no part can end
            const size_t dataStart = pos + 2;
            std::vector<unsigned char> needle = {'\r', '\n'};
            needle.insert(needle.end(), separator.begin(), separator.end());
            const unsigned char* hit = std::search(
                body + dataStart, body + n,
                std::boyer_moore_horspool_searcher<std::vector<unsigned char>::const_iterator>(
                    needle.cbegin(), needle.cend()));
            if (hit == body + n) return;  // the part's data never ends: stop
            const size_t dataEnd = static_cast<size_t>(hit - body);
            const size_t count = dataEnd - dataStart;
            xmultipart part;
            if (count > 0) {
                part.data.reset(new char[count + 1]);
                std::memcpy(part.data.get(), body + dataStart, count);
                part.data[count] = 0;
            }
            part.length = static_cast<int32_t>(count);
            part.name = std::move(work.name);
            part.filename = std::move(work.filename);
            part.contenttype = std::move(work.contenttype);
            parts.push_back(std::move(part));
            work = xmultipart();
            pos = dataEnd + 2;  // at the separator line
        } else if (first == '-') {
            // A separator line ("XSeparator"), read up to its CR.
            const size_t cr = FindAny(body, pos, n, "\r");
            if (cr == n) return;  // a separator line that never ends
            XCgiData item;
            item.name = "XSeparator";
            item.value.assign(reinterpret_cast<const char*>(body + pos), cr - pos);
            const std::string& line = item.value;
            const bool closing = line.size() >= 2 && line.compare(line.size() - 2, 2, "--") == 0;
            if (!closing) separator = line;
            pos = cr + 2;
        } else {
            // A header field: "Name: value" up to CR or ";", or name=value
            // (quoted or bare) up to CR or ";".
            const size_t mark = FindAny(body, pos, n, ":=");
            if (mark == n) return;  // a header that never ends
            XCgiData item;
            item.name.assign(reinterpret_cast<const char*>(body + pos), mark - pos);
            size_t v = mark + 1;
            size_t next;
            if (body[mark] == ':') {
                if (v < n && body[v] == ' ') ++v;
                const size_t stop = FindAny(body, v, n, "\r;");
                if (stop == n) return;
                item.value.assign(reinterpret_cast<const char*>(body + v), stop - v);
                next = stop + 2;
            } else if (v < n && body[v] == '"') {
                const size_t close = FindAny(body, v + 1, n, "\"");
                if (close == n) return;  // a quote that never closes
                item.value.assign(reinterpret_cast<const char*>(body + v + 1), close - v - 1);
                next = close + 3;
            } else {
                const size_t stop = FindAny(body, v, n, "\r;");
                if (stop == n) return;
                item.value.assign(reinterpret_cast<const char*>(body + v), stop - v);
                next = stop + 2;
            }
            if (item.name == "name") {
                work.name = item.value;
            } else if (item.name == "filename") {
                work.filename = item.value;
            } else if (item.name == "Content-Type") {
                work.contenttype = item.value;
            }
            pos = next;
        }
    }
}
