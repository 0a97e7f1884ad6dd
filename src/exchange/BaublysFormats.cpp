/*
 * Turns a job of vector records into TK3 records, DIG bytes or ".3" bytes, and reads TK3 and DIG
 * bytes back into vector records. Nothing is kept between calls. The builders replace what their
 * output held, while the two readers append to the caller's list and reset only the report. Points
 * of kinds 10 to 12 pass a finite-and-range test before a builder converts them, and the
 * conversions further on rely on that limit.
 */
#include "exchange/BaublysFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

constexpr f32 kBaublysExtentStart = 9999.999f;
constexpr f32 kBaublysNoPoint = -9999.999f;
constexpr f32 kTk3ImportFeed = 10.0f;
constexpr char kDigPoint = 'G', kDigPointLower = 'g', kDigEnd = '#';
constexpr i32 kDigXAt = 1, kDigYAt = 5, kDigMoveAt = 29;
constexpr const char* kBaublys3Command = "\x1C\xC7";
// The literal is split because a hex escape takes every hex digit that follows: "\xC23" would be
// read as one escape. The end sequence is split before its "0" for the same reason.
constexpr char kBaublys3Header[] = "\xC2" "3 ";
constexpr char kBaublys3End[] = "\x1C\xA3" "0" "\x1C\xFF\x1A\r\n";

bool BaublysFits(f64 v) { return std::isfinite(v) && std::fabs(v) <= kBaublysLargestValue; }

bool BaublysPointFits(const TVectorRecord& r) { return BaublysFits(r.x) && BaublysFits(r.y); }

TVectorRecord BaublysRec(u8 kind, f32 x, f32 y, f32 value) { return TVectorRecord{kind, x, y, value}; }

// Copies through memcpy because the offsets 1 and 5 are not aligned for an i32. The caller must
// make sure that four bytes exist from at onwards; there is no check here.
i32 DigI32At(std::string_view b, std::size_t at) {
    i32 v = 0;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

void DigPutI32(std::string& b, std::size_t at, i32 v) { std::memcpy(b.data() + at, &v, sizeof v); }

}  // namespace

u8 Tk3FormatFlag(const std::vector<TVectorRecord>& job) {
    for (const TVectorRecord& r : job) {
        if (r.kind >= 150 && r.kind <= 157) return 1;
        if ((r.kind == 10 || r.kind == 12) && r.value > 0 && r.value != 1.0f) return 1;
    }
    return 0;
}

void BuildTk3Records(const std::vector<TVectorRecord>& job, std::vector<TVectorRecord>& out, i32& skipped) {
    skipped = 0;
    out.clear();
    // A job record gives at most one output record, so the job size plus the three header records
    // is enough.
    out.reserve(job.size() + 3);
    out.push_back(BaublysRec(0, f32(Tk3FormatFlag(job)), 0, 0));
    // Records 1 and 2 only hold their places here. The extent is known after the loop, which is
    // when out[1] and out[2] are filled in, so nothing may be inserted before them.
    out.push_back(BaublysRec(1, 0, 0, 0));
    out.push_back(BaublysRec(2, 0, 0, 0));
    f32 minX = kBaublysExtentStart, minY = kBaublysExtentStart, minZ = kBaublysExtentStart;
    f32 maxX = -kBaublysExtentStart, maxY = -kBaublysExtentStart, maxZ = -kBaublysExtentStart;
    bool haveStation = false;
    f32 station = 0;
    for (const TVectorRecord& r : job) {
        switch (r.kind) {
        case 10:
        case 11:
        case 12: {
            if (!BaublysPointFits(r) || !BaublysFits(r.value)) {
                ++skipped;
                break;
            }
            // Swaps moves and lines for the TK3 numbering and turns kind 12 into 20.
            // Tk3BytesToRecords applies the reverse mapping, so the two must be changed together.
            const u8 kind = r.kind == 10 ? 11 : r.kind == 11 ? 10 : 20;
            out.push_back(BaublysRec(kind, r.x, r.y, r.value));
            const f32 x = r.x, y = r.y, z = r.value;  // copies: the record is packed
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            minZ = std::min(minZ, z);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            maxZ = std::max(maxZ, z);
            break;
        }
        // The two numbers sit in y and value of the vector record but in x and y of the TK3
        // record; the reader shifts them back.
        case 150: out.push_back(BaublysRec(5, r.y, r.value, 0)); break;
        case 156: out.push_back(BaublysRec(3, r.y, r.value, 0)); break;
        case 157:
            // A station is written only when it differs from the one before: values 5, 5, 7 give
            // two records. haveStation makes sure the first is written even when it is 0.
            if (!haveStation || r.value != station) out.push_back(BaublysRec(4, r.value, 0, 0));
            haveStation = true;
            station = r.value;
            break;
        default: break;
        }
    }
    // An extent that still has its start value met no point, so a job without points gets zeros
    // instead of the start values.
    auto low = [](f32 v) { return v == kBaublysExtentStart ? 0.0f : v; };
    auto high = [](f32 v) { return v == -kBaublysExtentStart ? 0.0f : v; };
    out[1] = BaublysRec(1, low(minX), low(minY), low(minZ));
    out[2] = BaublysRec(2, high(maxX), high(maxY), high(maxZ));
}

