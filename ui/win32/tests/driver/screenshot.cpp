/*
 * Copies a screen rectangle into a memory bitmap, reads it back as 24-bit rows and writes those
 * behind the two BMP headers. The rectangle is clamped to the screen before any GDI object exists,
 * and the objects are released before the row count is judged, so each early return leaves none
 * behind.
 */
#include "screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace glyphmill::win32::testing {

bool SaveScreenshot(RECT rect, const std::string& file_name, int margin) {
  const char* folder = std::getenv("GLYPHMILL_ARTIFACTS");
  if (folder == nullptr) return false;
  // Fails harmlessly when the folder exists; a folder that could not be made shows up as a failed
  // fopen below.
  CreateDirectoryA(folder, nullptr);
  rect.left = std::max(0L, rect.left - margin);
  rect.top = std::max(0L, rect.top - margin);
  rect.right = std::min(static_cast<LONG>(GetSystemMetrics(SM_CXSCREEN)), rect.right + margin);
  rect.bottom = std::min(static_cast<LONG>(GetSystemMetrics(SM_CYSCREEN)), rect.bottom + margin);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;

  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // GetDIBits needs a bitmap that is not selected into a device context.
  SelectObject(memory, old);

  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;  // bottom-up rows, as BMP files store them
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3
  // gives 16.
  const DWORD row_bytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(row_bytes) *
                                    static_cast<std::size_t>(height));
  const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                             reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (rows != height) return false;

  BITMAPFILEHEADER file_header{};
  file_header.bfType = 0x4D42;  // "BM"
  file_header.bfOffBits = sizeof file_header + sizeof header;
  file_header.bfSize = file_header.bfOffBits + static_cast<DWORD>(pixels.size());
  const std::string path = std::string(folder) + "\\" + file_name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(&file_header, sizeof file_header, 1, out) == 1 &&
                       std::fwrite(&header, sizeof header, 1, out) == 1 &&
                       std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  // fclose stands first so that the file is closed even after a failed write.
  return std::fclose(out) == 0 && written;
}

}  // namespace glyphmill::win32::testing
