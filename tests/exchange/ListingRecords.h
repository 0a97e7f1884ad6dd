// The layer the listing tests print: every kind that prints a line, some
// that print none, and enough points for a second page.
#pragma once

#include <cstring>
#include <vector>

#include "foundation/files/VectorRecords.h"

namespace quor::test {

// Builds a fixed list of 62 records in a set order, which the golden listing depends on. The first
// 22 are written out by hand and cover the record kinds, among them negative, tiny and four-digit
// values. The loop at the end adds 40 points computed from the index, the first being (22, -5.5,
// 0.5), to carry the listing onto another page.
inline std::vector<TVectorRecord> ListingFixtureRecords() {
    std::vector<TVectorRecord> r;
    TVectorRecord frame = MakeRecord(1, 1.0f, 2.0f);
    SetRecordInt(frame, 25);
    r.push_back(frame);
    r.push_back(MakeRecord(5, 101.25f, 52.5f, 3.0f));
    r.push_back(MakeRecord(1, -4.0f, -5.0f, 0.0f));
    r.push_back(MakeRecord(150, 1.0f, 2.0f, 3.0f));
    TVectorRecord colour = MakeRecord(151, 0.0f, 0.0f);
    SetRecordInt(colour, 0x0000FF);  // red (0x00BBGGRR)
    r.push_back(colour);
    TVectorRecord name = MakeRecord(152, 0.0f, 0.0f);
    const char text[] = "\x08" "ENGRAVER";
    // The text starts right after the kind byte as a length byte, 8, and eight letters; the 9
    // leaves out the closing zero. The literal is split because the E would otherwise be read as
    // another hex digit.
    std::memcpy(reinterpret_cast<char*>(&name) + 1, text, 9);
    r.push_back(name);
    r.push_back(MakeRecord(157, 0.0f, 0.0f, 4.0f));
    TVectorRecord object = MakeRecord(7, 0.0f, 0.0f);
    SetRecordInt(object, 1234);
    r.push_back(object);
    r.push_back(MakeRecord(6, 1.5f, 2.5f, -0.5f));
    r.push_back(MakeRecord(11, 0.0f, 0.0f, 1.0f));
    r.push_back(MakeRecord(10, 12.5f, -3.0f, 0.0f));
    r.push_back(MakeRecord(12, 1234.5678f, -0.001f, -2.25f));
    r.push_back(MakeRecord(13, 5.0f, 0.0f, 1.5707963267948966f));
    r.push_back(MakeRecord(14, 1.0f, 1.0f));
    r.push_back(MakeRecord(15, 2.0f, 1.0f));
    r.push_back(MakeRecord(16, 3.0f, 0.0f));
    r.push_back(MakeRecord(0, 9.0f, 9.0f));      // no line
    r.push_back(MakeRecord(2, 9.0f, 9.0f));      // no line
    r.push_back(MakeRecord(200, 9.0f, 9.0f));    // no line
    r.push_back(MakeRecord(128, 2.0f, 0.0f));
    r.push_back(MakeRecord(129, 100.0f, 50.0f, 20.0f));
    r.push_back(MakeRecord(9, 0.0f, 0.0f));
    while (r.size() < 62) r.push_back(MakeRecord(10, f32(r.size()), -f32(r.size()) / 4.0f, 0.5f));
    return r;
}

}  // namespace quor::test
