#pragma once
// A VBA module of about `size` bytes as macros that hide strings are written:
// Chr() chains among ordinary statements and comments, every line different.

#include <cstddef>
#include <string>

namespace glyphmill::documents::bench {

inline std::string BenchModule(std::size_t size) {
  std::string source = "Attribute VB_Name = \"NewMacros\"\r\n";
  for (std::size_t i = 0; source.size() < size; ++i) {
    const std::string n = std::to_string(i);
    source += "Sub Step" + n + "()\r\n";
    source += "    ' step " + n + " of the set-up\r\n";
    source += "    u" + n + " = Chr(104) & Chr(116) & Chr(" + std::to_string(100 + i % 20) +
              ") & \"p\" & Chr(58)\r\n";
    source += "    If Len(u" + n + ") > ";
    source += n;
    source += " Then Debug.Print \"row \" & ";
    source += n;
    source += "\r\n";
    source += "End Sub\r\n";
  }
  return source;
}

}  // namespace glyphmill::documents::bench
