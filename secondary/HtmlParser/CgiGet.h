// CgiGet, the decoded CGI request (name/value pairs of a query text or a
// URL-encoded post, parts of a multipart post), and CookieRecord, the cookie
// that HtmlParser::SetCookies writes into a response header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CgiGet {
public:
    struct twostrings {
        std::string name;
        std::string value;
    };

    // One part of a multipart post. data holds the part's bytes and one zero
    // byte after them; it is null for an empty part.
    struct xmultipart {
        std::unique_ptr<char[]> data;
        std::string name;          // "name" of the part's header
        std::string filename;      // "filename" of the part's header
        int32_t length = 0;        // number of data bytes
        std::string contenttype;   // "Content-Type" of the part's header
    };

    // One item read from a multipart body.
    struct XCgiData {
        std::string name;
        std::string value;
    };

    // Decodes a query text (also the body of a URL-encoded post): pairs
    // "name=value" joined by "&", "+" for a blank, "%" and two hexadecimal
    // digits for a byte. A "%" with fewer than two characters after it
    // throws std::invalid_argument. Null gives no pairs.
    explicit CgiGet(const char* query);

    // Decodes a multipart body of the given length. Null or length 0 gives no
    // parts. Reading never goes past body + length: a body without its
    // separator line, a header that never ends or a part without a following
    // separator stops the reading with the parts complete so far.
    CgiGet(const unsigned char* body, uint32_t length);

    CgiGet(const CgiGet&) = delete;
    CgiGet& operator=(const CgiGet&) = delete;
    virtual ~CgiGet();

    // The value of the first pair of that name, or the empty text.
    std::string Value(const std::string& name) const;
    // The first part of that name, or null.
    const xmultipart* Part(const std::string& name) const;

    std::vector<twostrings> pairs;   // in input order
    uint32_t length = 0;             // body length given to the multipart constructor
    std::vector<xmultipart> parts;   // in input order

private:
    void ParseQuery(const std::string& text);
    void ParseMultipart(const unsigned char* body, uint32_t length);
};

// The cookie that SetCookies writes. other is kept for callers; SetCookies
// does not read it. secure = 1 adds "; secure".
struct CookieRecord {
    std::string name;
    std::string value;
    std::string weekday;
    std::string day;
    std::string month;
    std::string year;
    std::string time;
    std::string path;
    std::string other;
    unsigned char secure = 0;
};
