// XFSWrapper: create, open, read, write, delete and close inner files by id
// and by name. Every failure thrown while an inner file is open closes it and
// releases the lock before it travels on, so the directory stays usable.
#include "secondary/XFileSystem/XFSWrapper.h"

#include <unistd.h>

namespace {

// A store folder holding none of the store's files (but perhaps its
// geometry) is a new store.
bool IsNewStore(const char* folder)
{
    // A null folder is probed as an empty base. One match among the five names is enough to make
    // the folder an existing store.
    const std::string base = folder ? folder : "";
    for (const char* name : {"fs", "fsinf0", "xtdata", "xidbata", "xidrbata"})
        if (access((base + "/" + name).c_str(), F_OK) == 0)
            return false;
    return true;
}

} // namespace

// A folder "a/notes" gives the lock path "a/noteslock", beside the folder and not in it. The
// emptiness probe must run before host, names and ids are built, since they may create the files
// it looks for. It does, because fresh is declared ahead of them and members are initialised in
// declaration order.
XFSWrapper::XFSWrapper(const char* folder, uint8_t bufferMode, int32_t bufferSize, int32_t baseClusterSize,
                       uint8_t maximumClass, bool reader)
    // A reader has no lock path: it takes no lock.
    : ControlAccess(reader ? "" : (std::string(folder ? folder : "") + "lock").c_str(), 0),
      fresh(!reader && IsNewStore(folder)),
      host(folder, bufferMode, bufferSize, baseClusterSize, maximumClass, fresh), names(folder, fresh),
      ids(folder, fresh)
{
    host.SetLiveFileSource([this] { return ids.FirstOffsets(); });
}

void XFSWrapper::AttachJournal(StoreJournal* journal)
{
    host.AttachJournal(journal);
    names.AttachJournal(journal);
    ids.AttachJournal(journal);
}

bool XFSWrapper::IsTornId(uint32_t id)
{
    return ids.IsTorn(id);
}

void XFSWrapper::SkipId()
{
    ids.Skip(ids.RecordCount() + 1);
}

XFSWrapper::~XFSWrapper()
{
    // Calls Unlock directly because Release does nothing while a batch is open.
    Unlock();
}

void XFSWrapper::Acquire()
{
    if (batchDepth == 0)
        Lock(1);
}

bool XFSWrapper::Release()
{
    return batchDepth == 0 ? Unlock() : true;
}

void XFSWrapper::BeginBatch()
{
    // Only the outermost call does the work. The lock comes first, so what the batch reads once is
    // read under it.
    if (batchDepth++ > 0)
        return;
    Lock(1);
    host.BeginBatch();
    ids.BeginBatch();
}

void XFSWrapper::EndBatch()
{
    // A call without a matching BeginBatch is ignored, so the depth never drops below zero.
    if (batchDepth == 0 || --batchDepth > 0)
        return;
    ids.EndBatch();
    host.EndBatch();
    // An inner file left open inside the batch keeps the lock until its Close.
    if (state == Closed)
        Unlock();
}

void XFSWrapper::Abandon()
{
    host.Close();
    state = Closed;
    Release();
}

// The lookup runs before the busy check, so an unknown id or name gives false even while another
// inner file is open.
template <class Lookup, class Remember>
bool XFSWrapper::OpenFound(Lookup lookup, int busyCode, Remember remember)
{
    Acquire();
    try {
        const int32_t c = lookup();
        if (c == -1) {
            Release();
            return false;
        }
        if (state != Closed) {
            Release();
            throw busyCode;
        }
        host.Open(c);
        currentCluster = c;
        remember();
        return true;
    } catch (int code) {
        // The busy case has already released the lock, and Abandon would close the inner file that
        // was open before this call.
        if (code != busyCode)
            Abandon();
        throw;
    } catch (...) {
        Abandon();
        throw;
    }
}

bool XFSWrapper::OpenById(uint32_t id)
{
    return OpenFound([&] { return ids.Get(id, false); }, XFSW_OPEN_BY_ID, [&] {
        state = OpenById_;
        currentId = id;
    });
}

bool XFSWrapper::OpenByName(const char* name)
{
    return OpenFound([&] { return names.Find(name, false); }, XFSW_OPEN_BY_NAME, [&] {
        state = OpenByName_;
        currentName = name ? name : "";
    });
}

bool XFSWrapper::MakeRoom(bool found, bool failIfExists)
{
    if (!found)
        return true;
    if (failIfExists) {
        Release();
        return false;
    }
    // The result can be ignored: Delete either returns true or throws.
    Delete();
    return true;
}

