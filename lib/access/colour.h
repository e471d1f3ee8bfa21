// Colour contrast: the colours that presentational attributes name, and whether text
// in one colour stands out enough on a background of another.
#pragma once

#include <string_view>

namespace vorl {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour a value names: the first of the sixteen HTML colour names that contains
// the value (case-sensitive), else a "#" followed by six hexadecimal digits. False
// for anything else.
bool colorFromText(std::string_view text, Rgb& colour);
// True when the brightness of the two colours differs by more than 180 and their
// channels by more than 500 in sum.
bool hasSufficientContrast(const Rgb& first, const Rgb& second);

}  // namespace vorl
