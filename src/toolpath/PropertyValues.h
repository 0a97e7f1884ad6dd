// The value texts of property lines: a line is a six-character type code, a
// blank and tokens separated by single blanks, written by the type's writer
// and read back in the same order. Numbers carry three decimals (trailing
// zeros dropped, or right-aligned in 8 characters for the drill records),
// texts are quoted. Each Take routine removes what it consumed from the
// front of the value, which the caller passes by reference.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The number token: three decimals, trailing zeros and a bare point removed,
// no blanks (1.5 gives "1.5", 2.0 "2", -0.25 "-0.25").
std::string NumberToken(f32 x);
// The fixed-width number token of the drill records: three decimals
// right-aligned in 8 characters, cut to 8 when longer ("   1.500").
std::string FixedNumberToken(f32 x);
// The text token: the text in double quotes.
std::string QuoteText(const std::string& text);

// Leading blanks skipped; a quoted text runs to the next double quote (or
// the end), an unquoted one to the next blank (or the end). An empty value
// gives an empty text and consumes nothing; "" is consumed as an empty text,
// so a text token after it is still read as its own.
std::string TakeText(std::string& value);
// The characters up to the first number character (digits and + , - .) are
// skipped and the run of number characters converted. No run gives the
// default and consumes nothing; a run that does not convert (1,5) gives the
// default and is consumed.
f32 TakeReal(std::string& value);
f32 TakeRealDefault(std::string& value, f32 defaultValue);
// The number rounded (halves to even); outside 0..255 gives 0 (TakeByte) or
// the default (TakeByteDefault, also for a missing number).
u8 TakeByte(std::string& value);
u8 TakeByteDefault(std::string& value, u8 defaultValue);
// The number rounded; a magnitude of 32767 or more gives 0.
i16 TakeSmallInt(std::string& value);

}  // namespace quor
