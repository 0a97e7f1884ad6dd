/*
 * Converts a run of number characters into a double by checking its form first and leaving the
 * conversion to std::from_chars.
 */
#include "exchange/PlainTextRuns.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace quor {

// value is written only when the result is true.
bool PlainRunToReal(std::string_view run, f64& value) {
    std::size_t k = 0;
    bool negative = false;
    if (k < run.size() && (run[k] == '+' || run[k] == '-')) negative = run[k++] == '-';
    const std::string_view body = run.substr(k);
    bool digits = false, point = false;
    for (char c : body) {
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else return false;
    }
    if (!digits) return false;
    // Locale-independent; a value past the double range reads as infinite
    // (and is refused by the callers' range test), one below it as 0.
    f64 v = 0;
    // The loop above has refused letters and a second sign, so exponents, "inf" and "nan" do not
    // get here.
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::fixed);
    // The error code does not tell too large from too small, so the text decides: after the
    // leading zeros a digit means a large number, while a point, as in "0.000...1", means one that
    // reads as 0.
    if (ec == std::errc::result_out_of_range) {
        bool nonZero = false;
        for (char c : body) nonZero = nonZero || (c >= '1' && c <= '9');
        std::size_t lead = 0;
        while (lead < body.size() && body[lead] == '0') ++lead;
        const bool large = lead < body.size() && body[lead] != '.';
        v = nonZero && large ? std::numeric_limits<f64>::infinity() : 0.0;
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace quor
