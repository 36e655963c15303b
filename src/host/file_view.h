// What an open DosFile can show in place of its own bytes: a file laid out differently
// (other chunks, another format) presented to its readers as the plain layout they know.
#pragma once
#include <cstddef>
#include <cstdint>

class FileView {
 public:
  virtual ~FileView() = default;
  // Reads up to count bytes of what the view shows, from position on; fewer only at its end
  // (or where the bytes behind it end early).
  virtual size_t ReadAt(uint64_t position, void* buffer, size_t count) = 0;
  // The length of what the view shows.
  virtual uint64_t Size() = 0;
};
