#include "box_text.h"

#include <QTextDocument>
#include <cstdio>

#include "box_document.h"
#include "glyphmill/text_place.h"

namespace glyphmill::qt {
namespace {

constexpr char16_t kLineSeparator = 0x2028;       // a lone LF
constexpr char16_t kParagraphSeparator = 0x2029;  // CR LF: how the document ends a line
constexpr char16_t kControlPictures = 0x2400;     // U+2400 + c pictures control character c
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kBeginningOfFrame =
    0xFDD0;  // the document turns both frame marks into line ends
constexpr char16_t kEndOfFrame = 0xFDD1;

// A control character the box shows as its picture: all but TAB and LF
// (which it lays out), CR among them when it stands alone.
bool ShowsAsPicture(char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F; }

// Expects a character that ShowsAsPicture accepts. DEL needs its own case, as the sum would give
// U+247F.
char16_t PictureOf(char16_t control) {
  return control == 0x7F ? kDeletePicture : static_cast<char16_t>(kControlPictures + control);
}

// The control character that `c` pictures, or 0 when `c` is no such picture.
char16_t PicturedControl(char16_t c) {
  if (c == kDeletePicture) return 0x7F;
  if (c < kControlPictures || c >= kControlPictures + 0x20) return 0;
  const auto control = static_cast<char16_t>(c - kControlPictures);
  // TAB and LF never become pictures, so U+2409 and U+240A give 0 here and pass as ordinary
  // characters.
  return ShowsAsPicture(control) ? control : 0;
}

// A character that the box uses to show another, or that the document would
// store as a line end.
bool StandsForSomethingElse(char16_t c) {
  return c == kLineSeparator || c == kParagraphSeparator || c == kBeginningOfFrame ||
         c == kEndOfFrame || PicturedControl(c) != 0;
}

std::string BoxName(Box box) { return box == Box::kUpper ? "Upper box" : "Lower box"; }

std::string CodeCharacter(char16_t unit) {
  char text[40];
  std::snprintf(text, sizeof text, "character U+%04X", static_cast<unsigned>(unit));
  return text;
}

}  // namespace

std::string BoxTextToUtf8(const QString& raw) {
  QString text;
  // The exact final length, as a paragraph separator grows to two characters and the rest stay
  // one.
  text.reserve(raw.size() + raw.count(QChar(kParagraphSeparator)));
  for (const QChar c : raw) {
    switch (c.unicode()) {
      case kParagraphSeparator:
        text += QStringLiteral("\r\n");
        break;
      case kLineSeparator:
        text += QLatin1Char('\n');
        break;
      default:
        if (const char16_t control = PicturedControl(c.unicode()); control != 0) {
          text += QChar(control);
        } else {
          text += c;
        }
    }
  }
  return text.toStdString();
}

bool Utf8ToBoxText(std::string_view utf8, QString& shown, CodePageFailure& failure) {
  // The offsets counted below rely on valid UTF-8: a malformed byte would decode to U+FFFD and
  // count as three.
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  QString result;
  result.reserve(text.size());
  std::size_t offset = 0;  // of text[i] in utf8
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    switch (c) {
      case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') {
          result += QChar(kParagraphSeparator);
          ++i;
          // Counts the LF; the sum after the switch adds the CR.
          ++offset;
        } else {
          result += QChar(PictureOf(c));
        }
        break;
      case u'\n':
        result += QChar(kLineSeparator);
        break;
      default:
        if (StandsForSomethingElse(c)) {
          // The offset still points at the refused character's first byte, since it moves on only
          // after the switch.
          failure = {offset, CodeCharacter(c) + " cannot be shown in a box as itself"};
          return false;
        }
        result += QChar(ShowsAsPicture(c) ? PictureOf(c) : c);
    }
    // UTF-8 length of this UTF-16 unit: a surrogate pair is 4 bytes, 2 per unit.
    offset += c < 0x80 ? 1 : c < 0x800 ? 2 : QChar::isSurrogate(c) ? 2 : 3;
  }
  // Assigned only on success, so a refusal leaves the caller's string alone.
  shown = std::move(result);
  return true;
}

bool ClipboardToBoxText(const QString& clipboard, QString& shown, std::string& error) {
  const std::string utf8 = clipboard.toStdString();
  CodePageFailure failure;
  if (Utf8ToBoxText(utf8, shown, failure)) return true;
  error = "The text to insert, " + DescribePlace(PlaceOf(utf8, failure.offset)) + ": " +
          failure.message;
  return false;
}

// Keeps references and pointers, so the documents, page and counters must outlive this object.
CommandBoxes::CommandBoxes(const QTextDocument& upper, const QTextDocument& lower,
                           const CodePage& page, std::atomic<qsizetype>* placed,
                           std::atomic<qsizetype>* total)
    : upper_(upper), lower_(lower), page_(page), placed_(placed), total_(total) {}

bool CommandBoxes::ReadBox(Box box, std::string& bytes, std::string& error) {
  const QString raw = BoxTextOf(box == Box::kUpper ? upper_ : lower_);
  if (!QStringView(raw).isValidUtf16()) {
    qsizetype i = 0;
    for (; i < raw.size(); ++i) {
      if (raw[i].isHighSurrogate() && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
        ++i;
      } else if (raw[i].isSurrogate()) {
        break;
      }
    }
    const std::string before = BoxTextToUtf8(raw.left(i));
    error = BoxName(box) + ", " + DescribePlace(PlaceOf(before, before.size())) +
            ": a broken character (half of a UTF-16 surrogate pair) cannot be converted";
    return false;
  }
  const std::string utf8 = BoxTextToUtf8(raw);
  CodePageFailure failure;
  if (!page_.FromText(utf8, bytes, failure)) {
    error =
        BoxName(box) + ", " + DescribePlace(PlaceOf(utf8, failure.offset)) + ": " + failure.message;
    return false;
  }
  return true;
}

bool CommandBoxes::WriteBox(Box box, std::string_view bytes, std::string& error) {
  std::string utf8;
  CodePageFailure failure;
  if (!page_.ToText(bytes, utf8, failure)) {
    // Writing the upper box follows a decode, which makes one byte of each code.
    error = box == Box::kUpper
                ? "Code " + std::to_string(failure.offset + 1) + " of the lower box: "
                : BoxName(box) + ", byte " + std::to_string(failure.offset + 1) + ": ";
    error += failure.message;
    return false;
  }
  QString shown;
  if (!Utf8ToBoxText(utf8, shown, failure)) {
    error = "The text for the " + std::string(box == Box::kUpper ? "upper" : "lower") + " box, " +
            DescribePlace(PlaceOf(utf8, failure.offset)) + ": " + failure.message;
    return false;
  }
  if (total_ != nullptr) total_->store(shown.size(), std::memory_order_relaxed);
  written_ = MakeBoxDocument(shown, placed_);
  return true;
}

}  // namespace glyphmill::qt
