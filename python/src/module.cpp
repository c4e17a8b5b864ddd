// glyphmill._glyphmill: the conversion core, the notation library, the decode
// report and the code pages as a Python module. The binding only turns
// Python objects into byte views and results back into Python objects, and
// the library's refusals into Python exceptions; every conversion is the
// libraries' own, composed as glyphmill-cli composes them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docstrings.h"
#include "glyphmill/code_page.h"
#include "glyphmill/conversion.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/decode_report.h"
#include "glyphmill/encode_text.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/notation.h"
#include "glyphmill/notations/scan.h"
#include "glyphmill/notations/source_text.h"
#include "glyphmill/text_place.h"

namespace {

namespace py = pybind11;
namespace gn = glyphmill::notations;
namespace conversion = glyphmill::conversion;
using glyphmill::CodePage;
using glyphmill::CodePageDirection;
using glyphmill::TextPlace;
using namespace glyphmill::python;  // the docstrings

// Inputs from this size convert with the GIL released; below it, releasing
// and taking it back costs more than the conversion.
constexpr std::size_t kReleaseBytes = std::size_t{64} << 10;
// Whole inputs go through the source text reader in pieces of this size, so
// that it never holds a second copy of a big input.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// Whole inputs convert in pieces of this size, each result piece kept in
// the cache, and the result is written once into its Python object.
constexpr std::size_t kConvertBytes = std::size_t{256} << 10;
// Decode notes shown in full by the report's lines; the rest are counted.
constexpr std::size_t kShownNotes = 3;

// glyphmill.NotationError, made when the module is imported.
PyObject* notation_error_class = nullptr;

// Runs `work` without the GIL when `size` is big enough to be worth it. The
// work must touch no Python object; the byte views it reads stay valid
// because their owners are held by the caller.
template <class Work>
auto RunConversion(std::size_t size, Work&& work) {
  if (size < kReleaseBytes) return work();
  py::gil_scoped_release release;
  return work();
}

// The bytes of an argument, without copying: a str's UTF-8 (which CPython
// keeps with the string), or the memory of any object with the buffer
// protocol (bytes, bytearray, memoryview, mmap, array). A bytearray cannot
// be resized while its buffer is held.
class InputBytes {
 public:
  InputBytes(py::handle object, const char* what) {
    if (PyUnicode_Check(object.ptr())) {
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(object.ptr(), &size);
      if (data == nullptr) throw py::error_already_set();  // a lone surrogate
      view_ = std::string_view(data, static_cast<std::size_t>(size));
      text_ = true;
      return;
    }
    if (PyObject_GetBuffer(object.ptr(), &buffer_, PyBUF_SIMPLE) != 0) {
      PyErr_Clear();
      throw py::type_error(std::string(what) + " must be str or a bytes-like object, not " +
                           Py_TYPE(object.ptr())->tp_name);
    }
    held_ = true;
    view_ = std::string_view(static_cast<const char*>(buffer_.buf),
                             static_cast<std::size_t>(buffer_.len));
  }
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  ~InputBytes() {
    if (held_) PyBuffer_Release(&buffer_);
  }

  std::string_view View() const { return view_; }
  bool IsText() const { return text_; }

 private:
  Py_buffer buffer_{};
  bool held_ = false;
  bool text_ = false;
  std::string_view view_;
};

// Characters of UTF-8 `text` before byte `offset`: where Python's str
// indexes put that byte.
std::size_t CharactersBefore(std::string_view text, std::size_t offset) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

py::str Utf8ToStr(std::string_view utf8) {
  PyObject* text =
      PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

py::bytes ToBytes(std::string_view bytes) { return {bytes.data(), bytes.size()}; }

// Asks the kernel to back the 2 MiB pages inside a big buffer that nothing
// has touched with huge pages: its first writing then takes one page fault
// per 2 MiB rather than per 4 KiB, which is most of what writing a fresh
// notation of tens of MB costs. Only a hint: where it is refused, nothing
// changes.
void PreferHugePages(char* data, std::size_t size) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (size < 2 * kHugePage) return;
  const std::size_t skip =
      (kHugePage - reinterpret_cast<std::uintptr_t>(data) % kHugePage) % kHugePage;
  const std::size_t length = (size - skip) / kHugePage * kHugePage;
  static_cast<void>(madvise(data + skip, length, MADV_HUGEPAGE));
}

// The pieces of a result joined once into a new bytes, or str: notation is
// ASCII (a literal's text aside), which goes straight into a str of one
// byte per character.
py::object JoinPieces(std::vector<std::string>& pieces, bool as_str) {
  std::size_t total = 0;
  unsigned char any = 0;
  for (const std::string& piece : pieces) total += piece.size();
  if (as_str) {
    RunConversion(total, [&] {
      for (const std::string& piece : pieces) {
        for (const char c : piece)
          any = static_cast<unsigned char>(any | static_cast<unsigned char>(c));
      }
    });
    if (any >= 0x80) {
      std::string joined;
      joined.reserve(total);
      for (const std::string& piece : pieces) joined += piece;
      return Utf8ToStr(joined);
    }
  }
  PyObject* result = as_str ? PyUnicode_New(static_cast<Py_ssize_t>(total), 127)
                            : PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(total));
  if (result == nullptr) throw py::error_already_set();
  py::object owned = py::reinterpret_steal<py::object>(result);
  char* out =
      as_str ? reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(result)) : PyBytes_AS_STRING(result);
  PreferHugePages(out, total);
  // Nothing else sees the new object yet: it may be filled without the GIL.
  RunConversion(total, [&] {
    // Each piece is given back once copied, so that the result's memory
    // grows as the pieces' shrinks.
    for (std::string& piece : pieces) {
      out = std::copy(piece.begin(), piece.end(), out);
      std::string().swap(piece);
    }
  });
  return owned;
}

