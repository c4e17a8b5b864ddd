// Runs one whole-buffer conversion of a file, so that an outside tool can
// read the peak memory of the call: glyphmill_memory_probe encode|decode|read FILE
// ("read" only loads the file, for the baseline).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: glyphmill_memory_probe encode|decode|read FILE\n";
    return 2;
  }
  const std::string_view mode = argv[1];
  std::ifstream file(argv[2], std::ios::binary | std::ios::ate);
  if (!file) {
    std::cerr << argv[2] << ": cannot open\n";
    return 1;
  }
  std::string input(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(input.data(), static_cast<std::streamsize>(input.size()));
  if (!file) {
    std::cerr << argv[2] << ": cannot read\n";
    return 1;
  }
  std::size_t output_size = 0;
  if (mode == "encode") {
    output_size = glyphmill::EncodeText(input).size();
  } else if (mode == "decode") {
    output_size = glyphmill::DecodeCodes(input).size();
  } else if (mode != "read") {
    std::cerr << "unknown mode " << mode << '\n';
    return 2;
  }
  std::cout << input.size() << ' ' << output_size << '\n';
  return 0;
}
