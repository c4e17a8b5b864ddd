#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "error_text.h"

namespace glyphmill::cli {
namespace {

// The temporary file a signal handler must remove; only async-signal-safe
// operations touch it there.
char g_pending_temporary[PATH_MAX + 32];
volatile std::sig_atomic_t g_has_pending_temporary = 0;

void SetPending(const std::string& path) {
  if (path.size() >= sizeof g_pending_temporary) return;
  std::memcpy(g_pending_temporary, path.c_str(), path.size() + 1);
  g_has_pending_temporary = 1;
}

void ClearPending() { g_has_pending_temporary = 0; }

extern "C" void RemovePendingAndDie(int signal_number) {
  if (g_has_pending_temporary) unlink(g_pending_temporary);
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a rename in the folder of `path` durable; false with errno set when
// it could not. A folder that cannot be synced (EINVAL: the file system keeps
// nothing to flush) is no failure.
bool SyncFolderOf(const std::string& path) {
  const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int error_number = errno;
  close(fd);
  errno = error_number;
  return synced;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

void InstallSignalHandling() {
  // A reader that goes away ends the run silently, as it ends cat, even when
  // the parent left SIGPIPE ignored or blocked: the status then shows the
  // signal, never success.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  // A signal that the parent left ignored stays ignored, as it does for cat:
  // under nohup, or a shell's trap '' INT, the run goes on to its end.
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    std::signal(s, RemovePendingAndDie);
  }
}

Output::Output(int fd, std::string name, std::string temporary, std::string target)
    : fd_(fd),
      name_(std::move(name)),
      temporary_(std::move(temporary)),
      target_(std::move(target)) {}

Output::Output(Output&& other) noexcept
    : fd_(other.fd_),
      name_(std::move(other.name_)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)) {
  other.fd_ = -1;
  other.temporary_.clear();
}

Output::~Output() { Abandon(); }

std::optional<Output> Output::Open(const std::optional<std::string>& path, std::string& error) {
  if (!path) return Output(STDOUT_FILENO, "standard output", {}, {});

  struct stat info {};
  const bool exists = stat(path->c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    error = Describe(*path, errno);
    return std::nullopt;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      error = Describe(*path, EISDIR);
      return std::nullopt;
    }
    // A device or FIFO: written directly, never replaced.
    const int fd = open(path->c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      error = Describe(*path, errno);
      return std::nullopt;
    }
    return Output(fd, *path, {}, {});
  }

  // A regular file, or a new one. Follow a symbolic link so that the link
  // itself stays and its target is replaced.
  // A file the user may not write stays as it is, although its folder would
  // let a rename replace it.
  if (exists && access(path->c_str(), W_OK) != 0) {
    error = Describe(*path, errno);
    return std::nullopt;
  }
  std::string target = *path;
  if (exists) {
    if (char* resolved = realpath(path->c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  std::string temporary = DirectoryOf(target) + "/." + BaseNameOf(target) + ".glyphmill-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Describe(*path, errno);
    return std::nullopt;
  }
  SetPending(temporary);
  const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (fchmod(fd, mode) != 0) {
    error = Describe(*path, errno);
    close(fd);
    unlink(temporary.c_str());
    ClearPending();
    return std::nullopt;
  }
  return Output(fd, *path, std::move(temporary), std::move(target));
}

bool Output::Write(std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = Describe(name_, errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool Output::Commit(std::string& error) {
  if (temporary_.empty()) {
    if (fd_ != STDOUT_FILENO && fd_ >= 0) {
      const int fd = fd_;
      fd_ = -1;
      if (close(fd) != 0) {
        error = Describe(name_, errno);
        return false;
      }
    }
    return true;
  }
  // The data reaches the disk before the rename, and the rename itself
  // after: otherwise a power loss soon after could leave the new name on an
  // empty or short file, or the old file back in place.
  const int fd = fd_;
  fd_ = -1;
  bool written = fsync(fd) == 0;
  int error_number = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error_number = errno;
  }
  if (!written) {
    error = Describe(name_, error_number);
    Abandon();
    return false;
  }
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = Describe(name_, errno);
    Abandon();
    return false;
  }
  temporary_.clear();
  ClearPending();
  if (!SyncFolderOf(target_)) {
    error = Describe(name_ + " is replaced, but its folder was not synced", errno);
    return false;
  }
  return true;
}

void Output::Abandon() noexcept {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
    ClearPending();
  }
}

}  // namespace glyphmill::cli
