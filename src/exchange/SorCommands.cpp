#include "exchange/SorCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/ViewCommands.h"
#include "exchange/ExportSettings.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/SorExport.h"
#include "exchange/SorFormat.h"
#include "exchange/SorImport.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr TParamRecord kSorExportFolderRecord = 11;
constexpr TParamRecord kSorImportFolderRecord = 50;
constexpr i32 kSorFolderSize = 256;
constexpr u8 kSorDialogCancelled = 3;
constexpr i32 kSorSplitBlock = 5000;
constexpr std::size_t kSorLayerBuffer = 1000;
constexpr std::size_t kSorWordsPerRow = 64;
constexpr i32 kSorWordsFirstRow = 3, kSorWordsLastRow = 6;

// A layer file open for appending (created when missing).
bool SorOpenLayer(WorkFile& f) {
    if (sys::FileExists(f.Name())) return f.Reset() && f.Seek(f.Size());
    return f.Rewrite();
}

}  // namespace

bool ExportSorProgram(const std::string& jobFile) {
    if (CountVectorRecords(jobFile) <= 0) return false;
    ShortString<255> folder;
    ReadParamRecord(kSorExportFolderRecord, &folder, kSorFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kSorExtension, 0, 1, chosen);
    if (chosen.empty()) return false;
    folder = FileDirOf(chosen);
    WriteParamRecord(kSorExportFolderRecord, &folder, kSorFolderSize);

    std::array<u8, kExportSettingsSize> rec{};
    ReadParamRecord(kExportSettingsRecord, rec.data(), kExportSettingsSize);
    i16 zFactor = 0;
    std::memcpy(&zFactor, rec.data() + kSorZFactorAt, sizeof zFactor);
    const bool threeD = JobHasDepthData(jobFile);
    std::array<TParamField, kParamOutputRecord> f{};
    int n = 0;
    if (!threeD) SetParamField(f[std::size_t(n++)], MessageText(kMsgSorReRa, 39), 1.0f, 'B', 0, 1, 5, 0);
    const std::size_t zField = std::size_t(n++);
    SetParamField(f[zField], MessageText(kMsgSorZFactor, 39), f32(zFactor), 'I', -1, 1, 8, 0);
    if (ParamDialogPlain(MessageText(kMsgSorExportTitle, -39), f, n) == kSorDialogCancelled) return false;
    const bool reRa = !threeD && f[0].Value == 1.0f;
    zFactor = i16(std::lround(std::clamp(f64(f[zField].Value), -1.0, 1.0)));
    std::memcpy(rec.data() + kSorZFactorAt, &zFactor, sizeof zFactor);
    WriteParamRecord(kExportSettingsRecord, rec.data(), kExportSettingsSize);
    bool mode = threeD;
    return WriteSorProgram(jobFile, chosen, reRa, zFactor, mode);
}

void SplitRecordsByTool(const std::string& recordFile, const std::string& firstLayerFile, i16& code) {
    WorkFile in(recordFile, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    auto layer = std::make_unique<WorkFile>(firstLayerFile, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    if (!in.Reset() || !SorOpenLayer(*layer)) {
        code = kSorWriteFailed;
        return;
    }
    SetDrawColor(LayerColor(CurrentLayer));
    std::vector<TVectorRecord> block(std::size_t(kSorSplitBlock) + 1);
    std::vector<TVectorRecord> buffer;
    buffer.reserve(kSorLayerBuffer);
    auto flush = [&] {
        if (buffer.empty()) return;
        if (layer->BlockWrite(buffer.data(), i32(buffer.size())) != i32(buffer.size())) code = kSorWriteFailed;
        buffer.clear();
    };
    for (;;) {
        const i32 got = in.BlockRead(block.data(), kSorSplitBlock);
        if (got <= 0) break;
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
                buffer.push_back(r);
                if (buffer.size() >= kSorLayerBuffer) flush();
                ViewDrawRecord(r);
            } else if (r.kind == 128) {
                flush();
                layer->Close();
                const i64 tool = std::llround(std::clamp(f64(r.x), -1.0e9, 1.0e9));
                const i64 layers = LayerCount;
                const int n = layers > 0 ? int(((tool % layers) + layers) % layers) : 0;
                layer = std::make_unique<WorkFile>(LayerTmpName(n), i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
                if (!SorOpenLayer(*layer)) {
                    code = kSorWriteFailed;
                    return;
                }
                SetDrawColor(LayerColor(i16(n)));
            }
        }
        if (got < kSorSplitBlock) break;
    }
    flush();
    if (!layer->Close() && code == kSorOk) code = kSorWriteFailed;
    in.Close();
}

i16 LoadSorProgram(const std::string& sorFile, const std::string& layerFile) {
    const std::string scratch = WorkDir + kSorImportScratch;
    std::string words;
    i16 code = kSorOk;
    ReadSorProgram(sorFile, scratch, words, code, kSorUnknownWordsMax);
    if (code == kSorOk) SplitRecordsByTool(scratch, layerFile, code);
    if (code == kSorOk && !words.empty()) {
        CellText(1, 2, MessageText(kMsgSorUnknownWords, 64), kWhite, kBlack, false);
        for (i32 row = kSorWordsFirstRow; row <= kSorWordsLastRow; ++row) {
            const std::size_t at = std::size_t(row - kSorWordsFirstRow) * kSorWordsPerRow;
            if (at >= words.size()) break;
            CellText(1, row, words.substr(at, kSorWordsPerRow), kWhite, kBlack, false);
        }
    } else if (code >= kSorBlockNotClosed) {
        ShowError(SorErrorText(code));
    }
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    if (code == kSorOk && SorCutLine >= 0) ShowFileCutNotice(sorFile, SorCutLine, TCutAt::Line);
    return code;
}

void ImportSorProgram(const std::string& layerFile) {
    ShortString<255> folder;
    ReadParamRecord(kSorImportFolderRecord, &folder, kSorFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kSorExtension, 20, 0, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kSorImportFolderRecord, &folder, kSorFolderSize);
    ClearPromptArea();
    LoadSorProgram(chosen, layerFile.empty() ? CurrentLayerFile() : layerFile);
}

bool SorPreviewToVectors(const std::string& sorFile, const std::string& vectorFile) {
    std::string words;
    i16 code = kSorOk;
    ReadSorProgram(sorFile, vectorFile, words, code, kSorUnknownWordsMax);
    return CountVectorRecords(vectorFile) > 0;
}

}  // namespace quor
