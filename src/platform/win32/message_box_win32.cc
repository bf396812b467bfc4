/*
 * Shows UTF-8 text in a blocking message box with an empty title and one OK button.
 */
#include <windows.h>

#include "platform/message_box.h"
#include "platform/win32/wide_text.h"

namespace brevlin::platform {

void ShowPlainMessage(std::string_view utf8_text) { MessageBoxW(nullptr, WideFromUtf8(utf8_text).c_str(), L"", MB_OK); }

}  // namespace brevlin::platform
