// libFuzzer target of the object store: the fuzz bytes become the files of a
// store folder, which is then opened and every object read, searched, added,
// updated and removed. Damage must give a failure code or text, never a
// crash, a hang or a huge allocation.
//
// Input: for each of "fsclsize", "fs", "fsinf0", "xtdata", "xidbata" and
// "xidrbata" in turn, a 16-bit little-endian length and that many bytes (cut
// to what is left); when fewer than two bytes are left the file is absent.
#include "secondary/AbstractContainer/XContainer.h"
#include "secondary/XFunc/XFunc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The order is the input format: moving a name gives the bytes of every saved input to other
// files. Clean walks the same list.
const char* const kFiles[] = {"fsclsize", "fs", "fsinf0", "xtdata", "xidbata", "xidrbata"};

class FuzzNote : public XContainer::XObject {
public:
    std::string text;
    uint32_t number = 0;

    void Read(XFSWrapper& s) override
    {
        // Payload layout is a four-byte little-endian length, the text, then four bytes for the
        // number. Bytes 05 00 00 00 give n = 5.
        unsigned char b[4] = {0, 0, 0, 0};
        s.Read(b, 4);
        const uint32_t n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        // The length is checked before the string is sized, so a damaged value such as 0xFFFFFFFF
        // cannot ask for gigabytes. The text thrown is a const char*, which Try catches.
        if (n > s.Remaining())
            throw "payload damaged";
        text.assign(n, '\0');
        if (n)
            s.Read(&text[0], n);
        s.Read(b, 4);
        // One byte is enough here, since the search predicate only looks at whether the number is
        // even.
        number = b[0];
    }
    void Write(XFSWrapper& s) override
    {
        const uint32_t n = static_cast<uint32_t>(text.size());
        unsigned char b[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                              static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
        s.Write(b, 4);
        if (n)
            s.Write(text.data(), n);
        const unsigned char m[4] = {static_cast<unsigned char>(number), 0, 0, 0};
        s.Write(m, 4);
    }
    // The cast is unchecked, so each object handed in must be a FuzzNote; the factory set below
    // makes nothing else. A clone's number stays at its default 0.
    void CopyFrom(const XObject& o) override { text = static_cast<const FuzzNote&>(o).text; }
    FuzzNote* Self() override { return this; }
};

class FuzzList : public XContainer::XObjectsList {
public:
    using XObjectsList::XObjectsList;
    XContainer::XObject* Clone(const XContainer::XObject& o) override
    {
        FuzzNote* n = new FuzzNote;
        n->CopyFrom(o);
        return n;
    }
};

// Carries no criteria because the predicate ignores its second argument.
struct Any : XContainer::XObject::SObject {
    Any* Self() override { return this; }
};

void Clean(const std::string& folder);

std::string& Folder()
{
    // Made once per process and reused by later inputs. The string is constructed before the exit
    // handler is registered, so it is still alive when the handler runs.
    static std::string folder;
    if (folder.empty()) {
        // A writable array, because mkdtemp replaces the X characters in place.
        char name[] = "/tmp/scriv-fuzz-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        folder = std::string(name) + "/store";
        ProgramFolder = std::string(name) + "/";
        mkdir(folder.c_str(), 0700);
        std::atexit([] {
            // The order matters: rmdir only removes an empty folder, so the files go first, then
            // the store folder, then its parent.
            Clean(Folder());
            rmdir(Folder().c_str());
            rmdir(ProgramFolder.c_str());
        });
    }
    return folder;
}

void Clean(const std::string& folder)
{
    // Files left by one input would change the result of the next. Removing a file that is not
    // there just fails, and that result is ignored.
    for (const char* f : kFiles)
        std::remove((folder + "/" + f).c_str());
    for (int k = 1; k <= 15; ++k)
        std::remove((folder + "/fsinf" + std::to_string(k)).c_str());
    std::remove((ProgramFolder + "errorlog.txt").c_str());
}

template <typename F>
void Try(F f)
{
    // Only the store's two failure kinds are swallowed. Another exception, such as std::bad_alloc,
    // escapes and ends the run as a crash.
    try {
        f();
    } catch (int) {
    } catch (const char*) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = Folder();
    Clean(folder);
    size_t at = 0;
    for (const char* name : kFiles) {
        // The subtraction cannot wrap, because n is cut below and at stays within size. With the
        // seven bytes 03 00 A B C 05 00, "fsclsize" gets ABC, "fs" asks for 5 bytes but is created
        // empty, and the other four files are absent.
        if (size - at < 2)
            break;
        size_t n = data[at] | (data[at + 1] << 8);
        at += 2;
        if (n > size - at)
            n = size - at;
        FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!f)
            std::abort();
        if (n)
            std::fwrite(data + at, 1, n, f);
        std::fclose(f);
        at += n;
    }

    Try([&] {
        XContainer store(folder, 666);
        store.factory = [] { return new FuzzNote; };
        store.matches = [](XContainer::XObject& o, XContainer::XObject::SObject&) {
            return static_cast<FuzzNote&>(o).number % 2 == 0;
        };
        FuzzList list(&store);
        Any any;
        Try([&] { store.LoadAll(list); });
        const uint32_t count = store.Storage().Count();
        std::vector<uint32_t> ids;
        // Covers id 0 and one id past the end: a count of 3 tries 0 to 4. The cap of 64 bounds the
        // loop when a damaged table reports a huge count.
        for (uint32_t id = 0; id <= count + 1 && id < 64; ++id) {
            ids.push_back(id);
            FuzzNote n;
            Try([&] { store.GetById(id, n); });
        }
        Try([&] { store.LoadByIds(list, ids); });
        Try([&] { store.Search(any, list); });
        Try([&] { store.SearchAmong(any, list, ids); });
        Try([&] {
            FuzzNote n;
            store.GetByName(StringXP<char>("a"), n);
        });
        // Add and Update share one Try because Update needs the id that Add puts into n. The text
        // shrinks from 700 characters to 5, so the record is rewritten much shorter.
        Try([&] {
            FuzzNote n;
            n.text.assign(700, 'x');
            store.Add(n);
            n.text = "short";
            store.Update(n);
        });
        Try([&] {
            FuzzNote n;
            n.name = StringXP<char>("a");
            store.Add(n);
        });
        for (uint32_t id = 1; id <= 3; ++id)
            Try([&] { store.RemoveById(id); });
        Try([&] { store.LoadAll(list); });
        Try([&] {
            FuzzNote n;
            n.text.assign(1400, 'y');
            store.Add(n);
        });
        // Whatever happened, the store must be closed and still answer.
        if (store.Storage().CurrentState() != XFSWrapper::Closed)
            std::abort();
        Try([&] { store.LoadAll(list); });
    });
    return 0;
}
