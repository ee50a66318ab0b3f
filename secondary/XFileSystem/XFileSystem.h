// XFileSystem: the clustered host file of a store folder. Many inner files
// live inside the one file "fs" as doubly linked chains of clusters; freed
// chains wait on one free stack per cluster class ("fsinf<k>"); the geometry
// is kept in "fsclsize". Failures are thrown as plain integer codes.
//
// Opening never writes: a new store (a folder without any of these files)
// gets them made at once, but in an existing store a missing file is made,
// and a torn stack top repaired, only by the first write that needs it.
// Before the first write of an open store the geometry is checked against
// "fs"; one that its clusters contradict refuses every write (16). No write
// lands on a cluster of another inner file: a free-stack entry (or the
// cluster behind it) that belongs to a live inner file is refused (21).
#pragma once

#include "secondary/XFileSystem/BatchedFile.h"
#include "secondary/XFileSystem/StoreFile.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class StoreJournal;

// Failure codes of the clustered host file (thrown as int).
enum XFileSystemError : int {
    XFS_MOUNT = 16,          // files cannot be opened or created; geometry missing, damaged or
                             // contradicted by "fs" (then every write is refused)
    XFS_NO_CLUSTER = 17,     // a cluster offset lies outside "fs"
    XFS_CLUSTER_SIZE = 18,   // more data than a cluster holds
    XFS_NO_START = 19,       // no inner file open / its class is not set
    XFS_BROKEN_LINK = 20,    // a chain link does not point back, or the chain ends early
    XFS_STACK_DAMAGED = 21,  // a free stack is damaged, or names a cluster of a live inner file
    XFS_HEADER_DAMAGED = 22, // a cluster header holds values it cannot hold
    XFS_FULL = 23,           // only this: the book is full ("fs" or an inner file would pass
                             // the signed 32-bit offsets of the format)
    XFS_WRITE_FAILED = 24    // a store file (or the journal) could not be written or made:
                             // disk full, read-only book, I/O error
};

class XFileSystem {
public:
    // The 16-byte header in front of every cluster's data area.
    struct ClusterHeader {
        int16_t used = 0;     // data bytes in use in this cluster
        uint8_t cls = 255;    // class; 255 = not set
        int32_t previous = -1;
        int32_t next = -1;
        int32_t total = 0;    // length of the inner file (read in the first cluster only)
    };
    static const int HeaderSize = 16;

    // folder: an existing store folder. bufferMode 0..4 (the storage directory
    // passes 2: buffered and flushed around every access). baseClusterSize -1 or
    // maximumClass 255: take the geometry from the folder's "fsclsize".
    // mayCreate: the folder may be a new store (its files are made when none
    // of them exists); false: open only what exists.
    XFileSystem(const char* folder, uint8_t bufferMode, int32_t bufferSize, int32_t baseClusterSize,
                uint8_t maximumClass, bool mayCreate = true);
    ~XFileSystem() = default;
    XFileSystem(const XFileSystem&) = delete;
    XFileSystem& operator=(const XFileSystem&) = delete;

    int32_t Create(uint32_t sizeHint);
    bool Open(int32_t firstOffset);
    void Close();
    uint32_t Read(void* buffer, uint32_t length);
    // Moves the position on as Read would, checking every cluster it steps
    // onto as Read checks it, without copying the bytes.
    uint32_t Skip(uint32_t length);
    bool Write(const void* data, uint32_t length);
    // Writes the pieces one after another, as one Write of their bytes joined
    // would (the same bytes, checks and failures), without joining them first.
    struct Piece {
        const void* data;
        uint32_t length;
    };
    bool WriteGather(const Piece* pieces, size_t count);
    bool Free();

    uint32_t ClusterSize(uint8_t cls) const;
    uint8_t ClassForSize(uint32_t n) const;

    // Fails as Free would (geometry, the stack of the open file's class)
    // without writing anything, so that a caller can check before it
    // changes anything else.
    void CheckFree();

    // Between BeginBatch and EndBatch (which nest) the store is read by one
    // caller holding its lock: the length of "fs" is measured once, not in
    // every call.
    void BeginBatch();
    void EndBatch();

    // Every write from now on is recorded by the journal first (the
    // flushing and unbuffered modes only; the others write without one).
    void AttachJournal(StoreJournal* journal);
    // Where the first-cluster offsets of the live inner files come from (the
    // id index); asked once per open store, when a cluster is first taken.
    void SetLiveFileSource(std::function<std::vector<int32_t>()> source);

    int32_t BaseClusterSize() const { return baseClusterSize; }
    uint8_t MaximumClass() const { return maximumClass; }
    // Length of the open inner file; -1 when none is open.
    int32_t Length() const { return firstOffset < 0 ? -1 : firstHeader.total; }
    // Read/write position: -1 none open, -2 at the end.
    int32_t Position() const { return position; }

