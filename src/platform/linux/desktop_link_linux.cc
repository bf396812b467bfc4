#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/desktop_link.h"

namespace brevlin::platform {

namespace {

// A value of a desktop entry is one line; its own escapes are \s \n \t \r \\.
std::string EntryValue(std::string_view Text) {
  std::string out;
  for (const char c : Text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One argument of Exec: quoted, with the characters that are special inside quotes
// escaped, and "%" doubled so that it is no field code. The result is then a value.
std::string ExecArgument(std::string_view Text) {
  std::string quoted = "\"";
  for (const char c : Text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EntryValue(quoted);
}

bool WriteAll(int Fd, const std::string& Text) {
  std::size_t done = 0;
  while (done < Text.size()) {
    const ssize_t n = write(Fd, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path DesktopFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::filesystem::path(home) / "Desktop";
}

std::filesystem::path DesktopLinkName(std::string_view Title) {
  std::string name(Title);
  for (char& c : name) {
    if (c == '/') c = '_';  // a title is one file name, never a path
  }
  return name + ".desktop";
}

TDesktopLinkResult CreateDesktopLink(const std::filesystem::path& Folder, const std::filesystem::path& Target,
                                     std::string_view Title) {
  const std::filesystem::path entry = Folder / DesktopLinkName(Title);
  std::error_code ec;
  if (std::filesystem::symlink_status(entry, ec).type() != std::filesystem::file_type::not_found) {
    return TDesktopLinkResult::dlExisted;
  }
  const std::string text = "[Desktop Entry]\nType=Application\nName=" + EntryValue(Title) +
                           "\nComment=" + EntryValue(Title) + "\nExec=" + ExecArgument(Target.string()) +
                           "\nPath=" + EntryValue(Target.parent_path().string()) +
                           "\nIcon=" + EntryValue(Target.string()) + "\nTerminal=false\n";
  // Written under a fresh name, then linked to its own name: link() never replaces a
  // file, so an entry that appeared meanwhile stays, and nobody sees half an entry.
  std::random_device random;
  const std::filesystem::path temp = Folder / (".brevlin-link-" + std::to_string(random()) + ".tmp");
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  if (fd < 0) return TDesktopLinkResult::dlFailed;
  const bool written = WriteAll(fd, text) && fchmod(fd, 0755) == 0;
  close(fd);
  TDesktopLinkResult result = TDesktopLinkResult::dlFailed;
  if (written) {
    if (link(temp.c_str(), entry.c_str()) == 0) {
      result = TDesktopLinkResult::dlCreated;
    } else if (errno == EEXIST) {
      result = TDesktopLinkResult::dlExisted;
    }
  }
  unlink(temp.c_str());
  return result;
}

}  // namespace brevlin::platform