bool XFSWrapper::CreateById(uint32_t id, uint32_t sizeHint, bool failIfExists)
{
    Acquire();
    if (!MakeRoom(OpenById(id), failIfExists))
        return false;
    try {
        const int32_t c = host.Create(sizeHint);
        // The -1 records that no name node belongs to this id, so Delete leaves the name index
        // alone.
        ids.Put(id, c, -1);
        currentCluster = c;
        state = OpenById_;
        currentId = id;
        return true;
    } catch (...) {
        Abandon();
        throw;
    }
}

// Both the name and the id must be vacant, so up to two old inner files can go: if "a" belongs to
// id 5, creating "a" with id 9 deletes file 5 and then any file 9.
bool XFSWrapper::CreateByName(const char* name, uint32_t id, uint32_t sizeHint, bool failIfExists)
{
    Acquire();
    if (!MakeRoom(OpenByName(name), failIfExists))
        return false;
    if (!MakeRoom(OpenById(id), failIfExists))
        return false;
    try {
        const int32_t c = host.Create(sizeHint);
        // Insert returns the offset of the name's node. It is kept in the id record, where Delete
        // finds it again.
        const int32_t n = names.Insert(name, c, static_cast<int32_t>(id));
        ids.Put(id, c, n);
        // Opened by id even though a name was given, so a later Delete goes through the id record
        // and its node offset.
        state = OpenById_;
        currentId = id;
        currentCluster = c;
        return true;
    } catch (...) {
        Abandon();
        throw;
    }
}

uint32_t XFSWrapper::Read(void* buffer, uint32_t length)
{
    try {
        return host.Read(buffer, length);
    } catch (...) {
        Abandon();
        throw;
    }
}

uint32_t XFSWrapper::Skip(uint32_t length)
{
    try {
        return host.Skip(length);
    } catch (...) {
        Abandon();
        throw;
    }
}

bool XFSWrapper::Write(const void* data, uint32_t length)
{
    // The piece only points at the caller's bytes, which must stay valid until the call returns.
    const XFileSystem::Piece one{data, length};
    return WriteGather(&one, 1);
}

bool XFSWrapper::WriteGather(const XFileSystem::Piece* pieces, size_t count)
{
    try {
        return host.WriteGather(pieces, count);
    } catch (...) {
        Abandon();
        throw;
    }
}

bool XFSWrapper::Delete()
{
    try {
        // The host file must be able to take the clusters back before either
        // index lets go of the inner file.
        if (state == OpenById_ || state == OpenByName_)
            host.CheckFree();
        if (state == OpenById_) {
            const int32_t n = ids.Get(currentId, true);
            // If the name node cannot be removed, the id record is left untouched, because the
            // second removal is not tried.
            if ((n == -1 || names.RemoveAt(static_cast<uint32_t>(n))) && ids.Remove(currentId)) {
                host.Free();
                Release();
                Close();
                return true;
            }
            Abandon();
            throw static_cast<int>(XFSW_NOT_REMOVED);
        }
        if (state == OpenByName_) {
            // The id has to be read first, since RemoveByName overwrites it with -1 in the node.
            const int32_t i = names.Find(currentName.c_str(), true);
            if ((i == -1 || ids.Remove(static_cast<uint32_t>(i))) && names.RemoveByName(currentName.c_str())) {
                host.Free();
                Release();
                Close();
                return true;
            }
            Abandon();
            throw static_cast<int>(XFSW_NOT_REMOVED);
        }
    } catch (int code) {
        // XFSW_NOT_REMOVED is thrown after Abandon has run, so it must not run twice.
        if (code != XFSW_NOT_REMOVED)
            Abandon();
        throw;
    } catch (...) {
        Abandon();
        throw;
    }
    Release();
    throw static_cast<int>(XFSW_NOTHING_OPEN);
}

bool XFSWrapper::Close()
{
    host.Close();
    state = Closed;
    return Release();
}

uint32_t XFSWrapper::Count()
{
    return ids.RecordCount();
}

uint32_t XFSWrapper::Length() const
{
    const int32_t total = host.Length();
    return total < 0 ? 0 : static_cast<uint32_t>(total);
}

uint32_t XFSWrapper::Remaining() const
{
    const int32_t total = host.Length();
    const int32_t position = host.Position();
    // Guards the unsigned result: length 100 at position 30 leaves 70, but position 120 would wrap
    // to 4294967276 instead of giving 0.
    if (total < 0 || position < 0 || position >= total)
        return 0;
    return static_cast<uint32_t>(total - position);
}
