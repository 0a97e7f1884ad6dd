/*
 * Runs the sensor menu commands: a daily export is appended to the sensor files, those files
 * become drawing layers, a COP curve is derived from two of the layers, and groups of layers are
 * switched on and off. Appending leaves the layers as they are, so new samples show up after the
 * next LoadAllSensorFiles. Loading reports a stop through CamError. The scale dialog ends in a
 * full load because the layers store x already scaled. The group views share LayerVisible and go
 * through ShowOnly, which needs loaded sensor data.
 */
#include "utilities/SensorCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"
#include "utilities/HeatPumpCop.h"
#include "platform/Cp1252.h"
#include "utilities/SensorFiles.h"
#include "utilities/SensorTimeAxis.h"
#include "utilities/UtilitySettings.h"

namespace quor {

namespace {

constexpr u16 kMsgLastFileRead = 11404;
constexpr u16 kMsgSensorGoOn = 15;
constexpr u16 kMsgGraphSettingsTitle = 11405;
constexpr u16 kMsgMmPerDayLabel = 11406;
constexpr u16 kMsgDayLinesLabel = 11407;
constexpr u16 kMsgSensorNothingToShow = 11402;  // "no data!"
constexpr i16 kSensorInfoBack = 261, kSensorInfoText = 12;
constexpr f32 kSecondsPerDayF = 86400.0f;

std::string SensorCommandText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

// Whether sensor files were loaded; without them the showing commands say
// so instead of showing the drawing's own layers.
bool SensorLayersHoldData() {
    if (SensorFilesLoaded()) return true;
    ShowInfo(SensorCommandText(kMsgSensorNothingToShow));
    return false;
}

// Hiding comes first, so a group replaces the view before it instead of adding to it. The time
// axis layer keeps its state. Ranges include both ends: {33, 33} lights one layer.
void ShowOnly(std::initializer_list<std::pair<int, int>> ranges) {
    if (!SensorLayersHoldData()) return;
    HideSensorLayers();
    for (const auto& [first, last] : ranges)
        for (int n = first; n <= last; ++n) LayerVisible[n] = 1;
    RedrawScreen(2);
}

}  // namespace

bool ReadDailyExport() {
    TUtilitySettings s = ReadUtilitySettings();
    ClearPromptArea();
    ShowInfoLine(1, s.LastDailyExport.Str(), kSensorInfoBack, kSensorInfoText);
    std::string name = NextDailyExport();
    // An empty name means that no export follows on automatically, so the user picks one. Only
    // this path can meet the last file again, hence the question here; the comparison ignores
    // case.
    if (name.empty()) {
        const std::string folder = UtilityFolder(kDailyExportFolderSetting);
        if (folder.empty()) {
            ShowInfo(SensorCommandText(kMsgSensorFolderNotFound));
            return false;
        }
        SelectFile(folder, ".txt", TFileKind(0), TFileDialogMode(0), name);
        if (name.empty()) return false;
        const std::string question = SensorCommandText(kMsgLastFileRead) + "\r\n" + SensorCommandText(kMsgSensorGoOn);
        if (Cp1252EqualNoCase(name, s.LastDailyExport.Str()) && !AskQuestion(question)) return false;
    }
    s.LastDailyExport = name;
    WriteUtilitySettings(s);
    AppendDailyExport(name);
    return true;
}

void LoadAllSensorFiles() {
    const std::string folder = FindMeasurementFolder();
    // The folder text can be filled even after a failure, so CamError decides. Leaving here keeps
    // the old layers, as nothing has been cleared yet.
    if (CamError == kSensorAbort) return;
    ClearSensorLayers();
    ProgressBegin(kPowerStep);
    for (int step = 1; step < kPowerStep; ++step) {
        // Each step from 1 to 32 has a row in the table, so r is not null here. A gap in the step
        // numbers would break this.
        const TSensorRow* r = SensorRowOfStep(step);
        LoadSensorFile(folder + r->file, LayerTmpName(r->layer), r->rule == TSensorRule::Switch);
        ProgressShow(step);
        // Must be checked after each file, because the next LoadSensorFile sets CamError back to
        // 0.
        if (CamError == kSensorAbort) return;
    }
    LoadPowerFile(folder + kPowerSensorFile, LayerTmpName(35), LayerTmpName(36));
    ProgressShow(kPowerStep);
    if (CamError == kSensorAbort) return;
    BuildTimeAxis();
    WriteSensorLayerNames();
    CountAllLayerRecords();
    RedrawView(std::string(), LayoutLimits, 2);
}

// Works on the layer files 5 and 9, not on the sensor files, so those two layers have to be loaded
// before.
void BuildCopGraph() {
    TRecordBuffer outdoor, flow;
    LoadVectorFile(LayerTmpName(5), outdoor);
    LoadVectorFile(LayerTmpName(9), flow);
    const TCopGraph g = CopGraphOf(outdoor.records, outdoor.count, flow.records, flow.count);
    FreeRecordBuffer(outdoor);
    FreeRecordBuffer(flow);
    WriteChartLayer(LayerTmpName(kCopLayer), g.records);
    CountLayerRecordsOf(kCopLayer);
    RedrawView(std::string(), LayoutLimits, 2);
    ShowInfoLine(0, CopMeanText(g), kSensorInfoBack, kSensorInfoText);
}

void SensorGraphSettings() {
    TUtilitySettings s = ReadUtilitySettings();
    const i16 m0 = StoredMmPerDay(s);
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], SensorCommandText(kMsgMmPerDayLabel), f32(m0), 'I', 1, 8, 2, 0);
    SetParamField(fields[1], SensorCommandText(kMsgDayLinesLabel), f32(s.DayLines == 1 ? 1 : 0), 'B',
                  0, 1, 5, 0);
    const u8 result = ParamDialogPlain(SensorCommandText(kMsgGraphSettingsTitle), fields, 2);
    // Result 3 leaves the settings, the limits and the layers untouched.
    if (result == 3) return;
    const i16 m1 = i16(std::clamp<f64>(std::nearbyint(fields[0].Value), 1, 8));
    s.MmPerDay = m1;
    s.DayLines = i16(std::nearbyint(std::clamp<f32>(fields[1].Value, 0, 1)));
    WriteUtilitySettings(s);
    // x grows in proportion to the millimetres per day, so the limits are stretched alike: from 2
    // to 4 the factor is 2, and a limit of 100 becomes 200.
    const f32 factor = f32(m1) / f32(m0);
    LayoutLimits.min.x *= factor;
    LayoutLimits.max.x *= factor;
    // Seconds per millimetre: 4 mm per day give 86400 / 4 = 21600. Set before the loading, since
    // SensorTimeX divides by it.
    SensorScale = kSecondsPerDayF / f32(m1);
    LoadAllSensorFiles();
}

