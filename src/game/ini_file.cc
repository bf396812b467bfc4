/*
 * Parses INI text with SimpleIni into an ordered list of sections and key-value entries, then
 * serves reads and writes from that list and renders it back whole. Load and LoadFromString
 * replace the document, and lookups go through SameText. Save writes ToString's text to a fresh
 * file and renames that file over the target.
 */
#include "game/ini_file.h"

// Only the 8-bit interface: the texts stay UTF-8 bytes, no wide-character conversion.
#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this switch; this file is their one user.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/text.h"
#include "platform/paths.h"

namespace brevlin {

bool IniFile::Load(const std::filesystem::path& file) {
  // Cleared first so an unreadable file leaves an empty document.
  sections_.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  LoadFromString(text);
  return true;
}

void IniFile::LoadFromString(const std::string& text) {
  sections_.clear();
  // Several values per key are kept while parsing so that the first one can win, as the
  // readers of these files take it; lines the parser cannot read are skipped.
  CSimpleIniA ini(/*utf8=*/true, /*multi_key=*/true, /*multi_line=*/false);
  // A text SimpleIni cannot parse leaves the document empty.
  if (ini.LoadData(text.data(), text.size()) < 0) return;
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  // Sorting by load order keeps sections, keys and values in file order, so a save writes them
  // back that way.
  sections.sort(CSimpleIniA::Entry::LoadOrder());
  for (const CSimpleIniA::Entry& section : sections) {
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(section.pItem, keys);
    // Sections without keys are kept too.
    if (keys.empty()) {
      sections_.push_back(Section{section.pItem, {}});
      continue;
    }
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    Section& s = sections_.emplace_back(Section{section.pItem, {}});
    for (const CSimpleIniA::Entry& key : keys) {
      CSimpleIniA::TNamesDepend values;
      ini.GetAllValues(section.pItem, key.pItem, values);
      if (values.empty()) continue;
      values.sort(CSimpleIniA::Entry::LoadOrder());
      // Of repeated keys, only the value loaded first is kept: "a=1" then "a=2" reads as 1.
      s.entries.push_back(Entry{key.pItem, values.front().pItem});
    }
  }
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
  // Blanks and one leading plus sign are dropped, then every remaining character must parse: " 42
  // " gives 42, while "42px", "" and out-of-range values give nothing.
  std::string_view digits = Trim(*text, " \t");
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = FindSection(section);
  // A new section goes after the last one and a new key goes at its section's end; an existing key
  // keeps its place and its spelling.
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
    // Sections are separated by a blank line, and lines end in CR LF.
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
    // The fresh file is made in the target's folder so the rename stays on one file system.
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
  // On failure the fresh file is removed and the target is left as it was.
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(fresh, ignored);
    return false;
  }
  return true;
}

}  // namespace brevlin