// The plan of a decode of what a `notation=` argument names, "auto" too;
// ValueError for any other name.
conversion::DecodePlan DecodePlanArgument(const std::string& name) {
  std::string error;
  const std::optional<conversion::DecodePlan> plan = conversion::PlanDecode(name, error);
  if (!plan) throw py::value_error(error);
  return *plan;
}

// A `codepage=` argument: LookupError, as codecs.lookup raises it, for a
// name iconv does not know.
std::optional<CodePage> CodePageArgument(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  std::string error;
  std::optional<CodePage> page = CodePage::Open(*name, error);
  if (!page) {
    PyErr_SetString(PyExc_LookupError, error.c_str());
    throw py::error_already_set();
  }
  return page;
}

// Raises glyphmill.NotationError: str() is "line 1, column 6: read as vb:
// \"x\" is a variable: only constant codes can be read", and the place and reason are attributes.
[[noreturn]] void RaiseNotationError(const std::string& message, TextPlace place,
                                     std::optional<std::size_t> offset, const std::string& reason,
                                     std::optional<gn::NotationId> notation) {
  py::object error = py::reinterpret_borrow<py::object>(notation_error_class)(message);
  error.attr("line") = place.line;
  error.attr("column") = place.column;
  error.attr("offset") = offset ? py::cast(*offset) : py::none();
  error.attr("reason") = reason;
  error.attr("notation") =
      notation ? py::cast(std::string(gn::NotationName(*notation))) : py::object(py::none());
  PyErr_SetObject(notation_error_class, error.ptr());
  throw py::error_already_set();
}

// Raises Python's own UnicodeEncodeError or UnicodeDecodeError, as a codec
// does, with the code page's name as the encoding, plus `line` and `column`
// where they are known.
[[noreturn]] void RaiseUnicodeError(PyObject* type, const std::string& encoding,
                                    const py::object& object, std::size_t start, std::size_t end,
                                    const std::string& reason,
                                    std::optional<TextPlace> place = std::nullopt) {
  py::object error = py::reinterpret_borrow<py::object>(type)(encoding, object, start, end, reason);
  if (place) {
    error.attr("line") = place->line;
    error.attr("column") = place->column;
  }
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

// A refusal of UTF-8 text on its way into a code page, at byte `offset` of
// `text` (the input, or all the text of a stream's feeds so far when
// `before` counts them). Bytes that are not UTF-8 get Python's own
// UnicodeDecodeError from its UTF-8 codec; a character the code page cannot
// hold a UnicodeEncodeError over the text as a str.
[[noreturn]] void RaiseTextRefusal(const std::string& encoding, std::string_view text,
                                   std::size_t offset, const std::string& reason, TextPlace place) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
  if (decoded == nullptr) throw py::error_already_set();
  const py::object str = py::reinterpret_steal<py::object>(decoded);
  const std::size_t at = CharactersBefore(text, offset);
  RaiseUnicodeError(PyExc_UnicodeEncodeError, encoding, str, at, at + 1, reason, place);
}

// The text side of a conversion through a code page, as glyphmill-cli's
// --codepage does it: a stream in one direction, and the place of each byte
// of the UTF-8 side for refusals.
class TextCodePage {
 public:
  TextCodePage(const CodePage& page, conversion::TextStream stream)
      : name_(page.Name()), stream_(std::move(stream)), direction_(stream_.Direction()) {}

  // Converts `in`, appending to `out`; false with the refusal kept for
  // Raise when a character or byte does not convert or come back.
  bool Feed(std::string_view in, std::string& out) {
    Keep(in);
    if (!stream_.Feed(in, out, failure_)) return false;
    fed_ += in.size();
    return true;
  }
  bool Finish(std::string& out) { return stream_.Finish(out, failure_); }

