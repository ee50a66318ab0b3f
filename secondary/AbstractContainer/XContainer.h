// XContainer: a generic store of objects over one storage directory. Every
// object is one inner file: a record header (id, name, created, modified)
// followed by a payload the object writes and reads itself. The store assigns
// ids, stamps the times and fills owning lists (XContainer::XObjectsList) with
// the objects it loads, made by a factory its user sets; Search keeps those a
// match predicate accepts against search criteria (XContainer::XObject::SObject).
// Failures are thrown as narrow message texts (const char*); the integer codes
// of the storage layers pass through unchanged.
#pragma once

#include "secondary/StringXP/StringXP.h"
#include "secondary/XFileSystem/XFSWrapper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class XContainer {
public:
    // Base of every stored object.
    class XObject {
    public:
        // Base of search criteria.
        class SObject {
        public:
            virtual ~SObject();
            virtual SObject* Self() = 0;
        };

        XObject();
        // Reads the payload from the open inner file.
        virtual void Read(XFSWrapper& storage) = 0;
        // Writes the payload to the open inner file.
        virtual void Write(XFSWrapper& storage) = 0;
        // Makes this object a copy of another of its class.
        virtual void CopyFrom(const XObject& other) = 0;
        virtual ~XObject();
        virtual XObject* Self() = 0;

        uint32_t id = 0;       // 0 until stored; assigned by Add
        StringXP<char> name;   // optional; an object with a name is also found by it
        uint32_t created = 0;  // seconds since 1970; set by Add
        uint32_t modified = 0; // seconds since 1970; set by Update
    };

    // An owning list of objects of one store.
    class XObjectsList {
    public:
        typedef std::function<bool(const XObject&, const XObject&)> Less;

        explicit XObjectsList(XContainer* owner);
        // A heap copy of the object, of the list's concrete object class.
        virtual XObject* Clone(const XObject& object) = 0;
        // Exchange sort, ascending by less; returns the count.
        virtual uint32_t Sort(const Less& less);
        // Deletes every element.
        virtual void Clear();
        virtual std::vector<uint32_t> GetIds();
        virtual ~XObjectsList();
        // Index of the first element with the id; logs and throws when there is none.
        uint32_t FindIndex(uint32_t id);

        XContainer* owner;
        std::vector<XObject*> elements;

    private:
        XObjectsList(const XObjectsList&) = delete;
        XObjectsList& operator=(const XObjectsList&) = delete;
    };

    // While it lives, the store's calls run as one batch of its storage
    // directory (see XFSWrapper::BeginBatch): for reading many objects.
    class Batch {
    public:
        explicit Batch(XContainer& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        XFSWrapper& storage;
    };

    typedef std::function<XObject*()> ObjectFactory;
    typedef std::function<bool(XObject&, XObject::SObject&)> MatchPredicate;

    // Opens (or makes) the store in an existing folder; a new store gets the
    // base cluster size given here and maximum class 0, an existing one keeps its own.
    XContainer(const std::string& folder, int32_t clusterSize);
    virtual ~XContainer();
    XContainer(const XContainer&) = delete;
    XContainer& operator=(const XContainer&) = delete;

    virtual uint32_t Add(XObject& object);
    virtual void Clear();
    virtual bool RemoveById(uint32_t id);
    virtual void RemoveByName(StringXP<char> name);
    virtual bool GetById(uint32_t id, XObject& object);
    virtual void GetByName(StringXP<char> name, XObject& object);
    virtual bool Update(XObject& object);
    virtual uint32_t LoadAll(XObjectsList& list);
    virtual void LoadByIds(XObjectsList& list, const std::vector<uint32_t>& ids);
    virtual void Search(XObject::SObject& criteria, XObjectsList& list);
    virtual void SearchAmong(XObject::SObject& criteria, XObjectsList& list, std::vector<uint32_t> ids);

    // A second view of this store, for reading on another thread while a
    // Batch of this store lasts (the batch holds the lock for the process):
    // it opens the same files, makes none and takes no lock. It gets this
    // store's factory and follows its journal (files that an undone change
    // made or removed are opened afresh); nothing may be written through it.
    // It may be kept for later batches.
    std::unique_ptr<XContainer> Reader() const;

    // The storage directory (for tests and tools).
    XFSWrapper& Storage();
    const std::string& Folder() const { return folder; }

    // Every write of the store is first recorded by the journal (null: none);
    // the journal's user begins and ends the operations.
    void AttachJournal(StoreJournal* journal);

    ObjectFactory factory;  // set by the user of the store; makes the objects of the loads
    MatchPredicate matches; // set by the user of the store; true = keep (Search, SearchAmong)
    // Set by the user of the store: ids that Add must not give out (they are
    // still in use outside the store); Add gives each up and takes the next.
    std::function<bool(uint32_t)> idTaken;

private:
    XContainer(const std::string& folder, int32_t clusterSize, bool reader);
    void ReadObject(XObject& object);
    void WriteObject(XObject& object);
    // Makes, reads and closes the object of an open inner file; the inner
    // file is closed also when reading fails.
    std::unique_ptr<XObject> LoadOpen();

    std::unique_ptr<XFSWrapper> storage;
    std::string folder;
    int32_t clusterSize;
    StoreJournal* journal = nullptr;
    bool reader = false;
};
