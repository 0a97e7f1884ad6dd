/*
 * Converts heights between the working relief and foreign files, and runs the menu commands around
 * that. A command asks for a name, remembers its folder, calls one conversion and reports a
 * failure. Conversions stream row by row from a TReliefInStream to a TReliefOutStream, polling Esc
 * after each row. Imports end with Finish, which leaves the result beside the target, and
 * MoveReliefImportIn then checks it and moves it in; exports end with Commit. Failures travel
 * through ReliefIoState and CamError, where CamError 1 means the user stopped and no error message
 * is wanted.
 */
#include "relief/ReliefFileCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "foundation/view/WindowTitle.h"
#include "platform/PascalFile.h"
#include "relief/GreyReliefWindow.h"
#include "relief/NewReliefDialog.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefSaveMenu.h"
#include "relief/ReliefStreams.h"
#include "shell/ProgramInfo.h"
#include "toolpath/ToolTable.h"
#include "ui/FileSelection.h"
#include "ui/NumberFormat.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

// The .RLF header (128 bytes, little-endian).
#pragma pack(push, 1)
struct TRlfHeader {
    // Nine bytes, a length byte and eight characters, which is why the next field starts at the
    // odd offset 9 and the struct must stay packed.
    ShortString<8> label;
    u16 rows, columns;
    u16 eighths;      // columns div 8 + 1
    u16 blocks;       // grid size in 128-byte blocks
    f32 height, width;
    f32 step;
    i16 zmin, zmax;
    f32 unitsPerMm;   // 1 / dz
    u8 zero1;
    u8 reserved1[44];
    i32 zero2;
    u8 zero3, zero4;
    u8 reserved2[40];
};
#pragma pack(pop)
// These asserts pin the file layout, since the struct is read and written as raw bytes. The label
// and four words end at 9 + 8 = 17, two floats bring step to 25, and step with the two i16 limits
// brings unitsPerMm to 33. A changed field size fails here instead of producing unreadable files.
static_assert(sizeof(TRlfHeader) == 128);
static_assert(offsetof(TRlfHeader, rows) == 9);
static_assert(offsetof(TRlfHeader, step) == 25);
static_assert(offsetof(TRlfHeader, unitsPerMm) == 33);
static_assert(offsetof(TRlfHeader, zero2) == 82);

constexpr i32 kBffHeaderSize = 128;
// Values per read in the range scan: 16383 floats are 65532 bytes, just under 64 KB.
constexpr i32 kBffBlockValues = 16383;
constexpr i32 kIsoBufferBytes = 65535;
// The point program's travel height above the relief's top (mm), and the
// feed (m/min) when neither the stage nor tool 0 has one.
constexpr f32 kIsoSafetyGap = 2.0f, kIsoFallbackFeed = 1.0f;
// The settings record 58 as bytes.
using TReliefSettingsBytes = std::array<u8, kReliefSettingsBytes>;

// The record starts as zeros, so a byte the read leaves unfilled means 0: save as .QRL, long
// new-relief dialog, and a contrast that the options dialog raises to 1.
TReliefSettingsBytes RfcReadSettings() {
    TReliefSettingsBytes s{};
    ReadParamRecord(kReliefSettingsRecord, s.data(), kReliefSettingsBytes);
    return s;
}

// The record is a Pascal string of 256 bytes, one length byte and up to 255 characters;
// RfcStoreFolder writes the same form.
std::string RfcFolder(i16 record) {
    ShortString<255> folder;
    ReadParamRecord(record, &folder, 256);
    return folder.Str();
}

void RfcStoreFolder(i16 record, const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(record, &folder, 256);
}

// Compares without regard to case; ext must include the dot. The cast to u8 matters because
// std::toupper is undefined for negative values, which accented letters give where char is signed.
bool RfcExtensionIs(std::string_view name, std::string_view ext) {
    std::string e;
    FileNamePart(name, 'E', e);
    if (e.size() != ext.size()) return false;
    for (std::size_t k = 0; k < e.size(); ++k)
        if (std::toupper(u8(e[k])) != std::toupper(u8(ext[k]))) return false;
    return true;
}

