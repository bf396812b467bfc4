// The micro-client's trace texts (they go to the trace hook, which keeps or discards
// them) and the printf-style formatting they use.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace brevlin::mini_texts {

inline constexpr const char* kMergeStart = "开始合并文件 : %s ,Part : %d ";
inline constexpr const char* kMergeNoPackageInfo = "合并文件失败 : %s, 微端版本信息不存在此文件信息";
inline constexpr const char* kMergeDone = "合并文件完成 : %s";
inline constexpr const char* kMergeUnsafeName = "合并文件失败 : %s, 文件名不是安全的相对路径";
inline constexpr const char* kMergeParkFailed = "暂存等待合并的文件失败 : %s, %s";
inline constexpr const char* kWaitingFileMissing = "[异常]: 等待合并的文件不存在:%s";
inline constexpr const char* kTempFileDeleted = "删除临时文件:%s";
inline constexpr const char* kMergePassError = "ProcessWaitMergeList Error .%s";
inline constexpr const char* kAllClientsReloaded = "文件:%s 所有客户端刷新完毕 进行解锁。";
inline constexpr const char* kReloadTimeout = "文件:%s 客户端刷新超时强制进行解锁。";
inline constexpr const char* kClientReloaded = "客户端: %d 更新文件成功 : %s ,ServerFlag : %d";

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string
FormatText(const char* Format, ...) {
  va_list args;
  va_start(args, Format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, Format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, Format, args);
  va_end(args);
  return out;
}

}  // namespace brevlin::mini_texts
