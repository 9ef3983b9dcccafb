// Numbers as the program's files hold them: the settings file, the per-song memory, set
// lists and tab sheets. Always ASCII digits with '.' as the decimal point, whatever the
// user's locale: the window program sets the C library's locale from the user's (a German
// or French one writes and reads "0,35" through printf and strtod), and a file written
// under one locale must read back under any other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorvina::settings {

/// v in decimal: "-12".
std::string integerText(std::int64_t v);

/// v in decimal with `decimals` digits after the point (0 to 17): 0.35, 2 -> "0.35".
std::string decimalText(double v, int decimals);

/// The whole of text (blanks around it and a leading '+' allowed) as a whole number from lo
/// to hi, or nothing: "12abc", "0x10", "1.0", a number out of range are nothing.
std::optional<std::int64_t> wholeNumberIn(std::string_view text, std::int64_t lo, std::int64_t hi);

/// The number text starts with, as profile integers have always been read: blanks around
/// it, then one optional '+' and a sign, then digits up to the first other character
/// ("12abc" is 12); nothing when there are no digits or the number is outside lo to hi.
std::optional<std::int64_t> leadingWholeNumber(std::string_view text, std::int64_t lo, std::int64_t hi);

/// The whole of text (blanks around it and a leading '+' allowed) as a finite decimal
/// number with '.' as its point, or nothing ("0,35", "inf", "1e999" are nothing).
std::optional<double> decimalNumber(std::string_view text);

} // namespace qorvina::settings
