#pragma once
// Text helpers of the text editor and viewer: finding and replacing, reading
// and writing a whole text file (a save writes beside the file and replaces
// it only on success), the layer-name file, splitting separated lines and
// the width factor of a text line.
#include <string>
#include <vector>
#include "platform/Pascal.h"

namespace quor {

// The 0-based position of the first match of what at or behind start, or
// -1; -1 also when what or text is empty. Without matchCase both compare in
// lower case.
i32 FindText(const std::string& text, const std::string& what, i32 start, bool matchCase);
// Replaces every match (searching on behind each replacement); the count.
i32 ReplaceAllText(std::string& text, const std::string& what, const std::string& with, bool matchCase);

// The whole file (system path) with CR LF turned into LF; false when it
// cannot be read.
bool ReadTextFileAll(const std::string& fileName, std::string& text);
// Writes text (LF written as CR LF) beside fileName (sys::BesideName) and
// replaces fileName by it; on any failure the old file stays as it was and
// the beside-file is removed.
bool WriteTextFileSafely(const std::string& fileName, const std::string& text);

// At most 41 parts of up to 255 characters, the part after the last
// separator included.
void SplitTextAtChar(const std::string& text, char separator, std::vector<std::string>& parts);
// Every line of a table text as its parts (SplitTextAtChar), one a line,
// each line's parts followed by extraLine when that is not empty.
std::string SplitTableLines(const std::string& text, char separator, const std::string& extraLine);
// Every line of source as its parts, one a line, into the new file target,
// each line's parts followed by extraLine when that is not empty. Nothing
// happens when source is missing.
void SplitFileLines(const std::string& source, const std::string& target, char separator,
                    const std::string& extraLine);

// The layer-name file: a head of two lines, then "#" + n (two places) +
// "  :" + name for each layer 0..names.size() - 1.
std::string LayerNameFileText(const std::vector<std::string>& names);
// Reads names back: a line "#nn...:" with 0 <= nn <= highest renames layer
// nn to the text after its first ":" (at most 40 characters); other lines
// are ignored. The number of names taken.
i32 ReadLayerNameFileText(const std::string& text, i32 highest, std::vector<std::string>& names);

// The width of a text line: a factor in tenths (10 = 100 %); a negative
// factor v is the reference width plus |v| millimetres.
struct TWidthFields {
    f64 percent = 0, width = 0, difference = 0;
};
// Below this reference width only the percentage can be edited.
constexpr f64 kMinReferenceWidth = 0.001;
TWidthFields WidthFieldsOf(f32 factor, f64 reference);
f32 FactorFromPercent(f64 percent);
// The factor for a resulting width; unchanged for a reference below 0.001.
f32 FactorFromWidth(f32 factor, f64 width, f64 reference);
// A difference above 0 is kept as a fixed extension (-d); unchanged for a
// reference below 0.001.
f32 FactorFromDifference(f32 factor, f64 difference, f64 reference);

}  // namespace quor
