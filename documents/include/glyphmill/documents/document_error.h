#pragma once
// The one error the document readers throw: a container whose bytes cannot
// be what they claim. The message says where and what, without the file's
// own name, which the caller puts in front:
//   "compound file: FAT chain of stream 'Macros/VBA/dir' loops at sector 7"
//   "ZIP entry 'word/vbaProject.bin' claims 4294967295 bytes (at most 268435456 are read)"

#include <stdexcept>
#include <string>

namespace glyphmill::documents {

class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace glyphmill::documents
