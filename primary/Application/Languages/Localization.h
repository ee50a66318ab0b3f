// Localization: one interface language read from its .loc file, answering
// the text of each interface-text key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A language file is localization/<language>.loc: two bytes of byte-order
// mark, then UTF-16LE lines ended by LF (usually CR LF); each entry is a key
// line followed directly by its value line, blank lines may stand before a
// key. Lines longer than MaxLineUnits units are read in pieces of that size.
class Localization {
public:
    // Units read at most per line, the line end included.
    static constexpr size_t MaxLineUnits = 2047;
    // Larger files are refused: real language files are a few dozen
    // kilobytes, and every line read is kept in memory.
    static constexpr uint64_t MaxFileBytes = 4u * 1024u * 1024u;
    // Thrown (as const char*) by Get when the key is missing.
    static const char* const InvalidStringText;

    // folder gets a trailing "/" unless it ends in "/" or "\".
    explicit Localization(const std::string& folder);
    ~Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;
    Localization(Localization&&) = default;
    Localization& operator=(Localization&&) = default;

    // Drops every entry, then reads folder + language + ".loc". A file that
    // cannot be opened, is not a regular file or is too large leaves no
    // entries (the first Get then fails); a read error keeps what was read.
    void Load(const std::string& language);

    // The value of the first entry with exactly this key, converted to the
    // program's narrow code page; throws InvalidStringText when none has it.
    std::string Get(const std::u16string& key) const;
    // The same without throwing: false, and value unchanged, when no entry has the key.
    bool Find(const std::u16string& key, std::string& value) const;

    // Read access for diagnostics and tests.
    const std::string& Folder() const { return folder; }
    const std::vector<std::pair<std::u16string, std::u16string>>& Entries() const {
        return entries;
    }

    // Splits the text of a language file (the units after the byte-order
    // mark) into its entries, as Load does.
    static std::vector<std::pair<std::u16string, std::u16string>> Parse(
        const std::u16string& units);

private:
    std::string folder;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
};