  // Raises the refusal that a Feed or Finish returned false for. `decoded`
  // is what the latest Feed took from the code page's side, and
  // `decoded_start` the offset of its first byte in the stream: with the
  // few bytes before it, UnicodeDecodeError's object.
  [[noreturn]] void Raise(std::string_view decoded, std::uint64_t decoded_start) const {
    if (direction_ == CodePageDirection::kFromCodePage) {
      const std::string bytes = tail_before_ + std::string(decoded);
      const std::uint64_t bytes_start = decoded_start - tail_before_.size();
      const auto at = static_cast<std::size_t>(failure_.offset - bytes_start);
      RaiseUnicodeError(PyExc_UnicodeDecodeError, name_, ToBytes(bytes), at,
                        std::min(at + 1, bytes.size()), failure_.message);
    }
    if (failure_.written) {
      RaiseUnicodeError(PyExc_UnicodeEncodeError, name_, Utf8ToStr(last_), 0,
                        CharactersBefore(last_, last_.size()), failure_.message);
    }
    const auto at = static_cast<std::size_t>(failure_.offset - last_start_);
    RaiseTextRefusal(name_, last_, at, failure_.message, Place(at));
  }

 private:
  // Code page bytes that a character of the pieces before may have begun,
  // kept for the object of a UnicodeDecodeError that a later piece causes.
  static constexpr std::size_t kKeptBytes = 8;

  // The text side's last piece, for the message, from the start of a
  // character that the pieces before cut short; places count over the
  // whole characters before it.
  void Keep(std::string_view in) {
    if (direction_ == CodePageDirection::kFromCodePage) {
      tail_before_ = tail_;
      tail_ = tail_before_ + std::string(in.substr(in.size() - std::min(in.size(), kKeptBytes)));
      tail_.erase(0, tail_.size() - std::min(tail_.size(), kKeptBytes));
      return;
    }
    counter_.Advance(std::string_view(last_).substr(0, last_.size() - pending_));
    const std::string carried = last_.substr(last_.size() - pending_);
    last_start_ = fed_ - carried.size();
    last_ = carried;
    last_.append(in);
    pending_ = UnfinishedCharacter(last_);
  }
  // The bytes at the end of `text` that start a UTF-8 character and do not
  // finish it.
  static std::size_t UnfinishedCharacter(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const auto byte = static_cast<unsigned char>(text[text.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? back : 0;
    }
    return 0;
  }
  TextPlace Place(std::size_t at) const { return counter_.PlaceIn(last_, at); }

  std::string name_;
  conversion::TextStream stream_;
  CodePageDirection direction_;
  conversion::TextFailure failure_;
  std::uint64_t fed_ = 0;
  std::string last_;
  std::size_t pending_ = 0;  // bytes at the end of last_ that the next piece finishes
  std::string tail_;         // the last code page bytes fed
  std::string tail_before_;  // those before the latest piece
  std::uint64_t last_start_ = 0;
  glyphmill::PlaceCounter counter_;
};

// ----- encode -----

// The plan of an encode (the core's own chr$ or the notation library, as
// glyphmill-cli runs it) and its code page.
struct EncodeSettings : conversion::EncodePlan {
  std::optional<CodePage> page;
};

EncodeSettings EncodeArguments(const std::string& notation, const std::optional<std::string>& unit,
                               bool literals, std::optional<std::size_t> width,
                               const std::optional<std::string>& codepage) {
  std::string error;
  const std::optional<gn::NotationId> id = conversion::EncodeNotationNamed(notation, error);
  if (!id) throw py::value_error(error);
  std::optional<gn::Unit> unit_id;
  if (!conversion::UnitNamed(unit, unit_id, error)) throw py::value_error(error);
  if (width && *width == 0) throw py::value_error("width must be at least 1, or None");
  const std::optional<conversion::EncodePlan> plan =
      conversion::PlanEncode(*id, unit_id, literals, width, error);
  if (!plan) throw py::value_error(error);
  return {*plan, CodePageArgument(codepage)};
}

// The code page stream an encode's text side passes through, if any
// (conversion::EncodeTextStream); a character notation reads a str as it
// is.
std::optional<TextCodePage> EncodeTextSide(const EncodeSettings& settings, bool str_input) {
  if (!settings.page) return std::nullopt;
  if (str_input && !conversion::CountsBytes(settings.options.notation, settings.options.unit)) {
    return std::nullopt;
  }
  return TextCodePage(*settings.page, conversion::EncodeTextStream(*settings.page, settings));
}

// Raises what the encoder refused, as glyphmill-cli says it; the offset is
// in the input's own units (characters of a str).
[[noreturn]] void RaiseEncodeError(const gn::EncodeError& e, const EncodeSettings& settings,
                                   std::size_t offset) {
  const std::string reason = conversion::EncodeRefusalReason(
      e, settings.options.notation, settings.page.has_value(), "codepage=");
  RaiseNotationError(DescribePlace(e.Place()) + ": " + reason, e.Place(), offset, reason,
                     settings.options.notation);
}

// The chr$ notation of bytes, written straight into a new str: the core
// knows its exact length, and its characters are ASCII.
py::str EncodeCoreDirectly(std::string_view bytes) {
  const std::size_t length =
      RunConversion(bytes.size(), [&] { return glyphmill::EncodedLength(bytes); });
  PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(length), 127);
  if (text == nullptr) throw py::error_already_set();
  py::str result = py::reinterpret_steal<py::str>(text);
  char* out = reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(text));
  PreferHugePages(out, length);
  RunConversion(bytes.size(), [&] {
    glyphmill::TextEncoder encoder;
    encoder.Finish(encoder.Feed(bytes, out));
  });
  return result;
}

