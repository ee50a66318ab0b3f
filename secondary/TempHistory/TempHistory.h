// Navigation history of the notes viewed: the entry base HistoryItem, the one
// concrete entry JustObject, and the container TempHistory that Back and Next
// walk like a browser history. Memory only; nothing here is stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "secondary/StringXP/StringXP.h"

// Base of every history entry. Entries are copied in two steps: Clone makes
// an empty entry of the same class, Assign copies the values into it.
class HistoryItem {
public:
    // Hint text of the Back or Next button when this entry is the neighbour
    // of the current one (narrow, program code page).
    StringXP<char> title;

    HistoryItem() = default;
    HistoryItem(const HistoryItem&) = delete;
    HistoryItem& operator=(const HistoryItem&) = delete;

    // A new, empty heap entry of the receiver's class (values not copied).
    virtual HistoryItem* Clone() const = 0;
    // Copies every value of other (an entry of the same class) into this one.
    virtual void Assign(const HistoryItem& other) = 0;
    virtual ~HistoryItem();
};

// The entry kind every producer writes: a note.
const uint32_t HistoryKindNote = 2;

// A history entry that points at one note of one book.
class JustObject : public HistoryItem {
public:
    uint32_t kind = 0;        // HistoryKindNote for a note
    uint32_t noteId = 0;      // id in the book's notes store
    uint8_t flag = 0;         // written 0, copied, read by nothing
    uint32_t categoryId = 0;  // the note's own category
    std::string bookFolder;   // folder path of the book, compared byte for byte

    JustObject() = default;
    HistoryItem* Clone() const override;
    // Copies kind, note id, book folder, flag, category id and title. When
    // other is not a JustObject only the title is copied.
    void Assign(const HistoryItem& other) override;
    ~JustObject() override;
};

// The history: owned entries, oldest first, and the index of the one on show
// (-1 when none). Right after Truncate(true) the index is one past the last
// entry, so that the next step back reaches the last one left.
class TempHistory {
public:
    TempHistory();
    ~TempHistory();
    TempHistory(const TempHistory&) = delete;
    TempHistory& operator=(const TempHistory&) = delete;

    // Stores a copy of entry (Clone + Assign) after the current one; every
    // newer entry is cut off first. The copy becomes the current entry.
    void Add(const HistoryItem& entry);

    bool CanGoBack() const;
    bool CanGoForward() const;

    // Step one entry back / forward and copy the new current entry into out.
    // Past either end: logged, then the message text is thrown (const char*).
    void Back(HistoryItem& out);
    void Forward(HistoryItem& out);
    // The same steps without copying (undo a step).
    void StepBack();
    void StepForward();

    // flag set: deletes the current entry and every later one, the index
    // stays (one past the last). flag clear: deletes the first entry up to the
    // current one inclusive, the index becomes -1.
    void Truncate(bool flag);

    // Read access for the window code and tests.
    int32_t Current() const { return current; }
    size_t Count() const { return entries.size(); }
    HistoryItem* At(size_t index) const { return entries.at(index); }

private:
    void DeleteRange(size_t from, size_t to);  // [from, to)

    std::vector<HistoryItem*> entries;
    int32_t current;
};
