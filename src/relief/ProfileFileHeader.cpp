/*
 * Carries the five profile values between their three homes: parameter record 45, the four-record
 * header of a profile file, and the list of shape records built from them. Writing builds the
 * shape first, puts the header and shape bytes together in memory and then replaces the file in
 * one step. Reading takes only the first four records and lets ParseProfileHeader decide whether
 * they suit the kind. Values coming from the parameter record or a parsed header are clamped to
 * the kind's limits.
 */
#include "relief/ProfileFileHeader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"

namespace quor {

namespace {

// Parameter record 45, the profile dialog state (its layout is spelled out
// beside the profile editor); only the three blocks of values are touched.
constexpr i16 kPfhDialogRecord = 45;
constexpr i32 kPfhDialogBytes = 420;

std::string PfhUpperExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    std::string e = dot == std::string::npos ? std::string() : name.substr(dot);
    // The cast to u8 matters: toupper is undefined for negative char values, which letters beyond
    // ASCII can have.
    for (char& c : e) c = char(std::toupper(u8(c)));
    return e;
}

// 13 for .TM1/.TMP, 9 for .Q2R/.PLI, 0 for any other extension.
i32 PfhRecordSize(const std::string& name) {
    const std::string e = PfhUpperExtension(name);
    if (e == ".TM1" || e == ".TMP") return 13;
    if (e == ".Q2R" || e == ".PLI") return 9;
    return 0;
}

// Kind 3 is odd but carries code 1 like kind 0; ParseProfileHeader checks for the same pairing.
f32 PfhCode(u8 kind) { return (kind & 1) != 0 && kind != 3 ? 2.0f : 1.0f; }

// Writes the bytes beside the name and puts them in its place when all of
// them arrived; an existing file stays until then and is never erased
// before the new one takes its name.
bool PfhReplaceFile(const std::string& name, const std::string& bytes) {
    return WriteFileBeside(name, bytes.data(), i32(bytes.size()));
}

void PfhAppend(std::string& bytes, const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }

bool PfhWrite(const TProfileValues& values, u8 kind, bool withHeader, const std::string& fileName, i32 recordSize) {
    if (fileName.empty()) return false;
    std::vector<TVectorRecord> shape;
    // Done before any byte is collected, so values that give no shape leave an existing file
    // untouched.
    if (!ProfileShapeOfValues(values, kind, shape)) return false;
    std::string bytes;
    if (withHeader) {
        TProfileHeader header{};
        BuildProfileHeader(values, kind, header);
        for (const TQ2RRecord& r : header) {
            PfhAppend(bytes, &r, 9);
            // Header records have 9 bytes; in a 13-byte file four zeros fill each one up, making
            // the header 52 bytes instead of 36 and keeping the records behind it aligned.
            if (recordSize == 13) bytes.append(4, '\0');
        }
    }
    for (const TVectorRecord& r : shape) PfhAppend(bytes, &r, std::size_t(recordSize));
    return PfhReplaceFile(fileName, bytes);
}

}  // namespace

// Only the lowest bit of kind counts, so kind 3 has kind 1's limits, and its defaults -90 and 0
// lie inside them. An index outside 0..3 gets the limits of the last value.
TProfileValueLimit ProfileValueLimit(u8 kind, i32 v) {
    const bool odd = (kind & 1) != 0;
    switch (v) {
        case 0: return {0.01f, 1000.0f, 0.05f};
        case 1: return {0.0f, 1000.0f, 0.05f};
        case 2: return {0.01f, 1000.0f, 0.05f};
        case 3: return odd ? TProfileValueLimit{-90.0f, 0.0f, 1.0f} : TProfileValueLimit{0.0f, 90.0f, 1.0f};
        default: return odd ? TProfileValueLimit{0.0f, 90.0f, 1.0f} : TProfileValueLimit{-90.0f, 90.0f, 1.0f};
    }
}

TProfileValues DefaultProfileValues(u8 kind) {
    if (kind == 3) return {0.5f, 0.0f, 1.5f, -90.0f, 0.0f};
    if ((kind & 1) != 0) return {1.0f, 0.0f, 2.0f, 0.0f, 90.0f};
    return {1.0f, 0.0f, 2.0f, 90.0f, 0.0f};
}

void ClampProfileValues(TProfileValues& values, u8 kind) {
    const TProfileValues fallback = DefaultProfileValues(kind);
    for (i32 v = 0; v < 5; ++v) {
        const TProfileValueLimit l = ProfileValueLimit(kind, v);
        f32& x = values[std::size_t(v)];
        // NaN needs its own case because std::clamp would hand it through; infinities end at the
        // nearest limit, and 5000 as the first value becomes 1000.
        x = std::isnan(x) ? fallback[std::size_t(v)] : std::clamp(x, l.min, l.max);
    }
}

// The three blocks of five 4-byte values lie back to back, 20 bytes each, in the order kind 0, 3,
// 1, and end at byte 392 of the 420.
i32 ProfileValuesOffset(u8 kind) {
    if (kind == 3) return 352;
    return (kind & 1) != 0 ? 372 : 332;
}

