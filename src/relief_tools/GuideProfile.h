// The two-sided profile the guide-curve tool sweeps between its curves:
// seven values (height and angle at the left end, apex height, the two
// apex angles, height and angle at the right end), the profile built from
// them over x 0..6 (apex at x 3), and the ".PLI" file that keeps them in
// five header records (kinds 135..139) in front of the profile's 9-byte
// records. Readers of sweep profiles drop the header records, so the same
// file is the sweep's profile. The dialog that edits the values is
// GuideProfileDialog.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// HL, EWL, HS, SWL, SWR, HR, EWR: the order of the dialog rows and of the
// file's values. Angles in degrees.
struct TGuideProfileValues {
    std::array<f32, 7> v{};
    f32& operator[](std::size_t k) { return v[k]; }
    f32 operator[](std::size_t k) const { return v[k]; }
    bool operator==(const TGuideProfileValues&) const = default;
};
enum : std::size_t { kGpHL, kGpEWL, kGpHS, kGpSWL, kGpSWR, kGpHR, kGpEWR, kGpValueCount };

// Limits and stepper step of each value.
struct TGuideProfileLimit {
    f32 min, max, step;
};
TGuideProfileLimit GuideProfileLimit(std::size_t k);
// The values shown for a file that does not exist or has no header.
TGuideProfileValues GuideProfileDefaults();
// Every value within its limits; a value that is not a number takes held's.
void ClampGuideProfileValues(TGuideProfileValues& values, const TGuideProfileValues& held);

// One half of a two-sided profile over the width w: end height d and end
// angle a, apex height e and apex angle s (degrees). Mode 0, the left half
// from the end to the apex: (0, 0) as a move, (0, d) when d > 0, then the
// cubic Bezier curve in 40 segments. Mode 2, the right half from the apex:
// (0, e) as a move, the curve, and (w, 0) when d > 0. The four control
// points go to control (may be null). Result 2 when the half has at least
// 3 records, else 3.
i16 ProfileHalfCurve(u8 mode, f32 w, f32 d, f32 a, f32 e, f32 s, std::vector<TQ2RRecord>& records,
                     std::array<TQ2RRecord, 4>* control = nullptr);
// The whole profile: the left half, its last record (the apex) kind 16,
// then the right half without its first point, shifted by 3. False (and
// no records) when a half is not usable.
bool BuildGuideProfile(const TGuideProfileValues& values, std::vector<TQ2RRecord>& records);

// The five header records of the values.
std::array<TQ2RRecord, 5> GuideProfileHeader(const TGuideProfileValues& values);
// Writes the header and the profile anew; false (nothing written) when the
// profile is not usable or the file could not be written whole.
bool WriteGuideProfileFile(const TGuideProfileValues& values, const std::string& fileName);
// Reads the first five records: a mark (135) with x >= 7 and y = 3 goes
// on, with x >= 7 and another y shows "Falscher Spiegelverlauf!" and stops,
// with x < 7 stops silently; 136..139 set their values (clamped into the
// limits, a value that is not a number keeps what it held); other kinds
// are skipped. False when the file holds no record.
bool ReadGuideProfileHeader(TGuideProfileValues& values, const std::string& fileName);

// A new file name in the project folder, "LEITK" + four digits + ".PLI",
// for an empty name, "Standard.TM1" or a built-in profile (".000"); other
// names stay. False (text kMsgGuideProfileNamesFull, the name unchanged)
// when numbers 1..9999 are all taken.
bool NewGuideProfileName(std::string& name);
constexpr i32 kGuideProfileNameLast = 9999;

constexpr i16 kMsgGuideProfileNamesFull = 29601;

}  // namespace quor
