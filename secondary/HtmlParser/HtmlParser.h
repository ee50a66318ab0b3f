// HtmlParser, the page template engine: a template file is loaded into one
// narrow text (the document) whose tags, written "<!--%" name "%-->", are
// indexed as TegPos entries and filled with text. The same class carries the
// operations of a CGI page program: request input (CgiGet), cookies, option
// lists and links. Template failures are logged and thrown as the integer 101.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "secondary/HtmlParser/CgiGet.h"

// One tag of the document.
struct TegPos {
    int32_t position = 0;  // index of the tag's "<!--%" in the document
    std::string name;      // the text between the markers, as written
};

class HtmlParser {
public:
    HtmlParser();
    HtmlParser(const HtmlParser&) = delete;
    HtmlParser& operator=(const HtmlParser&) = delete;

    // Deletes the CGI input, if any.
    virtual ~HtmlParser();

    // document := header text + the file's bytes up to its first zero byte.
    // Without the header the header text is empty; with it it is
    // "Content-type:text/html;\n\n", or with a charset
    // "Content-type:text/html; charset=" + charset + "\n\n". A file that cannot
    // be opened is logged (line 277) and throws 101. The tag list is kept:
    // ParseTeg must follow.
    virtual void LoadTemplate(const char* fileName, std::string charset, bool header);

    // Inserts count copies of the document's text [start, end - 1) followed by
    // a blank at position; the tags from the forward cursor on move with it.
    // count = 0xFFFFFFFF does nothing. end <= start, or start or position
    // outside the document, throws std::out_of_range.
    virtual void InsertRepeated(unsigned int start, unsigned int end, unsigned int position, unsigned int count);

    // Inserts text at position. With deleteTag, also deletes the tag that the
    // last forward FindTag found (the text must then stand after that tag).
    // A position beyond the document throws std::out_of_range.
    virtual void InsertText(const std::string& text, unsigned int position, bool deleteTag);

    // Writes the document and a line feed to standard output; the number of
    // bytes written, or a negative number on failure.
    virtual int Print();

    // ProgramFolder when useProgramFolder, else SCRIPT_NAME up to and
    // including its last "/" (empty without one).
    virtual std::string ScriptFolder(bool useProgramFolder);

    // Reads the CGI request from the environment and standard input. Input
    // that cannot be read or decoded counts as empty; never fails.
    virtual void ReadCgiInput();

    // Rebuilds the tag list from the document. A start marker without a later
    // end marker is logged (line 63) and throws 101; the tags before it stay.
    virtual void ParseTeg();

    // Adds delta to (add) or subtracts it from the position of every tag whose
    // list index is fromIndex or higher. Returns 0.
    virtual int ShiftPositions(unsigned int fromIndex, unsigned int delta, bool add);

    // The next (or, backward, the previous) tag of that name from the cursor:
    // its start, or with wantEnd the position just after its "%-->"; 0 when
    // there is none.
    virtual int FindTag(const char* name, bool wantEnd, bool backward);

    // After each opening tag: the link text; in front of its closing tag: "</a>".
    virtual void PageThema(const char* opening, const char* closing, std::string linkText);
    // Replaces each pair of opening and closing tags by the two texts.
    virtual void PageThema(const char* opening, const char* closing, std::string openText, std::string closeText);

    // Inserts value right after every tag of the name; with deleteTag the tags go.
    virtual void ReplaceTag(const char* name, std::string value, bool deleteTag);

    // Deletes each opening tag through its closing tag; the number of spans deleted.
    virtual int DelInformation(const char* opening, const char* closing);

    // Removes leading and trailing blanks (32 only), in place.
    virtual std::string& TrimBlanks(std::string& text);
    virtual std::string TrimmedCopy(std::string text);
    virtual bool IsValidEmail(std::string text);

    // Marks an option of a select list (or of the whole document when listName
    // is empty) as selected. The position of the list's "</select>", or -1.
    virtual int SelectOption(std::string value, int from, std::string listName, bool matchValueAttribute);
    virtual int SelectOption(unsigned int value, int from, std::string listName, bool matchValueAttribute);

    // Marks the input of that name whose value is value as checked; the
    // position of the next ">" after it, or -1.
    virtual int CheckInput(std::string inputName, unsigned int value, int from);

    // Adds a "Set-Cookie: " line to the CGI header; count moves the expiry
    // date by months (unit 1) or years (unit 2). The cookie's value is coded
    // in place.
    virtual void SetCookies(CookieRecord& cookie, int count, unsigned char unit);

    // The value of the first name + "=" in HTTP_COOKIE, decoded; empty when
    // absent. A failure inside throws the integer 100.
    virtual std::string GetCookies(std::string name);

    // The document (the caller copies it).
    virtual std::string& GetText();

    // Inserts text at position and "</a>" in front of the next tag of the name
    // from the cursor (cursor -1: where the last search stopped). Throws 101
    // when there is no such tag.
    virtual void WrapLink(const char* name, std::string text, int position, int cursor);

    // Deletes from position minus the opening tag's length (position being the
    // end of an opening tag as FindTag gives it) through the end of the next
    // closing tag from the cursor. Throws 101 when there is no closing tag.
    virtual void DeleteUpTo(const char* opening, const char* closing, int position, int cursor);

    // ReadCgiInput with the body read from input instead of standard input.
    void ReadCgiInputFrom(std::FILE* input);
    // Print to another stream.
    int PrintTo(std::FILE* out);

    // The request read by ReadCgiInput, or null before it.
    const CgiGet* CgiInput() const { return cgiInput.get(); }
    // 1: URL-encoded input or none; 2: multipart form data.
    int32_t CgiContentKind() const { return cgiContentKind; }
    const std::vector<TegPos>& Tags() const { return tags; }
    uint32_t ForwardCursor() const { return forwardCursor; }

    // Largest request body ReadCgiInput accepts; a longer one counts as no input.
    static const uint32_t MaxCgiBody = 64u * 1024u * 1024u;

private:
    // Moves every tag at or after document position pos by delta.
    void ShiftFromPosition(size_t pos, size_t delta, bool add);
    // Deletes the document's [a, b): the tags inside it leave the list, later
    // ones move back, and the forward cursor points at the first tag after it.
    void EraseSpan(size_t a, size_t b);
    // Inserts text at pos without the cursor rule: every tag at or after pos moves.
    void InsertAt(size_t pos, const std::string& text);
    static bool ReadBody(std::FILE* input, uint32_t n, std::string& body);

    std::string startMarker;
    std::string endMarker;
    uint32_t forwardCursor = 0;
    uint32_t backwardCursor = 0;
    std::vector<TegPos> tags;
    std::unique_ptr<CgiGet> cgiInput;
    std::string document;
    int32_t cgiContentKind = 1;
    unsigned char resetFlag = 1;
};