py::str Encode(const py::object& data, const std::string& notation,
               const std::optional<std::string>& unit, bool literals,
               std::optional<std::size_t> width, const std::optional<std::string>& codepage) {
  const EncodeSettings settings = EncodeArguments(notation, unit, literals, width, codepage);
  const InputBytes input(data, "data");
  std::optional<TextCodePage> side = EncodeTextSide(settings, input.IsText());
  if (settings.core && !side) return EncodeCoreDirectly(input.View());
  std::string converted;
  if (side) {
    const bool ok = RunConversion(input.View().size(), [&] {
      return side->Feed(input.View(), converted) && side->Finish(converted);
    });
    if (!ok) side->Raise(input.View(), 0);
  }
  const std::string_view text = side ? std::string_view(converted) : input.View();
  if (!side) {
    // The notation's plain form of bytes (or of ASCII text): its exact
    // length first, then written straight into the new str.
    gn::Encoder whole(settings.options);
    const std::optional<std::size_t> length =
        RunConversion(text.size(), [&] { return whole.WholeLength(text); });
    if (length) {
      PyObject* result = PyUnicode_New(static_cast<Py_ssize_t>(*length), 127);
      if (result == nullptr) throw py::error_already_set();
      py::str owned = py::reinterpret_steal<py::str>(result);
      char* out = reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(result));
      PreferHugePages(out, *length);
      RunConversion(text.size(), [&] { whole.WriteWhole(text, out); });
      return owned;
    }
  }
  std::vector<std::string> pieces;
  try {
    RunConversion(text.size(), [&] {
      gn::Encoder encoder(settings.options);
      for (std::size_t at = 0; at < text.size(); at += kConvertBytes) {
        encoder.Feed(text.substr(at, kConvertBytes), pieces.emplace_back());
      }
      encoder.Finish(pieces.emplace_back());
    });
  } catch (const gn::EncodeError& e) {
    RaiseEncodeError(e, settings, input.IsText() ? CharactersBefore(text, e.Offset()) : e.Offset());
  }
  return JoinPieces(pieces, true);
}

// encode in pieces: each feed returns the notation of what it completes.
class Encoder {
 public:
  Encoder(const std::string& notation, const std::optional<std::string>& unit, bool literals,
          std::optional<std::size_t> width, const std::optional<std::string>& codepage)
      : settings_(EncodeArguments(notation, unit, literals, width, codepage)),
        encoder_(settings_.options) {}

  py::str Feed(const py::object& data) {
    const std::unique_lock<std::mutex> lock = Lock();
    const InputBytes input(data, "data");
    if (!kind_) {
      kind_ = input.IsText();
      side_ = EncodeTextSide(settings_, input.IsText());
    } else if (*kind_ != input.IsText()) {
      throw py::type_error("an Encoder takes either str or bytes-like pieces, not both");
    }
    std::string out;
    Convert(input.View(), false, out);
    bytes_before_ += input.View().size();
    if (input.IsText()) {
      characters_before_ += static_cast<std::size_t>(PyUnicode_GetLength(data.ptr()));
    }
    return Utf8ToStr(out);
  }

  py::str Finish() {
    const std::unique_lock<std::mutex> lock = Lock();
    std::string out;
    Convert({}, true, out);
    finished_ = true;
    return Utf8ToStr(out);
  }

 private:
  std::unique_lock<std::mutex> Lock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) throw py::value_error("the Encoder is in use by another thread");
    if (finished_) throw py::value_error("the Encoder is finished");
    return lock;
  }

  void Convert(std::string_view chunk, bool final, std::string& out) {
    std::string converted;
    bool ok = true;
    try {
      RunConversion(chunk.size(), [&] {
        std::string_view text = chunk;
        if (side_) {
          ok = side_->Feed(chunk, converted) && (!final || side_->Finish(converted));
          if (!ok) return;
          text = converted;
        }
        encoder_.Feed(text, out);
        if (final) encoder_.Finish(out);
      });
    } catch (const gn::EncodeError& e) {
      finished_ = true;  // what follows a refusal has no notation to go on
      std::size_t offset = e.Offset();
      if (kind_ && *kind_ && offset >= bytes_before_) {
        offset = characters_before_ + CharactersBefore(chunk, offset - bytes_before_);
      }
      RaiseEncodeError(e, settings_, offset);
    }
    if (!ok) {
      finished_ = true;
      side_->Raise(chunk, bytes_before_);
    }
  }

  EncodeSettings settings_;
  gn::Encoder encoder_;
  std::optional<TextCodePage> side_;
  std::optional<bool> kind_;  // the pieces are str (true) or bytes-like
  std::size_t bytes_before_ = 0;
  std::size_t characters_before_ = 0;
  bool finished_ = false;
  std::mutex mutex_;
};

