// The ASCII character classes, built once per process; every value of 128 and above is in no class.
#pragma once

#include <array>
#include <cstdint>

namespace vorl {

namespace CharClass {
inline constexpr unsigned Digit = 1;
inline constexpr unsigned Letter = 2;
inline constexpr unsigned NameChar = 4;
inline constexpr unsigned White = 8;
inline constexpr unsigned Newline = 16;
inline constexpr unsigned Lower = 32;
inline constexpr unsigned Upper = 64;
}  // namespace CharClass

namespace detail {
constexpr std::array<unsigned char, 128> buildCharClasses() {
    std::array<unsigned char, 128> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] |= CharClass::Digit | CharClass::NameChar;
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= CharClass::Letter | CharClass::NameChar | CharClass::Lower;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= CharClass::Letter | CharClass::NameChar | CharClass::Upper;
    for (char c : {'-', '.', ':', '_'}) t[static_cast<unsigned char>(c)] |= CharClass::NameChar;
    for (char c : {' ', '\t', '\r', '\n', '\f'}) t[static_cast<unsigned char>(c)] |= CharClass::White;
    for (char c : {'\r', '\n', '\f'}) t[static_cast<unsigned char>(c)] |= CharClass::Newline;
    return t;
}
// Constant data, so it exists before anything runs and is shared by the whole process.
inline constexpr std::array<unsigned char, 128> kCharClasses = buildCharClasses();
}  // namespace detail

inline unsigned charClassOf(std::uint32_t c) { return c < 128 ? detail::kCharClasses[c] : 0; }

inline bool hasCharClass(std::uint32_t c, unsigned bits) { return (charClassOf(c) & bits) != 0; }
inline bool isDigit(std::uint32_t c) { return hasCharClass(c, CharClass::Digit); }
inline bool isLetter(std::uint32_t c) { return hasCharClass(c, CharClass::Letter); }
inline bool isNameChar(std::uint32_t c) { return hasCharClass(c, CharClass::NameChar); }
inline bool isWhite(std::uint32_t c) { return hasCharClass(c, CharClass::White); }
inline bool isNewline(std::uint32_t c) { return hasCharClass(c, CharClass::Newline); }
inline bool isUpper(std::uint32_t c) { return hasCharClass(c, CharClass::Upper); }
inline bool isLower(std::uint32_t c) { return hasCharClass(c, CharClass::Lower); }
inline std::uint32_t toLower(std::uint32_t c) { return isUpper(c) ? c + ('a' - 'A') : c; }
inline std::uint32_t toUpper(std::uint32_t c) { return isLower(c) ? c - ('a' - 'A') : c; }

// The Letter and NameChar classes of XML 1.0 names, over the whole of Unicode (every range
// of the standard's character-class appendix); used for tag names in XML input and by the
// name checks. Below 128 they agree with isLetter and isNameChar.
bool isXmlLetter(std::uint32_t c);
bool isXmlNameChar(std::uint32_t c);

}  // namespace vorl
