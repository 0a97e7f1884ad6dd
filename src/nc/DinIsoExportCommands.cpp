#include "nc/DinIsoExportCommands.h"

#include "drawing/ExportJob.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettingsEditor.h"
#include "nc/DinIsoWriter.h"
#include "nc/NcFileNameDialog.h"
#include "nc/NcFileNames.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr int kStatusBackground = 261;
constexpr int kStatusAsked = 12;
constexpr int kStatusQuiet = 274;

std::string DinIsoExportText(i16 n) { return MessageText(n, -kMessageTextLength); }

std::string ProgramNameOf(const std::string& ncFile) {
    std::string name;
    FileNamePart(ncFile, 'N', name);
    return name;
}

bool AskAndWrite(const std::string& JobFile, i16 n) {
    std::string name;
    AskNcFileName(name, kNcFileNameMax, n);
    if (name.empty()) return false;
    WriteDinIsoProgram(JobFile, name, ProgramNameOf(name), false, n);
    return true;
}

bool WriteQuietly(const std::string& JobFile, const std::string& name, i16 n) {
    ShowInfoLine(-1, DinIsoExportText(kMsgNcAutoFile) + " " + name, kStatusBackground, kStatusQuiet);
    WriteDinIsoProgram(JobFile, name, ProgramNameOf(name), true, n);
    return LastDinIsoProgramComplete();
}

}  // namespace

bool ExportDinIsoPickDialect(const std::string& JobFile) {
    if (FileRecordCount(JobFile) <= 0) return false;
    ShowInfoLine(1, DinIsoExportText(kMsgExport) + " DIN/ISO", kStatusBackground, kStatusAsked);
    const TDinIsoDialect n = PickDinIsoDialect();
    if (n < 0) return false;
    return AskAndWrite(JobFile, i16(n));
}

bool ExportDinIsoWithDialect(const std::string& JobFile, i16 n) {
    if (n < 0) return ExportDinIsoPickDialect(JobFile);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    ShowInfoLine(1, DinIsoExportText(kMsgExport) + " DIN/ISO " + std::string(DinIsoDialectName(s, n)),
                 kStatusBackground, kStatusAsked);
    return AskAndWrite(JobFile, n);
}

bool ExportDinIsoStoredDialect(const std::string& JobFile) {
    std::string name;
    const i16 n = ReadStoredDialect(name);
    if (n < 0) return ExportDinIsoPickDialect(JobFile);
    return ExportDinIsoWithDialect(JobFile, n);
}

bool ExportDinIsoAuto(const std::string& JobFile) {
    std::string file;
    const i16 n = ReadStoredDialectAndFile(file);
    if (file.empty()) {
        ShowInfo(DinIsoExportText(kMsgNcAutoFile));
        return false;
    }
    return WriteQuietly(JobFile, file, n);
}

bool ExportDinIsoToFile(const std::string& JobFile, const std::string& NcFileName, i16 n) {
    if (n < 1 || NcFileName.empty()) return false;
    return WriteQuietly(JobFile, NcFileName, n);
}

}  // namespace quor