// ----- decode -----

// What a decode returns: bytes for a byte notation and a character
// notation's text through a code page; str for a character notation and
// bytes through a code page.
py::object DecodedResult(std::string_view out, bool as_str) {
  if (as_str) return Utf8ToStr(out);
  return ToBytes(out);
}

// The code page stream of a decode's text side once the notation is known.
std::optional<TextCodePage> DecodeTextSide(const std::optional<CodePage>& page, gn::NotationId id) {
  if (!page) return std::nullopt;
  return TextCodePage(*page, conversion::DecodeTextStream(*page, id));
}

bool ResultIsStr(const std::optional<CodePage>& page, gn::NotationId id) {
  return conversion::CountsBytes(id, std::nullopt) == page.has_value();
}

// A streaming decode as glyphmill-cli runs one: the reading that the plan
// says (conversion::DecodeReader); the decoded side then passes through the
// code page in the direction of the notation's unit.
class DecodeRun {
 public:
  DecodeRun(const conversion::DecodePlan& plan, std::optional<CodePage> page)
      : named_id_(plan.notation), page_(std::move(page)), reader_(plan) {
    if (named_id_) side_ = DecodeTextSide(page_, *named_id_);
  }

  // The notation read in, once known.
  std::optional<gn::NotationId> Notation() const { return reader_.Notation(); }

  // Converts without touching Python; false with a refusal kept for Raise.
  bool Run(std::string_view chunk, bool final, std::string& out) {
    decoded_.clear();
    try {
      reader_.Feed(chunk, decoded_);
      if (final) reader_.Finish(decoded_);
    } catch (const gn::NotationError& e) {
      refusal_.emplace(e);
      return false;
    }
    if (!side_ && !named_id_ && Notation()) side_ = DecodeTextSide(page_, *Notation());
    if (!side_) {
      out.append(decoded_);
      return true;
    }
    const bool ok = side_->Feed(decoded_, out) && (!final || side_->Finish(out));
    if (ok) decoded_before_ += decoded_.size();
    return ok;
  }

  // Raises what Run returned false for. The offset of a reader's refusal
  // is in the input's own units: bytes of everything fed, or the characters
  // of `str_input`, the whole input as a str's UTF-8; a mark the reader
  // dropped counts, and a UTF-16 input has none.
  [[noreturn]] void Raise(std::optional<std::string_view> str_input) const {
    if (!refusal_) side_->Raise(decoded_, decoded_before_);
    const gn::NotationError& e = *refusal_;
    const std::optional<gn::NotationId> id = Notation();
    std::optional<std::size_t> offset;
    const gn::SourceText& source = reader_.Source();
    if (!source.IsUtf16()) {
      offset = e.Offset() + (source.Encoding() == gn::SourceEncoding::kUtf8 ? 3 : 0);
      if (str_input) offset = CharactersBefore(*str_input, *offset);
    }
    RaiseNotationError(
        DescribePlace(e.Place()) + ": " + conversion::DecodeRefusalReason(e, id, "notation="),
        e.Place(), offset, e.what(), id);
  }

 private:
  std::optional<gn::NotationId> named_id_;
  std::optional<CodePage> page_;
  conversion::DecodeReader reader_;
  std::optional<TextCodePage> side_;
  std::optional<gn::NotationError> refusal_;
  std::string decoded_;
  std::uint64_t decoded_before_ = 0;
};

py::object Decode(const py::object& text, const std::string& notation,
                  const std::optional<std::string>& codepage) {
  const conversion::DecodePlan plan = DecodePlanArgument(notation);
  const std::optional<CodePage> page = CodePageArgument(codepage);
  const InputBytes input(text, "text");
  DecodeRun run(plan, page);
  std::vector<std::string> pieces;
  const std::string_view view = input.View();
  // Through a code page the whole text is decoded in one run, so that a
  // UnicodeDecodeError's object and start are those of the whole result.
  const bool ok = RunConversion(view.size(), [&] {
    if (page) return run.Run(view, true, pieces.emplace_back());
    for (std::size_t at = 0; at < view.size(); at += kConvertBytes) {
      if (!run.Run(view.substr(at, kConvertBytes), false, pieces.emplace_back())) return false;
    }
    return run.Run({}, true, pieces.emplace_back());
  });
  if (!ok) {
    run.Raise(input.IsText() ? std::optional<std::string_view>(input.View()) : std::nullopt);
  }
  return JoinPieces(pieces, ResultIsStr(page, *run.Notation()));
}

