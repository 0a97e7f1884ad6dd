#include "fonts/OldFontImportCommands.h"

#include <algorithm>
#include <cstring>

#include "fonts/ByteFile.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/GlyphExchange.h"
#include "fonts/GlyphMetrics.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/Progress.h"
#include "foundation/view/ViewCursor.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr int kOldFontRecordBlock = 300;

bool OldFontWriteRecords(const std::string& file, const std::vector<TVectorRecord>& records) {
    return bytefile::Create(file, records.data(), int(records.size() * sizeof(TVectorRecord)));
}

// The packed point at p in font units.
void OldFontPackedPoint(const u8* p, double& x, double& y) {
    x = PackedCoordinate(p[0], p[1]) * kPackedUnit;
    y = PackedCoordinate(p[2], p[3]) * kPackedUnit;
}

void OldFontReportCommand(u8 c) {
    ShowInfoLine(1, MessageText(i16(kMsgOldFontBadCommand), -39) + "  \"" + std::string(1, char(c)) + "\"", 261, 12);
    ErrorSound();
}

void OldFontShowBadData(const std::string& detail) {
    ShowError(MessageText(i16(kMsgOldFontBadData), -39) + " " + detail);
}

// The builder's font name of a new font.
std::string OldFontNewName() {
    TQzeHeader h{};
    InitFontHeader(h);
    return h.fontName.Str();
}

// Writes the built font and makes it the current font; the work file is
// emptied either way.
bool OldFontFinish(TQzeFontBuilder& b, const std::string& target) {
    const std::string image = FontImage(b);
    const std::vector<u8> bytes(image.begin(), image.end());
    bytefile::Create(kGlyphWorkFile, nullptr, 0);
    // The cache may hold the font being replaced.
    FreeFontCache();
    if (!WriteFontFile(target, bytes)) return false;
    SetCurrentFontFile(target);
    ReloadFont();
    return true;
}

// Appends the glyph in the work file as the ops of code c.
void OldFontTakeGlyph(TQzeFontBuilder& b, int c, double advance) {
    i32 counter = 0;
    VectorsToGlyphOps(kGlyphWorkFile, b.glyphBytes[c - kFirstGlyphCode], c, counter);
    BuilderSetAdvance(b, c, advance);
}

}  // namespace

// ---- packed fonts ----

i32 PackedCoordinate(u8 b1, u8 b2) {
    const i32 v = (i32(b1 & 0x7F) << 7) | i32(b2 & 0x7F);
    const i32 magnitude = v & 0x1FFF;
    return (v & 0x2000) != 0 ? -magnitude : magnitude;
}

i32 PackedSigned21(const u8* b) {
    const i32 magnitude = (i32(b[0] & 0x3F) << 14) + (i32(b[1] & 0x7F) << 7) + i32(b[2] & 0x7F);
    return (b[0] & 0x40) != 0 ? -magnitude : magnitude;
}

i32 PackedUnsigned21(const u8* b) { return (i32(b[0] & 0x7F) << 14) + (i32(b[1] & 0x7F) << 7) + i32(b[2] & 0x7F); }

TPackedGlyph DecodePackedProgram(const u8* program, int n) {
    TPackedGlyph g;
    int at = 0;
    while (at < n) {
        const u8 c = program[at];
        const int left = n - at - 1;
        double x = 0, y = 0;
        switch (c) {
        case 'M':
        case 'D':
            if (left < 4) return g;
            OldFontPackedPoint(program + at + 1, x, y);
            g.records.push_back(MakeRecord(c == 'M' ? 11 : 10, f32(x), f32(y), 0.0f));
            at += 5;
            break;
        case 'W': {
            if (left < 9) return g;
            const double start = PackedSigned21(program + at + 1) * kPackedAngleUnit;
            const double sweep = PackedSigned21(program + at + 4) * kPackedAngleUnit;
            const double radius = PackedUnsigned21(program + at + 7) * kPackedRadiusUnit;
            g.records.push_back(MakeRecord(13, f32(radius), f32(start), f32(sweep)));
            at += 10;
            break;
        }
        case 'E':
            if (left >= 4) {
                OldFontPackedPoint(program + at + 1, x, y);
                g.endX = std::max(0.0, x);
            }
            return g;
        case 'N': at += 1; break;
        default:
            if (c < 128) g.unknown.push_back(c);
            at += 1;
            break;
        }
    }
    return g;
}

bool ReadPackedGlyph(const std::string& source, const std::string& target, int sourceCode, double& endX) {
    endX = 0;
    std::vector<TVectorRecord> records;
    i32 offset = 0;
    const bool skipped = sourceCode == 34 || sourceCode == 35 || sourceCode == 60 || sourceCode == 62 || sourceCode == 94;
    if (!skipped && sourceCode >= 0 && sourceCode <= 255 &&
        bytefile::ReadAt(source, kPackedOffsetTable + 4 * sourceCode, &offset, 4) == 4 && offset > 0) {
        u8 program[kPackedProgramMax];
        // Past the file end nothing is read: the glyph ends where the data does.
        const int n = bytefile::ReadAt(source, i64(kPackedHeaderSize) + offset, program, kPackedProgramMax);
        if (n > 0) {
            TPackedGlyph g = DecodePackedProgram(program, n);
            for (u8 c : g.unknown) OldFontReportCommand(c);
            records = std::move(g.records);
            endX = g.endX;
        }
    }
    return OldFontWriteRecords(target, records);
}

double NormaliseImportedGlyph(const std::string& file) {
    const TExtent2D e = GlyphFileExtent(file);
    double minX = e.min.x, maxX = e.max.x;
    if (minX > maxX) minX = maxX = 0;  // no point
    if (minX != 0) ShiftGlyphFileX(f32(minX), file);
    return std::max(0.0, maxX - minX);
}

