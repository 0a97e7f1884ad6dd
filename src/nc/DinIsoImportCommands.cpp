// The DIN/ISO import's command side: the options dialog, the scratch files,
// the 2D clean-up, the flattening into the destination and the messages.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/VectorFlattening.h"
#include "drawing/VectorRepair.h"
#include "drawing/ViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "nc/DinIsoImport.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/PathBlocks.h"
#include "ui/FileSelection.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr TParamRecord kDinIsoImportFolderRecord = 50;
constexpr i32 kDinIsoFolderSize = 256;
constexpr u8 kDinIsoDialogCancelled = 3;
// Automatic centre reading (1) plus 3D (4): metric, tool headers not kept, rapids written as
// move-tos.
constexpr u8 kDinIsoFixedOptions = 5;
constexpr u8 kDinIsoFileKindAny = 10;
constexpr const char* kDinIsoScratch = "VekAR2.TMP";
constexpr const char* kDinIsoAppendScratch = "VekAR3.TMP";

// Gives the fixed options when record 0 has fewer than 32 bytes, since byte 31 then does not
// exist; a negative size counts as zero.
u8 ReadDinIsoOptions() {
    std::vector<u8> rec(std::size_t(std::max<i32>(ParamRecordSize(0), 0)));
    if (rec.size() <= std::size_t(kDinIsoOptionsAt)) return kDinIsoFixedOptions;
    ReadParamRecord(0, rec.data(), i32(rec.size()));
    return rec[std::size_t(kDinIsoOptionsAt)];
}

// Reads the whole record and changes a single byte, so the other settings in it survive. With a
// record that is too short nothing is stored.
void WriteDinIsoOptions(u8 options) {
    std::vector<u8> rec(std::size_t(std::max<i32>(ParamRecordSize(0), 0)));
    if (rec.size() <= std::size_t(kDinIsoOptionsAt)) return;
    ReadParamRecord(0, rec.data(), i32(rec.size()));
    rec[std::size_t(kDinIsoOptionsAt)] = options;
    WriteParamRecord(0, rec.data(), i32(rec.size()));
}

// A list entry at most 8 characters wide, padded with blanks on the left.
std::string DinIsoListEntry(u16 message) {
    std::string s = MessageText(i16(message), 8);
    if (s.size() > 8) s.resize(8);
    return std::string(8 - s.size(), ' ') + s;
}

