/*
 * Moves skin pictures between property values and separate image files. EmbedPictureFiles returns
 * a hook that turns a string property "X.File" into a binary property "X.Data" holding the encoded
 * picture read from disk. ExtractPictureFiles walks an object tree the other way: it writes each
 * "X.Data" picture into an images folder and replaces the property with "X.File" naming the file's
 * relative path. One Extractor's set of used names keeps the file names unique within one
 * extraction.
 */
#include "skin_pictures.h"

#include <set>
#include <stdexcept>
#include <string>

#include "pack_io.h"
#include "ui/skin/picture_data.h"

namespace brevlin::pack {

namespace {

constexpr std::string_view kFileSuffix = ".File";
constexpr std::string_view kDataSuffix = ".Data";
constexpr std::string_view kImagesDir = "images";

// A file-name piece from any name: letters, digits, '_', '-' and '.', others as '_'.
std::string SafeName(std::string_view name) {
  // Each byte outside the kept set becomes one '_', so "Btn 1" gives "Btn_1" and a two-byte UTF-8
  // letter gives "__"; an empty result becomes "unnamed".
  std::string out;
  for (char c : name) {
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    out += keep ? c : '_';
  }
  return out.empty() ? "unnamed" : out;
}

class Extractor {
 public:
  explicit Extractor(const std::filesystem::path& out_dir) : out_dir_(out_dir) {}

  void Walk(skin::Object& object) {
    // An object's own properties come before its children, depth first, so names are assigned in
    // tree order and the first picture gets the name without a number.
    for (skin::Property& p : object.properties) Extract(object, p);
    for (skin::Object& child : object.children) Walk(child);
  }

 private:
  void Extract(const skin::Object& owner, skin::Property& p) {
    if (p.value.type != skin::ValueType::Binary || !p.name.ends_with(kDataSuffix)) return;
    const auto picture = skin::DecodePictureData(p.value.binary);
    // A picture is extracted only if encoding it again gives the very same bytes, so embedding the
    // written file later brings back the property unchanged; any other binary property is left as
    // it is.
    if (!picture || skin::EncodePictureData(picture->kind, picture->file) != p.value.binary) return;
    const std::string prefix = p.name.substr(0, p.name.size() - kDataSuffix.size());
    // The stem is the object's name, or its class name when it has none, then the property prefix:
    // object "Main" and property "Back.Data" give "Main.Back", and a second picture with that stem
    // gets "Main.Back-2".
    const std::string stem = SafeName(owner.name.empty() ? owner.class_name : owner.name) + "." + SafeName(prefix);
    std::string file_name = stem + "." + std::string(skin::PictureExtension(picture->kind));
    for (int n = 2; !used_.insert(file_name).second; ++n)
      file_name = stem + "-" + std::to_string(n) + "." + std::string(skin::PictureExtension(picture->kind));
    const std::string relative = std::string(kImagesDir) + "/" + file_name;
    std::filesystem::create_directories(out_dir_ / kImagesDir);
    WriteFileAtomically(out_dir_ / kImagesDir / file_name,
                        std::string_view(reinterpret_cast<const char*>(picture->file.data()), picture->file.size()));
    // The property is renamed only after the file has been written, so a failed write leaves it as
    // it was.
    p.name = prefix + std::string(kFileSuffix);
    p.value = skin::Value::Text(skin::ValueType::String, relative);
  }

  std::filesystem::path out_dir_;
  std::set<std::string> used_;
};

}  // namespace

skin::PropertyHook EmbedPictureFiles(const std::filesystem::path& base_dir) {
  return [base_dir](skin::Property& p) {
    if (!p.name.ends_with(kFileSuffix)) return;
    const auto path = p.value.TextAsUtf8();
    // Refuses both a value that is not a string and one whose text TextAsUtf8 cannot give as
    // UTF-8.
    if (!p.value.IsString() || !path) throw std::runtime_error("a picture file is named by a quoted path");
    // The path is read as UTF-8 and taken relative to base_dir.
    const std::string bytes = ReadWholeFile((base_dir / std::filesystem::u8path(*path)).string());
    const auto file = AsBytes(bytes);
    const auto kind = skin::DetectPictureKind(file);
    // The kind comes from the file's content, not from its extension.
    if (!kind) throw std::runtime_error(*path + " is not a PNG, BMP, GIF or JPEG picture");
    p.name = p.name.substr(0, p.name.size() - kFileSuffix.size()) + std::string(kDataSuffix);
    p.value = skin::Value::Bytes(skin::EncodePictureData(*kind, file));
  };
}

void ExtractPictureFiles(skin::Object& root, const std::filesystem::path& out_dir) { Extractor(out_dir).Walk(root); }

}  // namespace brevlin::pack
