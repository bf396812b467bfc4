/*
 * Runs a child process on Windows, with its three standard streams on inheritable pipes. The
 * command line is built from quoted wide arguments. Input is written on one thread and standard
 * error read on another, while standard output is read on the calling thread. All three pipes
 * therefore move at once. Carriage returns before line feeds are removed from both outputs before
 * the exit code is fetched.
 */
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "support/run_process.h"

namespace brevlin::testing {
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A pipe whose child end is inherited and whose parent end is not.
struct Pipe {
  Handle child, parent;
  explicit Pipe(bool child_reads) {
    // The last field, TRUE, makes both handles inheritable. The parent's end is then excluded
    // below, so the child holds only its own end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    child.reset(child_reads ? read : write);
    parent.reset(child_reads ? write : read);
    ::SetHandleInformation(parent.get(), HANDLE_FLAG_INHERIT, 0);
  }
};

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call, with no buffer, returns the required length in wide characters.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// One argument as the C runtime's command-line parser reads it back: quoted, with the
// backslashes before a quote (and before the closing quote) doubled.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // For example, the argument a\"b becomes "a\\\"b": the single backslash before the quote
    // becomes three, one of them escaping the quote.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::string ReadAll(HANDLE from) {
  std::string text;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  return text;
}

// The programs write their streams in text mode; the tests compare lines.
std::string WithoutCarriageReturns(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly followed by LF is dropped. A lone CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

ProcessResult RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::string& input) {
  Pipe in(true), out(false), err(false);
  std::wstring command = Quoted(program.wstring());
  for (const std::string& a : args) command += L" " + Quoted(Widen(a));

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.child.get();
  startup.hStdOutput = out.child.get();
  startup.hStdError = err.child.get();
  PROCESS_INFORMATION started{};
  ProcessResult result;
  // If the process cannot start, the result has exit code -1 and empty output.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    return result;
  }
  Handle process(started.hProcess);
  Handle thread(started.hThread);
  // The parent's copies of the child ends must be closed, or ReadFile would never see the end of
  // the pipe.
  in.child.reset();
  out.child.reset();
  err.child.reset();

  std::thread writer([&] {
    DWORD n = 0;
    std::size_t written = 0;
    while (written < input.size() && ::WriteFile(in.parent.get(), input.data() + written,
                                                 static_cast<DWORD>(input.size() - written), &n, nullptr)) {
      written += n;
    }
    // Closing the parent's end gives the child end of file on its input.
    in.parent.reset();
  });
  std::string err_text;
  std::thread err_reader([&] { err_text = ReadAll(err.parent.get()); });
  result.out = WithoutCarriageReturns(ReadAll(out.parent.get()));
  writer.join();
  err_reader.join();
  result.err = WithoutCarriageReturns(std::move(err_text));

  ::WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  // The DWORD exit code is cast to int.
  if (::GetExitCodeProcess(process.get(), &code)) result.exit_code = static_cast<int>(code);
  return result;
}

std::filesystem::path BuildBinDir() {
  std::wstring file(MAX_PATH, L'\0');
  while (true) {
    // A return equal to the buffer size means the path was cut short. The buffer then doubles and
    // the call is retried, for example from MAX_PATH (260) to 520.
    DWORD n = ::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (n < file.size()) {
      file.resize(n);
      break;
    }
    file.resize(file.size() * 2);
  }
  return std::filesystem::path(file).parent_path();
}

}  // namespace brevlin::testing