class Decoder {
 public:
  Decoder(const std::string& notation, const std::optional<std::string>& codepage)
      : page_(CodePageArgument(codepage)), run_(DecodePlanArgument(notation), page_) {}

  py::object Feed(const py::object& text) {
    const std::unique_lock<std::mutex> lock = Lock();
    const InputBytes input(text, "text");
    return Convert(input, false);
  }
  py::object Finish() {
    const std::unique_lock<std::mutex> lock = Lock();
    py::object result = Convert(std::nullopt, true);
    finished_ = true;
    return result;
  }
  std::optional<std::string> Notation() const {
    const std::optional<gn::NotationId> id = run_.Notation();
    if (!id) return std::nullopt;
    return std::string(gn::NotationName(*id));
  }

 private:
  std::unique_lock<std::mutex> Lock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) throw py::value_error("the Decoder is in use by another thread");
    if (finished_) throw py::value_error("the Decoder is finished");
    return lock;
  }
  py::object Convert(const std::optional<std::reference_wrapper<const InputBytes>>& input,
                     bool final) {
    const std::string_view chunk = input ? input->get().View() : std::string_view();
    std::string out;
    if (!RunConversion(chunk.size(), [&] { return run_.Run(chunk, final, out); })) {
      finished_ = true;
      run_.Raise(std::nullopt);
    }
    const std::optional<gn::NotationId> id = run_.Notation();
    if (!id) return py::bytes();
    return DecodedResult(out, ResultIsStr(page_, *id));
  }

  std::optional<CodePage> page_;
  DecodeRun run_;
  bool finished_ = false;
  std::mutex mutex_;
};

// ----- the decode report -----

struct Note {
  std::string kind;  // "ignored", "no_number", "limited"
  std::size_t line;
  std::size_t column;
  std::string text;
};

struct Report {
  py::object result;
  std::vector<Note> notes;
  std::size_t note_count = 0;
  std::vector<std::string> hints;
  std::optional<std::string> likely_notation;
  std::vector<std::string> lines;
  std::string summary;
};

std::string KindName(glyphmill::DecodeNote::Kind kind) {
  switch (kind) {
    case glyphmill::DecodeNote::Kind::kIgnored:
      return "ignored";
    case glyphmill::DecodeNote::Kind::kNoNumber:
      return "no_number";
    case glyphmill::DecodeNote::Kind::kLimited:
      return "limited";
  }
  return {};
}

std::string HintName(glyphmill::DecodeHint hint) {
  switch (hint) {
    case glyphmill::DecodeHint::kBlankAfterComma:
      return "blank_after_comma";
    case glyphmill::DecodeHint::kOneCall:
      return "one_call";
    case glyphmill::DecodeHint::kLowerCaseHex:
      return "lower_case_hex";
    case glyphmill::DecodeHint::kCapitalName:
      return "capital_name";
    case glyphmill::DecodeHint::kNotation:
      return "notation";
  }
  return {};
}

// decode of chr$ with what the decode passed over, read beside it by the
// same report glyphmill-cli prints.
Report DecodeReport(const py::object& text, const std::optional<std::string>& codepage) {
  const std::optional<CodePage> page = CodePageArgument(codepage);
  const InputBytes input(text, "text");
  DecodeRun run(conversion::DecodePlan(), page);
  glyphmill::DecodeReport report;
  std::string out;
  const bool ok = RunConversion(input.View().size(), [&] {
    report.Feed(input.View());
    report.Finish();
    return run.Run(input.View(), true, out);
  });
  if (!ok) run.Raise(std::nullopt);
  Report result;
  result.result = DecodedResult(out, page.has_value());
  for (const glyphmill::DecodeNote& note : report.KeptNotes()) {
    result.notes.push_back({KindName(note.kind), note.at.line, note.at.column, note.text});
  }
  result.note_count = report.NoteCount();
  for (const glyphmill::DecodeHint hint : report.Hints()) result.hints.push_back(HintName(hint));
  if (!report.LikelyNotation().empty()) result.likely_notation = report.LikelyNotation();
  result.lines = report.Lines(kShownNotes, glyphmill::HintStyle::kDialog);
  result.summary = report.Summary();
  return result;
}

// ----- scan -----

struct Finding {
  std::size_t line;
  std::size_t column;
  std::size_t end_line;
  std::size_t end_column;
  std::optional<std::size_t> offset;
  std::optional<std::size_t> end_offset;
  std::string notation;
  py::bytes bytes;
  py::str text;
  std::size_t codes;
  bool computed;
  bool literal;
  bool cut;
  bool partial;
};

