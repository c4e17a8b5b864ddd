// Preloaded (LD_PRELOAD) into a glyphmill-cli under test to make fsync fail
// with EIO: on regular files when GLYPHMILL_FAIL_FSYNC is "file", on folders
// when it is "folder". Every other fsync is the real one.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern "C" int fsync(int fd) {
  const char* const which = std::getenv("GLYPHMILL_FAIL_FSYNC");
  struct stat info {};
  if (which != nullptr && fstat(fd, &info) == 0 &&
      std::string_view(which) == (S_ISDIR(info.st_mode) ? "folder" : "file")) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}
