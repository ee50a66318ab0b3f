// A tiny CGI page program built on the template engine: it fills demo.htm
// (beside the executable) with the request's pairs, multipart parts and the
// "visitor" cookie, sets a new "visitor" cookie and prints the page. The
// CGI server test runs it under a real web server.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "secondary/HtmlParser/HtmlParser.h"
#include "secondary/XFunc/ProgramFolder.h"

namespace {

// Fills a page template from one CGI request and prints it, or prints a plain 500 reply if the
// engine throws an int. Request values pass through Escape before they enter the page, so their
// angle brackets, ampersands and quotes appear as text, and line ends appear as a backslash with a
// letter. Tags are indexed before any are replaced, and the cookie is set before Print.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

int main() {
    char exe[4096];
    // readlink writes no terminating zero, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string path(exe);
        // The slash is kept because file names are appended directly: "/srv/cgi/demo" gives
        // "/srv/cgi/".
        ProgramFolder = path.substr(0, path.rfind('/') + 1);
    }
    HtmlParser page;
    try {
        page.LoadTemplate((page.ScriptFolder(true) + "demo.htm").c_str(), "utf-8", true);
        page.ParseTeg();
        page.ReadCgiInput();
        const CgiGet* input = page.CgiInput();
        std::string items;
        for (const CgiGet::twostrings& p : input->pairs) {
            items += "<li>" + Escape(p.name) + "=" + Escape(p.value) + "</li>\n";
        }
        for (const CgiGet::xmultipart& p : input->parts) {
            // A part may have no data pointer. The length is passed so that zero bytes inside the
            // data do not cut it short.
            const std::string data = p.data ? std::string(p.data.get(), p.length) : std::string();
            items += "<li>part " + Escape(p.name) + " file=" + Escape(p.filename) + " type=" + Escape(p.contenttype) +
                     " length=" + std::to_string(p.length) + " data=" + Escape(data) + "</li>\n";
        }
        const char* method = std::getenv("REQUEST_METHOD");
        page.ReplaceTag("Items", items, true);
        // getenv gives null when the program is started outside a web server.
        page.ReplaceTag("Method", Escape(method ? method : ""), true);
        page.ReplaceTag("Kind", page.CgiContentKind() == 2 ? "multipart" : "query", true);
        page.ReplaceTag("Cookie", Escape(page.GetCookies("visitor")), true);
        CookieRecord cookie;
        cookie.name = "visitor";
        // Two pairs and one part give "seen 3".
        cookie.value = "seen " + std::to_string(input->pairs.size() + input->parts.size());
        cookie.path = "/";
        page.SetCookies(cookie, 0, 1);
        return page.Print() < 0 ? 1 : 0;
    } catch (int code) {
        // This reply carries its own header, ended by the empty line, and does not use the page's
        // text.
        std::printf("Status: 500 Internal Server Error\nContent-type:text/plain\n\nfailure %d\n", code);
        return 1;
    }
}
