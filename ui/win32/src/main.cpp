// glyphmill.exe: the converter dialog as a whole process. It reads no
// argument, setting or file, and always ends with exit code 0.
#include <windows.h>

#include "converter_dialog.h"
#include "glyphmill/fpu_mode.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  glyphmill::SetConversionFpuMode();
  glyphmill::win32::RunConverterDialog(glyphmill::win32::BuildConverterDialog());
  ExitProcess(0);
}
