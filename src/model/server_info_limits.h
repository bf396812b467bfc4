// How much a server-information text or a security file may hold. A large deployment
// publishes a few hundred servers and update files; these bounds are far above that and
// keep a broken or hostile text (a few hundred KB of zlib can inflate to millions of
// elements) from costing the launcher more than a few tens of megabytes. Beyond any
// of them the text is refused as a whole.
#pragma once

#include <cstddef>

namespace brevlin {

// Items of one collection (servers, update files, protected files).
inline constexpr std::size_t kMaxCollectionItems = 10'000;

// Markup characters ("<" of a tag, comment or CDATA section; "=" of an attribute) of
// the XML document, counted before its tree is built: each one can cost a node of the
// tree. Three full collections of items with a dozen elements each stay below it.
inline constexpr std::size_t kMaxDocumentMarkup = 1'000'000;

// Bytes of the XML document once inflated (a server-information document or a security
// file): three full collections of items of a few hundred bytes each stay below it.
inline constexpr std::size_t kMaxServerInfoDocument = 16u << 20;

}  // namespace brevlin
