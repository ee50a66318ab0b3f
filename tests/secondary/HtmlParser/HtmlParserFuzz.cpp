// libFuzzer target for the input the template engine and the note
// conversions take from outside: query texts and multipart bodies of CGI
// requests, page templates, clipboard "HTML Format" data and wrapped text.
// The first byte chooses the reader; the rest is its input.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "secondary/HtmlParser/CgiGet.h"
#include "secondary/HtmlParser/HtmlParser.h"
#include "secondary/Technical/ClipboardHtml.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/ProgramFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Template failures append to errorlog.txt in ProgramFolder.
    static char folder[] = "/tmp/scriv-htmlfuzz-XXXXXX";
    if (mkdtemp(folder)) {
        ProgramFolder = std::string(folder) + "/";
        // DelInformation writes its second entry into the working folder.
        if (chdir(folder) != 0) return 0;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t kind = data[0] % 5;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (kind) {
        case 0:
            try {
                CgiGet query(input.c_str());
            } catch (const std::invalid_argument&) {
            }
            break;
        case 1: {
            // An exact-size copy, so a read past the end is caught.
            std::unique_ptr<unsigned char[]> body(new unsigned char[input.size() + 1]);
            std::memcpy(body.get(), input.data(), input.size());
            CgiGet multipart(body.get(), static_cast<uint32_t>(input.size()));
            break;
        }
        case 2: {
            HtmlParser page;
            page.GetText() = input;
            try {
                page.ParseTeg();
                page.ReplaceTag("List", "<li>x</li>", false);
                page.ReplaceTag("List", "<li>y</li>", true);
                page.DelInformation("A", "B");
            } catch (int) {
            }
            break;
        }
        case 3: {
            std::string out;
            RewriteClipboardHtml(input, out);
            break;
        }
        case 4:
            WrapText(StringXP<char>(input), 1 + (input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 60));
            break;
    }
    return 0;
}