std::string ConvertedFontPath(const std::string& source) { return FullPathName(FontFileName(FileNameNoExt(source))); }

bool MayReplaceFont(const std::string& target) {
    if (!bytefile::Exists(target)) return true;
    return AskQuestion(FontFileName(FileNameNoExt(target)) + "\r\n" + MessageText(i16(kMsgOldFontExists), 39) + "\r\n" +
                       MessageText(i16(kMsgOldFontOverwrite), 39));
}

bool ConvertPackedFont(std::string& source, bool shortFlag) {
    const std::string target = ConvertedFontPath(source);
    if (!MayReplaceFont(target)) return false;
    TQzeFontBuilder b;
    InitFontBuilder(b, OldFontNewName());
    const int last = shortFlag ? 63 : 255;
    ProgressBegin(last - kFirstGlyphCode + 1);
    for (int c = kFirstGlyphCode; c <= last; ++c) {
        double endX = 0;
        if (!ReadPackedGlyph(source, kGlyphWorkFile, shortFlag ? c - kFirstGlyphCode : c, endX)) return false;
        const double width = NormaliseImportedGlyph(kGlyphWorkFile);
        OldFontTakeGlyph(b, c, c == 32 ? endX : width);
        ProgressShow(c - kFirstGlyphCode + 1);
    }
    if (!OldFontFinish(b, target)) return false;
    source = target;
    return true;
}

// ---- record fonts ----

int ReadLz1Directory(const std::string& source, TLz1Directory& dir) {
    dir = TLz1Directory{};
    const i64 size = bytefile::Size(source);
    if (size < 0) return 1;
    i32 n = 0;
    if (bytefile::ReadAt(source, 0, &n, 4) != 4 || n < 0 || n > kLz1EntriesMax || 4 + i64(n) * kLz1EntrySize > size) {
        OldFontShowBadData(FileNameNoExt(source) + " n=" + std::to_string(n));
        return -1;
    }
    std::vector<u8> raw(std::size_t(n) * kLz1EntrySize);
    if (n > 0 && bytefile::ReadAt(source, 4, raw.data(), int(raw.size())) != int(raw.size())) return -1;
    dir.recordBase = 4 + i64(n) * kLz1EntrySize;
    dir.recordCount = (size - dir.recordBase) / i64(sizeof(TVectorRecord));
    for (int k = 0; k < n; ++k) {
        TLz1Entry e;
        e.code = raw[std::size_t(k) * kLz1EntrySize];
        std::memcpy(&e.first, &raw[std::size_t(k) * kLz1EntrySize + 4], 4);
        std::memcpy(&e.count, &raw[std::size_t(k) * kLz1EntrySize + 12], 4);
        const bool inside = e.count <= 0 || (e.first >= 1 && i64(e.first) - 1 + i64(e.count) <= dir.recordCount);
        if (!inside) {
            OldFontShowBadData(std::to_string(e.code));
            continue;
        }
        dir.entries.push_back(e);
    }
    return 0;
}

bool ReadLz1Glyph(const std::string& source, const TLz1Directory& dir, const std::string& target, int code) {
    std::vector<TVectorRecord> out;
    const auto it = std::find_if(dir.entries.begin(), dir.entries.end(), [&](const TLz1Entry& e) { return e.code == code; });
    if (it != dir.entries.end() && it->count > 0) {
        TVectorRecord block[kOldFontRecordBlock];
        for (i32 done = 0; done < it->count;) {
            const int want = int(std::min<i32>(kOldFontRecordBlock, it->count - done));
            const i64 at = dir.recordBase + (i64(it->first) - 1 + done) * i64(sizeof(TVectorRecord));
            const int got = bytefile::ReadAt(source, at, block, want * int(sizeof(TVectorRecord)));
            const int records = got < 0 ? 0 : got / int(sizeof(TVectorRecord));
            for (int k = 0; k < records; ++k) {
                TVectorRecord r = block[k];
                switch (r.kind) {
                case 10: case 11: break;
                case 14: r.kind = 18; break;
                case 15: r.kind = 17; break;
                default: ShowErrorNumber(kMsgOldFontBadData); continue;
                }
                out.push_back(r);
            }
            if (records < want) break;
            done += want;
        }
    }
    return OldFontWriteRecords(target, out);
}

double MeasureLz1Glyph(const std::string& file) {
    const TExtent2D e = GlyphFileExtent(file);
    return std::max(0.0, double(e.max.x));
}

bool ConvertLz1Font(std::string& source) {
    const std::string target = ConvertedFontPath(source);
    LogCommand(u16(CurrentCommand), "Read " + source);
    LogCommand(u16(CurrentCommand), "Write " + target);
    ShowInfoLine(0, "Read " + source, 261, 12);
    ShowInfoLine(1, "Write " + target, 261, 12);
    TLz1Directory dir;
    if (ReadLz1Directory(source, dir) < 0) return false;
    if (!MayReplaceFont(target)) return false;
    CurveSteps = 10;
    TQzeFontBuilder b;
    InitFontBuilder(b, OldFontNewName());
    ProgressBegin(255 - kFirstGlyphCode + 1);
    for (int c = kFirstGlyphCode; c <= 255; ++c) {
        if (!ReadLz1Glyph(source, dir, kGlyphWorkFile, c)) return false;
        OldFontTakeGlyph(b, c, c == 32 ? 3.0 : MeasureLz1Glyph(kGlyphWorkFile));
        ProgressShow(c - kFirstGlyphCode + 1);
    }
    if (!OldFontFinish(b, target)) return false;
    source = FileNameNoExt(target);
    TargetFont.state = 1;
    return true;
}

}  // namespace quor
