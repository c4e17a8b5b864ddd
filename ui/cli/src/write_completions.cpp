// glyphmill_cli_completions DIR: writes glyphmill-cli's completion scripts for
// bash (DIR/glyphmill-cli), zsh (DIR/_glyphmill-cli) and fish
// (DIR/glyphmill-cli.fish). The build runs it; the scripts are installed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "completions.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "glyphmill_cli_completions: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int saved = errno;
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "glyphmill_cli_completions: %s: %s\n", path.c_str(),
                 std::strerror(written ? errno : saved));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glyphmill_cli_completions DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = WriteFile(dir + "/glyphmill-cli", glyphmill::cli::BashCompletion()) &&
                  WriteFile(dir + "/_glyphmill-cli", glyphmill::cli::ZshCompletion()) &&
                  WriteFile(dir + "/glyphmill-cli.fish", glyphmill::cli::FishCompletion());
  return ok ? 0 : 1;
}
