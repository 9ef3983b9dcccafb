#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qorvina::settings {
namespace {

// text without the blanks around it and without one leading '+' (from_chars takes only '-').
std::string_view numberPart(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

} // namespace

std::string integerText(std::int64_t v)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string decimalText(double v, int decimals)
{
    // Room for the 309 digits of the largest double before the point and 17 after it.
    char buffer[344];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, std::clamp(decimals, 0, 17));
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::optional<std::int64_t> wholeNumberIn(std::string_view text, std::int64_t lo, std::int64_t hi)
{
    const std::string_view t = numberPart(text);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> leadingWholeNumber(std::string_view text, std::int64_t lo, std::int64_t hi)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end == text.data() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<double> decimalNumber(std::string_view text)
{
    const std::string_view t = numberPart(text);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace qorvina::settings
