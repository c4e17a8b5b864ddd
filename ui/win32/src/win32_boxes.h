#pragma once
// BoxAccess over the dialog's two edit controls, in the ANSI code page.

#include <windows.h>

#include "glyphmill/box_commands.h"

namespace glyphmill::win32 {

class Win32Boxes : public BoxAccess {
 public:
  explicit Win32Boxes(HWND dialog) : dialog_(dialog) {}

  // A missing box reads as the empty text.
  bool ReadBox(Box box, std::string& bytes, std::string& error) override;
  // A missing box takes nothing and changes nothing.
  bool WriteBox(Box box, std::string_view bytes, std::string& error) override;

 private:
  HWND dialog_;
};

}  // namespace glyphmill::win32
