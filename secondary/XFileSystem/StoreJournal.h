// StoreJournal: the rollback journal that makes one operation on a set of
// store files all or nothing. Before a store file is first written in an
// operation, the journal records the file's length (or that it did not
// exist); before bytes the file held are overwritten, it records those old
// bytes. Each record reaches the journal file before the write it protects.
// The operation ends by invalidating the journal (Commit); a failure puts
// every file back from the journal (Rollback); after the process died in the
// middle, whoever opens the files first puts them back (Recover).
//
// The journal file (one per book, "fsjournal" beside its "cat" and "notes"
// store folders), all integers little-endian:
//
//   header, 16 bytes:  "SCRVJNL2", salt (u32, new for every operation),
//                      checksum of the first 12 bytes (u32)
//   then records, each followed by its checksum (u32):
//     1 file:   kind 1 (u8), name length (u16), the name (a store file of a
//               folder beside the journal: "notes/fs", "cat/fsinf0", ...),
//               length before the operation (i64; -1 when the file did not
//               exist)
//     2 bytes:  kind 2 (u8), file (u16: index of its file record, in the
//               order the file records appear), offset (i64), count (u32),
//               then the old bytes
//
// A checksum covers the salt and its record (four interleaved chains of
// 8-byte steps; "SCRVJNL1" journals, still put back, have one chain of 4-byte
// steps). Putting back reads records up
// to the first one that is cut short, fails its checksum (it, and all after
// it, protect writes that never began) or names anything but a store file: it writes the old bytes back,
// last record first, then cuts every file to its old length and removes the
// files that did not exist. A header of zeros (or none) is a journal with
// nothing to put back. The file is kept between operations (its header
// zeroed) and removed when the journal object goes.
//
// Failures (the journal cannot be written, or files cannot be put back) are
// thrown as the integer XFS_WRITE_FAILED (24).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class StoreJournal {
public:
    // path: the journal file (its folder must exist).
    explicit StoreJournal(const std::string& path);
    ~StoreJournal();
    StoreJournal(const StoreJournal&) = delete;
    StoreJournal& operator=(const StoreJournal&) = delete;

    // Puts back what an unfinished operation changed and removes the
    // journal. False when there was nothing to put back (no journal, or
    // one with nothing to put back, which is left as it is).
    static bool Recover(const std::string& path);

    // A store file that operations write (full path; only store files of
    // folders beside the journal can be put back); its index for Protect.
    int Register(const std::string& filePath);

    void Begin();
    // Ends the operation: what it wrote stays.
    void Commit();
    // Ends the operation: every file is put back as it was before it.
    void Rollback();
    bool Active() const { return active; }
    // Changes whenever files were put back, so that their users reopen them.
    uint64_t Generation() const { return generation; }

    // Before bytes [offset, offset + n) of a registered file are written:
    // records what must be put back (fd: the file's descriptor, -1 when it
    // does not exist yet and is about to be made). Nothing is written yet.
    void Protect(int file, int fd, int64_t offset, size_t n);
    // As Protect, when the caller holds what the range holds in the file now.
    void Keep(int file, int fd, int64_t offset, const void* bytes, size_t n);
    // The range's old bytes need not come back (its owner knows they are
    // never read, such as the data of a free cluster about to be reused).
    void Forgo(int file, int fd, int64_t offset, size_t n);
    // Hands the records gathered by Protect to the journal file; called
    // right before every write of a store file.
    void Flush();

    const std::string& Path() const { return path; }

private:
    struct FileState {
        std::string name;       // relative to the journal's folder
        std::string fullPath;
        bool seen = false;      // in this operation
        int64_t oldLength = -1; // -1: did not exist
        uint16_t record = 0;    // index of its file record
        std::map<int64_t, int64_t> saved; // old bytes recorded: start -> end
    };

    FileState* See(int file, int fd);
    void Record(int file, int fd, int64_t offset, size_t n, const unsigned char* known);
    void Remember(FileState& f, int64_t lo, int64_t hi);
    void ClearBuffer();
    void Seal(size_t from);
    void Invalidate();
    static bool Replay(const std::string& path, const std::vector<unsigned char>& journal);

    std::string path;
    std::string folder;
    std::vector<FileState> files;
    int fd = -1;
    bool active = false;
    bool headerWritten = false; // this operation's header is in the file
    bool pending = false;       // a rollback could not be finished
    uint32_t salt = 0;
    uint16_t nextRecord = 0;
    int64_t end = 0;            // where the next record goes
    uint64_t generation = 0;
    std::vector<unsigned char> buffer; // records not yet in the file (after room for the header)
};
