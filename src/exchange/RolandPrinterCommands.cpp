#include "exchange/RolandPrinterCommands.h"

#include <array>

#include "exchange/PlotterOutputCommands.h"
#include "exchange/PrintCommands.h"
#include "foundation/files/MessageTexts.h"
#include "shell/HelpWindow.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr f32 kRolandPositionLimit = 10000.0f;
constexpr f32 kRolandStepMin = 0.0001f, kRolandStepMax = 0.1f;

}  // namespace

void SetPrinterRoute() {
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    s.Separator = ',';
    s.Route = 'D';
    WritePlotterSettings(s);
}

bool RolandExportParamsDialog() {
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgRolandParkX, 39), s.ParkX, 'R', -kRolandPositionLimit, kRolandPositionLimit,
                  8, 3);
    SetParamField(f[1], MessageText(kMsgRolandParkY, 39), s.ParkY, 'R', -kRolandPositionLimit, kRolandPositionLimit,
                  8, 3);
    SetParamField(f[2], MessageText(kMsgRolandSafeZ, 39), s.SafeZ, 'R', -kRolandPositionLimit, kRolandPositionLimit,
                  8, 3);
    SetParamField(f[3], MessageText(kMsgRolandStep, 39), s.StepSize, 'R', kRolandStepMin, kRolandStepMax, 8, 5);
    if (ParamDialogPlain(kRolandParamsTitle, f, 4) == 3) return false;
    s.ParkX = f[0].Value;
    s.ParkY = f[1].Value;
    s.SafeZ = f[2].Value;
    s.StepSize = f[3].Value;
    s.Separator = ',';
    WritePlotterSettings(s);
    return true;
}

void BuildRolandMenu(TMenuList& m, const TPlotterSettings& s) {
    InitMenuList(m);
    m.Title = s.PrinterName.Str();
    const struct {
        i16 text;
        const char* keyword;
    } entries[] = {{kMsgRolandPrinter, "Printer16"},
                   {kMsgRolandParameter, "Parameter"},
                   {kMsgRolandOutput, "_ROLANDDG"},
                   {kMsgRolandHelp, "HILFE_W"}};
    for (std::size_t k = 0; k < 4; ++k) {
        m.Captions[k] = MessageText(entries[k].text, 49);
        m.Keywords[k] = entries[k].keyword;
    }
}

bool RolandPrinterMenu(const std::string& jobFile) {
    for (;;) {
        TPlotterSettings s{};
        ReadPlotterSettings(s);
        TMenuList m;
        BuildRolandMenu(m, s);
        RunMenuList(m);
        switch (m.Result) {
            case 1: ChooseRolandPrinter(); break;
            case 2: RolandExportParamsDialog(); break;
            case 3:
                SetPrinterRoute();
                return WritePlotterJob(jobFile, "", kRolandDialect);
            case 4: ShowHelpNumber(kRolandExportCommand); break;
            default: return false;
        }
    }
}

}  // namespace quor