// The header read from an i16 relief file (checked and repaired).
bool RfcReadReliefHeader(TReliefInStream& in, TReliefHeader& h) {
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) return false;
    ValidateReliefHeader(h);
    return h.rows >= 1 && h.columns >= 1 && h.columns <= kReliefMaxColumns;
}

// After a refused import: message 28 (data error).
void RfcRefused() { ShowErrorNumber(u16(kMsgReliefDataError)); }

// Copies a file byte for byte beside the target and replaces it when whole.
bool RfcCopyBeside(std::string_view from, std::string_view to) {
    TReliefInStream in(from);
    if (!in.Ok()) return false;
    TReliefOutStream out(to);
    std::vector<u8> block(1 << 16);
    // Copies in 64 KB pieces: 150000 bytes go as 65536, 65536 and 18928. A failed read returns
    // before Commit, so a partial copy never replaces the target; a failed write ends the loop and
    // is left to Commit to report.
    while (in.Remaining() > 0 && out.Ok()) {
        const i64 n = std::min<i64>(in.Remaining(), i64(block.size()));
        if (!in.Bytes(block.data(), n)) return false;
        out.Put(block.data(), n);
    }
    return out.Commit();
}

void RfcAfterImport() {
    Redraw("", kModeReliefSet);
    UpdateWindowTitle(kProgramVersion);
}

// ---- The .RLF preview --------------------------------------------------------------

class TRlfPreview {
public:
    TRlfPreview(i32 rows, i32 columns, i16 zmin, i16 zmax) {
        // With a view too small to draw in, active_ stays false and each Row call returns at once,
        // so the import runs on without a preview.
        if (ViewRight - ViewLeft < 2 || ViewBottom - ViewTop < 2) return;
        TExtent2D box{};
        box.max.x = f32(columns);
        box.max.y = f32(rows);
        ZoomToBox(box);
        DrawViewBackground();
        // The smaller of the two ratios keeps the whole grid in view with its proportions. For
        // 1000 rows by 500 columns in a view 400 high and 601 wide it is min(0.4, 1.2) = 0.4,
        // which gives a width of 200 pixels.
        scale_ = std::min(f64(ViewBottom - ViewTop) / rows, f64(ViewRight - ViewLeft - 1) / columns);
        width_ = std::min<i32>(i32(std::trunc(columns * scale_)), kReliefPixelRunMax);
        if (width_ <= 0 || !(scale_ > 0)) return;
        BuildScaledColumnMap(width_, columns, map_, f32(scale_));
        pixels_.assign(std::size_t(width_), 0);
        factor_ = ColourScale(zmax, zmin);
        active_ = true;
    }
    // The row read as the rows-th: drawn on every preview line it reaches.
    void Row(const i16* values, i32 rows, i32 shift) {
        if (!active_) return;
        bool built = false;
        while (rows * scale_ >= line_ && ViewTop + line_ <= ViewBottom) {
            if (!built) {
                for (i32 k = 0; k < width_; ++k) {
                    // Takes the raw file value and subtracts the shift itself, so the caller must
                    // pass the row before shifting it in place. The clamp keeps heights outside
                    // the header's range from wrapping round in the u8.
                    const f64 v = std::nearbyint(f64(values[map_[std::size_t(k)]] - shift) * factor_) + PaletteOffset;
                    pixels_[std::size_t(k)] = u8(std::clamp(v, 0.0, 255.0));
                }
                built = true;
            }
            DrawGreyImage(ViewLeft, ViewTop + line_, TGreyImage{u16(width_), 1, pixels_.data()});
            ++line_;
        }
    }

private:
    i32 width_ = 0, line_ = 0;
    f64 scale_ = 0, factor_ = 0;
    bool active_ = false;
    TColumnMap map_{};
    std::vector<u8> pixels_;
};

// ---- The line program ---------------------------------------------------------

// A comment text: parentheses inside would end the comment early and let
// the rest of a name be read as a program word.
std::string IsoComment(std::string text) {
    for (char& c : text) {
        if (c == '(') c = '[';
        if (c == ')') c = ']';
        if (c == '\r' || c == '\n') c = ' ';
    }
    return "(" + text + ")\r\n";
}

