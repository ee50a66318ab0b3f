// Localization: reading a language file and looking up its texts.
#include "primary/Application/Languages/Localization.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "secondary/XFunc/XFunc.h"

namespace {

const char* const LocalizationSource = "primary/Application/Localization";

bool IsLineEnd(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

void TrimLineEnd(std::u16string& text) {
    while (!text.empty() && IsLineEnd(text.back())) text.pop_back();
}

// Notes why a language file was refused; a log that cannot be written must
// not turn the refusal into another failure.
void LogRefusal(uint32_t line, const std::string& message) {
    try {
        AppendErrorLog(LocalizationSource, line, message);
    } catch (...) {
    }
}

}  // namespace

const char* const Localization::InvalidStringText = "Invalid localization string taken";

Localization::Localization(const std::string& folderPath) : folder(folderPath) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
}

Localization::~Localization() = default;

std::vector<std::pair<std::u16string, std::u16string>> Localization::Parse(
    const std::u16string& units) {
    std::vector<std::pair<std::u16string, std::u16string>> result;
    size_t pos = 0;
    const size_t size = units.size();

    // One line: units up to and including the next LF, at most MaxLineUnits
    // of them. Like a C string, its text ends at a zero unit.
    auto readLine = [&](std::u16string& line) -> bool {
        if (pos >= size) return false;
        const size_t start = pos;
        const size_t limit = size - pos < MaxLineUnits ? size : pos + MaxLineUnits;
        while (pos < limit) {
            if (units[pos++] == u'\n') break;
        }
        line.assign(units, start, pos - start);
        const size_t zero = line.find(u'\0');
        if (zero != std::u16string::npos) line.resize(zero);
        return true;
    };

    std::u16string key;
    std::u16string value;
    while (readLine(key)) {
        if (!key.empty() && IsLineEnd(key[0])) continue;  // blank line
        TrimLineEnd(key);
        if (!readLine(value)) break;  // a key without its value is dropped
        TrimLineEnd(value);
        result.emplace_back(std::move(key), std::move(value));
        key.clear();
        value.clear();
    }
    return result;
}

void Localization::Load(const std::string& language) {
    entries.clear();
    const std::string path = folder + language + ".loc";

    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return;  // no file: no entries
    if (!std::filesystem::is_regular_file(status)) {
        LogRefusal(__LINE__, "Language file " + path + " is not a regular file");
        return;
    }
    const uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) return;
    if (bytes > MaxFileBytes) {
        LogRefusal(__LINE__, "Language file " + path + " is too large (" + std::to_string(bytes) +
                          " bytes, at most " + std::to_string(MaxFileBytes) + ")");
        return;
    }

    // Opened for reading only: the file is never written.
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    file.seekg(2);  // the byte-order mark is skipped unread
    if (!file || bytes <= 2) return;

    std::string raw(static_cast<size_t>(bytes - 2), '\0');
    file.read(&raw[0], static_cast<std::streamsize>(raw.size()));
    raw.resize(static_cast<size_t>(file.gcount()));  // a read error keeps what was read
    raw.resize(raw.size() & ~static_cast<size_t>(1));  // an odd last byte is dropped

    std::u16string units(raw.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                         (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    }
    entries = Parse(units);
}

bool Localization::Find(const std::u16string& key, std::string& value) const {
    for (const auto& entry : entries) {
        if (entry.first == key) {
            value = WideToAnsi(entry.second);
            return true;
        }
    }
    return false;
}

std::string Localization::Get(const std::u16string& key) const {
    std::string value;
    if (!Find(key, value)) throw InvalidStringText;
    return value;
}