TProfileValues ReadKindProfileValues(u8 kind) {
    u8 record[kPfhDialogBytes] = {};
    ReadParamRecord(kPfhDialogRecord, record, kPfhDialogBytes);
    TProfileValues values{};
    std::memcpy(values.data(), record + ProfileValuesOffset(kind), sizeof values);
    // A block of zeros comes back for kind 0 as 0.01, 0, 0.01, 0, 0, the nearest permitted values,
    // not as the defaults.
    ClampProfileValues(values, kind);
    return values;
}

void WriteKindProfileValues(u8 kind, const TProfileValues& values) {
    u8 record[kPfhDialogBytes] = {};
    // The whole record is read first so that the other kinds' values and the remaining fields
    // survive the write.
    ReadParamRecord(kPfhDialogRecord, record, kPfhDialogBytes);
    std::memcpy(record + ProfileValuesOffset(kind), values.data(), sizeof values);
    WriteParamRecord(kPfhDialogRecord, record, kPfhDialogBytes);
}

// The values are not stored in order: 0 and 2 share the second record, 1 and 3 the third, and 4
// stands in the last. The defaults of kind 0 give the pairs (1, 2), (0, 90) and (0, 0) after the
// mark.
void BuildProfileHeader(const TProfileValues& values, u8 kind, TProfileHeader& header) {
    const bool one = PfhCode(kind) == 1.0f;
    header[0] = TQ2RRecord{kProfileHeaderMark, kProfileHeaderMagic, PfhCode(kind)};
    header[1] = TQ2RRecord{kProfileHeaderSizes, values[0], values[2]};
    header[2] = TQ2RRecord{one ? kProfileHeaderStepA : kProfileHeaderStepB, values[1], values[3]};
    header[3] = TQ2RRecord{kProfileHeaderEnd, values[4], 0.0f};
}

// Goes by each record's kind, not its position, and skips unknown kinds. With the mark in front,
// as BuildProfileHeader puts it, a refusal leaves the values unchanged.
void ParseProfileHeader(TProfileValues& values, u8 kind, bool& ok, const TProfileHeader& header) {
    for (const TQ2RRecord& r : header) {
        const f32 x = r.x, y = r.y;
        switch (r.kind) {
            case kProfileHeaderMark: {
                if (!(x >= kProfileHeaderMagic)) {
                    ok = false;
                    return;
                }
                // Kinds 0 and 3 need code 1 and kind 1 needs code 2; for any other kind a marked
                // header is refused with the message.
                const bool fits = (kind == 0 || kind == 3) ? y == 1.0f : kind == 1 && y == 2.0f;
                if (!fits) {
                    ShowInfo(MessageText(kMsgWrongMirrorCourse, -39));
                    ok = false;
                    return;
                }
                break;
            }
            case kProfileHeaderSizes:
                values[0] = x;
                values[2] = y;
                break;
            case kProfileHeaderStepA:
            case kProfileHeaderStepB:
                values[1] = x;
                values[3] = y;
                break;
            case kProfileHeaderEnd:
                values[4] = x;
                break;
            default:
                break;
        }
        ClampProfileValues(values, kind);
    }
    ok = true;
}

// With an unknown extension, or a file that is missing or won't open, both values and ok stay as
// the caller set them.
void ReadProfileHeader(TProfileValues& values, u8 kind, bool& ok, const std::string& fileName) {
    const i32 size = PfhRecordSize(fileName);
    if (size == 0 || !ReliefFileExists(fileName)) return;
    TProfileHeader header{};
    TFile f;
    GuardedReset(f, fileName, size, 0);
    if (!f.IsOpen()) return;
    u8 block[4 * 13] = {};
    i32 done = 0;
    GuardedBlockRead(f, block, 4, done);
    GuardedClose(f);
    // A short or failed read is not passed on as an error; the records that arrived are parsed and
    // the other slots stay zero.
    CamError = 0;
    // Steps by the file's record size but copies only the 9 header bytes: record 2 of a 13-byte
    // file starts at byte 26.
    for (i32 k = 0; k < done; ++k) std::memcpy(&header[std::size_t(k)], block + k * size, 9);
    ParseProfileHeader(values, kind, ok, header);
}

bool ProfileShapeOfValues(const TProfileValues& in, u8 kind, std::vector<TVectorRecord>& records) {
    TProfileValues v = in;
    ClampProfileValues(v, kind);
    TVectorRecord p0{}, p1{}, p2{}, p3{};
    i32 count = 0;
    f32 handle = 0;
    i16 result = 3;
    BuildBezierProfile(i16(kind & 1), p0, p1, v[0], v[1], v[2], v[3], v[4], p2, p3, records, count, handle, result);
    records.resize(std::size_t(std::max(count, 0)));
    // Fewer than three records count as no shape, and the list is handed back empty.
    if (result != 2 || count < 3) {
        records.clear();
        return false;
    }
    return true;
}

bool WriteProfileFile(const TProfileValues& values, u8 kind, bool withHeader, const std::string& fileName) {
    return PfhWrite(values, kind, withHeader, fileName, 9);
}

bool WriteProfileFileByMode(const TProfileValues& values, u8 kind, bool withHeader, const std::string& fileName) {
    // Files with 9-byte records get the header even when withHeader is false; the flag decides
    // only for the 13-byte form, which is also used for unknown extensions.
    if (PfhRecordSize(fileName) == 9) return PfhWrite(values, kind, true, fileName, 9);
    return PfhWrite(values, kind, withHeader, fileName, 13);
}

}  // namespace quor