// Writes in blocks of at most kRecordBlock records and stops at the first short write. Close
// stands before ok in the result so that the file is closed after a failed write too; an empty
// list gives an empty file.
bool WriteDinIsoRecords(const std::string& file, const std::vector<TVectorRecord>& records) {
    WorkFile out(file, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    if (!out.Rewrite()) return false;
    bool ok = true;
    for (std::size_t at = 0; at < records.size() && ok; at += std::size_t(kRecordBlock)) {
        const i32 n = i32(std::min<std::size_t>(records.size() - at, std::size_t(kRecordBlock)));
        ok = out.BlockWrite(records.data() + at, n) == n;
    }
    return out.Close() && ok;
}

void DinIsoNothingImported(const std::string& destination) {
    WorkFile empty(destination, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    if (empty.Rewrite()) empty.Close();
    ShowInfo(MessageText(i16(kMsgDinIsoNothing1), -79) + "\r\n" + MessageText(i16(kMsgDinIsoNothing2), -79));
}

}  // namespace

bool DinIsoImportDialog() {
    const u8 options = ReadDinIsoOptions();
    std::array<TParamField, kParamOutputRecord> f{};
    u8 mode = options & kDinIsoCentreMask;
    if (mode == 0) mode = kDinIsoCentreAbsolute;
    SetParamField(f[0], MessageText(i16(kMsgDinIsoCentreMode), 39), f32(mode), 'A', 1, 3, 8, 0);
    NewPopupList(f[0].List);
    // Entry 0 belongs to field value 1, so the order must follow the centre mode values 1, 2 and
    // 3.
    f[0].List->Entries[0] = DinIsoListEntry(kMsgDinIsoCentreAuto);
    f[0].List->Entries[1] = DinIsoListEntry(kMsgDinIsoCentreRelative);
    f[0].List->Entries[2] = DinIsoListEntry(kMsgDinIsoCentreAbsolute);
    SetParamField(f[1], MessageText(i16(kMsgDinIso3D), 39), (options & kDinIso3D) ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[2], MessageText(i16(kMsgDinIsoKeepHeaders), 39), (options & kDinIsoKeepHeaders) ? 1.0f : 0.0f,
                  'B', 0, 1, 5, 0);
    // This field and the next ask the opposite of their bits: yes here clears kDinIsoInch, yes
    // there clears kDinIsoRapidPoints.
    SetParamField(f[3], MessageText(i16(kMsgDinIsoMetric), 39), (options & kDinIsoInch) ? 0.0f : 1.0f, 'B', 0, 1, 5,
                  0);
    SetParamField(f[4], MessageText(i16(kMsgDinIsoRapidAsMoves), 39), (options & kDinIsoRapidPoints) ? 0.0f : 1.0f,
                  'B', 0, 1, 5, 0);
    const u8 result = ParamDialogPlain(MessageText(i16(kMsgDinIsoDialogTitle), -39), f, 5);
    // The byte is rebuilt from the fields alone. Rounding and clamping to 1..3 keep the centre
    // mode inside its two bits, clear of the 3D bit.
    u8 next = u8(std::clamp(int(f[0].Value + 0.5f), 1, 3));
    if (f[1].Value >= 0.5f) next |= kDinIso3D;
    if (f[2].Value >= 0.5f) next |= kDinIsoKeepHeaders;
    if (f[3].Value < 0.5f) next |= kDinIsoInch;
    if (f[4].Value < 0.5f) next |= kDinIsoRapidPoints;
    WriteDinIsoOptions(next);
    return result != kDinIsoDialogCancelled;
}

// The order of the steps matters: the depth shift and the flattening both work on the scratch
// file, so the records must be cleaned up and written there first.
bool ImportDinIsoProgram(const std::string& program, const std::string& destination, u8 flags) {
    u8 options = kDinIsoFixedOptions;
    if (!(flags & kDinIsoNoDialog)) {
        if (!DinIsoImportDialog()) return false;
        // The dialog hands its choice over through record 0, so it is read back from there.
        options = ReadDinIsoOptions();
    }
    const f64 unit = (options & kDinIsoInch) ? 25.4 : 1.0;
    const bool threeD = (options & kDinIso3D) != 0;
    std::string osPath;
    const i32 mapped = sys::ToOsPath(program, false, osPath);
    std::ifstream in;
    // Binary mode keeps CR and LF as they stand and makes the size from tellg match the bytes
    // read.
    if (mapped == 0) in.open(osPath, std::ios::binary);
    if (mapped != 0 || !in) {
        CamError = 1003;
        return false;
    }
    in.seekg(0, std::ios::end);
    const i64 size = i64(in.tellg());
    in.seekg(0, std::ios::beg);
    ShowInfoLine(1, MessageText(i16(kMsgDinIsoReading), -79), kBlack, kWhite);
    ProgressStart(i32(std::clamp<i64>(size, 1, 2000000000)));

    std::string toolName = "DIN/ISO ";
    {
        std::string folder, name, ext;
        SplitFileName(program, folder, 255, name, 255, ext, 255);
        toolName += name + ext;
        if (toolName.size() > 40) toolName.resize(40);
    }
    TDinIsoReadHooks hooks;
    hooks.askK = [] {
        return AskQuestion(MessageText(i16(kMsgDinIsoKQuestion), -79) + "\r\n" + MessageText(i16(kMsgDinIsoContinue), -79));
    };
    hooks.toolHeader = [&](u16 tool, f32 feed, f32 speed, std::vector<TVectorRecord>& header) {
        TToolRecord t{};
        t.Nam = toolName;
        t.SnR = 3.0f;
        t.VXY = feed;
        t.EVZ = feed;
        t.Spd = speed;
        t.WSt = tool;
        // Colours repeat after 50 tools: tool 51 takes the same index as tool 1. The reader passes
        // 1 or more, so tool - 1 is not negative.
        t.colour = i16(LayerColor(i16((tool - 1) % 50)));
        TPathHeader h{};
        BuildPathHeader(tool, t, h, kPathKindImported);
        for (int k = 0; k < 12; ++k) {
            TVectorRecord r = h[k];
            r.x = f32(r.x);
            header.push_back(r);
        }
    };
    hooks.poll = [](i64 done) {
        ProgressBar(i32(std::clamp<i64>(done, 0, 2000000000)));
        // Esc ends the reading without an abort code, so the moves read up to there are still
        // imported.
        return EscPressed();
    };
    TDinIsoReadResult read = ReadDinIsoProgram(in, options, hooks);
    in.close();
    RestoreToolBar();

    switch (read.abort) {
        case DinIsoAbort::NumberError: ShowErrorNumber(kMsgDinIsoNumberError); return false;
        case DinIsoAbort::Stopped: return false;
        default: break;
    }
    if ((options & kDinIsoCentreMask) == kDinIsoCentreAuto && read.countAbsolute > 0 && read.countIncremental > 0) {
        const i32 hi = std::max(read.countAbsolute, read.countIncremental);
        const i32 lo = std::min(read.countAbsolute, read.countIncremental);
        // Integer division: 1999 arcs against 2 give 999 and show the notice, 1000 against 1 do
        // not. The import goes on either way.
        if (hi / lo < 1000) {
            std::string text;
            for (u16 n = kMsgDinIsoMixed1; n <= kMsgDinIsoMixed4; ++n)
                text += (text.empty() ? "" : "\r\n") + MessageText(i16(n), -79);
            ShowInfo(text);
        }
    }
    if (!read.anyMotion) {
        DinIsoNothingImported(destination);
        return false;
    }
    // The clean-up looks for kind 10 line-tos, which the reader writes in 2D; 3D lines have kind
    // 12 and carry depths it would not compare.
    if (!threeD) CleanupImportedMoves(read.records);
    const std::string scratch = WorkDir + kDinIsoScratch;
    if (!WriteDinIsoRecords(scratch, read.records)) {
        ShowErrorNumber(kMsgDinIsoWriteError);
        return false;
    }
    // Heights above zero are stored with the opposite sign, so the shift is passed as a negative
    // number: a highest Z of 2 gives -2, or -50.8 for an inch program. The threshold 0.01 is in
    // program units. This must come before FlattenCurves, which reads the scratch file.
    if (!(flags & kDinIsoNoDepthAsk) && read.highestZ > 0.01)
        AskShiftPathDepths(scratch, CurrentLayer, f32(-read.highestZ * unit));
    const u8 flatten = threeD ? kFlattenAs3D : 0;
    bool ok = true;
    if (flags & kDinIsoAppend) {
        const std::string second = WorkDir + kDinIsoAppendScratch;
        ok = FlattenCurves(scratch, second, CurrentLayerColor(), flatten);
        // Tool headers survive appending just for a 3D import with that option set; a 2D reading
        // writes none.
        const bool keep = threeD && (options & kDinIsoKeepHeaders);
        // Runs only after flattening has succeeded, so a failure there leaves the destination as
        // it was.
        if (ok) ok = TransferVectorFile(second, destination, u8(kTransferDraw | (keep ? 0 : kTransferDropHeader)),
                                        CurrentLayerColor());
    } else {
        ok = FlattenCurves(scratch, destination, CurrentLayerColor(), flatten);
    }
    if (read.longChords > 0)
        ShowInfo(MessageText(i16(kMsgDinIsoLongChords), -79) + " " + std::to_string(read.longChords));
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    // A program without its end is cut short: its moves are kept, and the
    // notice says where it ends.
    if (!read.programEnd) ShowFileCutNotice(program, read.lines, TCutAt::Line);
    return ok;
}

void ImportDinIsoCommand(const std::string& target) {
    ShortString<255> folder;
    // The record is read straight into the ShortString, so kDinIsoFolderSize must match its size.
    ReadParamRecord(kDinIsoImportFolderRecord, &folder, kDinIsoFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".*", kDinIsoFileKindAny, 0, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    // Stored before the import starts, so the folder is remembered even when the options dialog is
    // cancelled.
    WriteParamRecord(kDinIsoImportFolderRecord, &folder, kDinIsoFolderSize);
    ClearPromptArea();
    // Just the append flag is set, so the options dialog and, where heights call for it, the depth
    // question appear.
    ImportDinIsoProgram(chosen, target.empty() ? CurrentLayerFile() : target, kDinIsoAppend);
}

}  // namespace quor
