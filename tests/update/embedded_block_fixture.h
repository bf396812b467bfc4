// Embedded-file blocks built in memory for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/zlib_codec.h"
#include "update/embedded_file_record.h"

namespace brevlin::testing {

struct EmbeddedBlock {
  std::string bytes;

  // Appends a record; Size is the length of `data` unless `size` says otherwise.
  EmbeddedBlock& Add(EmbeddedFileRecord record, std::string_view data) {
    record.Size = static_cast<std::uint32_t>(data.size());
    const EmbeddedHeader header = PackEmbeddedHeader(record);
    bytes.append(reinterpret_cast<const char*>(header.data()), header.size());
    bytes.append(data);
    return *this;
  }
  EmbeddedBlock& AddZlib(EmbeddedFileRecord record, std::string_view plain) {
    const Bytes packed = ZlibCompress({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    record.ZLib = true;
    return Add(std::move(record), std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
  }
};

}  // namespace brevlin::testing
