// XContainer: object records over the storage directory, and the owning
// object lists. Every operation opens one inner file, works on it and closes
// it again; a failure while it is open closes it before travelling on, so
// one damaged record never leaves the store locked up for later calls.
#include "secondary/AbstractContainer/XContainer.h"

#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFunc/XFunc.h"

#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

const char* const kSource = "secondary/AbstractContainer/XContainer";
// Where thrown, these texts are the exception themselves: a handler has to catch const char*, not
// std::exception. As literals they outlive the unwinding.
const char* const kZeroId = "Can't retrive ZERO-id object";
const char* const kNotInList = "Can't retrive the needed object";
const char* const kNoMoreRecords = "You can't add more records to this database";
const char* const kNameTaken = "Can't create the needed object. It already exists.";
const char* const kCannotCreate = "Can't create the needed object";
const char* const kNoObject = "XContainer object doesn't exist";
const char* const kDamagedObject = "XContainer object is damaged";

// The error-log lines of the store, which readers of the log rely on.
const unsigned kLineZeroId = 150;
const unsigned kLineNotInList = 159;
const unsigned kLineNoMoreRecords = 285;
const unsigned kLineCannotCreate = 300;

// The last id Add gives out; the one after it is refused.
const uint32_t kMaxId = 2147483646u; // 0x7FFFFFFE

uint32_t Now()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

[[noreturn]] void LogAndThrow(unsigned line, const char* text)
{
    AppendErrorLog(kSource, line, text);
    throw text;
}

// Closes the open inner file when the scope is left by a throw.
class CloseOnFailure {
public:
    // The number of exceptions in flight is remembered, not just whether there is one, so a guard
    // made during another unwinding still works: made at 1 and left normally, 1 > 1 is false; left
    // by a new throw, 2 > 1 closes the file. On a normal exit it does nothing, so each user has to
    // call Close itself.
    explicit CloseOnFailure(XFSWrapper& s) : storage(s), uncaught(std::uncaught_exceptions()) {}
    ~CloseOnFailure()
    {
        if (std::uncaught_exceptions() > uncaught)
            storage.Close();
    }

private:
    XFSWrapper& storage;
    int uncaught;
};

} // namespace

// ---- XObject ------------------------------------------------------------------

XContainer::XObject::SObject::~SObject() = default;

XContainer::XObject::XObject() = default;

XContainer::XObject::~XObject() = default;

// ---- XObjectsList -------------------------------------------------------------

XContainer::XObjectsList::XObjectsList(XContainer* ownerStore) : owner(ownerStore) {}

// The list owns its objects. Whoever takes a pointer out of elements has to remove it there too,
// or it is deleted twice.
XContainer::XObjectsList::~XObjectsList()
{
    for (XObject* o : elements)
        delete o;
    elements.clear();
}

// Exchange sort: after pass i, position i holds the smallest of the remaining objects. Only
// pointers move, so references to the objects stay valid. Equal objects may change their order:
// keys 2a, 2b, 1 become 1, 2b, 2a. Since j starts at i, less is also asked about an object and
// itself and has to answer false or cause a harmless self-swap.
uint32_t XContainer::XObjectsList::Sort(const Less& less)
{
    const size_t count = elements.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i; j < count; ++j)
            if (less(*elements[j], *elements[i]))
                std::swap(elements[i], elements[j]);
    return static_cast<uint32_t>(count);
}

// References to the objects dangle after this call; the list itself can be filled again.
void XContainer::XObjectsList::Clear()
{
    for (XObject* o : elements)
        delete o;
    elements.clear();
}

std::vector<uint32_t> XContainer::XObjectsList::GetIds()
{
    std::vector<uint32_t> ids;
    ids.reserve(elements.size());
    for (const XObject* o : elements)
        ids.push_back(o->id);
    return ids;
}

// Id 0 marks an object that has not been stored yet, so it is refused before the search. With
// duplicate ids the first position wins. Both failures are logged and thrown, so a returned index
// is valid.
uint32_t XContainer::XObjectsList::FindIndex(uint32_t id)
{
    if (id == 0)
        LogAndThrow(kLineZeroId, kZeroId);
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i]->id == id)
            return static_cast<uint32_t>(i);
    LogAndThrow(kLineNotInList, kNotInList);
}

// ---- XContainer -----------------------------------------------------------------

XContainer::Batch::Batch(XContainer& store) : storage(store.Storage())
{
    storage.BeginBatch();
}

// Tied to the scope, so a load loop left by a damaged record still ends its batch.
XContainer::Batch::~Batch()
{
    storage.EndBatch();
}

