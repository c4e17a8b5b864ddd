#include "glyphmill/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace glyphmill {
namespace {

// What iconv_open returns on failure: a pointer made of -1, as iconv defines it.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// The bytes that Windows-1252 leaves unassigned; Windows maps each to the C1
// control of the same value, while glibc's table rejects them.
constexpr std::array<unsigned char, 5> kWindows1252Unassigned = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool IsWindows1252(std::string_view name) {
  std::string key;
  for (const char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return key == "WINDOWS1252" || key == "CP1252" || key == "MSANSI";
}

bool IsUnassignedIn1252(unsigned char byte) {
  return std::find(kWindows1252Unassigned.begin(), kWindows1252Unassigned.end(), byte) !=
         kWindows1252Unassigned.end();
}

iconv_t OpenConverter(const std::string& name, CodePageDirection direction) {
  return direction == CodePageDirection::kToCodePage ? iconv_open(name.c_str(), "UTF-8")
                                                     : iconv_open("UTF-8", name.c_str());
}

// Names longer than this are cut in messages: a name is echoed, and a
// mistyped argument may be a whole file.
constexpr std::size_t kShownNameBytes = 64;

// `name` as a message shows it: its first kShownNameBytes bytes (not cutting
// a UTF-8 character) and "..." after them, control bytes as \xNN.
//   "CP1252" -> CP1252    "a\tb" -> a\x09b    200 x "A" -> 64 x "A" then ...
std::string ShownName(std::string_view name) {
  std::size_t end = name.size();
  if (end > kShownNameBytes) {
    end = kShownNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  }
  std::string shown;
  for (const char c : name.substr(0, end)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  if (end < name.size()) shown += "...";
  return shown;
}

// iconv keeps only the letters, digits and a few marks of a name, and takes
// what is left empty as the locale's own charset: " " or "!" would name it.
bool HasLetterOrDigit(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

std::string ByteText(unsigned char byte) {
  char text[24];
  std::snprintf(text, sizeof text, "byte %u (0x%02X)", byte, byte);
  return text;
}

// The code point of the UTF-8 character at the start of `text`, or -1 when
// the text does not start with a valid one (a stray continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF, cut short).
long FirstCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return lead;
  // The sequence's length, the lead byte's bits and the smallest code point
  // that needs that length (below it the form is overlong).
  struct Form {
    unsigned char first_lead, last_lead, bits;
    std::size_t length;
    long smallest;
  };
  static constexpr Form kForms[] = {
      {0xC2, 0xDF, 0x1F, 2, 0x80}, {0xE0, 0xEF, 0x0F, 3, 0x800}, {0xF0, 0xF4, 0x07, 4, 0x10000}};
  const Form* form = nullptr;
  for (const Form& f : kForms) {
    if (lead >= f.first_lead && lead <= f.last_lead) form = &f;
  }
  if (form == nullptr) return -1;
  const std::size_t length = form->length;
  const long smallest = form->smallest;
  long code_point = lead & form->bits;
  if (text.size() < length) return -1;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    code_point = code_point << 6 | (next & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < smallest || code_point > 0x10FFFF || surrogate) return -1;
  return code_point;
}

std::string CharacterText(long code_point) {
  char text[32];
  std::snprintf(text, sizeof text, "character U+%04lX", code_point);
  return text;
}

// Names a converter for the message when it cannot be opened:
// "iconv from UTF-8 to CP1252".
std::string ConverterName(const std::string& name, CodePageDirection direction) {
  return direction == CodePageDirection::kToCodePage
             ? "iconv from UTF-8 to " + ShownName(name)
             : "iconv from " + ShownName(name) + " to UTF-8";
}

}  // namespace

struct CodePageStream::State {
  State(iconv_t converter, CodePageDirection way, std::string_view page)
      : cd(converter), direction(way), windows_1252(IsWindows1252(page)), name(ShownName(page)) {}
  ~State() { iconv_close(cd); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Converts what iconv rejected at `input[done]` when Windows-1252 assigns it
  // differently from glibc; advances `done` and returns true if so.
  bool TakeUnassigned(std::string_view input, std::size_t& done, std::string& out) const {
    if (!windows_1252) return false;
    const auto byte = static_cast<unsigned char>(input[done]);
    if (direction == CodePageDirection::kFromCodePage) {
      if (!IsUnassignedIn1252(byte)) return false;
      out += '\xC2';
      out += static_cast<char>(byte);
      done += 1;
      return true;
    }
    if (byte != 0xC2 || done + 1 >= input.size()) return false;
    const auto next = static_cast<unsigned char>(input[done + 1]);
    if (!IsUnassignedIn1252(next)) return false;
    out += static_cast<char>(next);
    done += 2;
    return true;
  }

  // Where the next sequence that TakeUnassigned converts starts, from `from`
  // on. iconv is handed the text up to there only: on each byte it rejects,
  // glibc converts again the thousands of characters it had read ahead.
  std::size_t NextUnassigned(std::string_view input, std::size_t from) const {
    if (!windows_1252) return input.size();
    for (std::size_t i = from; i < input.size(); ++i) {
      const auto byte = static_cast<unsigned char>(input[i]);
      if (direction == CodePageDirection::kFromCodePage
              ? IsUnassignedIn1252(byte)
              : byte == 0xC2 && i + 1 < input.size() &&
                    IsUnassignedIn1252(static_cast<unsigned char>(input[i + 1]))) {
        return i;
      }
    }
    return input.size();
  }

  std::string Rejection(std::string_view rest) const {
    const auto byte = static_cast<unsigned char>(rest[0]);
    if (direction == CodePageDirection::kFromCodePage) {
      return ByteText(byte) + " is not valid in " + name;
    }
    const long code_point = FirstCodePoint(rest);
    if (code_point < 0) return ByteText(byte) + " is not valid UTF-8";
    return CharacterText(code_point) + " cannot be written in " + name;
  }

  iconv_t cd;
  CodePageDirection direction;
  bool windows_1252;
  std::string name;          // as messages show it
  std::string pending;       // first bytes of a character that the last chunk cut
  std::uint64_t offset = 0;  // input offset of pending's first byte, or of the next chunk
};

CodePageStream::CodePageStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
CodePageStream::CodePageStream(CodePageStream&&) noexcept = default;
CodePageStream& CodePageStream::operator=(CodePageStream&&) noexcept = default;
CodePageStream::~CodePageStream() = default;

bool CodePageStream::Feed(std::string_view chunk, std::string& out, CodePageFailure& failure) {
  State& s = *state_;
  std::string joined;
  std::string_view input = chunk;
  if (!s.pending.empty()) {
    joined = s.pending;
    joined += chunk;
    input = joined;
    s.pending.clear();
  }
  // out's bytes from `used` on are room for iconv. The room grows only when it
  // runs short: zeroing it anew after each unassigned byte that iconv stops at
  // made a text full of them take quadratic time.
  std::size_t used = out.size();
  std::size_t done = 0;
  while (done < input.size()) {
    const std::size_t start = done;
    const std::size_t stop = s.NextUnassigned(input, done);
    char* in_p = const_cast<char*>(input.data() + done);
    std::size_t in_left = stop - done;
    const std::size_t room = in_left + in_left / 2 + 16;
    if (out.size() - used < room) out.resize(used + room);
    char* out_p = out.data() + used;
    std::size_t out_left = out.size() - used;
    const std::size_t result = iconv(s.cd, &in_p, &in_left, &out_p, &out_left);
    const int error_number = errno;
    used = out.size() - out_left;
    done = stop - in_left;
    if (result != kIconvFailed) {
      if (result != 0) {
        // iconv replaced something with an approximation; nothing may be altered.
        out.resize(used);
        failure = {s.offset + start, "some character here has no exact form in " + s.name};
        return false;
      }
      if (done == input.size()) break;
    } else if (error_number == E2BIG) {
      continue;
    } else if (error_number == EINVAL && stop == input.size()) {
      // The chunk ends inside a character; before a stop the text is broken.
      s.pending.assign(input.substr(done));
      break;
    }
    std::string taken;
    if ((result != kIconvFailed || error_number == EILSEQ) &&
        s.TakeUnassigned(input, done, taken)) {
      if (out.size() - used < taken.size()) out.resize(used + taken.size());
      out.replace(used, taken.size(), taken);
      used += taken.size();
      continue;
    }
    out.resize(used);
    failure = {s.offset + done, s.Rejection(input.substr(done))};
    return false;
  }
  out.resize(used);
  s.offset += input.size() - s.pending.size();
  return true;
}

bool CodePageStream::Finish(std::string& out, CodePageFailure& failure) {
  State& s = *state_;
  if (!s.pending.empty()) {
    const std::string what = ByteText(static_cast<unsigned char>(s.pending[0]));
    failure.offset = s.offset;
    failure.message =
        s.direction == CodePageDirection::kFromCodePage
            ? what + " starts a character of " + s.name + " that the text does not complete"
            : what + " starts a UTF-8 character that the text does not complete";
    return false;
  }
  // Stateful encodings may need a closing shift sequence.
  for (std::size_t room = 16;; room *= 2) {
    const std::size_t old_size = out.size();
    out.resize(old_size + room);
    char* out_p = out.data() + old_size;
    std::size_t out_left = room;
    const std::size_t result = iconv(s.cd, nullptr, nullptr, &out_p, &out_left);
    const int error_number = errno;
    out.resize(out.size() - out_left);
    if (result != kIconvFailed) return true;
    if (error_number != E2BIG) {
      failure = {s.offset, "the text cannot be ended in " + s.name};
      return false;
    }
  }
}

std::optional<CodePage> CodePage::Open(std::string_view name, std::string& error) {
  const std::string page(name);
  if (page.empty()) {
    error = "the code page name is empty";
    return std::nullopt;
  }
  if (!HasLetterOrDigit(page)) {
    error = "'" + ShownName(page) + "' is not a code page name: it has no letter or digit";
    return std::nullopt;
  }
  if (page.find('/') != std::string::npos) {
    error = "'" + ShownName(page) + "' is not a code page name";
    return std::nullopt;
  }
  for (const auto direction : {CodePageDirection::kToCodePage, CodePageDirection::kFromCodePage}) {
    const iconv_t cd = OpenConverter(page, direction);
    if (cd == kNoConverter) {
      // EINVAL is iconv's word for a conversion it does not know; anything
      // else (no memory, no file descriptor for its tables) is told as it is.
      error = errno == EINVAL
                  ? "unknown code page '" + ShownName(page) + "' (iconv --list shows the names)"
                  : ConverterName(page, direction) + ": " + std::strerror(errno);
      return std::nullopt;
    }
    iconv_close(cd);
  }
  return CodePage(page);
}

CodePageStream CodePage::Stream(CodePageDirection direction) const {
  const iconv_t cd = OpenConverter(name_, direction);
  if (cd == kNoConverter) {
    throw std::system_error(errno, std::generic_category(), ConverterName(name_, direction));
  }
  return CodePageStream(std::make_unique<CodePageStream::State>(cd, direction, name_));
}

bool CodePage::KeepsAscii() const {
  std::string ascii;
  for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
  std::string text;
  CodePageFailure failure;
  return ToText(ascii, text, failure) && text == ascii;
}

std::optional<CodePageStream> CodePage::StreamOrFailure(CodePageDirection direction,
                                                        CodePageFailure& failure) const {
  try {
    return Stream(direction);
  } catch (const std::system_error& e) {
    failure = {0, e.what()};
    return std::nullopt;
  }
}

bool CodePage::FromText(std::string_view utf8, std::string& bytes, CodePageFailure& failure) const {
  std::optional<CodePageStream> stream = StreamOrFailure(CodePageDirection::kToCodePage, failure);
  if (!stream) return false;
  std::string out;
  if (!stream->Feed(utf8, out, failure) || !stream->Finish(out, failure)) return false;
  bytes = std::move(out);
  return true;
}

bool CodePage::ToText(std::string_view bytes, std::string& utf8, CodePageFailure& failure) const {
  std::optional<CodePageStream> stream = StreamOrFailure(CodePageDirection::kFromCodePage, failure);
  if (!stream) return false;
  std::string text;
  if (!stream->Feed(bytes, text, failure) || !stream->Finish(text, failure)) return false;
  std::string again;
  if (!FromText(text, again, failure) || again != bytes) {
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), again.begin(), again.end());
    const auto at = static_cast<std::size_t>(differ.first - bytes.begin());
    failure.offset = std::min(at, bytes.empty() ? 0 : bytes.size() - 1);
    failure.message = ByteText(static_cast<unsigned char>(bytes[failure.offset])) +
                      " does not come back as itself through " + ShownName(name_) + " text";
    return false;
  }
  utf8 = std::move(text);
  return true;
}

}  // namespace glyphmill