// Collects program lines and writes them in large pieces. It remembers the last move kind, so G0
// or G1 is written only on a change, and whether the feed word is out. Feed must be called before
// the first feed move, as the word is written just once. The stream has to outlive this object.
class TIsoLines {
public:
    explicit TIsoLines(TReliefOutStream& out) : out_(out) { buffer_.reserve(kIsoBufferBytes); }
    // The tail of the program reaches the stream only here, so the object must be gone before the
    // stream is committed.
    ~TIsoLines() { Flush(); }
    void Text(const std::string& line) {
        if (buffer_.size() + line.size() > std::size_t(kIsoBufferBytes)) Flush();
        buffer_ += line;
    }
    // kind 0 rapid, 1 feed; the prefix only when the kind changes. The feed
    // word goes with the first feed move.
    void Point(int kind, f32 x, f32 y, f32 z) {
        std::string line = kind == last_ ? std::string() : (kind == 0 ? "G0 " : "G1 ");
        last_ = kind;
        line += "X" + FormatReal(3, 3, x) + " Y" + FormatReal(3, 3, y) + " Z" + FormatReal(3, 3, z);
        if (kind == 1 && !feedWritten_) {
            line += " " + feed_;
            feedWritten_ = true;
        }
        Text(line + "\r\n");
    }
    void Feed(const std::string& word) { feed_ = word; }
    // A rapid move straight up or down to z, wherever the tool stands.
    void Lift(f32 z) {
        // Shares last_ with Point: after a lift the next rapid needs no G0, while the next feed
        // move gets its G1 again.
        const std::string line = last_ == 0 ? std::string() : std::string("G0 ");
        last_ = 0;
        Text(line + "Z" + FormatReal(3, 3, z) + "\r\n");
    }
    void Flush() {
        out_.PutText(buffer_);
        buffer_.clear();
    }

private:
    TReliefOutStream& out_;
    std::string buffer_;
    std::string feed_;
    bool feedWritten_ = false;
    // Neither kind, so the first move always carries its G word.
    int last_ = -1;
};

// The highest set height of the relief in mm (the header's range may be
// wider than the heights); false when the rows cannot be read.
bool RfcReliefTop(std::string_view reliefFile, const TReliefHeader& h, f32& top) {
    TReliefInStream in(reliefFile);
    TReliefHeader skip{};
    if (!RfcReadReliefHeader(in, skip)) return false;
    std::vector<i16> row(static_cast<std::size_t>(h.columns));
    // Starts one below the lowest set height, so a value still under the limit after the loop
    // means that no cell was set.
    i32 highest = kReliefUnsetBelow - 1;
    for (i32 r = 0; r < i32(h.rows); ++r) {
        if (!in.Bytes(row.data(), 2 * i64(h.columns))) return false;
        for (const i16 v : row)
            if (v >= kReliefUnsetBelow) highest = std::max<i32>(highest, v);
    }
    // A relief without a set point: its base.
    top = highest < kReliefUnsetBelow ? h.z0 : h.z0 + h.dz * f32(highest);
    return true;
}

}  // namespace

// ---- Moving imports in ---------------------------------------------------------------