XContainer::XContainer(const std::string& storeFolder, int32_t baseClusterSize)
    : XContainer(storeFolder, baseClusterSize, false)
{
}

XContainer::XContainer(const std::string& storeFolder, int32_t baseClusterSize, bool readerOnly)
    : folder(storeFolder), clusterSize(baseClusterSize), reader(readerOnly)
{
    storage.reset(new XFSWrapper(folder.c_str(), 2, 0, clusterSize, 0, reader));
}

// The view opens the same folder through an XFSWrapper of its own. Of the callbacks just the
// factory is passed on; matches and idTaken are not copied, so a caller who wants to Search
// through the view sets matches there.
std::unique_ptr<XContainer> XContainer::Reader() const
{
    std::unique_ptr<XContainer> view(new XContainer(folder, clusterSize, true));
    view->factory = factory;
    if (journal)
        view->AttachJournal(journal);
    return view;
}

XContainer::~XContainer() = default;

XFSWrapper& XContainer::Storage()
{
    // Only a Clear whose new storage directory could not be made leaves none.
    if (!storage) {
        storage.reset(new XFSWrapper(folder.c_str(), 2, 0, clusterSize, 0, reader));
        // A fresh wrapper knows nothing of the journal, which is why the pointer is also kept in
        // the container.
        storage->AttachJournal(journal);
    }
    return *storage;
}

// The journal is not owned here and has to outlive its use by this container and by views made
// from it.
void XContainer::AttachJournal(StoreJournal* j)
{
    journal = j;
    Storage().AttachJournal(j);
}

// The record header: id, name length, name, created, modified. The name
// length is checked against what the inner file holds before anything is
// allocated for it.
void XContainer::ReadObject(XObject& object)
{
    XFSWrapper& s = Storage();
    unsigned char b[8];
    // 16 bytes is the header with an empty name: four 32-bit fields.
    if (s.Remaining() < 16)
        throw kDamagedObject;
    s.Read(b, 8);
    object.id = le::Get32(b);
    const uint32_t n = le::Get32(b + 4);
    // The name and the two times after it must still fit. The sum is made in 64 bits because a
    // length of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits and pass.
    if (static_cast<uint64_t>(n) + 8 > s.Remaining())
        throw kDamagedObject;
    if (n == 0) {
        object.name = StringXP<char>();
    } else {
        std::string text(n, '\0');
        s.Read(&text[0], n);
        object.name = StringXP<char>(text);
    }
    s.Read(b, 8);
    object.created = le::Get32(b);
    object.modified = le::Get32(b + 4);
    // The payload comes last: a RecordedNote with a readFilter tests the times while reading, so
    // they have to be set by now.
    object.Read(s);
}

// The record header goes to the inner file in one write: the same bytes as
// field by field, with one pass over the clusters instead of four.
void XContainer::WriteObject(XObject& object)
{
    XFSWrapper& s = Storage();
    const uint32_t n = object.name.Length();
    // With the name "ab" the header takes 18 bytes: id at 0, length at 4, name at 8, created at
    // 10, modified at 14.
    std::vector<unsigned char> b(16 + static_cast<size_t>(n));
    le::Put32(b.data(), object.id);
    le::Put32(b.data() + 4, n);
    if (n > 0)
        std::memcpy(b.data() + 8, object.name.c_str(), n);
    le::Put32(b.data() + 8 + n, object.created);
    le::Put32(b.data() + 12 + n, object.modified);
    s.Write(b.data(), static_cast<uint32_t>(b.size()));
    object.Write(s);
}

// Expects the inner file to be open already and closes it on success and on failure alike. The
// caller owns the result.
std::unique_ptr<XContainer::XObject> XContainer::LoadOpen()
{
    XFSWrapper& s = Storage();
    CloseOnFailure guard(s);
    std::unique_ptr<XObject> object(factory());
    ReadObject(*object);
    s.Close();
    return object;
}

uint32_t XContainer::Add(XObject& object)
{
    XFSWrapper& s = Storage();
    object.created = Now();
    // Counted in 64 bits, so the sum cannot wrap to 0 before it is compared with kMaxId.
    uint64_t next = static_cast<uint64_t>(s.Count()) + 1;
    while (idTaken && next <= kMaxId && idTaken(static_cast<uint32_t>(next))) {
        // The loop relies on SkipId raising Count: with Count 7 and id 8 taken, Count becomes 8
        // and id 9 is tried.
        s.SkipId();
        next = static_cast<uint64_t>(s.Count()) + 1;
    }
    const uint32_t id = static_cast<uint32_t>(next);
    object.id = id;
    if (next > kMaxId)
        LogAndThrow(kLineNoMoreRecords, kNoMoreRecords);
    // Stands before the create calls, so a name already taken also leaves through Close.
    CloseOnFailure guard(s);
    if (!object.name.IsEmpty()) {
        if (!s.CreateByName(object.name.c_str(), id, 0, true))
            throw kNameTaken;
    } else {
        if (!s.CreateById(id, 0, true))
            LogAndThrow(kLineCannotCreate, kCannotCreate);
    }
    WriteObject(object);
    s.Close();
    return id;
}

