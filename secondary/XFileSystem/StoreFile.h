// StoreFile: one file of a store folder. It is opened for update (for
// reading only when the book may not be written) or it is missing; opening
// never makes or changes it. A missing file is made by the first write to
// it, and with a journal attached every write is first recorded there, so
// that the operation that writes can be put back as a whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class StoreJournal;

class StoreFile {
public:
    explicit StoreFile(const std::string& path = std::string());
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    void SetPath(const std::string& p) { path = p; }
    const std::string& Path() const { return path; }

    // Opens the file when it exists; with create, makes it empty when it
    // does not. False when the file is missing or cannot be opened.
    bool Open(bool create);
    void Close();
    bool Exists() const { return stream != nullptr; }
    FILE* Stream() const { return stream; }
    int Fd() const;

    // Length in bytes: 0 when the file is missing, -1 when it cannot be measured.
    int64_t Length() const;
    // Exactly n bytes at an offset; false when the file does not hold them.
    bool ReadAt(int64_t offset, void* buffer, size_t n) const;

    // Before [offset, offset + n) is written: makes the file when it is
    // missing and has the journal record what the range holds now. False
    // when the file cannot be made; the journal's failures are thrown.
    bool Prepare(int64_t offset, size_t n);
    // Hands the journal what the range holds in the file now, before it is
    // written (saves reading it back).
    void Keep(int64_t offset, const void* bytes, size_t n);
    // The old bytes of the range need not come back (see StoreJournal::Forgo).
    void Forgo(int64_t offset, size_t n);
    // True while an operation of the attached journal is under way.
    bool Journalled() const;
    // Hands what the journal recorded to its file (before a write).
    void FlushJournal();
    // Prepare, FlushJournal, then the write itself; false when it fails.
    bool WriteAt(int64_t offset, const void* data, size_t n);

    void AttachJournal(StoreJournal* journal);
    // After the journal put files back, opens the file afresh (it may have
    // been made by the operation that was undone and be gone now): true
    // when it did so.
    bool Refresh();

private:
    std::string path;
    FILE* stream = nullptr;
    StoreJournal* journal = nullptr;
    int slot = -1;
    uint64_t generation = 0;
};
