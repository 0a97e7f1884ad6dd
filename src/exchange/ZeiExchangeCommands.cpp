/*
 * Carries path records between layer files and .ZEI character sets. The exports ask for a name,
 * cut it to a base and hand a vector file to EncodeVectorFileToCharSets, which writes the numbered
 * sets; a project goes out block by block, cut at the records of kind 9. The imports load a set
 * into the shared character set buffer, decode one slot to an open channel and free the buffer
 * again. Project import gathers the parts of a group in VekAR1.TMP, then wraps them in a 12-record
 * header and an end record before they go to the target.
 */
#include "exchange/ZeiExchangeCommands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/CornerSmoothing.h"
#include "drawing/DocumentCommands.h"
#include "drawing/RecordScans.h"
#include "drawing/ViewCommands.h"
#include "exchange/FileExchangeServices.h"
#include "fonts/CharSets.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/GlyphEditCommands.h"
#include "foundation/base/ColorConversion.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "shell/PictureStore.h"

namespace quor {

namespace {

constexpr i16 kZeiImportFolderRecord = 50;
constexpr i32 kZeiFolderSize = 256;
constexpr u8 kZeiFileKind = 0;
constexpr int kZeiCharacterA = 65;
constexpr int kZeiFirstCode = 32;  // character code of slot 0
constexpr i32 kZeiArcToleranceAt = 27;
constexpr f32 kZeiArcRadiusLimit = 10000.0f;
constexpr f32 kZeiArcSweepLimit = 6.2831855f;
// The group code takes one character of its own, so project bases are one shorter and both kinds
// come to six characters before the two digits. EncodeVectorFileToCharSets cuts names at six,
// where a longer project base would lose its group code.
constexpr std::size_t kZeiDrawingBase = 6, kZeiProjectBase = 5;
constexpr int kZeiNameRow = 2;
constexpr int kZeiNameLength = 11;

std::string ZeiTwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A name part as the path header keeps it: length byte 11, 11 characters.
void ZeiNamePiece(TVectorRecord& r, u8 kind, const std::string& eleven) {
    // Blanks go in first, so a text shorter than 11 characters stays padded. The length byte and
    // the text then replace the 12 bytes behind the kind byte.
    u8 bytes[12];
    bytes[0] = u8(kZeiNameLength);
    std::memset(bytes + 1, ' ', kZeiNameLength);
    std::memcpy(bytes + 1, eleven.data(), std::min<std::size_t>(eleven.size(), kZeiNameLength));
    r = MakeRecord(kind, 0, 0);
    std::memcpy(reinterpret_cast<u8*>(&r) + 1, bytes, sizeof bytes);
}

void ZeiShowName(const std::string& name) { CellText(1, kZeiNameRow, name + "  ", kWhite, kBlack, false); }

// A tolerance that is not finite becomes 0, which switches the arc fitting of ExportZeiDrawing
// off. memcpy is used because byte 27 is no aligned place for an f32.
f32 ZeiArcTolerance() {
    u8 settings[kZeiArcToleranceAt + 4] = {};
    ReadParamRecord(0, settings, i32(sizeof settings));
    f32 t = 0;
    std::memcpy(&t, settings + kZeiArcToleranceAt, 4);
    return std::isfinite(t) ? t : 0.0f;
}

// Appends the character's drawing (identity transform) to the open channel.
void ZeiDecodeInto(i32 channel, int code) {
    DecodeCharSetSlot(channel, code - kZeiFirstCode, false, 0, 0, 1.0f, 1.0f, 0, 0, 0, ScreenResolution(), true);
}

}  // namespace

// A and S belong to layers 10 and 11, so the two letter runs leave them out: 12 gives B, 28 gives
// R, 29 goes on with T and 34 ends at Y. Negative layers count as 0.
char ZeiLayerCode(int layer) {
    if (layer < 0) layer = 0;
    if (layer <= 8) return char('1' + layer);
    if (layer == 9) return '0';
    if (layer == 10) return 'A';
    if (layer == 11) return 'S';
    if (layer <= 28) return char('B' + (layer - 12));
    if (layer <= 34) return char('T' + (layer - 29));
    return 'Z';
}

TToolRecord ZeiProjectTool() {
    TToolRecord t{};
    InitToolRecord(t, CurrentLayerColor());
    t.Nam = "ZEI Projekt";
    t.FEt = 0;
    t.Off = 0;
    t.FrS = 0;
    t.FWi = 0;
    t.FrK = 0;
    t.SnR = 2.0f;
    t.VXY = 2.0f;
    t.EVZ = 1.0f;
    t.Spd = 0;
    t.StZ = 0;
    t.WSt = 1;
    return t;
}

std::array<TVectorRecord, kZeiHeaderRecords> ZeiGroupHeader(const TToolRecord& tool, int n) {
    std::array<TVectorRecord, kZeiHeaderRecords> h{};
    h[0] = MakeRecord(1, 0, 0);
    SetRecordInt(h[0], 0);
    h[1] = MakeRecord(5, 0, 0, 0);
    h[2] = MakeRecord(6, 1.0f, 0, 0);
    h[3] = MakeRecord(7, f32(n), 0);
    // ExportZeiProject reads the layer back from the kind 7 record with RecordInt, so the integer
    // must be set besides the float.
    SetRecordInt(h[3], n);
    h[4] = MakeRecord(150, tool.SnR, tool.FrS, tool.FWi);
    h[5] = MakeRecord(151, tool.FrK, 0);
    // The colours repeat after sixteen layers: layer 17 takes the colour of layer 1.
    SetRecordInt(h[5], DosColorToRgb(i16(n % 16)));
    std::string name = tool.Nam.Str();
    // Padding to 20 keeps both substr calls within the string; with a name below 10 characters the
    // second one would throw.
    name.resize(20, ' ');
    ZeiNamePiece(h[6], 152, name.substr(0, 11));
    ZeiNamePiece(h[7], 153, name.substr(10, 10) + std::string(1, '\0'));
    h[8] = MakeRecord(154, 0, 0, 0);
    h[9] = MakeRecord(155, 0, 0, tool.EVZ);
    h[10] = MakeRecord(156, tool.VXY, 0, tool.Off);
    h[11] = MakeRecord(157, tool.Spd, tool.StZ, f32(n + 1));
    return h;
}

void ChooseZeiFile(std::string& name, bool exportFile) {
    const i16 folderRecord = exportFile ? i16(kExportFolderRecord) : kZeiImportFolderRecord;
    ShortString<255> folder;
    ReadParamRecord(folderRecord, &folder, kZeiFolderSize);
    // Emptied first, so that a dialog left without a choice shows as an empty name; the stored
    // folder then stays as it was.
    name.clear();
    SelectFileHook(folder.Str(), kZeiExtension, kZeiFileKind, exportFile ? 1 : 0, name);
    if (name.empty()) return;
    folder = FileDirOf(name);
    WriteParamRecord(folderRecord, &folder, kZeiFolderSize);
    if (exportFile) EraseIfExists(name);
}

std::string ZeiBaseName(const std::string& chosen, std::size_t length) {
    std::string base = chosen;
    const std::size_t dot = base.find_last_of('.');
    const std::size_t slash = base.find_last_of(":\\/");
    // A dot starts an extension only behind the last separator, so nothing is cut off C:\A.B\PART.
    // With length 6, C:\ZEI\DRAWING1.ZEI gives C:\ZEI\DRAWIN.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (base.size() > start + length) base.resize(start + length);
    return base;
}

bool ExportZeiDrawing(const std::string& jobFile) {
    if (FileRecordCount(jobFile) < 2) return false;
    std::string chosen;
    ChooseZeiFile(chosen, true);
    if (chosen.empty()) return false;
    std::string source = jobFile;
    const f32 tolerance = ZeiArcTolerance();
    if (!HasArcRecords(jobFile) && tolerance > 0) {
        // The fitted arcs go to whichever work file is not the input, so the job is not
        // overwritten while it is being read.
        source = jobFile == "VekAR2.TMP" ? "VekAR3.TMP" : "VekAR2.TMP";
        ReduceAndFitArcs(jobFile, source, 0, kZeiArcRadiusLimit, tolerance, kZeiArcSweepLimit);
    }
    const std::string base = ZeiBaseName(chosen, kZeiDrawingBase);
    int number = 1;
    bool error = false;
    // number goes in as the first file's number and comes back as that of the last file reached,
    // which is the name shown below.
    EncodeVectorFileToCharSets(source, base, number, error);
    if (!error) ZeiShowName(base + ZeiTwoDigits(number) + kZeiExtension);
    return !error;
}

bool ExportZeiProject(const std::string& jobFile) {
    // Twelve header records and the end record make 13, so a job of that size has nothing to draw.
    if (FileRecordCount(jobFile) <= 13) return false;
    std::string chosen;
    ChooseZeiFile(chosen, true);
    if (chosen.empty()) return false;
    const std::string base = ZeiBaseName(chosen, kZeiProjectBase);
    std::vector<TVectorRecord> job;
    if (!ReadWholeFile(jobFile, job)) return false;
    std::size_t position = 0;
    int layer = 0;
    bool wrote = false;
    while (position < job.size()) {
        std::vector<TVectorRecord> block;
        // A block runs up to and including its record of kind 9. Its kind 7 record gives the layer
        // for the group code; a block without one keeps the layer of the block before.
        while (position < job.size()) {
            const TVectorRecord& r = job[position++];
            block.push_back(r);
            if (r.kind == 7) layer = std::clamp<int>(i16(RecordInt(r)), 0, LayerCount);
            if (r.kind == 9) break;
        }
        // A rest shorter than header plus end record, such as a few records behind the last kind
        // 9, ends the export. Groups already written still make the result true.
        if (block.size() < 13) break;
        if (!WriteRecordsAside("VekAR3.TMP", i32(sizeof(TVectorRecord)), block.data(), i64(block.size()), false))
            break;
        const std::string groupBase = base + ZeiLayerCode(layer);
        int number = 1;
        bool error = false;
        // The header goes through the encoder along with the path. Of the kinds ZeiGroupHeader
        // makes, only 156 has an effect there: it sets the z offset and writes an attribute.
        EncodeVectorFileToCharSets("VekAR3.TMP", groupBase, number, error);
        if (error) break;
        wrote = true;
        ZeiShowName(groupBase + ZeiTwoDigits(number) + kZeiExtension);
    }
    return wrote;
}

void ImportZeiCharacter(const std::string& target) {
    FreeCharSet();
    std::string chosen;
    ChooseZeiFile(chosen, false);
    if (chosen.empty()) return;
    LoadCharSetFile(chosen);
    TFontEditFont font;
    font.name = chosen;
    u16 code = kZeiCharacterA;
    ChooseCharacter(2, font, code);
    // Codes below 32 have no slot, as the index would be negative; the layer is left untouched.
    if (code < kZeiFirstCode) {
        FreeCharSet();
        return;
    }
    const std::string file = target.empty() ? CurrentLayerFile() : target;
    if (!sys::FileExists(file)) CreateEmptyFile(file);
    i32 ch = 0;
    OpenChannel(file, 2, ch, 2);
    if (ch != 0) {
        SeekChannelEnd(ch);
        ZeiDecodeInto(ch, code);
        CloseChannel(ch);
    }
    FreeCharSet();
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
}

bool ReadZeiProject(const std::string& chosen, const std::string& target) {
    // base, group code, two digits, ".ZEI"
    const std::size_t n = chosen.size();
    // The name is read from its end: in PART1A01.ZEI the length is 12, so index 5 is the group A,
    // 6 and 7 are the digits, and the base becomes PART1. Any part of a set may be chosen, as the
    // digits are checked but not used.
    const bool named = n >= 7 && std::strchr(kZeiImportGroups, chosen[n - 7]) != nullptr &&
                       std::isdigit(u8(chosen[n - 6])) && std::isdigit(u8(chosen[n - 5]));
    if (!named) {
        ShowErrorNumber(kMsgZeiProjectName);
        return false;
    }
    const std::string base = chosen.substr(0, n - 7);
    const std::string file = target.empty() ? CurrentLayerFile() : target;
    if (!sys::FileExists(file)) CreateEmptyFile(file);
    TToolRecord tool = ZeiProjectTool();
    int layer = 0;
    bool ok = true;
    for (const char* c = kZeiImportGroups; *c != '\0' && ok; ++c) {
        // Groups without a first file use up no layer: if just A and 1 exist, A goes to layer 0
        // and 1 to layer 1.
        if (!FileExistsStr(base + *c + "01" + kZeiExtension)) continue;
        tool.colour = LayerColor(i16(layer));
        CreateEmptyFile("VekAR1.TMP");
        i32 ch = 0;
        OpenChannel("VekAR1.TMP", 2, ch, 2);
        if (ch == 0) break;
        // Parts are read in number order up to the first gap. They share one channel, so a path
        // split over several files comes out as a single run of records.
        for (int nn = 1; nn <= 99; ++nn) {
            const std::string part = base + *c + ZeiTwoDigits(nn) + kZeiExtension;
            if (!FileExistsStr(part)) break;
            LoadCharSetFile(part);
            CellText(1, kZeiNameRow, "Import " + part + "  ", kWhite, kBlack, false);
            ZeiDecodeInto(ch, kZeiCharacterA);
        }
        CloseChannel(ch);
        FreeCharSet();
        std::vector<TVectorRecord> records;
        ReadWholeFile("VekAR1.TMP", records);
        // The first point sets all the limits, so a drawing lying wholly above or below zero gets
        // its true extent; without points they stay 0.
        f32 minX = 0, minY = 0, maxX = 0, maxY = 0, topZ = 0;
        bool any = false;
        for (const TVectorRecord& r : records) {
            if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
            if (!any || r.x < minX) minX = r.x;
            if (!any || r.y < minY) minY = r.y;
            if (!any || r.x > maxX) maxX = r.x;
            if (!any || r.y > maxY) maxY = r.y;
            if (!any || r.value > topZ) topZ = r.value;
            any = true;
        }
        const auto head = ZeiGroupHeader(tool, layer);
        std::vector<TVectorRecord> block(head.begin(), head.end());
        block.insert(block.end(), records.begin(), records.end());
        block.push_back(MakeRecord(9, 0, 0, 0));
        // The header is completed once the whole block stands, since the count includes header and
        // end record: 100 path records give 113.
        block[0].x = minX;
        block[0].y = minY;
        SetRecordInt(block[0], i32(block.size()));
        block[1].x = maxX;
        block[1].y = maxY;
        block[1].value = minX;
        block[3].y = minY;
        block[10].y = topZ;
        ok = WriteRecordsAside(file, i32(sizeof(TVectorRecord)), block.data(), i64(block.size()), true);
        ++layer;
    }
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    return ok;
}

void ImportZeiProject(const std::string& target) {
    FreeCharSet();
    std::string chosen;
    ChooseZeiFile(chosen, false);
    if (chosen.empty()) return;
    HideMouseCursor();
    ReadZeiProject(chosen, target);
}

}  // namespace quor