bool XContainer::Update(XObject& object)
{
    XFSWrapper& s = Storage();
    // Stamped before the record is opened, so the object carries the new time even when the update
    // fails.
    object.modified = Now();
    if (!s.OpenById(object.id))
        throw kNoObject;
    CloseOnFailure guard(s);
    WriteObject(object);
    return s.Close();
}

bool XContainer::RemoveById(uint32_t id)
{
    XFSWrapper& s = Storage();
    if (!s.OpenById(id))
        throw kNoObject;
    CloseOnFailure guard(s);
    s.Delete();
    return s.Close();
}

void XContainer::RemoveByName(StringXP<char> name)
{
    XFSWrapper& s = Storage();
    if (!s.OpenByName(name.c_str()))
        throw kNoObject;
    CloseOnFailure guard(s);
    s.Delete();
    s.Close();
}

bool XContainer::GetById(uint32_t id, XObject& object)
{
    XFSWrapper& s = Storage();
    if (!s.OpenById(id)) {
        // An id whose index record was torn off existed: that is damage.
        if (s.IsTornId(id))
            throw kDamagedObject;
        throw kNoObject;
    }
    CloseOnFailure guard(s);
    // Reads straight into the caller's object, which may be partly overwritten when this throws.
    ReadObject(object);
    // A record that names another id was reached through a damaged index.
    if (object.id != id)
        throw kDamagedObject;
    return s.Close();
}

void XContainer::GetByName(StringXP<char> name, XObject& object)
{
    XFSWrapper& s = Storage();
    if (!s.OpenByName(name.c_str()))
        throw kNoObject;
    CloseOnFailure guard(s);
    ReadObject(object);
    s.Close();
}

// Ids that do not open are skipped, yet the result is Count: with Count 3 and id 2 gone, the list
// holds two objects and 3 is returned. A damaged record ends the load with a throw; objects read
// before it stay in the list.
uint32_t XContainer::LoadAll(XObjectsList& list)
{
    Batch batch(*this);
    list.Clear();
    for (uint32_t i = 1; i <= Storage().Count(); ++i) {
        if (!Storage().OpenById(i))
            continue;
        std::unique_ptr<XObject> object = LoadOpen();
        list.elements.push_back(object.get());
        // Released after push_back, so the object is still freed if the list cannot grow.
        object.release();
    }
    return Storage().Count();
}

// The list follows the order of ids; a repeated id is loaded again as a separate object.
void XContainer::LoadByIds(XObjectsList& list, const std::vector<uint32_t>& ids)
{
    Batch batch(*this);
    list.Clear();
    for (uint32_t id : ids) {
        if (!Storage().OpenById(id))
            continue;
        std::unique_ptr<XObject> object = LoadOpen();
        list.elements.push_back(object.get());
        object.release();
    }
}

void XContainer::Search(XObject::SObject& criteria, XObjectsList& list)
{
    Batch batch(*this);
    list.Clear();
    for (uint32_t i = 1; i <= Storage().Count(); ++i) {
        if (!Storage().OpenById(i))
            continue;
        std::unique_ptr<XObject> object = LoadOpen();
        // A rejected object is freed at the end of its round.
        if (matches(*object, criteria)) {
            list.elements.push_back(object.get());
            object.release();
        }
    }
}

// Unlike Search, this does not empty the list first: matches are appended to what it holds.
void XContainer::SearchAmong(XObject::SObject& criteria, XObjectsList& list, std::vector<uint32_t> ids)
{
    Batch batch(*this);
    for (uint32_t id : ids) {
        if (!Storage().OpenById(id))
            continue;
        std::unique_ptr<XObject> object = LoadOpen();
        if (matches(*object, criteria)) {
            list.elements.push_back(object.get());
            object.release();
        }
    }
}

void XContainer::Clear()
{
    // The old wrapper is destroyed before its files are deleted, so references obtained from
    // Storage earlier are dead. The last call makes the new directory and attaches the journal
    // again.
    storage.reset();
    OFileSystem::DeleteFilesByExtension(folder, nullptr, false);
    Storage();
}
