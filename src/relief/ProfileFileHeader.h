// The header that profile files written by the profile file dialog carry:
// four records in front of the curve (kinds 135 to 139) holding the five
// values of the parametric shape the curve was made from, so that the
// dialog can show them again. Beside it the checks of the five values
// (limits per profile kind), the files written from the values, and the
// values remembered per kind in parameter record 45.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Values 1 to 5 of a parametric profile: top height, step height, width,
// start angle and end angle (degrees).
using TProfileValues = std::array<f32, 5>;
using TProfileHeader = std::array<TQ2RRecord, 4>;

constexpr u8 kProfileHeaderMark = 135, kProfileHeaderSizes = 136, kProfileHeaderStepA = 137,
             kProfileHeaderStepB = 138, kProfileHeaderEnd = 139;
constexpr f32 kProfileHeaderMagic = 7.0f;
// "Falscher Spiegelverlauf!": the mirror course of a header does not fit.
constexpr i16 kMsgWrongMirrorCourse = 28713;

struct TProfileValueLimit {
    f32 min, max, step;
};
// The limits of value v (0..4) for a profile kind (bit 0 picks the angles).
TProfileValueLimit ProfileValueLimit(u8 kind, i32 v);
// The defaults of a kind's values (record 45 of a fresh parameter store).
TProfileValues DefaultProfileValues(u8 kind);
// Every value within its limits; a value that is no number takes the
// kind's default.
void ClampProfileValues(TProfileValues& values, u8 kind);
// Byte offset of a kind's values in parameter record 45 (kind 3 at 352,
// kind 1 and other odd kinds at 372, kind 0 at 332).
i32 ProfileValuesOffset(u8 kind);
TProfileValues ReadKindProfileValues(u8 kind);
void WriteKindProfileValues(u8 kind, const TProfileValues& values);

// The mirror-course code and the kind of the third record: 1.0 and 137 for
// kinds 0 and 3, 2.0 and 138 for kind 1.
void BuildProfileHeader(const TProfileValues& values, u8 kind, TProfileHeader& header);
// Walks the four records: a mark record with x < 7 stops with ok false; a
// mark whose code does not fit the kind shows the wrong-course message and
// stops with ok false (values read before it are kept); 136 gives values 1
// and 3, 137/138 values 2 and 4, 139 value 5. Values taken are clamped into
// their limits.
void ParseProfileHeader(TProfileValues& values, u8 kind, bool& ok, const TProfileHeader& header);
// The header of a profile file (extension in any letter case: .TM1/.TMP
// 13-byte records, .Q2R/.PLI 9-byte records) through ParseProfileHeader.
// A missing file or another extension changes nothing.
void ReadProfileHeader(TProfileValues& values, u8 kind, bool& ok, const std::string& fileName);
// The records of the shape of the values (a move first), none when the
// shape gives fewer than 3.
bool ProfileShapeOfValues(const TProfileValues& values, u8 kind, std::vector<TVectorRecord>& records);
// 9-byte records: the header when asked, then the shape. Nothing for an
// empty name or a shape of fewer than 3 records. The file is written beside
// its name and replaces it only when whole. False when nothing was written.
bool WriteProfileFile(const TProfileValues& values, u8 kind, bool withHeader, const std::string& fileName);
// By the file's record size: 9-byte files always get the header, 13-byte
// files the header (value 0) when asked.
bool WriteProfileFileByMode(const TProfileValues& values, u8 kind, bool withHeader, const std::string& fileName);

}  // namespace quor
