// Small pieces the plain-text readers of the file exchange share (drill
// files, APT cutter locations, the ASCII record format): lines of a text
// held in memory, runs of number characters and their conversion.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// Digits, "+", "-" and ".": the characters a number run is made of.
inline bool PlainNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// A run converted as a decimal number: an optional sign, then digits with
// at most one point and at least one digit ("12", "-1.5", ".5", "3.").
// False for anything else ("", "-", "1.2.3", "+-1", "1-2").
bool PlainRunToReal(std::string_view run, f64& value);

// True for a finite number a 32-bit float holds (|v| up to FLT_MAX).
inline bool PlainFitsF32(f64 v) { return std::isfinite(v) && std::fabs(v) <= f64(FLT_MAX); }

// Calls line(text, end) for every line of the text: lines end at LF, CR or
// CR LF (the ending is not part of the line); at most maxLength characters
// of a line are passed, the rest of a longer line is skipped. end is the
// offset after the line's ending, for progress. A last line without ending
// counts; an empty text has no line.
template <class F>
void ForEachPlainLine(std::string_view text, std::size_t maxLength, F&& line) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t stop = at;
        while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r') ++stop;
        std::size_t next = stop;
        if (next < text.size()) {
            if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') next += 2;
            else ++next;
        }
        const std::size_t length = stop - at < maxLength ? stop - at : maxLength;
        line(text.substr(at, length), next);
        at = next;
    }
}

}  // namespace quor
