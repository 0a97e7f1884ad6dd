/*
 * Converts a height raster into vector records, one dot per pixel above the middle height, and
 * holds the tool rules this needs. WriteDots loads the settings, resolves and checks the tool,
 * inverts the raster if asked and writes the layer header before the first record. It then walks
 * the pixels in alternating directions and passes the records through a block buffer to the layer
 * file. The tone count and the tool checks are also there for the dialog to call beforehand.
 */
#include "pictures/raster_photo/DotEngravingCommands.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "relief/ReliefGuardedIo.h"
#include "shell/PLayerFiles.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// The dots of one walk, written in blocks.
struct DotWriter {
    // Owns the record buffer from construction to destruction; copying is deleted because two
    // owners would free it twice. The destructor does not write, so Flush must be called after the
    // last Put.
    TRecordBuffer buffer;
    std::string file;
    bool failed = false;
    explicit DotWriter(std::string name) : file(std::move(name)) { AllocRecordBufferN(buffer, kDotBufferRecords);
        buffer.count = 0;
    }
    ~DotWriter() { FreeRecordBuffer(buffer); }
    DotWriter(const DotWriter&) = delete;
    DotWriter& operator=(const DotWriter&) = delete;
    void Flush() {
        if (buffer.count > 0 && !failed) {
            i32 written = 0;
            AppendRecordBuffer(file, buffer, written);
            // A short write sets failed for good. Later blocks are then dropped, though the count
            // is still reset so that Put keeps room in the buffer.
            if (written < buffer.count) failed = true;
        }
        buffer.count = 0;
    }
    void Put(const TVectorRecord& r) {
        if (buffer.count >= kDotBufferRecords) Flush();
        buffer.records[buffer.count++] = r;
    }
};

}  // namespace

TToolRecord MachineDotTool() {
    TToolRecord t{};
    t.version = 53;
    t.FEt = 0.1f;
    t.Off = 0.1f;
    t.FrS = 0.001f;
    t.FWi = 30.0f;
    t.FrK = 0;
    t.SnR = 2.0f;
    t.VXY = 5.0f;
    t.EVZ = 5.0f;
    t.Spd = 20000.0f;
    t.StZ = 0;
    t.WSt = 1;
    t.colour = 7;
    return t;
}

// A slot that matches neither case leaves the tool untouched, so callers pass a zeroed record and
// let the check judge it.
void DotToolFor(TToolRecord& tool, i32 slot) {
    if (slot >= 0 && slot <= 199) GetTool(tool, slot);
    else if (slot == kMachineDotToolSlot) tool = MachineDotTool();
}

bool CheckDotTool(const TToolRecord& tool) { return CheckHatchTool(tool); }

bool CheckDotToolSlot(i32 slot) {
    TToolRecord tool{};
    DotToolFor(tool, slot);
    return CheckDotTool(tool);
}

bool CountPictureTones(const TReliefRaster& raster, i32 limit) {
    std::vector<i16> seen;
    seen.reserve(256);
    for (i32 r = 0; r < raster.Rows(); ++r) {
        const i16* row = raster.Row(r);
        for (i32 c = 0; c < raster.Columns(); ++c) {
            // The linear search stays short because the list never grows past limit + 1 heights.
            // With a limit of 2, the third distinct height ends the count.
            if (std::find(seen.begin(), seen.end(), row[c]) != seen.end()) continue;
            seen.push_back(row[c]);
            if (i32(seen.size()) > limit) {
                ShowInfo(MessageText(kMsgDotWrongDepth, -39));
                return true;
            }
        }
    }
    return false;
}

// In the usual case the range stays the same: with zmin 0 and zmax 100 a height of 30 becomes 70,
// so the header needs no change. When negating, -32768 has no positive counterpart in 16 bits and
// is clamped to 32767.
void InvertDotHeights(TReliefRaster& raster) {
    const i32 zmin = raster.header.zmin, zmax = raster.header.zmax;
    const bool negate = zmax - zmin > 32767;
    for (i32 r = 0; r < raster.Rows(); ++r) {
        i16* row = raster.Row(r);
        for (i32 c = 0; c < raster.Columns(); ++c) {
            const i32 h = negate ? -i32(row[c]) : zmax + zmin - i32(row[c]);
            row[c] = i16(std::clamp(h, -32768, 32767));
        }
    }
    if (negate) {
        // Negation swaps the ends of the range, so the new minimum comes from the old maximum.
        // Both were copied before the loop.
        raster.header.zmin = i16(std::clamp(-zmax, -32768, 32767));
        raster.header.zmax = i16(std::clamp(-zmin, -32768, 32767));
    }
}

bool WriteDots(TReliefRaster& raster, u8 variant) {
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    TToolRecord tool{};
    DotToolFor(tool, p.ToolSlot);
    if (!CheckDotTool(tool)) return false;
    ReliefIoState = 0;
    // This changes the caller's raster, and must come before the threshold is taken from the
    // header, whose range the inversion may negate.
    if (p.InvertPicture != 0) InvertDotHeights(raster);
    const std::string file = WLayerTmpName(0);
    WriteLayerHeader(tool, 0, file);

    const TReliefHeader& h = raster.header;
    const i32 rows = raster.Rows(), columns = raster.Columns();
    // A range of 0 to 255 gives 127, so height 128 makes a dot and 127 does not.
    const i32 threshold = (i32(h.zmin) + i32(h.zmax)) / 2;
    // Row 0 lies at the top edge and y falls as the row number grows.
    const f64 ytop = f64(h.y0) + f64(rows - 1) * h.dy;
    const bool machine = variant == kDotMachine;
    DotWriter out(file);
    bool first = true;
    f32 lastX = h.x0, lastY = f32(ytop);
    auto visit = [&](i32 r, i32 c) {
        const f32 x = f32(f64(h.x0) + f64(c) * h.dx), y = f32(ytop - f64(r) * h.dy);
        // The position is noted before the threshold test, so the closing record lies at the last
        // pixel visited even if that one has no dot.
        lastX = x;
        lastY = y;
        if (raster.Row(r)[c] <= threshold) return;
        if (machine) {
            // The machine path opens with a single kind-28 record at its first dot; blank pixels
            // before it leave first set.
            if (first) out.Put(MakeRecord(28, x, y, kDotPlunge));
            out.Put(MakeRecord(12, x, y, kDotPlunge));
            out.Put(MakeRecord(12, x, y, kDotLift));
        } else {
            out.Put(MakeRecord(11, x, y, 0.0f));
            out.Put(MakeRecord(10, x, y, kDotLineValue));
        }
        first = false;
    };
    // Any order but the columns walks the rows.
    if (p.DotOrder == 1) {
        // Even columns run from row 0 up, odd ones backwards, so each column starts at the end
        // where the previous one stopped. The row walk does the same.
        for (i32 c = 0; c < columns; ++c)
            for (i32 k = 0; k < rows; ++k) visit(c % 2 == 0 ? k : rows - 1 - k, c);
    } else {
        for (i32 r = 0; r < rows; ++r)
            for (i32 k = 0; k < columns; ++k) visit(r, r % 2 == 0 ? k : columns - 1 - k);
    }
    out.Put(MakeRecord(28, lastX, lastY, 0.0f));
    out.Flush();
    if (out.failed) ShowErrorNumber(kMsgWriteError);
    return true;
}

}  // namespace quor
