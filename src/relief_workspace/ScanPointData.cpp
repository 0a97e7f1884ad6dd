/*
 * Converts between scanner text files and 16-bit relief files. Reading goes through the header
 * lines into a TScanHeader, checks them, then turns one number per line into a height and writes
 * the grid row by row. Writing passes over the relief twice: first to find the lowest and highest
 * set heights, which fix the range, then to scale each cell to 0..32767. Both directions share
 * ScanLineNumber's idea of a number and report through CamError and ReliefIoState.
 */
#include "relief_workspace/ScanPointData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

constexpr f64 kScanStepMin = 0.00001, kScanStepMax = 100;
constexpr f64 kScanRangeMinMm = 0.00001, kScanRangeMaxMm = 1000;
constexpr f64 kScanCountMax = 65534;
constexpr i32 kScanValueMax = 32767;

// The steps have usable defaults, so a file without ScanXStep or ScanYStep is still accepted.
// Range and counts start at 0, which the check after the header loop refuses, so those three must
// be present.
struct TScanHeader {
    f64 dx = 0.001, dy = 0.001;
    f64 fullRange = 0;  // micrometres
    i32 rows = 0, columns = 0;
};

bool ScanStartsWith(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The number from the given character on; false when it is missing or
// outside [low, high] (high excluded with openTop).
bool ScanHeaderValue(std::string_view line, std::size_t from, f64 low, f64 high, bool openTop, f64& value) {
    if (line.size() <= from || !ScanLineNumber(line.substr(from), value)) return false;
    return value >= low && (openTop ? value < high : value <= high);
}

// Rounds before checking the limits, so 99.6 counts as 100 and 0.4 is refused. The count is left
// unchanged on failure.
bool ScanHeaderCount(std::string_view line, std::size_t from, i32& count) {
    f64 v = 0;
    if (line.size() <= from || !ScanLineNumber(line.substr(from), v)) return false;
    v = std::nearbyint(v);
    if (v < 1 || v > kScanCountMax) return false;
    count = i32(v);
    return true;
}

// One header line; false for a value that is missing or out of range.
bool ScanHeaderLine(std::string_view line, TScanHeader& h) {
    f64 v = 0;
    // The number passed with each key is the key's length including "=", so parsing starts at the
    // value. Change both together.
    if (ScanStartsWith(line, "ScanXStep=")) {
        if (!ScanHeaderValue(line, 10, kScanStepMin, kScanStepMax, false, v)) return false;
        h.dx = v;
    } else if (ScanStartsWith(line, "ScanYStep=")) {
        if (!ScanHeaderValue(line, 10, kScanStepMin, kScanStepMax, false, v)) return false;
        h.dy = v;
    } else if (ScanStartsWith(line, "FullRange=")) {
        // The limits are in millimetres but the line is in micrometres, hence the factor 1000. The
        // upper end is excluded: 1000000 is refused.
        if (!ScanHeaderValue(line, 10, kScanRangeMinMm * 1000, kScanRangeMaxMm * 1000, true, v)) return false;
        h.fullRange = v;
    } else if (ScanStartsWith(line, "NumberDataLines=")) {
        return ScanHeaderCount(line, 16, h.rows);
    } else if (ScanStartsWith(line, "NumberDataInLine=")) {
        return ScanHeaderCount(line, 17, h.columns);
    }
    // Lines with other keys are accepted and ignored.
    return true;
}

std::string ScanFixed(f64 v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

std::string ScanTwo(int v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", v);
    return buffer;
}

void ScanWrite(TFile& out, const std::string& text) {
    i32 done = 0;
    if (!text.empty()) GuardedBlockWrite(out, text.data(), i32(text.size()), done);
}

}  // namespace

// Only the first run counts: "200 / 50" gives 200, because the blank ends the run. The value is
// written only on success.
bool ScanLineNumber(std::string_view text, f64& value) {
    auto numeric = [](char c) { return c == '+' || c == '-' || c == '.' || c == 'E' || (c >= '0' && c <= '9'); };
    std::size_t a = 0;
    while (a < text.size() && !numeric(text[a])) ++a;
    std::size_t b = a;
    while (b < text.size() && numeric(text[b])) ++b;
    if (b == a) return false;
    i32 errorPosition = 0;
    const f64 v = ReliefParseFloat(text.substr(a, b - a), errorPosition);
    if (errorPosition != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

void ReadScanPointFile(const std::string& fileName, const std::string& reliefName) {
    CamError = 0;
    if (!sys::FileExists(fileName)) {
        CamError = kScanFileMissing;
        return;
    }
    // The size in bytes (a text file counts no records).
    TFile in;
    sys::Assign(in, fileName);
    // Mode 0 opens read-only, so a write-protected file can be read; 2 is put back at once because
    // FileMode is global.
    FileMode = 0;
    sys::Reset(in, 1);
    FileMode = 2;
    // A failed open counts as size 0 and so ends below as kScanFileMissing.
    const i64 size = IOResult() == 0 ? sys::FileSize(in) : 0;
    sys::Close(in);
    // Reading IOResult clears a pending error, which would otherwise be taken for a failure of the
    // text open below.
    IOResult();
    if (size < 2) {
        CamError = kScanFileMissing;
        return;
    }
    FileMode = 0;
    sys::ResetText(in);
    FileMode = 2;
    if (IOResult() != 0) {
        CamError = kScanFileOpen;
        return;
    }
    TScanHeader h;
    i64 progress = 0;
    std::string line;
    while (!sys::Eof(in)) {
        sys::ReadLine(in, line);
        if (IOResult() != 0) break;
        // The 2 stands for the CR LF that ReadLine strips, keeping progress in file bytes like the
        // size it is shown against.
        if (!line.empty()) progress += i64(line.size()) + 2;
        if (ScanStartsWith(line, "**")) break;
        if (!ScanHeaderLine(line, h)) {
            CamError = kScanHeaderBad;
            break;
        }
    }
    const f64 rangeMm = h.fullRange / 1000;
    if (CamError == 0 && (h.rows < 1 || h.columns < 1 || rangeMm < kScanRangeMinMm || rangeMm >= kScanRangeMaxMm))
        CamError = kScanHeaderBad;
    if (CamError != 0) {
        sys::Close(in);
        IOResult();
        return;
    }
    const f32 dz = HeightStepForRange(f32(rangeMm));
    TReliefHeader rh{};
    InitReliefHeader(rh, h.rows, h.columns, 0, i16(std::min<f64>(kScanValueMax, std::nearbyint(rangeMm / dz))), f32(h.dx),
                     f32(h.dy), dz, 0, 0, 0, "");
    rh.zminMm = 0;
    rh.zmaxMm = f32(rangeMm);
    TFile out;
    // Kept so that a failure in the guarded writes shows up as a changed state after the loop.
    const i16 stateBefore = ReliefIoState;
    GuardedRewrite(out, reliefName, 1);
    u8 head[kReliefHeaderSize];
    ReliefHeaderFileBytes(rh, head);
    ScanWrite(out, std::string(reinterpret_cast<const char*>(head), kReliefHeaderSize));
    ReliefProgressBegin(i32(std::min<i64>(size, 0x7FFFFFFF)));
    std::vector<i16> row(std::size_t(h.columns), 0);
    // Height steps per scanner unit. With a range of 1 mm and dz 0.001 the factor is 1000 / 32767,
    // so 32767 becomes height 1000 and 16384 becomes 500.
    const f64 perValue = rangeMm / kScanValueMax / dz;
    for (i32 r = 0; r < h.rows && CamError == 0; ++r) {
        for (i32 c = 0; c < h.columns; ++c) {
            f64 v = 0;
            bool found = false;
            // Lines without a number are skipped and use up no cell, so blank lines between values
            // do not shift the grid.
            while (!found && !sys::Eof(in)) {
                sys::ReadLine(in, line);
                if (IOResult() != 0) break;
                if (!line.empty()) progress += i64(line.size()) + 2;
                found = ScanLineNumber(line, v);
            }
            if (!found) {
                CamError = kScanDataEnded;
                break;
            }
            const f64 value = std::clamp(std::nearbyint(v), 0.0, f64(kScanValueMax));
            row[std::size_t(c)] = i16(std::nearbyint(value * perValue));
        }
        if (CamError != 0) break;
        i32 done = 0;
        GuardedBlockWrite(out, row.data(), 2 * h.columns, done);
        if (done != 2 * h.columns) CamError = kScanDataEnded;
        ReliefProgressShow(i32(std::min<i64>(progress, 0x7FFFFFFF)));
    }
    sys::Close(in);
    IOResult();
    GuardedClose(out);
    // The output is closed before it is deleted. The I/O state is put back, so the caller learns
    // of a write failure from CamError alone.
    if (CamError != 0 || ReliefIoState != stateBefore) {
        if (CamError == 0) CamError = kScanDataEnded;
        ReliefIoState = stateBefore;
        GuardedDeleteFile(reliefName);
    }
}

void OutputScanPointFile(const std::string& reliefName, const std::string& fileName) {
    if (CheckReliefFile(reliefName) != TReliefCheck::Ok) return;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(reliefName, h)) return;
    const i32 rows = h.rows, cols = h.columns;
    const f64 dz = h.dz;
    TFile in;
    GuardedReset(in, reliefName, 1, 0);
    if (!in.IsOpen()) return;
    // The lowest and the largest set value over the grid.
    std::vector<i16> row(std::size_t(cols), 0);
    // Starting values that survive only if no set cell is found; the fallbacks below test for
    // them.
    i32 low = 32768, high = -32768;
    sys::Seek(in, kReliefHeaderSize);
    for (i32 r = 0; r < rows; ++r) {
        i32 done = 0;
        GuardedBlockRead(in, row.data(), 2 * cols, done);
        if (done != 2 * cols) break;
        for (const i16 v : row)
            if (v >= kReliefUnsetBelow) {
                low = std::min<i32>(low, v);
                high = std::max<i32>(high, v);
            }
    }
    // Unset cells: the farthest distance, which is the lowest set height of
    // the relief the export turned over.
    const i16 farthest = high == -32768 ? i16(0) : i16(high);
    // Distances are not negative: heights below 0 count from the lowest
    // one (a relief from 0 up keeps the scanner's scale).
    const f64 base = low == 32768 ? 0.0 : std::min(0.0, f64(low));
    // The header's zmax may lie above the heights found, or below them; taking the larger keeps
    // every cell within the range.
    const f64 top = std::max(f64(h.zmax), f64(farthest));
    // Whole micrometres; the float step's last bits (0.001f is a hair above
    // a micrometre) must not add one: 6.000 mm is 6000.
    f64 range = std::ceil((top - base) * dz * 1000 - 0.01);
    // A flat relief at height 0 gives no range, and the scale below divides by it.
    if (!(range >= 1)) range = 1;

    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::string text;
    auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    // tm_mon counts from 0 and tm_year from 1900.
    line("Date=" + ScanTwo(t.tm_mday) + "." + ScanTwo(t.tm_mon + 1) + "." + std::to_string(t.tm_year + 1900));
    line("Time=" + ScanTwo(t.tm_hour) + ":" + ScanTwo(t.tm_min) + ":" + ScanTwo(t.tm_sec));
    line("FileType=ASCIIFile");
    line("Info1=filtered");
    line("Info2=minintensity 1");
    line("Info3=0");
    line("SavedData=10010000");
    line("PositionData=False");
    line("SeperationChar=/");
    line("DataType=IntegerData");
    line("ScanX=" + ScanFixed(f64(cols) * h.dx, 4));
    line("ScanY=" + ScanFixed(f64(rows) * h.dy, 4));
    line("ScanXStep=" + ScanFixed(h.dx, 4));
    line("ScanYStep=" + ScanFixed(h.dy, 4));
    line("ScanMinDistVal=0.0000");
    line("ScanMaxDistVal=" + ScanFixed(range, 4));
    line("SampleRate=100");
    line("Average=1");
    line("FullRange=" + ScanFixed(range, 0));
    line("VisibleDataRow=0");
    line("NumberDataLines=" + std::to_string(rows));
    line("NumberDataInLine=" + std::to_string(cols));
    line("InvalidData=0");
    line("Mirror=0");
    line("Flip=1");
    line("Rotate=0");
    // ReadScanPointFile stops reading the header at this line; the values must follow directly.
    line("**");

    TFile out;
    const i16 stateBefore = ReliefIoState;
    GuardedRewrite(out, sys::BesideName(fileName), 1);
    // File units per height step, the inverse of the reader's factor. For heights -200 to 800 with
    // dz 0.001, base is -200, range 1000 and scale 32.767: -200 is written as 0, 0 as 6553 and 800
    // as 32767.
    const f64 scale = dz / (range / 1000) * kScanValueMax;
    ReliefProgressBegin(rows);
    // The first pass left the file at its end, so the rows are read again from behind the header.
    sys::Seek(in, kReliefHeaderSize);
    for (i32 r = 0; r < rows; ++r) {
        i32 done = 0;
        GuardedBlockRead(in, row.data(), 2 * cols, done);
        if (done != 2 * cols) {
            CamError = 1;
            break;
        }
        for (const i16 raw : row) {
            const i16 v = raw < kReliefUnsetBelow ? farthest : raw;
            const f64 value = std::clamp(std::nearbyint((f64(v) - base) * scale), 0.0, f64(kScanValueMax));
            text += std::to_string(i32(value)) + " / 50\r\n";
        }
        // Text, header included, is gathered and written in blocks of at least 64 KB; the size is
        // tested once per row. The write after the loop takes the remainder.
        if (text.size() >= (1u << 16)) {
            ScanWrite(out, text);
            text.clear();
        }
        ReliefProgressShow(r + 1);
    }
    ScanWrite(out, text);
    GuardedClose(out);
    GuardedClose(in);
    // Both files are closed first, since the finished file now takes the place of the named one.
    PutBesideInPlace(fileName, stateBefore);
}

}  // namespace quor
