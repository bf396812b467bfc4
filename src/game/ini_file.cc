#include "game/ini_file.h"

#include <ini.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include "base/text.h"
#include "platform/paths.h"

namespace brevlin {

int IniFile::OnValue(void* user, const char* section, const char* key, const char* value) {
  auto* self = static_cast<IniFile*>(user);
  Section* s = self->FindSection(section);
  if (s == nullptr) s = &self->sections_.emplace_back(Section{section, {}});
  // A key given twice keeps its first value, as the readers of these files do.
  for (const Entry& e : s->entries) {
    if (SameText(e.key, key)) return 1;
  }
  s->entries.push_back(Entry{key, value});
  return 1;
}

bool IniFile::Load(const std::filesystem::path& file) {
  sections_.clear();
#ifdef _WIN32
  // The narrow name would lose characters outside the ANSI code page.
  std::unique_ptr<FILE, int (*)(FILE*)> f(_wfopen(file.c_str(), L"rb"), &std::fclose);
#else
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
#endif
  if (!f) return false;
  // Lines the parser cannot read are skipped; everything else is kept.
  ini_parse_file(f.get(), &IniFile::OnValue, this);
  return true;
}

void IniFile::LoadFromString(const std::string& text) {
  sections_.clear();
  ini_parse_string(text.c_str(), &IniFile::OnValue, this);
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  for (Section& s : sections_) {
    if (SameText(s.name, name)) return &s;
  }
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  return const_cast<IniFile*>(this)->FindSection(name);
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  for (const Entry& e : s->entries) {
    if (SameText(e.key, key)) return e.value;
  }
  return std::nullopt;
}

std::optional<int> IniFile::ReadInteger(std::string_view section, std::string_view key) const {
  std::optional<std::string> text = Read(section, key);
  if (!text) return std::nullopt;
  std::string_view digits = Trim(*text, " \t");
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = FindSection(section);
  if (s == nullptr) s = &sections_.emplace_back(Section{std::string(section), {}});
  for (Entry& e : s->entries) {
    if (SameText(e.key, key)) {
      e.value = value;
      return;
    }
  }
  s->entries.push_back(Entry{std::string(key), std::string(value)});
}

std::string IniFile::ToString() const {
  std::string out;
  for (const Section& s : sections_) {
    if (!out.empty()) out += "\r\n";
    // Keys above the first section header come first and stay without one.
    if (!s.name.empty()) out += "[" + s.name + "]\r\n";
    for (const Entry& e : s.entries) out += e.key + "=" + e.value + "\r\n";
  }
  return out;
}

bool IniFile::Save(const std::filesystem::path& file) const {
  std::filesystem::path fresh;
  try {
    fresh = platform::UniqueFileIn(file.parent_path(), "~ini", ".tmp");
  } catch (const std::system_error&) {
    return false;
  }
  std::error_code ec;
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << ToString();
    out.flush();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) std::filesystem::rename(fresh, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(fresh, ignored);
    return false;
  }
  return true;
}

}  // namespace brevlin
