#pragma once
// The files under folders, in an order that does not depend on the file
// system: each folder's entries in byte order of their names, a folder's
// files where the folder stands among them (as `find | LC_ALL=C sort` lists
// them when no name holds a byte below '/'). Each folder is opened relative
// to its parent's open descriptor and listed in one pass; the kind of an
// entry comes from the listing, with a call of its own only for a link (or
// a file system that does not give kinds).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphmill::cli {

// Whether `name` matches the shell pattern `glob`: * any run, ? one byte,
// [abc] [a-z] [!a-z] [^a-z] one byte of (or not of) a set, \x the byte x.
// Bytes, not characters; no special case for a leading dot.
//   GlobMatch("*.js", "a.min.js") -> true     GlobMatch("*.js", "a.json") -> false
//   GlobMatch("[!.]*", ".git")    -> false    GlobMatch("a?c", "abc")     -> true
bool GlobMatch(std::string_view glob, std::string_view name);

// Whether a file whose first bytes (up to 32 KiB) are `head` is binary, as
// grep -I judges: it holds a zero byte. A UTF-16 mark (FF FE, FE FF) makes it
// text, which the scan reads.
//   "ab\0c" -> true    "\xFF\xFE" "a\0" -> false    "caf\xC3\xA9" -> false
inline constexpr std::size_t kBinaryLook = std::size_t{32} * 1024;
bool LooksBinary(std::string_view head);

struct WalkRules {
  std::vector<std::string> includes;  // a walked file's name must match one, when any is given
  std::vector<std::string> excludes;  // no walked file or folder whose name matches one
  bool follow = false;                // symbolic links to folders are walked
};

// What the walk yields: a file to read, or a message about a place it could
// not walk (a folder that cannot be read, a link loop when following). A
// `failed` message makes the run fail; a note does not.
struct WalkItem {
  std::string path;
  std::string message;  // empty for a file
  bool failed = false;
  // A walked file is also `path` from `name_at` on in the folder open at
  // `folder` (for openat), until the walk's next step closes it; a root,
  // and a file in a folder the walk did not keep open, is AT_FDCWD (-100)
  // and its whole path.
  int folder = -100;
  std::size_t name_at = 0;
};

// Walks `roots` in their order, one item at a time, holding no more than the
// entries of the folders on the current path. A root that is a folder (or a
// link to one: named roots are always followed) is walked; any other root,
// "-" or a name that does not exist, is yielded as it is for the reader to
// open and report. Within a walk, symbolic links to files are yielded,
// links to folders and dangling links only with `follow`, other kinds
// (FIFOs, sockets, devices) never; the globs apply to walked entries, not to
// roots.
//   roots {"t"}, t/b.js t/a/x.py t/a.txt  -> t/a/x.py, t/a.txt, t/b.js
//   ("a" < "a.txt" < "b.js": a folder's name is compared as it is)
//
// Next writes the item into `item`, reusing the room its strings have: a
// caller that hands the same items back allocates nothing per file.
class TreeWalk {
 public:
  TreeWalk(std::vector<std::string> roots, WalkRules rules);
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;
  ~TreeWalk();  // closes the folders still open
  // False when the walk is over.
  bool Next(WalkItem& item);

 private:
  struct Entry {
    std::uint32_t at;    // its name in Level::names
    std::uint32_t size;  // the name's length, without the zero byte that ends it
    bool folder;
  };
  // Folders on the path held open, from the root down; below them each
  // is closed once it is listed.
  static constexpr std::size_t kOpenLevels = 16;
  struct Level {
    int fd = -1;         // the folder, open while it is on the path (or -1 below kOpenLevels)
    std::string prefix;  // the folder's path and a '/' (unless it ends with one)
    std::string names;   // the entries' names, each ended by a zero byte
    std::vector<Entry> entries;
    std::size_t next = 0;
    dev_t device = 0;  // with follow: to find a link back into the path
    ino_t inode = 0;
  };
  // Reads the folder `path` (`name` in the folder open at `at`) into a new
  // level; false, with the message in `item`, when it cannot.
  bool Enter(int at, const char* name, const std::string& path, WalkItem& item);
  void Leave();

  std::vector<std::string> roots_;
  std::size_t next_root_ = 0;
  WalkRules rules_;
  std::vector<Level> levels_;
  std::string path_;  // a folder's path on its way in
};

}  // namespace glyphmill::cli
