// The writer-side image tables of namespace uWil and their named registry. The game side
// fills them; the launcher only creates and releases the registry (the process's one is
// in imagelib/imagelib_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "imagelib/stream.h"

namespace brevlin::uWil {

struct TImageItem {
  std::int32_t Position = 0;
  std::uint8_t State = 0;
  std::uint32_t LastUpdate = 0;
  std::int32_t DataSize = 0;
  void* Data = nullptr;
};
inline constexpr std::size_t kImageArraySize = 10000;
using TImageArray = std::array<TImageItem, kImageArraySize>;

// One library as the writer side sees it. The four operations belong to the game side.
class TWMImages {
 public:
  TWMImages() : ImageArray(std::make_unique<TImageArray>()) {}
  virtual ~TWMImages() = default;

  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool ReadImage(std::int32_t Index) = 0;
  virtual bool WriteImage(std::int32_t Index) = 0;

  std::unique_ptr<TFileStream> m_FileStream;
  std::uint32_t m_MemCheck = 0;
  std::string FPassword;
  std::uint8_t _Type = 0;
  std::string FileName;
  std::string RelativePath;
  std::int32_t ImageCount = 0;
  std::unique_ptr<TImageArray> ImageArray;
};

using TOnLog = std::function<void(std::string_view Text)>;

// Named tables; the registry owns them (removing or clearing frees them).
class TWMImagesManager {
 public:
  void Add(const std::string& Name, std::unique_ptr<TWMImages> Images) { FImages[Name] = std::move(Images); }
  TWMImages* Find(const std::string& Name) const {
    auto it = FImages.find(Name);
    return it == FImages.end() ? nullptr : it->second.get();
  }
  void Remove(const std::string& Name) { FImages.erase(Name); }
  void Clear() { FImages.clear(); }
  std::size_t Count() const { return FImages.size(); }
  // Frees every table and drops the log sink.
  void Reset() {
    Clear();
    OnLog = nullptr;
  }

  TOnLog OnLog;

 private:
  std::map<std::string, std::unique_ptr<TWMImages>> FImages;
};

}  // namespace brevlin::uWil