// The Findings of what a scan reported, placed in the source's bytes as
// `source` read them: after a UTF-8 mark; no bytes for UTF-16, whose text
// is not the file's bytes.
std::vector<Finding> ToFindings(const std::vector<gn::FoundExpression>& found,
                                const gn::SourceText& source) {
  const bool placed = !source.IsUtf16();
  const std::size_t mark = source.Encoding() == gn::SourceEncoding::kUtf8 ? 3 : 0;
  std::vector<Finding> findings;
  findings.reserve(found.size());
  for (const gn::FoundExpression& f : found) {
    findings.push_back({f.line, f.column, f.end_line, f.end_column,
                        placed ? std::optional<std::size_t>(f.offset + mark) : std::nullopt,
                        placed ? std::optional<std::size_t>(f.end + mark) : std::nullopt,
                        std::string(gn::NotationName(f.notation)), ToBytes(f.text),
                        Utf8ToStr(f.text), f.codes, f.computed, f.literal, f.cut, f.partial});
  }
  return findings;
}

[[noreturn]] void RaiseSourceRefusal(const gn::NotationError& e) {
  RaiseNotationError(e.Describe(), e.Place(), e.Offset(), e.what(), std::nullopt);
}

// scan in pieces: the source text reader and the scanner of glyphmill-cli
// scan, fed as it feeds them.
class Scanner {
 public:
  Scanner(const std::optional<std::string>& path, bool all)
      : scanner_(path.value_or(std::string())), all_(all) {}

  std::vector<Finding> Feed(const py::object& source) {
    const std::unique_lock<std::mutex> lock = Lock();
    const InputBytes input(source, "source");
    return Take(input.View(), false);
  }
  std::vector<Finding> Finish() {
    const std::unique_lock<std::mutex> lock = Lock();
    finished_ = true;
    return Take({}, true);
  }

  // The findings that end within `chunk`, and with `final` all the rest.
  std::vector<Finding> Take(std::string_view chunk, bool final) {
    std::vector<gn::FoundExpression> found;
    std::optional<gn::NotationError> refusal;
    RunConversion(chunk.size(), [&] {
      const auto report = [&](const gn::FoundExpression& expression) {
        // What an analyst reads (gn::Notable), unless all.
        if (all_ || gn::Notable(expression)) found.push_back(expression);
      };
      try {
        for (std::size_t at = 0; at < chunk.size(); at += kPieceBytes) {
          // The piece itself once the first bytes said the bytes are the text.
          scanner_.Feed(source_.Text(chunk.substr(at, kPieceBytes), text_), report);
        }
        if (final) {
          text_.clear();
          source_.Finish(text_);
          scanner_.Feed(text_, report);
        }
      } catch (const gn::NotationError& e) {
        refusal.emplace(e);
        return;
      }
      if (final) scanner_.Finish(report);
    });
    if (refusal) {
      finished_ = true;
      RaiseSourceRefusal(*refusal);
    }
    return ToFindings(found, source_);
  }

 private:
  std::unique_lock<std::mutex> Lock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) throw py::value_error("the Scanner is in use by another thread");
    if (finished_) throw py::value_error("the Scanner is finished");
    return lock;
  }

  gn::SourceText source_;
  gn::Scanner scanner_;
  bool all_;
  bool finished_ = false;
  std::string text_;
  std::mutex mutex_;
};

std::vector<Finding> Scan(const py::object& source, const std::optional<std::string>& path,
                          bool all) {
  const InputBytes input(source, "source");
  Scanner scanner(path, all);
  return scanner.Take(input.View(), true);
}

py::dict Notations() {
  py::dict notations;
  for (const gn::NotationId id : gn::AllNotations()) {
    py::list units;
    for (const gn::Unit unit : gn::NotationUnits(id)) units.append(std::string(gn::UnitName(unit)));
    notations[py::str(std::string(gn::NotationName(id)))] = py::tuple(units);
  }
  return notations;
}

std::optional<std::string> Detect(const py::object& text) {
  const InputBytes input(text, "text");
  const std::optional<gn::NotationId> id =
      RunConversion(input.View().size(), [&] { return gn::DetectNotation(input.View()); });
  if (!id) return std::nullopt;
  return std::string(gn::NotationName(*id));
}

std::string FindingRepr(const Finding& f) {
  return "Finding(line=" + std::to_string(f.line) + ", column=" + std::to_string(f.column) +
         ", notation=" + f.notation + ", text=" + py::repr(f.text).cast<std::string>() +
         (f.partial ? ", partial=True" : "") + (f.cut ? ", cut=True" : "") + ")";
}

}  // namespace

