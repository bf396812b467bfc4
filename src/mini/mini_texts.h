// The micro-client's trace texts (they go to the trace hook, which keeps or discards
// them) and the printf-style formatting they use.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace brevlin::mini_texts {

// Each text is a printf format for FormatText: %s slots take a file name and %d a part number, so
// arguments must keep that order and type.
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
// Three slots: a %d client number, a %s file name, then a %d flag, in that order.
inline constexpr const char* kClientReloaded = "客户端: %d 更新文件成功 : %s ,ServerFlag : %d";

// Local server.
inline constexpr const char* kClientConnected = "通讯建立:%u";
// %u takes an unsigned connection number, unlike the %d client number in kClientReloaded.
inline constexpr const char* kClientNotReading = "客户端: %u 不接收通知, 断开连接";

// Version package.
inline constexpr const char* kPackageWrongPassword = "无法解压微端描述文件。可能是密码错误？";
// Both texts take one %s; callers pass an address or a UTF-8 path through c_str().
inline constexpr const char* kMiniVerRequest = "开始请求微端版本描述文件,URL:%s";
inline constexpr const char* kMiniVerSaved = "微端版本描述文件下载成功保存路径,URL:%s";

// Download scheduling.
inline constexpr const char* kWorkStarted = "==微端开始工作, 线程ID: %d  线程数量:%d==";
inline constexpr const char* kResSite = "====微端下载地址:%s========";
inline constexpr const char* kFileBeingDownloaded = "文件正在下载中放弃本次下载 :%s";
inline constexpr const char* kNoPackageInfo = "没有找到对应的微端版本信息放弃下载 :%s";
inline constexpr const char* kPartBeingDownloaded = "文件下载中请求放弃 : %s , Part %d ";
inline constexpr const char* kWrongFormat = "请求文件格式不匹配放弃下载 :%s";
inline constexpr const char* kNoPartForIndex = "无法获取图片文件分割部分 : %s , 序号: %d";
inline constexpr const char* kPartWaitingMerge = "文件等待合并中请求放弃 : %s , Part %d ";
inline constexpr const char* kPartMergedAlready = "文件已整合,通知刷新并放弃请求 : %s , Part %d ";
inline constexpr const char* kUnsafeRequestName = "请求的文件名不是安全的相对路径,放弃下载 :%s";
inline constexpr const char* kNameTooLong = "请求的文件名过长,放弃下载 :%s";
inline constexpr const char* kDownloadError = "[Exception]: TDownLoader.ProcessDownLoad ICS:%s";
inline constexpr const char* kDownloadException = "[Exception]:TDownLoader.ProcessDownLoad(PRequest: PTMiniResRequest)";
inline constexpr const char* kDownloadFailed = "【下载失败】: %s , 重试次数: %d";
inline constexpr const char* kDownloadDropped = "【下载放弃】: %s , 失败次数: %d";
inline constexpr const char* kDownloaded = "下载完毕:%s";
inline constexpr const char* kFileExists = "文件已存在:%s ,可能发生了重复下载!";
inline constexpr const char* kFileSaved = "文件下载完成 : %s";
inline constexpr const char* kQueuedForMerge = "加入等待合并列表:%s";
inline constexpr const char* kWorkEnded = "=====微端下载器工作结束===== OneLoopMaxTime:%u";
// The four %u slots are filled in the order the names appear in the text.
inline constexpr const char* kStepTimes =
    "m_MaxProcessMsgTime:%u , m_MaxProcessDownloadListTime:%u , m_MaxProcessUnlockListTime : %u , "
    "m_MaxProcessRecentListTime : %u";

#if defined(__GNUC__)
// The format attribute lets GCC and Clang check each call's arguments against its literal format
// as they would for printf; other compilers do no such check.
__attribute__((format(printf, 1, 2)))
#endif
inline std::string
FormatText(const char* Format, ...) {
  va_list args;
  va_start(args, Format);
  va_list copy;
  // A va_list is used up by one vsnprintf, so a copy measures the length and the original stays
  // for the second pass that writes.
  va_copy(copy, args);
  // With a null buffer and size 0, vsnprintf writes nothing and returns the length without the
  // terminator, or a negative value on an encoding error.
  const int n = std::vsnprintf(nullptr, 0, Format, copy);
  va_end(copy);
  // A negative or zero length yields an empty string; for example, "%d" with 42 gives n = 2 and a
  // two-character string.
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The size passed is one more than the string, so vsnprintf's terminating zero lands in the
  // string's own terminator slot and no character is cut.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, Format, args);
  va_end(args);
  return out;
}

}  // namespace brevlin::mini_texts
