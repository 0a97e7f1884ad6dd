#include "exchange/PointLists.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "exchange/NciImport.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"

namespace quor {

bool (*PointsEscPressed)() = KernelEscPressed;

namespace {

constexpr i64 kPointsEscEvery = 64;

// Walks the lines of a text (LF, CR LF or CR ends a line).
struct TPointLines {
    std::string_view text;
    std::size_t pos = 0;
    bool Next(std::string_view& line) {
        if (pos >= text.size()) return false;
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        return true;
    }
};

bool PointsFar(f64 x, f64 y, f64 lastX, f64 lastY, f64 tolerance) {
    return std::fabs(x - lastX) > tolerance || std::fabs(y - lastY) > tolerance;
}

bool PointsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E'; }

// The text of a file that may be read, or false.
bool PointsFileText(const std::string& file, std::vector<u8>& bytes, i32& size) {
    size = FileSizeByName(file);
    if (!sys::FileExists(file) || i64(size) > kPointsMaxFileBytes) return false;
    return ReadWholeFile(file, 1, bytes);
}

// Appends the records to the end of the layer file (created when missing).
void PointsAppend(const std::string& layerFile, const std::vector<TVectorRecord>& recs) {
    if (recs.empty()) return;
    WorkFile f(layerFile, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    const bool open = sys::FileExists(layerFile) ? (f.Reset() && f.Seek(f.Size())) : f.Rewrite();
    if (!open) return;
    f.BlockWrite(recs.data(), i32(recs.size()));
    f.Close();
}

}  // namespace

void ReadPointsDocText(std::string_view text, f64 tolerance, std::vector<TVectorRecord>& out, bool (*esc)()) {
    TPointLines lines{text};
    std::string_view line;
    bool first = true;
    f64 lastX = 0, lastY = 0;
    i64 n = 0;
    while (lines.Next(line)) {
        std::size_t at = 0;
        f64 x = 0, y = 0, z = 0;
        if (!NciReadNumber(line, at, x, true) || !NciReadNumber(line, at, y, true) ||
            !NciReadNumber(line, at, z, true))
            break;
        if (first) {
            out.push_back(MakeRecord(11, f32(x), f32(y), f32(z)));
            first = false;
            lastX = f32(x);
            lastY = f32(y);
        } else if (PointsFar(f32(x), f32(y), lastX, lastY, tolerance)) {
            out.push_back(MakeRecord(12, f32(x), f32(y), f32(z)));
            lastX = f32(x);
            lastY = f32(y);
        }
        if (esc != nullptr && (++n % kPointsEscEvery) == 0 && esc()) break;
    }
}

void ReadPointsFiaText(std::string_view text, f64 tolerance, std::vector<TVectorRecord>& out, bool (*esc)()) {
    TPointLines lines{text};
    std::string_view line;
    bool first = true;
    f64 x = 0, y = 0, z = 0, lastX = 0, lastY = 0;
    i64 n = 0;
    while (lines.Next(line)) {
        if (esc != nullptr && (++n % kPointsEscEvery) == 0 && esc()) break;
        std::size_t i = 0;
        // An M word opens a contour only at the very start of a line.
        if (!line.empty() && line[0] == 'M') {
            first = true;
            i = std::min<std::size_t>(3, line.size());
        }
        bool point = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == ' ') {
                ++i;
                continue;
            }
            ++i;
            if (c == 'X' || c == 'Y' || c == 'Z') {
                f64 v = 0;
                if (!NciReadNumber(line, i, v, true)) continue;
                (c == 'X' ? x : c == 'Y' ? y : z) = v;
                point = true;
                continue;
            }
            // Any other word is left out with the number written after it.
            std::size_t j = i;
            while (j < line.size() && line[j] == ' ') ++j;
            if (j < line.size() && PointsNumberStart(line[j])) {
                i = j;
                while (i < line.size() && PointsNumberStart(line[i])) ++i;
            }
        }
        if (!point) continue;
        if (first) {
            out.push_back(MakeRecord(11, f32(x), f32(y), 0.0f));
            out.push_back(MakeRecord(12, f32(x), f32(y), f32(z)));
            first = false;
        } else if (PointsFar(f32(x), f32(y), lastX, lastY, tolerance)) {
            out.push_back(MakeRecord(12, f32(x), f32(y), f32(z)));
        } else {
            continue;
        }
        lastX = f32(x);
        lastY = f32(y);
    }
}

void LoadPointsDoc(const std::string& file, const std::string& layerFile, f64 tolerance) {
    std::vector<u8> bytes;
    i32 size = 0;
    if (FileSizeByName(file) < 2) {
        ShowErrorNumber(u16(kMsgPointsUnusable));
        return;
    }
    if (!PointsFileText(file, bytes, size)) {
        CamError = 1003;
        return;
    }
    KernelProgressBeginPart(std::max(size, 1));
    std::vector<TVectorRecord> recs;
    ReadPointsDocText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), tolerance, recs,
                      PointsEscPressed);
    PointsAppend(layerFile, recs);
}

void LoadPointsFia(const std::string& file, const std::string& layerFile, f64 tolerance) {
    std::vector<u8> bytes;
    i32 size = 0;
    std::vector<TVectorRecord> recs;
    if (FileSizeByName(file) > 1) {
        if (!PointsFileText(file, bytes, size)) {
            CamError = 1003;
            return;
        }
        KernelProgressBeginPart(std::max(size, 1));
        ReadPointsFiaText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), tolerance,
                          recs, PointsEscPressed);
        PointsAppend(layerFile, recs);
    }
    if (recs.empty()) ShowErrorNumber(u16(kMsgPointsUnusable));
}

}  // namespace quor