PYBIND11_MODULE(_glyphmill, module) {
  module.doc() = "The native part of the glyphmill package; import glyphmill instead.";
  py::options options;
  options.disable_function_signatures();
  notation_error_class = PyErr_NewExceptionWithDoc("glyphmill.NotationError", kNotationErrorDoc,
                                                   PyExc_ValueError, nullptr);
  if (notation_error_class == nullptr) throw py::error_already_set();
  module.add_object("NotationError", py::handle(notation_error_class));

  module.def("encode", &Encode, py::arg("data"), py::arg("notation") = "chr$", py::kw_only(),
             py::arg("unit") = py::none(), py::arg("literals") = false,
             py::arg("width") = py::none(), py::arg("codepage") = py::none(), kEncodeDoc);
  module.def("decode", &Decode, py::arg("text"), py::arg("notation") = "chr$", py::kw_only(),
             py::arg("codepage") = py::none(), kDecodeDoc);
  module.def("decode_report", &DecodeReport, py::arg("text"), py::kw_only(),
             py::arg("codepage") = py::none(), kDecodeReportDoc);
  module.def("scan", &Scan, py::arg("source"), py::kw_only(), py::arg("path") = py::none(),
             py::arg("all") = false, kScanDoc);
  module.def("notations", &Notations, kNotationsDoc);
  module.def("detect", &Detect, py::arg("text"), kDetectDoc);

  py::class_<Encoder>(module, "Encoder", kEncoderDoc)
      .def(py::init<const std::string&, const std::optional<std::string>&, bool,
                    std::optional<std::size_t>, const std::optional<std::string>&>(),
           py::arg("notation") = "chr$", py::kw_only(), py::arg("unit") = py::none(),
           py::arg("literals") = false, py::arg("width") = py::none(),
           py::arg("codepage") = py::none())
      .def("feed", &Encoder::Feed, py::arg("data"),
           "feed(data: bytes | str) -> str\n\nThe notation of what this piece completes.")
      .def("finish", &Encoder::Finish,
           "finish() -> str\n\nThe end of the notation; the Encoder takes no more pieces.");
  py::class_<Decoder>(module, "Decoder", kDecoderDoc)
      .def(py::init<const std::string&, const std::optional<std::string>&>(),
           py::arg("notation") = "chr$", py::kw_only(), py::arg("codepage") = py::none())
      .def("feed", &Decoder::Feed, py::arg("text"),
           "feed(text: str | bytes) -> bytes | str\n\nWhat the pieces so far complete.")
      .def("finish", &Decoder::Finish,
           "finish() -> bytes | str\n\nThe rest; the Decoder takes no more pieces.")
      .def_property_readonly("notation", &Decoder::Notation,
                             "The notation read, once known (None until auto decides).");

  py::class_<Scanner>(module, "Scanner", kScannerDoc)
      .def(py::init<const std::optional<std::string>&, bool>(), py::kw_only(),
           py::arg("path") = py::none(), py::arg("all") = false)
      .def("feed", &Scanner::Feed, py::arg("source"),
           "feed(source: bytes | str) -> list[Finding]\n\nThe findings that end within what "
           "was fed so far.")
      .def("finish", &Scanner::Finish,
           "finish() -> list[Finding]\n\nThe rest; the Scanner takes no more pieces.");
  py::class_<Note>(module, "Note", kNoteDoc)
      .def_readonly("kind", &Note::kind)
      .def_readonly("line", &Note::line)
      .def_readonly("column", &Note::column)
      .def_readonly("text", &Note::text)
      .def("__repr__", [](const Note& n) {
        return "Note(" + n.kind + ", " + std::to_string(n.line) + ":" + std::to_string(n.column) +
               ", " + py::repr(py::str(n.text)).cast<std::string>() + ")";
      });
  py::class_<Report>(module, "DecodeReport", kDecodeReportClassDoc)
      .def_readonly("result", &Report::result)
      .def_readonly("notes", &Report::notes)
      .def_readonly("note_count", &Report::note_count)
      .def_readonly("hints", &Report::hints)
      .def_readonly("likely_notation", &Report::likely_notation)
      .def_readonly("lines", &Report::lines)
      .def_readonly("summary", &Report::summary)
      .def("__bool__", [](const Report& r) { return r.note_count != 0 || !r.hints.empty(); });
  py::class_<Finding>(module, "Finding", kFindingDoc)
      .def_readonly("line", &Finding::line)
      .def_readonly("column", &Finding::column)
      .def_readonly("end_line", &Finding::end_line)
      .def_readonly("end_column", &Finding::end_column)
      .def_property_readonly(
          "end", [](const Finding& f) { return py::make_tuple(f.end_line, f.end_column); })
      .def_readonly("offset", &Finding::offset)
      .def_readonly("end_offset", &Finding::end_offset)
      .def_readonly("notation", &Finding::notation)
      .def_readonly("bytes", &Finding::bytes)
      .def_readonly("text", &Finding::text)
      .def_readonly("codes", &Finding::codes)
      .def_readonly("computed", &Finding::computed)
      .def_readonly("literal", &Finding::literal)
      .def_readonly("cut", &Finding::cut)
      .def_readonly("partial", &Finding::partial)
      .def("__repr__", &FindingRepr);
}
