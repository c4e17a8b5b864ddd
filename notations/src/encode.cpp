#include "glyphmill/notations/encode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "utf8.h"
#include "writer_style.h"

namespace glyphmill::notations {
namespace {

std::string ByteName(unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

// A statement of VBA holds at most 24 line continuations and lines of at most
// 1023 characters.
constexpr std::size_t kMaxContinuations = 24;
constexpr std::size_t kMaxVbWidth = 1000;
constexpr std::string_view kIndent = "    ";
constexpr std::uint32_t kPieces = 256;

std::string NamesWith(bool (*has)(NotationId)) {
  std::string names;
  for (const NotationId id : AllNotations()) {
    if (!has(id)) continue;
    if (!names.empty()) names += ", ";
    names += NotationName(id);
  }
  return names;
}

// Used both for the check and for the list of names in its message, so the two cannot drift apart.
bool HasWidth(NotationId id) {
  return id != NotationId::kChrDollar && id != NotationId::kBasic && id != NotationId::kHtml;
}

bool HasLiterals(NotationId id) {
  return id != NotationId::kChrDollar && id != NotationId::kDecimal && id != NotationId::kHex;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Hex is written as exactly two digits, so value must be below 256 there. Decimal digits are
// gathered from the back, 104 as 4, 0, 1, and then appended in reverse; the do loop makes 0 come
// out as one digit.
void AppendNumber(std::uint32_t value, bool hex, std::string& out) {
  if (hex) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
    return;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

// Must agree with what AppendNumber writes, because Code measures a line with it before the number
// is there.
std::size_t NumberLength(std::uint32_t value, bool hex) {
  if (hex) return 2;
  std::size_t length = 1;
  while (value >= 10) {
    value /= 10;
    ++length;
  }
  return length;
}

}  // namespace

// Returns an empty string when the options go together, otherwise the message that the constructor
// throws.
std::string CheckEncodeOptions(const EncodeOptions& options) {
  const NotationId id = options.notation;
  const std::string name(NotationName(id));
  if (options.unit) {
    bool known = false;
    for (const Unit unit : NotationUnits(id)) known = known || unit == *options.unit;
    if (!known) {
      std::string units;
      for (const Unit unit : NotationUnits(id)) {
        if (!units.empty()) units += ", ";
        units += UnitName(unit);
      }
      return name + " does not count in " + std::string(UnitName(*options.unit)) +
             "; it counts in " + units;
    }
  }
  if (options.width != 0 && !HasWidth(id)) {
    return "--width: " + name +
           " has no form broken over lines; these have one: " + NamesWith(HasWidth);
  }
  if (options.width > kMaxVbWidth && id == NotationId::kVb) {
    return "--width: vb lines hold at most 1023 characters; give a width of at most 1000";
  }
  if (options.literals && !HasLiterals(id)) {
    return "--literals: " + name + " has no string literals; these have: " + NamesWith(HasLiterals);
  }
  if (options.literals && id == NotationId::kCsharp &&
      options.unit.value_or(Unit::kBytes) == Unit::kBytes) {
    return "--literals: csharp writes string literals of UTF-16 units only; add --unit utf16";
  }
  return {};
}

Encoder::Encoder(const EncodeOptions& options)
    : options_(options), unit_(options.unit.value_or(NotationUnits(options.notation).front())) {
  const std::string problem = CheckEncodeOptions(options);
  if (!problem.empty()) throw std::invalid_argument(problem);
  style_ = std::make_unique<WriterStyle>(
      StyleOf(options.notation, unit_, options.literals, options.width != 0));
  // Without literals or line breaks every code after the first is written
  // the same way: joiner, call, number.
  if (!options.literals && options.width == 0 && options.notation != NotationId::kChrDollar) {
    pieces_.resize(kPieces);
    piece_bytes_.assign(kPieces * kPieceRoom, '\0');
    for (std::uint32_t value = 0; value < kPieces; ++value) {
      std::string& piece = pieces_[value];
      piece += style_->joiner;
      piece += style_->item_open;
      AppendNumber(value, style_->hex, piece);
      piece += style_->item_close;
      piece_lengths_[value] = static_cast<unsigned char>(piece.size());
      longest_piece_ = std::max(longest_piece_, piece.size());
      all_pieces_alike_ = value == 0 || (all_pieces_alike_ && piece.size() == piece_lengths_[0]);
      std::memcpy(&piece_bytes_[std::size_t{value} * kPieceRoom], piece.data(), piece.size());
    }
    pieces_by_digits_ = true;
    for (std::uint32_t value = 0; value < kPieces; ++value) {
      const std::size_t more = value >= 100 ? 2 : value >= 10 ? 1 : 0;
      pieces_by_digits_ = pieces_by_digits_ && piece_lengths_[value] == piece_lengths_[0] + more;
    }
  }
}

Encoder::~Encoder() = default;
Encoder::Encoder(Encoder&&) noexcept = default;
Encoder& Encoder::operator=(Encoder&&) noexcept = default;

void Encoder::Feed(std::string_view chunk, std::string& out) {
  if (options_.notation == NotationId::kChrDollar) {
    chr_dollar_.Feed(chunk, out);
    return;
  }
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (started_ && !pieces_.empty() && style_->max_call_items == 0 && pending_left_ == 0) {
      i += FeedPlain(chunk.substr(i), out);
      if (i >= chunk.size()) break;
    }
    const auto byte = static_cast<unsigned char>(chunk[i]);
    if (unit_ == Unit::kBytes || (byte < 0x80 && pending_left_ == 0)) {
      Value(byte, out);
    } else if (pending_left_ > 0) {
      if ((byte & 0xC0) != 0x80) {
        Refuse(chunk, i, "not UTF-8: a character's bytes end early");
      }
      pending_ = (pending_ << 6) | (byte & 0x3F);
      if (--pending_left_ == 0) {
        if (pending_ < pending_min_ || pending_ > kMaxCodePoint || IsSurrogate(pending_)) {
          Refuse(chunk, i,
                 "not UTF-8: a sequence that is no character (overlong, a surrogate or past "
                 "U+10FFFF)");
        }
        Unit16(pending_, out);
      }
    } else if (byte < 0x80) {
      Unit16(byte, out);
    } else {
      if (byte >= 0xC2 && byte < 0xE0) {
        pending_ = byte & 0x1F;
        pending_left_ = 1;
        pending_min_ = 0x80;
      } else if (byte >= 0xE0 && byte < 0xF0) {
        pending_ = byte & 0x0F;
        pending_left_ = 2;
        pending_min_ = 0x800;
      } else if (byte >= 0xF0 && byte < 0xF5) {
        pending_ = byte & 0x07;
        pending_left_ = 3;
        pending_min_ = 0x10000;
      } else {
        Refuse(chunk, i, "not UTF-8: a byte " + ByteName(byte) + " cannot start a character");
      }
    }
    ++offset_;
  }
  if (unit_ != Unit::kBytes) counted_.Advance(chunk);
}

void Encoder::Refuse(std::string_view chunk, std::size_t at, const std::string& reason) const {
  throw EncodeError(offset_, counted_.PlaceIn(chunk, at), reason);
}

std::size_t Encoder::FeedPlain(std::string_view chunk, std::string& out) {
  // Every piece is at most kPieceRoom bytes: copy that much each time into
  // room made beforehand, and keep what the piece's length says. The room
  // is made a slice at a time, as much as the longest piece needs, so that
  // filling it costs little.
  constexpr std::size_t kSlice = 4096;
  const char* const pieces = piece_bytes_.data();
  const unsigned char* const lengths = piece_lengths_.data();
  // Bytes from 0x80 are characters' parts, read one by one, unless a code is a byte.
  const unsigned limit = unit_ == Unit::kBytes ? 0x100 : 0x80;
  std::size_t i = 0;
  while (i < chunk.size()) {
    const std::size_t slice_end = std::min(chunk.size(), i + kSlice);
    const std::size_t old = out.size();
    out.resize(old + (slice_end - i) * longest_piece_ + kPieceRoom);
    char* to = out.data() + old;
    const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    std::size_t j = i;
    if (all_pieces_alike_) {
      // hex: with one length for all, no write waits for the length before.
      for (; j < slice_end && p[j] < limit; ++j) {
        std::memcpy(to, pieces + std::size_t{p[j]} * kPieceRoom, kPieceRoom);
        to += longest_piece_;
      }
    } else {
      for (; j < slice_end && p[j] < limit; ++j) {
        std::memcpy(to, pieces + std::size_t{p[j]} * kPieceRoom, kPieceRoom);
        to += lengths[p[j]];
      }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    i = j;
    if (j < slice_end) break;
  }
  offset_ += i;
  return i;
}

std::optional<std::size_t> Encoder::WholeLength(std::string_view text) const {
  const WriterStyle& style = *style_;
  if (pieces_.empty() || started_ || offset_ != 0 || (!all_pieces_alike_ && !pieces_by_digits_)) {
    return std::nullopt;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (unit_ != Unit::kBytes) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < text.size(); ++i) any = static_cast<unsigned char>(any | p[i]);
    if (any >= 0x80) return std::nullopt;
  }
  if (text.empty()) return (style.statements ? 4 : 0) + style.empty.size();
  std::size_t total = text.size() * piece_lengths_[0];
  if (!all_pieces_alike_) {
    // Blocks short enough for 32-bit counts, which the loop keeps in vectors.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    for (std::size_t at = 0; at < text.size(); at += kBlock) {
      const std::size_t end = std::min(text.size(), at + kBlock);
      std::uint32_t more = 0;
      for (std::size_t i = at; i < end; ++i) {
        more += static_cast<std::uint32_t>(p[i] >= 10) + static_cast<std::uint32_t>(p[i] >= 100);
      }
      total += more;
    }
  }
  // Each new call (js) begins with its joiner in place of the codes' one.
  const std::size_t calls =
      style.max_call_items == 0 ? 0 : (text.size() - 1) / style.max_call_items;
  total += calls * style.call_joiner.size() - calls * style.joiner.size();
  return style.open_with_code.size() + total - style.joiner.size() + style.close.size();
}

char* Encoder::WriteWhole(std::string_view text, char* out) {
  const WriterStyle& style = *style_;
  started_ = true;
  offset_ = text.size();
  if (text.empty()) {
    if (style.statements) out = std::copy_n("s = ", 4, out);
    return std::copy(style.empty.begin(), style.empty.end(), out);
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const char* const pieces = piece_bytes_.data();
  // Each piece is copied as kPieceRoom bytes, which what follows it writes
  // over; every piece has a byte at least, so the last kPieceRoom - 1 pieces
  // are copied at their own length and nothing is written past the end.
  const std::size_t fast_end = text.size() - std::min(text.size(), kPieceRoom - 1);
  const std::size_t per_call = style.max_call_items == 0 ? text.size() : style.max_call_items;
  out = std::copy(style.open_with_code.begin(), style.open_with_code.end(), out);
  for (std::size_t call = 0; call < text.size(); call += per_call) {
    // A call's first code: its piece without the joiner.
    if (call > 0) out = std::copy(style.call_joiner.begin(), style.call_joiner.end(), out);
    const std::string& first = pieces_[p[call]];
    out = std::copy(first.begin() + static_cast<std::ptrdiff_t>(style.joiner.size()), first.end(),
                    out);
    const std::size_t end = std::min(text.size(), call + per_call);
    std::size_t i = call + 1;
    const std::size_t fast = std::max(i, std::min(end, fast_end));
    if (all_pieces_alike_) {
      for (; i < fast; ++i) {
        std::memcpy(out, pieces + std::size_t{p[i]} * kPieceRoom, kPieceRoom);
        out += longest_piece_;
      }
    } else {
      for (; i < fast; ++i) {
        std::memcpy(out, pieces + std::size_t{p[i]} * kPieceRoom, kPieceRoom);
        out += piece_lengths_[p[i]];
      }
    }
    for (; i < end; ++i) {
      std::memcpy(out, pieces + std::size_t{p[i]} * kPieceRoom, piece_lengths_[p[i]]);
      out += piece_lengths_[p[i]];
    }
  }
  return std::copy(style.close.begin(), style.close.end(), out);
}

// Above U+FFFF, UTF-16 needs a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give
// D83D and lower ten bits 0x200 give DE00.
void Encoder::Unit16(std::uint32_t code_point, std::string& out) {
  if (unit_ == Unit::kUtf16 && code_point >= 0x10000) {
    const std::uint32_t above = code_point - 0x10000;
    Value(0xD800 + (above >> 10), out);
    Value(0xDC00 + (above & 0x3FF), out);
  } else {
    Value(code_point, out);
  }
}

void Encoder::Value(std::uint32_t value, std::string& out) {
  // The first value never takes this way, since the opening must come before it, and neither does
  // one that meets a full call, since Code then has to start a new call.
  if (value < kPieces && started_ && !pieces_.empty() &&
      (style_->max_call_items == 0 || items_in_call_ < style_->max_call_items)) {
    out.append(pieces_[value]);
    ++items_in_call_;
    return;
  }
  const WriterStyle& style = *style_;
  if (options_.literals && style.literal == LiteralKind::kEscaped) {
    LiteralUnit(value, out);
    return;
  }
  // In this style only printable ASCII outside the style's coded set goes into quotes; the rest is
  // written as codes between the literals.
  if (options_.literals && style.literal == LiteralKind::kRuns && value >= 0x20 && value < 0x7F &&
      style.coded.find(static_cast<char>(value)) == std::string_view::npos) {
    LiteralUnit(value, out);
    return;
  }
  Code(value, out);
}

void Encoder::Code(std::uint32_t value, std::string& out) {
  const WriterStyle& style = *style_;
  // The closing quote must come before the joiner and be counted before the line is measured.
  CloseLiteral(out);
  const std::size_t length =
      style.item_open.size() + NumberLength(value, style.hex) + style.item_close.size();
  if (!started_) {
    out += style.open_with_code;
    line_length_ += style.open_with_code.size();
    // A full call is followed by call_joiner in place of a plain joiner, and the item count starts
    // again.
    started_ = true;
  } else if (style.max_call_items != 0 && items_in_call_ == style.max_call_items) {
    out += style.call_joiner;
    line_length_ += style.call_joiner.size();
    items_in_call_ = 0;
  } else {
    Separate(length, out);
  }
  ++items_in_call_;
  out += style.item_open;
  AppendNumber(value, style.hex, out);
  out += style.item_close;
  line_length_ += length;
}

void Encoder::LiteralUnit(std::uint32_t value, std::string& out) {
  const WriterStyle& style = *style_;
  std::string text;
  if (style.literal == LiteralKind::kEscaped) {
    AppendEscaped(options_.notation, unit_, value, text);
  } else {
    text += static_cast<char>(value);
    // A quote inside the literal is written twice, so that it does not end it.
    if (style.doubled_quote && value == static_cast<unsigned char>(style.quote)) text += text;
  }
  const std::string open = style.quote_open.empty()
                               ? std::string(style.quote == '\0' ? 0 : 1, style.quote)
                               : std::string(style.quote_open);
  const std::size_t close = style.quote == '\0' ? 0 : 1;
  // When the unit, the closing quote and the line's end would no longer fit, the literal is closed
  // here; it is opened again below, after Separate has broken the line.
  if (in_literal_ && options_.width != 0 &&
      line_length_ + text.size() + close + TrimRight(style.joiner).size() + style.line_end.size() >
          options_.width) {
    CloseLiteral(out);
  }
  if (!in_literal_) {
    if (!started_) {
      out += style.open;
      line_length_ += style.open.size();
      started_ = true;
    } else {
      Separate(open.size() + text.size() + close, out);
    }
    out += open;
    line_length_ += open.size();
    in_literal_ = true;
  }
  out += text;
  line_length_ += text.size();
}

void Encoder::CloseLiteral(std::string& out) {
  if (!in_literal_) return;
  const WriterStyle& style = *style_;
  if (style.quote != '\0') {
    out += style.quote;
    ++line_length_;
  }
  in_literal_ = false;
}

// Puts either the joiner or a line break before the next atom, whose length the caller must give
// in full, quotes included.
void Encoder::Separate(std::size_t next_length, std::string& out) {
  const WriterStyle& style = *style_;
  // Room for this atom and, should more follow, the line's end after it.
  const std::size_t line_end = TrimRight(style.joiner).size() + style.line_end.size();
  if (options_.width != 0 &&
      line_length_ + style.joiner.size() + next_length + line_end > options_.width &&
      line_length_ > kIndent.size()) {
    LineBreak(out);
    return;
  }
  out += style.joiner;
  line_length_ += style.joiner.size();
}

void Encoder::LineBreak(std::string& out) {
  const WriterStyle& style = *style_;
  // With 23 continuations written, the next break starts a new statement, which keeps below the
  // limit of 24.
  if (style.statements && continuations_ + 1 == kMaxContinuations) {
    // A new statement that goes on from the one before.
    out += "\ns = s";
    out += style.joiner;
    // "s = s" is 5 characters long; the line break before it does not count.
    line_length_ = 5 + style.joiner.size();
    continuations_ = 0;
    return;
  }
  out += TrimRight(style.joiner);
  out += style.line_end;
  out += '\n';
  out += kIndent;
  line_length_ = kIndent.size();
  ++continuations_;
}

void Encoder::Finish(std::string& out) {
  if (options_.notation == NotationId::kChrDollar) {
    chr_dollar_.Finish(out);
    return;
  }
  if (pending_left_ > 0) {
    throw EncodeError(offset_, counted_.Place(), "not UTF-8: the text ends inside a character");
  }
  const WriterStyle& style = *style_;
  if (!started_) {
    out += style.statements ? "s = " : "";
    out += style.empty;
    return;
  }
  CloseLiteral(out);
  out += style.close;
}

std::string Encode(std::string_view text, const EncodeOptions& options) {
  Encoder encoder(options);
  std::string out;
  if (const std::optional<std::size_t> length = encoder.WholeLength(text)) {
    out.resize(*length);
    encoder.WriteWhole(text, out.data());
    return out;
  }
  encoder.Feed(text, out);
  encoder.Finish(out);
  return out;
}

}  // namespace glyphmill::notations