void Tk3BytesToRecords(std::string_view bytes, i32 layerCount, std::vector<TVectorRecord>& out,
                       TBaublysReadReport& report) {
    report = TBaublysReadReport{};
    // Only whole records are read: 30 bytes give 2 records and 4 trailing bytes.
    const std::size_t n = bytes.size() / std::size_t(kTk3RecordSize);
    report.trailingBytes = i32(bytes.size() % std::size_t(kTk3RecordSize));
    i32 counter = 0;
    for (std::size_t k = 0; k < n; ++k) {
        TVectorRecord r{};
        std::memcpy(&r, bytes.data() + k * std::size_t(kTk3RecordSize), sizeof r);
        switch (r.kind) {
        case 0:
        case 1:
        case 2: break;  // the header
        case 3:
            if (!BaublysPointFits(r)) {
                ++report.skipped;
                break;
            }
            out.push_back(BaublysRec(128, f32(counter), 0, 0));
            out.push_back(BaublysRec(156, kTk3ImportFeed, r.x, r.y));
            ++counter;
            // The test comes after the increment, so layerCount itself is still used: with
            // layerCount 2 the markers run 0, 1, 2, 0. A skipped record does not advance the
            // counter.
            if (counter > layerCount) counter = 0;
            break;
        case 4:
            if (!BaublysFits(r.x)) {
                ++report.skipped;
                break;
            }
            out.push_back(BaublysRec(157, 0, 0, r.x));
            break;
        case 5:
            if (!BaublysPointFits(r)) {
                ++report.skipped;
                break;
            }
            out.push_back(BaublysRec(150, 0, r.x, r.y));
            break;
        case 10:
        case 11:
            if (!BaublysPointFits(r)) {
                ++report.skipped;
                break;
            }
            // Moves and lines come back with value 0 whatever their third number was; only kind 20
            // keeps it.
            out.push_back(BaublysRec(r.kind == 10 ? 11 : 10, r.x, r.y, 0));
            break;
        case 20:
            if (!BaublysPointFits(r) || !BaublysFits(r.value)) {
                ++report.skipped;
                break;
            }
            out.push_back(BaublysRec(12, r.x, r.y, r.value));
            break;
        default: ++report.skipped; break;
        }
    }
}

void BuildDigBytes(const std::vector<TVectorRecord>& job, std::string& out, i32& points3D, i32& skipped) {
    out.clear();
    points3D = skipped = 0;
    // Starts from a point far off, so that the first real point is not taken for a repeat.
    TVectorRecord last = BaublysRec(10, kBaublysNoPoint, kBaublysNoPoint, 0);
    std::string rec(std::size_t(kDigRecordSize), '\0');
    for (const TVectorRecord& r : job) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        if (!BaublysPointFits(r)) {
            ++skipped;
            continue;
        }
        // A repeat of the last written point is dropped whatever its kind, and is counted neither
        // as skipped nor as a 3D point. Since last changes only when a record is written, points
        // left out do not affect the comparison.
        if (SameRecordPoint(r, last)) continue;
        std::fill(rec.begin(), rec.end(), '\0');
        rec[0] = kDigPoint;
        // Hundredths of a millimetre: 12.34 becomes 1234. The range test above caps the result at
        // 100,000,000, which fits an i32.
        DigPutI32(rec, kDigXAt, i32(std::lround(f64(r.x) * 100.0)));
        DigPutI32(rec, kDigYAt, i32(std::lround(f64(r.y) * 100.0)));
        // Kind 12 is written as a line like kind 10.
        rec[kDigMoveAt] = r.kind == 11 ? 1 : 0;
        out += rec;
        if (r.kind == 12) ++points3D;
        last = r;
    }
    // The end record has the full record length and is written for an empty job too.
    std::fill(rec.begin(), rec.end(), '\0');
    rec[0] = kDigEnd;
    out += rec;
}

