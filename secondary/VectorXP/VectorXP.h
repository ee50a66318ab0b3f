// VectorXP<T>: the system's own growable array: a count and one heap block
// of exactly that many elements. Used as a byte block
// (VectorXP<unsigned char>, with LoadFromFile/SaveToFile) and as a list of
// narrow strings (VectorXP<StringXP<char> >). Failures append an error-log
// entry and are then thrown as constant message texts (const char*).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "secondary/StringXP/StringXP.h"

namespace vectorxp_detail {
// Appends an entry with the source of this unit and throws the message.
[[noreturn]] void Fail(unsigned int line, const char* message);
void Log(unsigned int line, const std::string& message);
// Byte-block file transfer; both log and throw on failure.
void LoadBytes(const char* path, std::string& bytes);
void SaveBytes(const char* path, const unsigned char* data, uint32_t count);
}  // namespace vectorxp_detail

template <typename T>
class VectorXP {
 public:
  VectorXP() {}
  VectorXP(const VectorXP& other) { CopyFrom(other); }
  virtual ~VectorXP() { Release(); }

  VectorXP& operator=(const VectorXP& other) { return Assign(other); }

  VectorXP& Assign(const VectorXP& other) {
    if (&other != this) CopyFrom(other);
    return *this;
  }

  uint32_t Count() const { return count; }
  T* Data() { return data; }
  const T* Data() const { return data; }

  // Count := n exactly; new elements are zero bytes or empty strings.
  void Resize(uint32_t n) {
    if (n == count) return;
    if (n == 0) {
      Release();
      return;
    }
    if (data) {
      if constexpr (std::is_trivially_copyable<T>::value) {
        T* p = static_cast<T*>(std::realloc(data, sizeof(T) * static_cast<std::size_t>(n)));
        if (!p) {
          Release();
          vectorxp_detail::Fail(45, "Memory reallocation error");
        }
        if (n > count) std::memset(static_cast<void*>(p + count), 0, sizeof(T) * (n - count));
        data = p;
        count = n;
      } else {
        T* p = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(n)));
        if (!p) {
          Release();
          vectorxp_detail::Fail(45, "Memory reallocation error");
        }
        uint32_t keep = n < count ? n : count;
        uint32_t built = 0;
        try {
          for (; built < keep; ++built) new (p + built) T(data[built]);
          for (; built < n; ++built) new (p + built) T();
        } catch (...) {
          for (uint32_t k = 0; k < built; ++k) p[k].~T();
          std::free(p);
          throw;
        }
        Release();
        data = p;
        count = n;
      }
      return;
    }
    T* p = static_cast<T*>(std::calloc(n, sizeof(T)));
    if (!p) vectorxp_detail::Fail(65, "Memory allocation error");
    if constexpr (!std::is_trivially_copyable<T>::value) {
      uint32_t built = 0;
      try {
        for (; built < n; ++built) new (p + built) T();
      } catch (...) {
        for (uint32_t k = 0; k < built; ++k) p[k].~T();
        std::free(p);
        throw;
      }
    }
    data = p;
    count = n;
  }

  // Count := n exactly, for a caller that writes every element next: plain
  // elements only, whose values are unspecified until written (nothing is
  // zero-filled, which costs as much as the copy that follows).
  template <typename U = T>
  typename std::enable_if<std::is_trivially_copyable<U>::value>::type ResizeForOverwrite(uint32_t n) {
    if (n == count) return;
    if (n == 0) {
      Release();
      return;
    }
    if (data) {
      T* p = static_cast<T*>(std::realloc(data, sizeof(T) * static_cast<std::size_t>(n)));
      if (!p) {
        Release();
        vectorxp_detail::Fail(45, "Memory reallocation error");
      }
      data = p;
    } else {
      data = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(n)));
      if (!data) vectorxp_detail::Fail(65, "Memory allocation error");
    }
    count = n;
  }

  T& At(uint32_t i) {
    if (i >= count) vectorxp_detail::Fail(154, "Can't access element outside of boundaries");
    return data[i];
  }
  const T& At(uint32_t i) const {
    if (i >= count) vectorxp_detail::Fail(154, "Can't access element outside of boundaries");
    return data[i];
  }

  // Byte block: the whole content of a file replaces the content. A file
  // that cannot be opened or read whole leaves the vector empty and throws
  // "File input-output error occurred" after its log entry.
  template <typename U = T>
  typename std::enable_if<sizeof(U) == 1 && std::is_trivially_copyable<U>::value>::type LoadFromFile(
      const char* path) {
    Resize(0);
    std::string bytes;
    vectorxp_detail::LoadBytes(path, bytes);
    if (bytes.empty()) return;
    Resize(static_cast<uint32_t>(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
  }
  // Byte block: writes the content as the whole new content of the file.
  template <typename U = T>
  typename std::enable_if<sizeof(U) == 1 && std::is_trivially_copyable<U>::value>::type SaveToFile(
      const char* path) const {
    vectorxp_detail::SaveBytes(path, reinterpret_cast<const unsigned char*>(data), count);
  }

 private:
  void Release() {
    if (data) {
      if constexpr (!std::is_trivially_destructible<T>::value)
        for (uint32_t k = 0; k < count; ++k) data[k].~T();
      std::free(data);
    }
    data = nullptr;
    count = 0;
  }
  void CopyFrom(const VectorXP& other) {
    if constexpr (std::is_trivially_copyable<T>::value) {
      ResizeForOverwrite(other.count);
      if (other.count != 0) std::memcpy(static_cast<void*>(data), other.data, sizeof(T) * other.count);
    } else {
      Resize(other.count);
      for (uint32_t k = 0; k < other.count; ++k) data[k] = other.data[k];
    }
  }

  uint32_t count = 0;
  T* data = nullptr;
};
