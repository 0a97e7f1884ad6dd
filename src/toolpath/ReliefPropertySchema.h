// The property lines of relief-tool objects as data: one schema row per
// property type lists the line's tokens in order, each with its form, the
// value the reader gives when the object has no line of the type (the
// default column), what the reader does with a missing token, and the
// reader's clamps. One writer builds the value text from a schema and one
// reader takes it apart; the named Write...Props / Read...Props routines of
// ReliefObjectProps.h wrap them. docs/relief-object-properties.md tells how
// to add a type.
//
// The writer refuses a value text that would not read back as written: a
// line longer than 255 characters (the store cuts it), a text holding a
// double quote, CR or LF (it would end the quoted token early), a letter
// that is a blank, a quote or a control character, and a number that is not
// finite ("nan" and "inf" read as another token). It then sets CamError
// and leaves the contours and the store as they were.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"
#include "toolpath/CamErrors.h"

namespace quor {

// ---- Tokens ------------------------------------------------------------------

enum class TPropForm : u8 {
    Real,        // a number with up to three decimals (TakeReal)
    Byte,        // a whole number; outside 0..255 reads as 0 (TakeByte)
    RangedByte,  // rounded; outside lo..hi reads as the else value
    SmallInt,    // rounded; a magnitude of 32767 or more reads as 0
    Text,        // in double quotes (TakeText)
    Letter,      // one character, bare (the first character of TakeText)
};

// What the reader does with a value after it was taken; lo, hi and the
// else value of the field are its limits.
enum class TPropRule : u8 {
    None,
    ZeroReadsAs,     // 0 reads as the else value
    ScaleLimits,     // 0 reads as the else value, below lo as lo, above hi as hi
    OutsideReadsAs,  // outside lo..hi reads as the else value
    BelowReadsAs,    // below lo reads as the else value
    AboveReadsAs,    // above hi reads as hi
    AlwaysAs,        // always the else value
    Degrees,         // stored in degrees, held in radians
};

struct TPropField {
    TPropForm form = TPropForm::Real;
    f32 absent = 0.0f;                 // the default column (numbers)
    const char* absentText = "";       // the default column (texts, letters)
    bool keepWhenAbsent = false;       // "unchanged": the caller's value stays
    bool hasReadDefault = false;       // a missing or unconvertible token reads
    f32 readDefault = 0.0f;            //   as this instead of 0
    TPropRule rule = TPropRule::None;
    f32 lo = 0.0f, hi = 0.0f, elseValue = 0.0f;
    const char* emptyWrittenAs = "";   // the writer puts this for an empty text
    const char* readAsEmpty = "";      // the reader gives an empty text for this
    const char* letters = "";          // letters kept; any other reads as the first
    f32 (*absentFrom)() = nullptr;     // the default column taken from the program's
                                       //   state at reading time (numbers)

    // Builders of the rows (docs/relief-object-properties.md).
    constexpr TPropField Rule(TPropRule r, f32 low, f32 high, f32 otherwise) const {
        TPropField f = *this;
        f.rule = r;
        f.lo = low;
        f.hi = high;
        f.elseValue = otherwise;
        return f;
    }
    constexpr TPropField ReadDefault(f32 value) const {
        TPropField f = *this;
        f.hasReadDefault = true;
        f.readDefault = value;
        return f;
    }
    constexpr TPropField AbsentFrom(f32 (*state)()) const {
        TPropField f = *this;
        f.absentFrom = state;
        return f;
    }
    constexpr TPropField Unchanged() const {
        TPropField f = *this;
        f.keepWhenAbsent = true;
        return f;
    }
    constexpr TPropField EmptyWrittenAs(const char* text) const {
        TPropField f = *this;
        f.emptyWrittenAs = text;
        return f;
    }
    constexpr TPropField ReadAsEmpty(const char* text) const {
        TPropField f = *this;
        f.readAsEmpty = text;
        return f;
    }
};

constexpr TPropField PropReal(f32 absent) { return TPropField{.form = TPropForm::Real, .absent = absent}; }
constexpr TPropField PropByte(f32 absent) { return TPropField{.form = TPropForm::Byte, .absent = absent}; }
// "byte r lo..hi, else v".
constexpr TPropField PropRangedByte(f32 absent, f32 lo, f32 hi, f32 otherwise) {
    return TPropField{.form = TPropForm::RangedByte, .absent = absent, .lo = lo, .hi = hi, .elseValue = otherwise};
}
constexpr TPropField PropSmallInt(f32 absent) { return TPropField{.form = TPropForm::SmallInt, .absent = absent}; }
constexpr TPropField PropText(const char* absent) { return TPropField{.form = TPropForm::Text, .absentText = absent}; }
constexpr TPropField PropLetter(const char* letters) {
    return TPropField{.form = TPropForm::Letter, .absentText = "", .letters = letters};
}
// Any letter kept as it stands; absent, missing from a present line or not
// writable (a blank, a quote, a control character), it reads as the given
// one: a one-character variable holds no empty letter, and what is read can
// be stored again.
constexpr TPropField PropAnyLetter(const char* absent) {
    return TPropField{.form = TPropForm::Letter, .absentText = absent, .hasReadDefault = true};
}

// ---- Schemas -------------------------------------------------------------------

struct TPropSchema {
    i16 type;  // TPropertyType; the code is PropertyTypeCode(type)
    std::span<const TPropField> fields;
};

// The schema of a relief-object property type; nullptr for a type without
// one.
const TPropSchema* FindPropSchema(i16 type);
// Every schema row, in type order.
std::span<const TPropSchema> PropSchemas();

// ---- Values ----------------------------------------------------------------------

// One field's value: numbers of every form in number, texts and letters in
// text.
struct TPropValue {
    f32 number = 0.0f;
    std::string text;
};
using TPropValues = std::vector<TPropValue>;

// Why a value text was refused: the CamError the writer sets for it.
enum TPropRefusal : i32 {
    prNone = ceNone,
    prLineTooLong = cePropertyLineTooLong,  // the line would pass 255 characters
    prBadText = cePropertyBadText,          // a quote, CR or LF in a text; an unwritable letter
    prNotFinite = cePropertyNotFinite,      // a number that is not finite
};

// The value text of values under schema (one token per field, single
// blanks). Missing values are written as 0 or an empty text.
TPropRefusal BuildPropValueText(const TPropSchema& schema, const TPropValues& values, std::string& text);

// The default column into values (fields marked unchanged keep theirs);
// values grows to the schema's field count.
void SetPropDefaults(const TPropSchema& schema, TPropValues& values);
// Takes the value text of a present line apart into values, with the
// reader's defaults and clamps; values grows to the field count.
void ParsePropValueText(const TPropSchema& schema, std::string value, TPropValues& values);

// Builds the value text and gives every contour of the vector file the
// property line (AssignPropertyToContours with the layer committed). A
// refused value text sets CamError to its TPropRefusal and changes nothing.
// False when refused or not stored.
bool WritePropRecord(std::string_view file, const TPropSchema& schema, const TPropValues& values);
// Reads object n's line of the schema's type into values: true when the
// line is there; otherwise the default column (false).
bool ReadPropRecord(i32 object, const TPropSchema& schema, TPropValues& values);

}  // namespace quor
