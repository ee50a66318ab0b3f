// StoreFile: opening, lazy making and journalled writing of one store file.
#include "secondary/XFileSystem/StoreFile.h"

#include "secondary/XFileSystem/StoreJournal.h"
#include "secondary/XFileSystem/StoreStream.h"

StoreFile::StoreFile(const std::string& p) : path(p) {}

StoreFile::~StoreFile()
{
    Close();
}

bool StoreFile::Open(bool create)
{
    Close();
    stream = storestream::OpenExisting(path);
    // Whatever was open is closed first, and success simply means that a stream now exists. The x
    // in the mode makes creation exclusive, so a file that exists but could not be opened is not
    // emptied here.
    if (!stream && create)
        stream = std::fopen(path.c_str(), "w+bx");
    return stream != nullptr;
}

void StoreFile::Close()
{
    if (stream)
        std::fclose(stream);
    stream = nullptr;
}

int StoreFile::Fd() const
{
    return stream ? fileno(stream) : -1;
}

int64_t StoreFile::Length() const
{
    return stream ? storestream::DirectLength(stream) : 0;
}

bool StoreFile::ReadAt(int64_t offset, void* buffer, size_t n) const
{
    return stream && storestream::DirectReadAt(stream, offset, buffer, n);
}

bool StoreFile::Prepare(int64_t offset, size_t n)
{
    const bool journalled = journal && journal->Active();
    if (!stream) {
        // The journal learns that the file did not exist before it is made.
        if (journalled) {
            // The descriptor -1 makes the journal note the old length as -1, so that a rollback
            // deletes the file; noted after fopen it would be 0 and an empty file would stay
            // behind.
            journal->Protect(slot, -1, 0, 0);
            journal->Flush();
        }
        stream = std::fopen(path.c_str(), "w+bx");
        if (!stream)
            return false;
    }
    if (journalled)
        journal->Protect(slot, Fd(), offset, n);
    return true;
}

bool StoreFile::Journalled() const
{
    return journal && journal->Active() && stream;
}

void StoreFile::Keep(int64_t offset, const void* bytes, size_t n)
{
    if (journal && journal->Active() && stream)
        journal->Keep(slot, Fd(), offset, bytes, n);
}

void StoreFile::Forgo(int64_t offset, size_t n)
{
    if (journal && journal->Active() && stream)
        journal->Forgo(slot, Fd(), offset, n);
}

void StoreFile::FlushJournal()
{
    if (journal)
        journal->Flush();
}

bool StoreFile::WriteAt(int64_t offset, const void* data, size_t n)
{
    if (!Prepare(offset, n))
        return false;
    // Prepare only leaves the old bytes in the journal's buffer; they have to reach its file
    // before the store file changes.
    FlushJournal();
    return storestream::WriteFully(Fd(), offset, data, n);
}

void StoreFile::AttachJournal(StoreJournal* j)
{
    journal = j;
    slot = j ? j->Register(path) : -1;
    // Starting from the journal's present count, Refresh reacts only to rollbacks after this
    // point.
    generation = j ? j->Generation() : 0;
}

bool StoreFile::Refresh()
{
    if (!journal || journal->Generation() == generation)
        return false;
    generation = journal->Generation();
    // When the rollback removed the file, the stream is null afterwards and the next Prepare makes
    // the file again.
    Open(false);
    return true;
}
