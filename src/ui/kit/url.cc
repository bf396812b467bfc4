/*
 * Resolves a link against an absolute base address by plain string splitting. The base is cut into
 * an origin (scheme and authority), a path, and a query or fragment, and the reference's first
 * character decides which of these it replaces. Relative paths are joined to the base's folder,
 * and NormalizePath folds their dot segments.
 */
#include "ui/kit/url.h"

#include <cctype>
#include <vector>

#include "base/text.h"

namespace brevlin::kit {

namespace {

// Length of "scheme:" at the start of s, 0 when there is none.
std::size_t SchemeLength(std::string_view s) {
  // A scheme starts with a letter, goes on with letters, digits, '+', '-' or '.', and ends at a
  // colon: "c:" counts, while "1x:" or text without a colon gives 0.
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == ':') return i + 1;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// Folds "." and ".." segments of an absolute path.
std::string NormalizePath(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // A path ending in '/', '/.' or '/..' keeps a trailing slash, so "/a/b/.." becomes "/a/".
  const bool trailing = path.ends_with('/') || path.ends_with("/.") || path.ends_with("/..");
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    if (seg == "..") {
      // A ".." at the root is dropped instead of climbing above it: "/../x" gives "/x".
      if (!out.empty()) out.pop_back();
    } else if (!seg.empty() && seg != ".") {
      out.push_back(seg);
    }
    i = j + 1;
  }
  std::string r;
  for (auto seg : out) {
    r += '/';
    r += seg;
  }
  // An empty result becomes "/".
  if (r.empty() || (trailing && !r.ends_with('/'))) r += '/';
  return r;
}

}  // namespace

std::string ResolveUrl(std::string_view base, std::string_view ref) {
  ref = Trim(ref, kCLocaleSpaces);
  // A reference with its own scheme is returned trimmed but otherwise unchanged.
  if (SchemeLength(ref) > 0) return std::string(ref);
  const std::size_t scheme = SchemeLength(base);
  // Without a scheme in the base there is nothing to resolve against, so the reference is returned
  // as is.
  if (scheme == 0) return std::string(ref);
  // A network-path reference keeps only the base's scheme.
  if (ref.starts_with("//")) return std::string(base.substr(0, scheme)) + std::string(ref);
  // Split the base into origin, path and the rest.
  std::size_t host_start = base.substr(scheme).starts_with("//") ? scheme + 2 : scheme;
  std::size_t path_start = base.find_first_of("/?#", host_start);
  if (path_start == std::string_view::npos) path_start = base.size();
  std::string origin(base.substr(0, path_start));
  std::string_view path = base.substr(path_start);
  std::size_t path_end = path.find_first_of("?#");
  std::string_view path_only = path.substr(0, path_end);
  // An empty reference gives the base without its fragment.
  if (ref.empty()) return std::string(base.substr(0, base.find('#')));
  if (ref.front() == '#') return origin + std::string(path.substr(0, path.find('#'))) + std::string(ref);
  // A query-only reference keeps the base path, or "/" when the base has none.
  if (ref.front() == '?') return origin + std::string(path_only.empty() ? "/" : path_only) + std::string(ref);
  std::size_t query = ref.find_first_of("?#");
  std::string_view ref_path = ref.substr(0, query);
  std::string_view ref_rest = query == std::string_view::npos ? std::string_view() : ref.substr(query);
  std::string joined;
  if (ref_path.starts_with('/')) {
    joined = std::string(ref_path);
  } else {
    std::size_t slash = path_only.rfind('/');
    // A relative path is joined to everything up to and including the base path's last slash:
    // "/a/b.html" and "../c" give "/a/../c", folded to "/c".
    joined = (slash == std::string_view::npos ? std::string("/") : std::string(path_only.substr(0, slash + 1))) +
             std::string(ref_path);
  }
  // The reference's query and fragment are appended unchanged after the folded path.
  return origin + NormalizePath(joined) + std::string(ref_rest);
}

}  // namespace brevlin::kit