void DigBytesToRecords(std::string_view bytes, std::vector<TVectorRecord>& out, TBaublysReadReport& report) {
    report = TBaublysReadReport{};
    const std::size_t n = bytes.size() / std::size_t(kDigRecordSize);
    report.trailingBytes = i32(bytes.size() % std::size_t(kDigRecordSize));
    for (std::size_t k = 0; k < n; ++k) {
        const std::string_view b = bytes.substr(k * std::size_t(kDigRecordSize), std::size_t(kDigRecordSize));
        // Other records are passed over without being counted, and the loop goes on after an end
        // record.
        if (b[0] != kDigPoint && b[0] != kDigPointLower) continue;  // the end record and others
        const f64 x = f64(DigI32At(b, kDigXAt)) / 100.0, y = f64(DigI32At(b, kDigYAt)) / 100.0;
        // An i32 in hundredths reaches beyond 21 million mm, so values read from a file can exceed
        // the limit.
        if (!BaublysFits(x) || !BaublysFits(y)) {
            ++report.skipped;
            continue;
        }
        out.push_back(BaublysRec(b[kDigMoveAt] != 0 ? 11 : 10, f32(x), f32(y), 0));
    }
}

// Zeros are stripped from the right until another character stops the loop. The decimal point
// protects the zeros of the whole part: "100.000" shrinks to "100." and then to "100". A small
// negative such as -0.0004 ends up as "-0", which is returned as "0". The buffer holds even the
// largest f64 in fixed notation, a little over 300 characters.
std::string Baublys3Number(f64 v) {
    if (!std::isfinite(v)) v = 0;
    char buf[400];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    std::size_t n = std::size_t(r.ptr - buf);
    while (n > 0 && buf[n - 1] == '0') --n;
    if (n > 0 && buf[n - 1] == '.') --n;
    if (n == 2 && buf[0] == '-' && buf[1] == '0') return "0";
    return std::string(buf, n);
}

void Build3Bytes(const std::vector<TVectorRecord>& job, TBaublys3Set set, std::string_view name, std::string& out,
                 i32& skipped) {
    skipped = 0;
    out.assign(kBaublys3Header);
    out += name;
    const bool dc = set == TBaublys3Set::Dc;
    auto command = [&](const std::string& text) { out += std::string(kBaublys3Command) + text; };
    auto xy = [](const TVectorRecord& r) { return Baublys3Number(r.x) + " " + Baublys3Number(r.y); };
    bool pending = false;
    TVectorRecord move{};
    for (const TVectorRecord& r : job) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        if (!BaublysPointFits(r)) {
            ++skipped;
            continue;
        }
        // A move is only remembered. It is written when a line or point follows, so of several
        // moves in a row the last one counts, and a move at the end of the job writes nothing.
        if (r.kind == 11) {
            move = r;
            pending = true;
            continue;
        }
        if (pending) {
            command("EAO " + xy(move));
            // The DC set repeats the start point as a DA command after EAO. A move to 0,0 and a
            // line to 10,0 give "EAO 0 0", "DA 0 0 0", "DA 10 0 0" in DC, but "EAO 0 0", "EA 10 0"
            // in SMAT.
            if (dc) command("DA " + xy(move) + " 0");
            pending = false;
        }
        if (dc) command("DA " + xy(r) + (r.kind == 12 ? " -1" : " 0"));
        else command("EA " + xy(r));
    }
    out += std::string(kBaublys3End, sizeof kBaublys3End - 1);
}

}  // namespace quor
