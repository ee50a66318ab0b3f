// Helpers shared by the storage tests: a temporary store folder that is
// removed afterwards, whole-file byte access, and little-endian fixtures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storetest {

typedef std::vector<unsigned char> Bytes;

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        char name[] = "/tmp/scriv-store-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("mkdtemp failed");
        root = name;
    }
    ~TempFolder() { nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A sub-folder (made on demand); the store folders of the tests.
    std::string Sub(const std::string& name) const
    {
        const std::string path = root + "/" + name;
        ::mkdir(path.c_str(), 0700);
        return path;
    }
    const std::string& Path() const { return root; }

private:
    std::string root;
};

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline long long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

inline void Append32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void Append16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

inline uint32_t Get32(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b.at(at)) | (static_cast<uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<uint32_t>(b.at(at + 2)) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
}

inline void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

inline Bytes Pattern(size_t n, unsigned seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return b;
}

// A cluster header as it lies on disk.
inline Bytes Header(int16_t used, uint8_t cls, int32_t previous, int32_t next, int32_t total)
{
    Bytes b;
    Append16(b, static_cast<uint16_t>(used));
    b.push_back(cls);
    b.push_back(0);
    Append32(b, static_cast<uint32_t>(previous));
    Append32(b, static_cast<uint32_t>(next));
    Append32(b, static_cast<uint32_t>(total));
    return b;
}

// Runs f and returns the integer it throws, or -1 when it throws none.
template <typename F>
int ThrownCode(F f)
{
    try {
        f();
    } catch (int code) {
        return code;
    }
    return -1;
}

} // namespace storetest
