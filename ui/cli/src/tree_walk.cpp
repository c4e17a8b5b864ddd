#include "tree_walk.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace glyphmill::cli {
namespace fs = std::filesystem;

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

TreeWalk::TreeWalk(std::vector<std::string> roots, WalkRules rules)
    : roots_(std::move(roots)), rules_(std::move(rules)) {}

std::optional<WalkItem> TreeWalk::Enter(const fs::path& path) {
  std::error_code error;
  Level level;
  if (rules_.follow) {
    level.canonical = fs::canonical(path, error);
    if (!error) {
      for (const Level& above : levels_) {
        if (above.canonical == level.canonical) {
          return WalkItem{path.string(), "a symbolic link back into its own path, not followed",
                          false};
        }
      }
    }
  }
  fs::directory_iterator it(path, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    // The kind the folder's listing gave, where it gave one: no call per
    // entry but for links.
    std::error_code kind_error;
    const bool link = entry.is_symlink(kind_error);
    bool folder = false;
    bool file = false;
    if (link) {
      const fs::file_status target = entry.status(kind_error);
      folder = fs::is_directory(target);
      // A dangling link is passed over as a link to a folder is, unless
      // links are followed: then opening it says what is wrong.
      file = fs::is_regular_file(target) || (rules_.follow && !fs::exists(target));
    } else {
      folder = entry.is_directory(kind_error);
      file = entry.is_regular_file(kind_error);
    }
    if (!folder && !file) continue;
    if (folder && link && !rules_.follow) continue;
    // The listing's path is the folder's, a separator and the name: the
    // name is its last part, taken without parsing the path again.
    const std::string& listed = entry.path().native();
    const std::size_t slash = listed.find_last_of(fs::path::preferred_separator);
    Entry e{listed, slash == std::string::npos ? 0 : slash + 1, folder};
    const auto matches = [&e](const std::vector<std::string>& globs) {
      return std::any_of(globs.begin(), globs.end(),
                         [&e](const std::string& glob) { return GlobMatch(glob, e.Name()); });
    };
    if (matches(rules_.excludes)) continue;
    if (!e.folder && !rules_.includes.empty() && !matches(rules_.includes)) continue;
    level.entries.push_back(std::move(e));
  }
  if (error) return WalkItem{path.string(), error.message(), true};
  std::sort(level.entries.begin(), level.entries.end(),
            [](const Entry& a, const Entry& b) { return a.Name() < b.Name(); });
  levels_.push_back(std::move(level));
  return std::nullopt;
}

std::optional<WalkItem> TreeWalk::Next() {
  for (;;) {
    if (levels_.empty()) {
      if (next_root_ >= roots_.size()) return std::nullopt;
      const std::string& root = roots_[next_root_++];
      std::error_code error;
      if (root == "-" || !fs::is_directory(root, error)) return WalkItem{root, {}, false};
      if (std::optional<WalkItem> message = Enter(root)) return message;
      continue;
    }
    Level& level = levels_.back();
    if (level.next >= level.entries.size()) {
      levels_.pop_back();
      continue;
    }
    Entry& entry = level.entries[level.next++];
    if (!entry.folder) return WalkItem{std::move(entry.path), {}, false};
    const fs::path path = std::move(entry.path);
    if (std::optional<WalkItem> message = Enter(path)) return message;
  }
}

}  // namespace glyphmill::cli
