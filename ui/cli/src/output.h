#pragma once
// Where glyphmill-cli writes: standard output, a device or FIFO written
// directly, or a regular file replaced atomically through a temporary file in
// the same folder.

#include <optional>
#include <string>
#include <string_view>

namespace glyphmill::cli {

class Output {
 public:
  // Opens standard output when `path` is empty. On failure returns nothing
  // and sets `error` to a message naming the file.
  static std::optional<Output> Open(const std::optional<std::string>& path, std::string& error);

  Output(Output&& other) noexcept;
  Output& operator=(Output&&) = delete;
  ~Output();  // abandons the temporary file unless committed

  bool Write(std::string_view bytes, std::string& error);
  // Finishes the output: for a replaced file, renames the temporary over it.
  bool Commit(std::string& error);

 private:
  Output(int fd, std::string name, std::string temporary, std::string target);
  void Abandon() noexcept;

  int fd_ = -1;
  std::string name_;       // for messages
  std::string temporary_;  // empty unless writing through a temporary file
  std::string target_;     // what the temporary replaces
};

// Makes SIGINT, SIGTERM and SIGHUP remove a pending temporary file before the
// process dies (those the process started with ignored stay ignored), and
// lets SIGPIPE end the process (a pipe's reader that closed early is no error
// to report).
void InstallSignalHandling();

}  // namespace glyphmill::cli
