// A settings file of sections and "key=value" lines, read with SimpleIni and written back
// whole. Section and key names match without regard to ASCII letter case, as the INI
// files of the game's own tools do; texts are kept as their bytes (UTF-8 here).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevlin {

class IniFile {
 public:
  // Reads `file`; false (and an empty document) when it cannot be read.
  bool Load(const std::filesystem::path& file);
  void LoadFromString(const std::string& text);

  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // Integers as the settings dialog stores them; a missing or non-numeric value reads as
  // nothing, so the caller keeps its current value.
  std::optional<int> ReadInteger(std::string_view section, std::string_view key) const;
  void Write(std::string_view section, std::string_view key, std::string_view value);

  std::string ToString() const;
  // Writes the document under a fresh name in the file's folder and renames it over the
  // file, so a reader never sees half a file and nothing placed at that name beforehand
  // (a link to another file) receives the text. False when that fails.
  bool Save(const std::filesystem::path& file) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::vector<Section> sections_;
};

}  // namespace brevlin