bool MoveReliefImportIn(std::string_view target) {
    const std::string beside = sys::BesideName(target);
    const TReliefCheck check = CheckReliefFile(beside);
    if (check != TReliefCheck::Ok) {
        LogCommand(0, "Relief refused: " + beside + " (" + ReliefCheckName(check) + ")");
        sys::PlaceBeside(target, false);
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    return MoveCheckedReliefIn(target);
}

// ---- Conversions -------------------------------------------------------------------

bool ExportRlfRelief(std::string_view reliefFile, std::string_view rlfFile) {
    TReliefInStream in(reliefFile);
    TReliefHeader h{};
    if (!RfcReadReliefHeader(in, h)) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    // The .RLF header has room for one step only, so differing steps are reported and the export
    // goes on with dx for both directions.
    if (h.dx != h.dy) ShowErrorNumber(u16(kMsgReliefStepsDiffer));
    const i32 rows = h.rows, columns = h.columns;
    // Rows are stored with a column count rounded up to a multiple of 8, so 10 columns take 16
    // values. ImportRlfRelief computes the same padding and must stay in step with it.
    const i32 padded = (columns + 7) / 8 * 8;
    TRlfHeader r{};
    r.label = h.label.View();
    r.rows = u16(rows);
    r.columns = u16(columns);
    r.eighths = u16(columns / 8 + 1);
    // A 128-byte block holds 64 heights: 100 rows of 10 columns, padded to 16, are 1600 values or
    // 25 blocks. The cap keeps a large grid's count within the u16.
    r.blocks = u16(std::ceil(std::min(f64(rows) * f64(padded) / 64.0, 65534.0)));
    r.height = f32(rows) * h.dx;
    r.width = f32(columns) * h.dx;
    r.step = h.dx;
    r.zmin = h.zmin;
    r.zmax = h.zmax;
    r.unitsPerMm = 1.0f / h.dz;
    TReliefOutStream out(rlfFile);
    out.Put(&r, sizeof r);
    // The buffer has the padded length and starts as zeros. Each read fills only the real columns,
    // so the padding is written as 0 in every row.
    std::vector<i16> row(static_cast<std::size_t>(padded), 0);
    ReliefProgressBegin(rows);
    bool whole = out.Ok();
    if (!whole) ShowErrorNumber(u16(kMsgReliefWriteFailed));
    for (i32 j = 0; j < rows && whole; ++j) {
        if (!in.Bytes(row.data(), 2 * i64(columns))) {
            whole = false;
            break;
        }
        out.Put(row.data(), 2 * i64(padded));
        if (!out.Ok()) {
            ShowErrorNumber(u16(kMsgReliefWriteFailed));
            whole = false;
        }
        ReliefProgressShow(j + 1);
        if (whole && ReliefEscPressed()) whole = false;
    }
    if (whole) {
        if (out.Commit()) return true;
        ShowErrorNumber(u16(kMsgReliefWriteFailed));
    }
    out.Drop();
    // An Esc stop leaves CamError at 1, which tells it apart from a read or write failure.
    ReliefIoState = CamError == 1 ? kReliefIoAborted : kReliefIoRefused;
    return false;
}

bool ImportRlfRelief(std::string_view rlfFile, std::string_view reliefFile) {
    TReliefInStream in(rlfFile);
    TRlfHeader r{};
    auto refuse = [] {
        ReliefIoState = kReliefIoRefused;
        return false;
    };
    if (!in.Ok() || !in.Bytes(&r, sizeof r)) return refuse();
    const i32 rows = r.rows, columns = r.columns;
    const f32 step = r.step, upm = r.unitsPerMm;
    if (rows < 1 || columns < 1 || columns > kReliefMaxColumns) return refuse();
    // 1 / upm becomes the height step, so it is tested too: a very small upm would pass the first
    // tests and still give an infinite step. The negated comparisons also refuse NaN.
    if (!std::isfinite(step) || !(step > 0) || !std::isfinite(upm) || !(upm > 0) || !std::isfinite(1.0f / upm) ||
        !(1.0f / upm > 0))
        return refuse();
    const i32 padded = (columns + 7) / 8 * 8;
    // Counted in i64, since rows and columns near the u16 limit would overflow 32 bits. A
    // truncated file is refused before any output is opened.
    if (in.Remaining() < 2 * i64(rows) * i64(padded)) return refuse();

    i32 shift = 0;
    i16 zmin = r.zmin, zmax = r.zmax;
    // When the range fits an i16, the heights are moved so that zmin becomes 0: limits -200 and
    // 1000 give shift -200 and a new range of 0 to 1200. A wider range cannot be moved without
    // overflow, so the heights stay as stored.
    if (i32(r.zmax) - i32(r.zmin) < 32768) {
        shift = r.zmin;
        zmin = 0;
        zmax = i16(std::clamp(i32(r.zmax) - i32(r.zmin), -32767, 32767));
    }
    TReliefHeader h{};
    InitReliefHeader(h, rows, columns, zmin, zmax, step, step, 1.0f / upm, 0, 0, 0,
                     "TARM Relief " + FileNameNoExt(rlfFile));
    TReliefOutStream out(reliefFile);
    u8 headerBytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, headerBytes);
    out.Put(headerBytes, kReliefHeaderSize);
    TRlfPreview preview(rows, columns, r.zmin, r.zmax);
    std::vector<i16> row(static_cast<std::size_t>(padded));
    // Gathers the range actually found. The header written first carries the foreign file's limits
    // and is replaced by the measured ones at the end. The start values are the clamp limits
    // crossed over, so the first cell sets both.
    i32 lo = 32767, hi = -32767;
    ReliefProgressBegin(rows);
    bool whole = out.Ok();
    for (i32 j = 0; j < rows && whole; ++j) {
        if (!in.Bytes(row.data(), 2 * i64(padded))) {
            whole = false;
            break;
        }
        preview.Row(row.data(), j + 1, shift);
        for (i32 k = 0; k < columns; ++k) {
            const i32 v = std::clamp(i32(row[std::size_t(k)]) - shift, -32767, 32767);
            row[std::size_t(k)] = i16(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        out.Put(row.data(), 2 * i64(columns));
        if (!out.Ok()) {
            ShowErrorNumber(u16(kMsgReliefWriteFailed));
            whole = false;
        }
        ReliefProgressShow(j + 1);
        if (whole && ReliefEscPressed()) whole = false;
    }
    if (whole) {
        h.zmin = i16(lo);
        h.zmax = i16(hi);
        h.zminMm = f32(lo) * h.dz;
        h.zmaxMm = f32(hi) * h.dz;
        ReliefHeaderFileBytes(h, headerBytes);
        // Overwrites the provisional header in place and has to come before Finish. Finish then
        // leaves the file beside the target for MoveReliefImportIn to check.
        out.PutAt(0, headerBytes, kReliefHeaderSize);
        whole = out.Finish();
    }
    if (!whole) {
        out.Drop();
        return refuse();
    }
    return MoveReliefImportIn(reliefFile);
}

// Works in two passes: the first finds the range of the floats, from which the height step is
// chosen, and the second converts the rows with that step.
bool ImportBffRelief(std::string_view bffFile, std::string_view reliefName) {
    auto refuse = [] {
        ReliefIoState = kReliefIoRefused;
        return false;
    };
    TReliefInStream in(bffFile);
    u8 head[kBffHeaderSize];
    if (!in.Ok() || !in.Bytes(head, kBffHeaderSize)) return refuse();
    f32 dx = 0, dy = 0;
    u16 columns = 0, rows = 0;
    // Copied with memcpy because these fields lie at odd offsets, where a direct f32 or u16 read
    // would be misaligned.
    std::memcpy(&dx, head + 13, 4);
    std::memcpy(&dy, head + 17, 4);
    std::memcpy(&columns, head + 29, 2);
    std::memcpy(&rows, head + 33, 2);
    if (rows < 1 || columns < 1 || columns > kReliefMaxColumns) return refuse();
    if (!std::isfinite(dx) || !(dx > 0) || !std::isfinite(dy) || !(dy > 0)) return refuse();
    const i64 values = i64(rows) * i64(columns);
    if (in.Remaining() < 4 * values) return refuse();
    // Scan: the range of the finite values.
    f32 lo = 10000.0f, hi = -9999.0f;
    {
        std::vector<f32> block(kBffBlockValues);
        for (i64 done = 0; done < values;) {
            const i64 n = std::min<i64>(kBffBlockValues, values - done);
            if (!in.Bytes(block.data(), 4 * n)) return refuse();
            for (i64 k = 0; k < n; ++k) {
                const f32 f = block[std::size_t(k)];
                if (!std::isfinite(f)) continue;
                lo = std::min(lo, f);
                hi = std::max(hi, f);
            }
            done += n;
        }
    }
    // Returns without setting ReliefIoState, so ImportBffCommand shows no message for a flat grid.
    if (!(hi - lo > 0)) return false;  // no height range: the relief stays
    const f32 dz = HeightStepForRange(hi - lo);
    TReliefHeader h{};
    InitReliefHeader(h, rows, columns, 0, i16(std::clamp<f64>(std::nearbyint((hi - lo) / dz), 0, 32767)), dx, dy, dz,
                     0, 0, 0, reliefName);
    // The first stream was used up by the scan, so the file is opened again and the header
    // skipped.
    TReliefInStream data(bffFile);
    data.Skip(kBffHeaderSize);
    TReliefOutStream out(CurrentReliefFile);
    u8 headerBytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, headerBytes);
    out.Put(headerBytes, kReliefHeaderSize);
    std::vector<f32> in32(columns);
    std::vector<i16> row(columns);
    ReliefProgressBegin(rows);
    bool whole = out.Ok();
    for (i32 j = 0; j < rows && whole; ++j) {
        if (!data.Bytes(in32.data(), 4 * i64(columns))) {
            whole = false;
            break;
        }
        for (i32 k = 0; k < columns; ++k) {
            const f32 f = in32[std::size_t(k)];
            // Heights are counted downwards from the highest float: with lo 1, hi 3 and a step of
            // 0.001, the value 3 becomes 0 and the value 1 becomes 2000. A value that is not
            // finite becomes 0, the same as the highest.
            const f64 v = std::isfinite(f) ? std::nearbyint((f64(hi) - f64(f)) / f64(dz)) : 0.0;
            row[std::size_t(k)] = i16(std::clamp(v, 0.0, 32767.0));
        }
        out.Put(row.data(), 2 * i64(columns));
        ReliefProgressShow(j + 1);
        if (!out.Ok()) whole = false;
        if (whole && ReliefEscPressed()) whole = false;
    }
    if (!whole || !out.Finish()) {
        out.Drop();
        return refuse();
    }
    return MoveReliefImportIn(CurrentReliefFile);
}

f32 ReliefIsoFeed() {
    TToolRecord tool{};
    GetTool(tool, 0);
    const f32 feed = tool.VXY;
    return feed > 0 ? feed : kIsoFallbackFeed;
}

bool ExportReliefIso(std::string_view reliefFile, std::string_view isoFile, f32 feed) {
    TReliefInStream in(reliefFile);
    TReliefHeader h{};
    if (!RfcReadReliefHeader(in, h)) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    f32 top = 0;
    if (!RfcReliefTop(reliefFile, h, top)) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    // Between rows the tool travels above the whole relief: lift, move,
    // and plunge by feed onto the next row's first point.
    const f32 safe = std::max(top, 0.0f) + kIsoSafetyGap;
    if (!(feed > 0)) feed = kIsoFallbackFeed;
    TReliefOutStream out(isoFile);
    bool whole = out.Ok();
    {
        TIsoLines lines(out);
        lines.Feed("F" + FormatReal(1, 0, feed * 1000.0f));
        lines.Text(IsoComment(ProgramTitle()));
        lines.Text(IsoComment(VersionText()));
        if (!h.name.Empty()) lines.Text(IsoComment(OsFormPath(h.name.Str())));
        if (!h.label.Empty()) lines.Text(IsoComment(h.label.Str()));
        lines.Text(IsoComment(DateTimeText()));
        lines.Lift(safe);
        const i32 rows = h.rows, columns = h.columns;
        std::vector<i16> row(static_cast<std::size_t>(columns));
        auto zOf = [&](i16 v) { return h.z0 + h.dz * f32(v); };
        ReliefProgressBegin(rows);
        for (i32 r = 0; r < rows && whole; ++r) {
            if (!in.Bytes(row.data(), 2 * i64(columns))) {
                whole = false;
                break;
            }
            // The first stored row has the greatest y: with 100 rows, dy 0.1 and y0 0 it lies at
            // 9.9 and the last row at 0.
            const f32 y = h.y0 + f32(rows - 1 - r) * h.dy;
            auto xOf = [&](i32 i) { return h.x0 + f32(i) * h.dx; };
            f32 lastZ = zOf(row[0]);
            lines.Point(0, h.x0, y, safe);
            lines.Point(1, h.x0, y, lastZ);
            i32 held = -1;
            // Leaves out points on level stretches. A point within 0.001 mm of the last written
            // height is only held; once the height changes, the held point is written first so
            // that the flat ends where it should. Heights 1, 1, 1, 2 give moves to columns 0, 2
            // and 3. Comparing with the last written height, not the previous cell, keeps a slow
            // slope from being lost.
            auto visit = [&](i32 i) {
                const f32 z = zOf(row[std::size_t(i)]);
                if (std::fabs(z - lastZ) < 0.001f) {
                    held = i;
                    return;
                }
                if (held >= 0) lines.Point(1, xOf(held), y, zOf(row[std::size_t(held)]));
                held = -1;
                lines.Point(1, xOf(i), y, z);
                lastZ = z;
            };
            // Stops before the last column, which is handled below because it must always be
            // written to bring the tool to the row's end.
            for (i32 i = 1; i <= columns - 2; ++i) visit(i);
            f32 endX = h.x0;
            if (columns >= 2) {
                const i32 last = columns - 1;
                const f32 z = zOf(row[std::size_t(last)]);
                // A held point is needed only if the last height differs; on a row that stays
                // level one move from the first to the last column is enough.
                if (held >= 0 && std::fabs(z - lastZ) >= 0.001f)
                    lines.Point(1, xOf(held), y, zOf(row[std::size_t(held)]));
                lines.Point(1, xOf(last), y, z);
                endX = xOf(last);
            }
            lines.Point(0, endX, y, safe);
            ReliefProgressShow(r + 1);
            if (ReliefEscPressed()) whole = false;
        }
    }
    if (whole && out.Commit()) return true;
    out.Drop();
    ReliefIoState = CamError == 1 ? kReliefIoAborted : kReliefIoRefused;
    return false;
}

// ---- Commands -------------------------------------------------------------------

void OpenReliefCommand() {
    std::string name;
    SelectFile(RfcFolder(kReliefFolderRecord), ".QRL", TFileKind(13), TFileDialogMode(0), name);
    if (name.empty()) return;
    RfcStoreFolder(kReliefFolderRecord, name);
    // The name must be the beside name of the working relief, as that is where MoveReliefImportIn
    // looks for the file.
    const std::string scratch = sys::BesideName(CurrentReliefFile);
    bool converted = true;
    if (RfcExtensionIs(name, ".QRP")) {
        const TQrpUnpack result = UnpackReliefFileResult(name, scratch);
        if (result != TQrpUnpack::Ok) {
            LogCommand(0, "Relief refused: " + name + " (" + QrpUnpackName(result) + ")");
            converted = false;
        }
    } else {
        converted = RfcCopyBeside(name, scratch);
    }
    if (!converted || !MoveReliefImportIn(CurrentReliefFile)) {
        // Removes whatever a failed unpacking or copy left beside the working relief.
        sys::PlaceBeside(CurrentReliefFile, false);
        RfcRefused();
        return;
    }
    Redraw("", kModeReliefSet);
    CreateEmptyFile(kSecondReliefFile);
    UpdateWindowTitle(kProgramVersion);
}

bool SaveReliefCommand() {
    const TReliefSettingsBytes s = RfcReadSettings();
    const u8 form = s[kReliefSettingsSaveForm];
    if (form > 1) return false;
    std::string name;
    SelectFile(RfcFolder(kReliefFolderRecord), form == 0 ? ".QRL" : ".QRP", TFileKind(form == 0 ? 6 : 13),
               TFileDialogMode(1), name);
    if (name.empty()) return false;
    RfcStoreFolder(kReliefFolderRecord, name);
    // The extension of the chosen name decides the form, not the setting, which only picks the
    // extension offered in the dialog.
    const bool saved = RfcExtensionIs(name, ".QRP") ? PackReliefFile(CurrentReliefFile, name)
                                                    : RfcCopyBeside(CurrentReliefFile, name);
    if (!saved && CamError != 1) ShowErrorNumber(u16(kMsgReliefWriteFailed));
    return saved;
}

void ImportRlfCommand() {
    std::string name;
    SelectFile(RfcFolder(kReliefFolderRecord), ".RLF", TFileKind(0), TFileDialogMode(0), name);
    if (name.empty()) return;
    RfcStoreFolder(kReliefFolderRecord, name);
    if (!ImportRlfRelief(name, CurrentReliefFile)) {
        if (CamError != 1) RfcRefused();
        return;
    }
    RfcAfterImport();
}

void ExportRlfCommand() {
    std::string name;
    SelectFile(RfcFolder(kReliefFolderRecord), ".RLF", TFileKind(0), TFileDialogMode(1), name);
    if (name.empty()) return;
    RfcStoreFolder(kReliefFolderRecord, name);
    // The result is not needed here, since the conversion shows write errors itself.
    ExportRlfRelief(CurrentReliefFile, name);
}

void ImportBffCommand() {
    std::string name;
    SelectFile(RfcFolder(kReliefImportFolderRecord), ".BFF", TFileKind(0), TFileDialogMode(0), name);
    if (name.empty()) return;
    RfcStoreFolder(kReliefImportFolderRecord, name);
    std::string ext;
    FileNamePart(name, 'E', ext);
    // Cleared first so that a refusal left by an earlier command cannot raise a message for this
    // one.
    ReliefIoState = 0;
    if (!ImportBffRelief(name, "From " + FileNameNoExt(name) + ext)) {
        if (ReliefIoState == kReliefIoRefused && CamError != 1) RfcRefused();
        ReliefIoState = 0;
        return;
    }
    UpdateWindowTitle(kProgramVersion);
    DrawViewBackground();
    Redraw("", kModeReliefSet);
}

void ExportReliefIsoCommand(f32 feed) {
    std::string name;
    SelectFile(RfcFolder(kReliefFolderRecord), ".ISO", TFileKind(0), TFileDialogMode(1), name);
    if (name.empty()) return;
    RfcStoreFolder(kReliefFolderRecord, name);
    if (!ExportReliefIso(CurrentReliefFile, name, feed) && CamError != 1)
        ShowErrorNumber(u16(kMsgReliefWriteFailed));
}

void ExportReliefIsoCommand() { ExportReliefIsoCommand(ReliefIsoFeed()); }

void ReliefOptionsDialog() {
    // The whole record is read, changed in three bytes and written back, so the other settings in
    // it survive.
    TReliefSettingsBytes s = RfcReadSettings();
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgReliefSavePacked, -29), s[kReliefSettingsSaveForm] == 1 ? 1.0f : 0.0f, 'B',
                  0, 1, 5, 0);
    // The dialog asks for the long form while the byte stores the short one, so the value is
    // inverted here and again when it is stored.
    SetParamField(f[1], MessageText(kMsgReliefLongNewDialog, -29), s[kReliefSettingsShortDialog] == 0 ? 1.0f : 0.0f,
                  'B', 0, 1, 5, 0);
    SetParamField(f[2], MessageText(kMsgReliefSlopeContrast, -29),
                  f32(std::clamp<i32>(s[kReliefSettingsContrast], 1, 5)), 'I', 1, 5, 5, 0);
    // Result 3 leaves before anything is written, so the stored settings remain as they were.
    if (ParamDialogPlain(MessageText(kMsgReliefOptionsTitle, -39), f, 3) == 3) return;
    s[kReliefSettingsSaveForm] = u8(std::lround(f[0].Value) != 0 ? 1 : 0);
    s[kReliefSettingsShortDialog] = u8(std::lround(f[1].Value) != 0 ? 0 : 1);
    s[kReliefSettingsContrast] = u8(std::clamp<long>(std::lround(f[2].Value), 1, 5));
    WriteParamRecord(kReliefSettingsRecord, s.data(), kReliefSettingsBytes);
}

// The row count is also part of the declaration in the header, so adding a command means changing
// both.
const std::array<TReliefFileCommandRow, 6> ReliefFileCommandTable = {{
    {1751, OpenReliefCommand},
    {1752, ReliefSaveMenu},
    {1715, NewReliefCommand},
    {3301, ImportRlfCommand},
    {3302, ExportRlfCommand},
    {3305, ImportBffCommand},
}};

}  // namespace quor