    // Header fields <-> the 16 bytes on disk.
    static void EncodeHeader(const ClusterHeader& h, unsigned char* bytes);
    static ClusterHeader DecodeHeader(const unsigned char* bytes);

private:
    void OpenFiles(bool fresh);
    void StoreGeometry(const char* mode);
    void AttachFile(StoreFile& file, std::vector<char>* ownBuffer, BatchedFile& io);
    void MakeMissing(StoreFile& file, std::vector<char>* ownBuffer, BatchedFile& io);
    // Before the first write: the geometry against "fs", and a missing "fsclsize" stored.
    void EnsureWritable();
    bool GeometryFitsHost();
    bool HeaderParses(int64_t offset, int64_t length);
    bool OnGrid(int64_t offset) const;
    int32_t StackTop(BatchedFile& s);
    void KnowLiveFiles();
    bool IsLiveHead(int32_t offset) const;
    void AddLiveHead(int32_t offset);
    void DropLiveHead(int32_t offset);
    // True when following back links from the cluster reaches the first
    // cluster of a live inner file.
    bool InLiveFile(int32_t offset, ClusterHeader header, uint8_t cls);
    int32_t AllocateCluster();
    void PushFree(int32_t offset, uint8_t cls);
    void ReadHeader(ClusterHeader& header, int32_t offset, size_t ahead = 0);
    void WriteHeader(const ClusterHeader& header, int32_t offset);
    void WriteCurrentData(const unsigned char* data, uint32_t n);
    // The next n bytes of the pieces into the current cluster's data area, from its start.
    class PieceReader;
    void WriteCurrentPieces(PieceReader& from, uint32_t n);
    void ReadCurrentData(unsigned char* buffer, uint32_t from, uint32_t n, size_t ahead = 0);
    void HostWrite(int64_t offset, const void* data, size_t n);
    void StackWrite(BatchedFile& s, int64_t offset, int32_t value);
    // Every public call runs between these: BeginCall trusts nothing read
    // before; EndCall hands every collected write to the files.
    void BeginCall();
    void EndCall();
    void FlushQuietly();
    template <class Body> auto InCall(Body body) -> decltype(body());

    void Fail(int code, const char* message, unsigned line);
    // Modes whose streams never hold data of their own (unbuffered, or
    // flushed around every access) read and write the descriptors directly.
    bool Direct() const { return bufferMode == 0 || bufferMode == 2 || bufferMode == 3; }
    void ApplyMode(FILE* f, std::vector<char>* ownBuffer);
    int64_t HostLength();
    void CheckClusterOffset(int64_t offset, uint8_t cls, int code, const char* message, unsigned line);
    void ReadChainHeader(ClusterHeader& header, int32_t offset, uint8_t cls, size_t ahead = 0);
    void Advance();
    void PrefetchChain(int64_t clusters);
    void ChainNew();
    // The next `bytes` bytes of the pieces in new clusters chained after the
    // current one, when its class has no free cluster to give: they go one
    // after another at the end of "fs", laid out as ChainNew and the writes
    // into them would lay them out, each written once. False (nothing
    // written) when a free cluster would be taken first.
    bool AppendClusters(PieceReader& from, uint32_t bytes);
    void CheckOpen();
    bool OpenAt(int32_t offset);
    bool WriteAt(PieceReader& from, uint32_t length);
    // buffer null: Skip.
    uint32_t ReadAt(void* buffer, uint32_t length);

    int32_t baseClusterSize;
    uint8_t maximumClass;
    // The own stream buffers (modes 3 and 4) outlive the streams that use them.
    std::vector<char> hostBuffer;
    std::vector<std::vector<char>> stackBuffers;
    StoreFile geometryFile;
    StoreFile hostFile;
    std::vector<std::unique_ptr<StoreFile>> stackFiles;
    // Call-scoped reads and collected writes of "fs" and of each stack.
    BatchedFile hostIO;
    std::vector<BatchedFile> stackIO;
    // Bytes of "fs" worth reading ahead in the current call.
    size_t readAhead = 0;
    std::vector<unsigned char> zeros;
    int32_t currentOffset = -1;
    ClusterHeader currentHeader;
    int32_t position = -1;
    int32_t firstOffset = -1;
    ClusterHeader firstHeader;
    uint8_t bufferMode;
    int32_t bufferSize;
    // Byte offset in the inner file where the current cluster's data begins.
    int64_t currentStart = 0;
    std::string folder;
    StoreJournal* journal = nullptr;
    uint64_t journalGeneration = 0;
    // "fsclsize" is missing: the geometry in use is stored by the first write.
    bool geometryMissing = false;
    enum GeometryState { Unchecked, Fits, Contradicted } geometryState = Unchecked;
    // First-cluster offsets of the live inner files, sorted (while known).
    std::function<std::vector<int32_t>()> liveFileSource;
    std::vector<int32_t> liveHeads;
    bool liveHeadsKnown = false;
    int batchDepth = 0;
};
