// Navigation history: HistoryItem, JustObject and the container TempHistory.
#include "secondary/TempHistory/TempHistory.h"

#include <memory>

#include "secondary/XFunc/XFunc.h"

namespace {

const char* const HistorySource = "secondary/TempHistory/TempHistory";
const char* const NoMoreBack = "There are no more objects in this direction (Back)";
const char* const NoMoreFront = "There are no more objects in this direction (Front)";

// Log lines of the four failing steps, as the error log has always shown them.
const uint32_t BackLine = 64;
const uint32_t StepBackLine = 79;
const uint32_t ForwardLine = 91;
const uint32_t StepForwardLine = 105;

[[noreturn]] void FailStep(uint32_t line, const char* message) {
    AppendErrorLog(HistorySource, line, message);
    throw message;
}

}  // namespace

HistoryItem::~HistoryItem() = default;

HistoryItem* JustObject::Clone() const {
    return new JustObject();
}

void JustObject::Assign(const HistoryItem& other) {
    if (&other == this) return;
    const JustObject* from = dynamic_cast<const JustObject*>(&other);
    if (from != nullptr) {
        kind = from->kind;
        noteId = from->noteId;
        bookFolder = from->bookFolder;
        flag = from->flag;
        categoryId = from->categoryId;
    }
    title.Assign(other.title);
}

JustObject::~JustObject() = default;

TempHistory::TempHistory() : current(-1) {}

TempHistory::~TempHistory() {
    DeleteRange(0, entries.size());
}

void TempHistory::DeleteRange(size_t from, size_t to) {
    if (to > entries.size()) to = entries.size();
    if (from >= to) return;
    for (size_t i = from; i < to; ++i) delete entries[i];
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(from),
                  entries.begin() + static_cast<std::ptrdiff_t>(to));
}

void TempHistory::Add(const HistoryItem& entry) {
    std::unique_ptr<HistoryItem> copy(entry.Clone());
    copy->Assign(entry);
    entries.reserve(entries.size() + 1);  // a failure here stores nothing
    if (CanGoForward()) DeleteRange(static_cast<size_t>(current + 1), entries.size());
    entries.push_back(copy.release());
    // The new entry is the current one. Normally that is current + 1; after a
    // truncation that left the index past the end it is still the last one.
    current = static_cast<int32_t>(entries.size()) - 1;
}

bool TempHistory::CanGoBack() const {
    return !entries.empty() && current > 0 &&
           static_cast<size_t>(current) <= entries.size();
}

bool TempHistory::CanGoForward() const {
    return static_cast<int64_t>(current) + 1 < static_cast<int64_t>(entries.size());
}

void TempHistory::Back(HistoryItem& out) {
    if (!CanGoBack()) FailStep(BackLine, NoMoreBack);
    --current;
    out.Assign(*entries[static_cast<size_t>(current)]);
}

void TempHistory::StepBack() {
    if (!CanGoBack()) FailStep(StepBackLine, NoMoreBack);
    --current;
}

void TempHistory::Forward(HistoryItem& out) {
    if (!CanGoForward()) FailStep(ForwardLine, NoMoreFront);
    ++current;
    out.Assign(*entries[static_cast<size_t>(current)]);
}

void TempHistory::StepForward() {
    if (!CanGoForward()) FailStep(StepForwardLine, NoMoreFront);
    ++current;
}

void TempHistory::Truncate(bool flag) {
    if (flag) {
        // From the current entry to the last; the index stays where it is.
        size_t from = current < 0 ? 0 : static_cast<size_t>(current);
        DeleteRange(from, entries.size());
    } else {
        // From the first entry up to the current one inclusive.
        if (current >= 0) DeleteRange(0, static_cast<size_t>(current) + 1);
        current = -1;
    }
}
