// Preloaded (LD_PRELOAD) into a glyphmill-cli under test to make system
// calls fail on demand; every other call is the real one.
//   GLYPHMILL_FAIL_FSYNC=file      fsync of a regular file fails with EIO
//   GLYPHMILL_FAIL_FSYNC=folder    fsync of a folder fails with EIO
//   GLYPHMILL_FAIL_ICONV_OPEN=N    the Nth iconv_open fails with EMFILE
#include <dlfcn.h>
#include <iconv.h>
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

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  static int calls = 0;
  const char* const failing = std::getenv("GLYPHMILL_FAIL_ICONV_OPEN");
  if (failing != nullptr && ++calls == std::atoi(failing)) {
    errno = EMFILE;
    return reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): iconv's failure
  }
  using IconvOpen = iconv_t (*)(const char*, const char*);
  static const auto real = reinterpret_cast<IconvOpen>(dlsym(RTLD_NEXT, "iconv_open"));
  return real(to, from);
}
