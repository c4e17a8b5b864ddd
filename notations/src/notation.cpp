#include "glyphmill/notations/notation.h"

#include <array>
#include <cstddef>

namespace glyphmill::notations {
namespace {

constexpr std::array kNotations = {
    NotationId::kChrDollar, NotationId::kBasic,    NotationId::kVb,     NotationId::kJs,
    NotationId::kPython,    NotationId::kC,        NotationId::kCsharp, NotationId::kPowershell,
    NotationId::kSql,       NotationId::kSqlPipes, NotationId::kHtml,   NotationId::kDecimal,
    NotationId::kHex,
};

constexpr std::array<std::string_view, kNotations.size()> kNames = {
    "chr$",       "basic", "vb",        "js",   "python",  "c",   "csharp",
    "powershell", "sql",   "sql-pipes", "html", "decimal", "hex",
};

constexpr std::array kBytesOnly = {Unit::kBytes};
constexpr std::array kBytesOrUtf16 = {Unit::kBytes, Unit::kUtf16};
constexpr std::array kUtf16Only = {Unit::kUtf16};
constexpr std::array kBytesOrCodePoints = {Unit::kBytes, Unit::kCodePoints};
constexpr std::array kCodePointsOnly = {Unit::kCodePoints};

constexpr std::array<std::string_view, 3> kUnitNames = {"bytes", "utf16", "codepoints"};

bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const NotationId> AllNotations() noexcept { return kNotations; }

std::string_view NotationName(NotationId id) noexcept {
  return kNames[static_cast<std::size_t>(id)];
}

std::string NotationNameList() {
  std::string names;
  for (const NotationId id : kNotations) {
    if (!names.empty()) names += ", ";
    names += NotationName(id);
  }
  return names;
}

std::optional<NotationId> FindNotation(std::string_view name) noexcept {
  for (const NotationId id : kNotations) {
    if (EqualIgnoringCase(name, NotationName(id))) return id;
  }
  return std::nullopt;
}

std::span<const Unit> NotationUnits(NotationId id) noexcept {
  switch (id) {
    case NotationId::kVb:
    case NotationId::kCsharp:
      return kBytesOrUtf16;
    case NotationId::kJs:
    case NotationId::kPowershell:
      return kUtf16Only;
    case NotationId::kPython:
      return kBytesOrCodePoints;
    case NotationId::kHtml:
      return kCodePointsOnly;
    default:
      return kBytesOnly;
  }
}

std::string_view UnitName(Unit unit) noexcept { return kUnitNames[static_cast<std::size_t>(unit)]; }

std::optional<Unit> FindUnit(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kUnitNames.size(); ++i) {
    if (EqualIgnoringCase(name, kUnitNames[i])) return static_cast<Unit>(i);
  }
  return std::nullopt;
}

}  // namespace glyphmill::notations
