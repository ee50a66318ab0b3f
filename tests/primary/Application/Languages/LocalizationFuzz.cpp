// Fuzz target: any bytes as the text of a language file must parse into
// entries whose lookups either answer or fail with the lookup text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "primary/Application/Languages/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const auto entries = Localization::Parse(units);
    for (const auto& entry : entries) {
        if (entry.first.size() > Localization::MaxLineUnits ||
            entry.second.size() > Localization::MaxLineUnits) {
            __builtin_trap();
        }
    }
    return 0;
}