void HideSensorLayers() {
    for (int n = 1; n <= LayerCount && n < kMaxLayers; ++n)
        if (n != kTimeAxisLayer) LayerVisible[n] = 0;
}

void ShowAllLayers() {
    if (!SensorLayersHoldData()) return;
    for (int n = 1; n <= LayerCount && n < kMaxLayers; ++n) LayerVisible[n] = 1;
    RedrawScreen(2);
}

void ShowTemperatureLayers() { ShowOnly({{1, 9}, {17, 25}, {27, 31}, {33, 33}, {35, 36}, {38, 40}}); }
void ShowHumidityLayers() { ShowOnly({{11, 15}, {41, 43}}); }
void ShowCellarLayers() { ShowOnly({{14, 15}, {19, 19}, {22, 22}, {35, 36}, {38, 43}}); }
void ShowHeatingLayers() { ShowOnly({{5, 5}, {7, 7}, {9, 9}, {17, 18}, {20, 20}, {33, 33}}); }

// Flips the visibility only: the stored DayLines setting stays, and no loaded sensor data is
// required.
void ToggleDayLines() {
    LayerVisible[kTimeAxisLayer] = LayerVisible[kTimeAxisLayer] ? 0 : 1;
    RedrawScreen(2);
}

}  // namespace quor
