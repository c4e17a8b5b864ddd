#include "tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace glyphmill::cli {

bool GlobMatch(std::string_view glob, std::string_view name) {
  // The last * seen and where in `name` its run ends now: on a mismatch the
  // run grows by one byte and the match goes on from there, so each * only
  // moves forward and the time stays within glob.size() * name.size().
  std::size_t g = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  // Whether the byte `c` matches the element at g; `next` is set past it.
  const auto one = [&glob](std::size_t at, char c, std::size_t& next) {
    if (glob[at] == '?') {
      next = at + 1;
      return true;
    }
    if (glob[at] == '\\' && at + 1 < glob.size()) {
      next = at + 2;
      return glob[at + 1] == c;
    }
    if (glob[at] == '[') {
      std::size_t k = at + 1;
      const bool negated = k < glob.size() && (glob[k] == '!' || glob[k] == '^');
      if (negated) ++k;
      bool in = false;
      bool first = true;
      for (; k < glob.size() && (first || glob[k] != ']'); first = false) {
        const auto low = static_cast<unsigned char>(glob[k]);
        auto high = low;
        if (k + 2 < glob.size() && glob[k + 1] == '-' && glob[k + 2] != ']') {
          high = static_cast<unsigned char>(glob[k + 2]);
          k += 3;
        } else {
          ++k;
        }
        const auto b = static_cast<unsigned char>(c);
        in = in || (b >= low && b <= high);
      }
      if (k < glob.size()) {
        next = k + 1;
        return in != negated;
      }
      // No closing bracket: the [ is a byte like any other.
    }
    next = at + 1;
    return glob[at] == c;
  };
  while (n < name.size()) {
    std::size_t next = 0;
    if (g < glob.size() && glob[g] == '*') {
      star = g++;
      star_name = n;
    } else if (g < glob.size() && one(g, name[n], next)) {
      g = next;
      ++n;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

bool LooksBinary(std::string_view head) {
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return false;
  return head.substr(0, kBinaryLook).find('\0') != std::string_view::npos;
}

namespace {

// The kinds a listing gives (dirent's d_type) that the walk tells apart.
enum class Kind { kFolder, kFile, kLink, kOther, kUnknown };

// Calls `take(name, kind)` for each entry of the folder open at `fd` but .
// and ..; false with errno set when the listing failed.
template <typename Take>
bool ListFolder(int fd, const Take& take) {
  const auto kind_of = [](unsigned char type) {
    switch (type) {
      case DT_DIR:
        return Kind::kFolder;
      case DT_REG:
        return Kind::kFile;
      case DT_LNK:
        return Kind::kLink;
      case DT_UNKNOWN:
        return Kind::kUnknown;
      default:
        return Kind::kOther;
    }
  };
  const auto dots = [](const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
  };
#if defined(__linux__)
  // getdents64 straight into a buffer: no DIR stream, whose opening looks
  // at the descriptor again (fstat, fcntl) for each folder.
  alignas(dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (!dots(entry->d_name)) take(entry->d_name, kind_of(entry->d_type));
    }
  }
#else
  const int own = dup(fd);
  DIR* const folder = own < 0 ? nullptr : fdopendir(own);
  if (folder == nullptr) {
    if (own >= 0) close(own);
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    if (!dots(entry->d_name)) take(entry->d_name, kind_of(entry->d_type));
    errno = 0;
  }
  const int error_number = errno;
  closedir(folder);
  errno = error_number;
  return error_number == 0;
#endif
}

}  // namespace

static_assert(AT_FDCWD == -100, "WalkItem::folder's default is AT_FDCWD");

TreeWalk::TreeWalk(std::vector<std::string> roots, WalkRules rules)
    : roots_(std::move(roots)), rules_(std::move(rules)) {}

TreeWalk::~TreeWalk() {
  while (!levels_.empty()) Leave();
}

void TreeWalk::Leave() {
  if (levels_.back().fd >= 0) close(levels_.back().fd);
  levels_.pop_back();
}

namespace {

// `item` as a message about `path`.
void SetMessage(WalkItem& item, const std::string& path, const char* message, bool failed) {
  item.path.assign(path);
  item.message.assign(message);
  item.failed = failed;
  item.folder = AT_FDCWD;
  item.name_at = 0;
}

}  // namespace

bool TreeWalk::Enter(int at, const char* name, const std::string& path, WalkItem& item) {
  Level level;
  level.fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (level.fd < 0) {
    SetMessage(item, path, std::strerror(errno), true);
    return false;
  }
  if (rules_.follow) {
    struct stat info {};
    if (fstat(level.fd, &info) == 0) {
      level.device = info.st_dev;
      level.inode = info.st_ino;
      for (const Level& above : levels_) {
        if (above.device == level.device && above.inode == level.inode) {
          close(level.fd);
          SetMessage(item, path, "a symbolic link back into its own path, not followed", false);
          return false;
        }
      }
    }
  }
  // The items' paths: the folder's, a separator unless it ends with one (a
  // root "t/" lists "t/a"), and the name.
  level.prefix = path;
  if (level.prefix.empty() || level.prefix.back() != '/') level.prefix += '/';
  const auto matches = [](const std::vector<std::string>& globs, std::string_view entry_name) {
    return std::any_of(globs.begin(), globs.end(), [entry_name](const std::string& glob) {
      return GlobMatch(glob, entry_name);
    });
  };
  const bool listed = ListFolder(level.fd, [&](const char* entry_name, Kind kind) {
    // The kind the folder's listing gave, where it gave one: no call per
    // entry but for links.
    bool link = kind == Kind::kLink;
    struct stat info {};
    if (kind == Kind::kUnknown) {
      if (fstatat(level.fd, entry_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
      link = S_ISLNK(info.st_mode);
      kind = S_ISDIR(info.st_mode) ? Kind::kFolder : S_ISREG(info.st_mode) ? Kind::kFile : kind;
    }
    bool folder = kind == Kind::kFolder;
    bool file = kind == Kind::kFile;
    if (link) {
      // A dangling link is passed over as a link to a folder is, unless
      // links are followed: then opening it says what is wrong.
      const bool target = fstatat(level.fd, entry_name, &info, 0) == 0;
      folder = target && S_ISDIR(info.st_mode);
      file = target ? S_ISREG(info.st_mode) : rules_.follow;
    }
    if (!folder && !file) return;
    if (folder && link && !rules_.follow) return;
    const std::string_view entry = entry_name;
    if (matches(rules_.excludes, entry)) return;
    if (!folder && !rules_.includes.empty() && !matches(rules_.includes, entry)) return;
    level.entries.push_back({static_cast<std::uint32_t>(level.names.size()),
                             static_cast<std::uint32_t>(entry.size()), folder});
    level.names.append(entry);
    level.names += '\0';
  });
  if (!listed) {
    const int error_number = errno;
    close(level.fd);
    SetMessage(item, path, std::strerror(error_number), true);
    return false;
  }
  // Deep down, a folder is closed once listed and what is in it opened by
  // its path, so that a deep tree holds no more than kOpenLevels open.
  if (levels_.size() >= kOpenLevels) {
    close(level.fd);
    level.fd = -1;
  }
  const std::string_view names = level.names;
  std::sort(level.entries.begin(), level.entries.end(), [names](const Entry& a, const Entry& b) {
    return names.substr(a.at, a.size) < names.substr(b.at, b.size);
  });
  levels_.push_back(std::move(level));
  return true;
}

bool TreeWalk::Next(WalkItem& item) {
  for (;;) {
    if (levels_.empty()) {
      if (next_root_ >= roots_.size()) return false;
      const std::string& root = roots_[next_root_++];
      struct stat info {};
      if (root == "-" || stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetMessage(item, root, "", false);
        return true;
      }
      if (!Enter(AT_FDCWD, root.c_str(), root, item)) return true;
      continue;
    }
    Level& level = levels_.back();
    if (level.next >= level.entries.size()) {
      Leave();
      continue;
    }
    const Entry& entry = level.entries[level.next++];
    const char* name = level.names.data() + entry.at;
    if (!entry.folder) {
      item.path.assign(level.prefix).append(name, entry.size);
      item.message.clear();
      item.failed = false;
      item.folder = level.fd >= 0 ? level.fd : AT_FDCWD;
      item.name_at = level.fd >= 0 ? level.prefix.size() : 0;
      return true;
    }
    path_.assign(level.prefix).append(name, entry.size);
    const bool open = level.fd >= 0;
    if (!Enter(open ? level.fd : AT_FDCWD, open ? name : path_.c_str(), path_, item)) return true;
  }
}

}  // namespace glyphmill::cli
