/*
 * Moves sensor samples from daily exports into one text file per sensor, and from those files into
 * vector layers as curves over time. A constant table ties layers, loading steps, files and names
 * together, and both directions look things up in it. Loading runs each line through SampleOfLine,
 * places it with SensorTimeX and rewrites the layer file in one go. CamError carries the user's
 * stop to the caller, who has to test it after each load. Record counts and layer names together
 * later tell whether sensor data is loaded, so both have to be brought up to date after a load.
 */
#include "utilities/SensorFiles.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "toolpath/ToolTable.h"
#include "utilities/SensorTimeAxis.h"
#include "utilities/UtilitySettings.h"

namespace quor {

namespace {

constexpr u16 kMsgSensorFile = 11401;
constexpr u16 kMsgSensorNoData = 11402;
constexpr u16 kMsgAbortYesNo = 11403;

// Lines of a sensor file up to this length carry no sample; lines of a
// daily export up to the shorter one are dropped.
constexpr std::size_t kShortSensorLine = 20;
constexpr std::size_t kShortExportLine = 10;
// A sensor file of at most this many bytes holds no data; a daily export's
// block goes only to a sensor file larger than the second.
constexpr i64 kEmptySensorFile = 100;
constexpr i64 kUnusedSensorFile = 10;
constexpr int kSensorLineLength = 255;

// Rows run by layer, while the steps give the loading order. Rows without a file have step 0.
// Layers 35 and 36 share one file and step 33, and only the first carries a gateway name. Literals
// such as "K\xFC" "che" are split because a hex escape takes in all hex digits that follow:
// unsplit, the c would become part of the character code.
constexpr TSensorRow kSensorTable[] = {
    {1, 1, "Temp1_St2DurchgZi.txt", TSensorRule::Plain, "T01_St2DurchgZi", "T01_St2_DurchgZi"},
    {2, 2, "Temp2_St2Bad.txt", TSensorRule::Plain, "T02_St2Bad", "T02_St2_Bad"},
    {3, 3, "Temp3_St2Aussen.txt", TSensorRule::Plain, "T03_St2Hof", "T03_St2_Hof"},
    {4, 4, "Temp4_St1Toilette.txt", TSensorRule::Plain, "T04_St1Toilette", "T04_St1_Toilette"},
    {5, 5, "Temp5_St1Aussen.txt", TSensorRule::Plain, "T05_St1Hof/WP", "T05_St1_HofWP"},
    {6, 6, "Temp6_Kueche.txt", TSensorRule::Plain, "T06_K\xFC" "che", "T06_St1_Kueche"},
    {7, 7, "Temp7_St0Heizung.txt", TSensorRule::Plain, "T07_St0Heizung", "T07_St0_Heizung"},
    {8, 8, "Temp8_St1Bad.txt", TSensorRule::Plain, "T08_St1Bad", "T08_St1_Bad"},
    {9, 9, "Vorlauftemperatur.txt", TSensorRule::Plain, "Vorlauftemperatur", "T09_Vorlauf"},
    {11, 17, "LFeucht3_St2Aussen.TXT", TSensorRule::Plain, "LF03_St2Hof", "LF03_St2_Hof"},
    {12, 18, "LFeucht5_St1Aussen.TXT", TSensorRule::Plain, "LF05_St1Hof/WP", "LF05_St1_HofWP"},
    {13, 19, "LFeucht12.txt", TSensorRule::Plain, "LF12_St2_AZ", "LF12_St2_AZ"},
    {14, 20, "LFeucht10.txt", TSensorRule::Plain, "LF10_Keller(WZ)", "LF10_St0_KellerWZ"},
    {15, 21, "LFeucht13.txt", TSensorRule::Plain, "LF13_Keller(Treppe)", "LF13_St0_KellerTR"},
    {17, 0, nullptr, TSensorRule::None, "", nullptr},
    {18, 0, nullptr, TSensorRule::None, "Stromverbrauch", nullptr},
    {19, 10, "Temp10.txt", TSensorRule::Plain, "T10_Keller(WZ)", "T10_St0_KellerWZ"},
    {20, 11, "Temp11.txt", TSensorRule::Plain, "T11_Brauchwasser", "T11_Brauchwasser"},
    {21, 12, "Temp12_St2AZ.txt", TSensorRule::Plain, "T12_St2AZ", "T12_St2_AZ"},
    {22, 13, "Temp13.txt", TSensorRule::Plain, "T13_Keller(Treppe)", "T13_St0_KellerTR"},
    {23, 14, "Temp14.txt", TSensorRule::Plain, "T14_St2Stra\xDF" "e", "T14_St2_Strasse"},
    {24, 15, "Temp15.txt", TSensorRule::Plain, "T15_St1FSZi", "T15_St1_FSZi"},
    {25, 16, "Temp16.txt", TSensorRule::Plain, "T16_Reserve(K\xFC" "che)", "T16_Res"},
    {27, 22, "Schalter_2.txt", TSensorRule::Switch, "Schalt_2 St2Bad", "S02_Fr_St2_Bad"},
    {28, 23, "Schalter_3.txt", TSensorRule::Switch, "Schalt_3 St1Bad", "S03_Fr_St1_Bad"},
    {29, 24, "Schalter_6.TXT", TSensorRule::Switch, "Schalt_6 St1Toilette", "S06_Fr_St1_Toilette"},
    {30, 26, "WP_Nr3.txt", TSensorRule::Switch, "WP_Nr3 St0Heizung", "WP_Nr3_Fr_Heizung"},
    {31, 25, "Schalter11_AWA.txt", TSensorRule::Switch, "Schalt11_AWA K\xFC" "che", "S11_Fr_St1_Kueche"},
    {33, 0, nullptr, TSensorRule::None, "COP", nullptr},
    {35, 33, "Wirkleistung.txt", TSensorRule::Kw, "Wirkleistung Keller [kW]", "Wirkleistung"},
    {36, 33, "Wirkleistung.txt", TSensorRule::Kwh, "Verbrauch  Keller [kWh]", nullptr},
    {37, 0, nullptr, TSensorRule::None, "Trennlinien", nullptr},
    {38, 27, "Temp17.txt", TSensorRule::Plain, "T17_Keller K3", "T17_K3"},
    {39, 28, "Temp18.txt", TSensorRule::Plain, "T18_Keller K4", "T18_K4"},
    {40, 29, "Temp19.txt", TSensorRule::Plain, "T19_Keller K5", "T19_K5"},
    {41, 30, "LFeucht17.txt", TSensorRule::Plain, "LF17_Keller K3", "LF17_K3"},
    {42, 31, "LFeucht18.txt", TSensorRule::Plain, "LF18_Keller K4", "LF18_K4"},
    {43, 32, "LFeucht19.txt", TSensorRule::Plain, "LF19_Keller K5", "LF19_K5"},
    {44, 0, nullptr, TSensorRule::None, "BD Daten Sys", nullptr},
    {45, 0, nullptr, TSensorRule::None, "BD Daten Dia", nullptr},
    {46, 0, nullptr, TSensorRule::None, "BD Daten Sysp", nullptr},
    {47, 0, nullptr, TSensorRule::None, "Alc", nullptr},
    {48, 0, nullptr, TSensorRule::None, "Kaf", nullptr},
    {49, 0, nullptr, TSensorRule::None, "kg", nullptr},
};

// The layers emptied before loading, in this order.
constexpr u8 kClearedLayers[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  19, 20, 21, 22, 23, 24, 25, 38, 39,
                                 40, 11, 12, 13, 14, 15, 41, 42, 43, 27, 28, 29, 30, 31, 35, 36, 0,  10,
                                 16, 26, 32, 34};

std::string SensorText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

// The sample of a data line: false for a line that carries none (too short,
// a "Name:" line, a time that is no number or before the data start).
struct TSample {
    i32 time = 0;
    f64 value = 0;
};
// A bad time drops the line, but a bad value does not: the sample stays in the curve with the
// value 0.
bool SampleOfLine(const std::string& line, TSample& s) {
    if (line.size() <= kShortSensorLine || line.compare(0, 5, "Name:") == 0) return false;
    std::vector<std::string> fields;
    i32 count = 0;
    SplitAtChar(line, ';', fields, count);
    i32 err = 0;
    // A time that cannot be read becomes 0, which lies before kSensorDataStart, so the one
    // comparison below rejects it too.
    s.time = count >= 1 ? ValInt(fields[0], err) : 0;
    if (err != 0) s.time = 0;
    if (s.time < kSensorDataStart) return false;
    // The value is the ninth field, index 8. Its decimal comma is turned into a point before the
    // conversion: "21,5" is read as 21.5.
    std::string v = count >= 9 ? fields[8] : std::string();
    for (char& c : v)
        if (c == ',') c = '.';
    err = 0;
    s.value = ValFloat(v, err);
    // Not a number, or one no float holds, counts as 0.
    if (err != 0 || !std::isfinite(f32(s.value))) s.value = 0;
    return true;
}

// The question of an empty sensor file; yes stops the loading.
void AskEmptySensorFile(const std::string& path) {
    // On "no" CamError keeps the 0 its callers have set, so the loading goes on with the next
    // file.
    if (AskQuestion(SensorText(kMsgSensorFile) + " " + DisplayPath(path) + "\r\n" + SensorText(kMsgSensorNoData) +
                    "\r\n" + SensorText(kMsgAbortYesNo)))
        CamError = kSensorAbort;
}

void PutRecord(std::vector<TVectorRecord>& out, f32 x, f32 y) {
    // The first record gets code 11 and the later ones 10, so a vector must start empty and hold a
    // single curve.
    out.push_back(MakeRecord(out.empty() ? 11 : 10, x, y, 0.0f));
}

// Reads the lines of a sensor file, calling take for every line (cut at
// 255 characters). False when the file cannot be opened.
template <typename Take>
bool ForEachSensorLine(const std::string& path, Take take) {
    TTextFile f;
    Assign(f, path);
    if (!ResetTX(f)) return false;
    std::string line;
    while (!sys::Eof(f)) {
        ReadLn(f, line, kSensorLineLength);
        // A read error ends the loop before the doubtful line reaches take; the lines taken so far
        // are kept. kSensorAbort is the user's stop and no read error, so it does not end the
        // reading.
        if (CamError != 0 && CamError != kSensorAbort) break;
        take(line);
    }
    Close(f);
    return true;
}

}  // namespace

void WriteChartLayer(const std::string& layerPath, const std::vector<TVectorRecord>& records) {
    const TRecordBuffer b = RecordBufferOver(records);
    i32 written = 0;
    SaveVectorFile(layerPath, b, written);
}

std::span<const TSensorRow> SensorTable() { return kSensorTable; }

const TSensorRow* SensorRowOfStep(int step) {
    // The range check does more than save time: step 0 would match the first row without a file,
    // and step 33 stands in two rows.
    if (step < 1 || step >= kPowerStep) return nullptr;
    for (const TSensorRow& r : kSensorTable)
        if (r.step == step) return &r;
    return nullptr;
}

// The difference is taken in 64 bits so that it cannot overflow on the way. With SensorScale 21600
// (4 mm per day) a sample one day after the origin lands at 86400 / 21600 = 4 mm. From
// kSensorDataStart on, the float holds the seconds only in steps of 16 or more, which is far below
// a millimetre on the chart.
f32 SensorTimeX(i32 seconds) { return f32(i32(i64(seconds) - kSensorTimeOrigin)) / SensorScale; }

// The folder is returned even when the check fails, so callers must test CamError and not the
// text.
std::string FindMeasurementFolder() {
    CamError = 0;
    const std::string folder = UtilityFolder(kMeasurementFolderSetting);
    if (folder.empty() || !sys::FileExists(folder + kFirstSensorFile)) {
        ShowInfo(SensorText(kMsgSensorFolderNotFound));
        CamError = kSensorAbort;
    }
    return folder;
}

std::string SensorFileOfName(const std::string& name) {
    for (const TSensorRow& r : kSensorTable)
        if (r.gatewayName != nullptr && name == r.gatewayName) return UtilityFolder(kMeasurementFolderSetting) + r.file;
    return std::string();
}

// Copies block by block: a "Name:" line closes the sensor file in use and opens the next, and data
// lines go to whichever is open. Nothing looks for samples already present, so appending the same
// export twice stores its lines twice.
void AppendDailyExport(const std::string& path) {
    TTextFile in;
    Assign(in, path);
    if (!ResetTX(in)) return;
    TTextFile out;
    bool open = false, skipping = false;
    // Does nothing when no file is open, so it can be called before the first block and after a
    // skipped one. The separator is a blank line between this block and whatever is appended
    // later.
    auto closeOut = [&](bool separator) {
        if (!open) return;
        if (separator) sys::WriteLn(out, "");
        Close(out);
        open = false;
    };
    std::string line;
    while (!sys::Eof(in)) {
        ReadLn(in, line, kSensorLineLength);
        if (line.size() <= kShortExportLine) continue;
        if (line.compare(0, 5, "Name:") == 0) {
            const std::string text = line.size() > 6 ? line.substr(6) : std::string();
            const std::size_t blank = text.find(' ');
            if (blank == std::string::npos) continue;
            // The name ends at the first blank, and rest keeps that blank: "Name: T02_St2_Bad abc"
            // gives "T02_St2_Bad" and " abc", which are joined again unchanged below.
            const std::string name = text.substr(0, blank), rest = text.substr(blank);
            closeOut(true);
            const std::string sensor = SensorFileOfName(name);
            // An unknown name or a sensor file of 10 bytes or less drops the block up to the next
            // "Name:" line.
            skipping = sensor.empty() || FileSizeOf(sensor) <= kUnusedSensorFile;
            if (skipping) continue;
            Assign(out, sensor);
            sys::AppendText(out);
            // A failed opening costs only this block; the next "Name:" line tries its own file.
            if (CheckIOResult() != 0) {
                skipping = true;
                continue;
            }
            open = true;
            sys::WriteLn(out, "Name: " + name + rest);
        } else if (open && !skipping) {
            sys::WriteLn(out, line);
        }
    }
    closeOut(false);
    Close(in);
}

// Changes the date in place and expects a valid one. 1 January gives day 0 and month 0, hence 31
// December of the year before; 1 March 2024 gives 29 February.
void PreviousDay(i16& day, i16& month, i16& year) {
    day = i16(day - 1);
    if (day != 0) return;
    month = i16(month - 1);
    if (month == 0) {
        month = 12;
        year = i16(year - 1);
    }
    switch (month) {
    case 4: case 6: case 9: case 11: day = 30; break;
    case 2: {
        // The leap years the gateway's export names are built for.
        const bool leap = year >= 2012 && year <= 2048 && year % 4 == 0;
        day = leap ? 29 : 28;
        break;
    }
    default: day = 31;
    }
}

// Only the last two digits of the year are used: 5 March 2024 gives "SensAkt240305".
std::string DailyExportName(i16 day, i16 month, i16 year) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", int(year % 100), int(month), int(day));
    return std::string("SensAkt") + buf;
}

// On 1 March 2024 the file looked for starts with "SensAkt240229", and the last one read must
// contain "SensAkt240228". After a missed day the chain is broken and the result is empty, until
// an export chosen by hand restores it.
std::string NextDailyExport() {
    u16 y = 0, m = 0, d = 0, dow = 0;
    GetDateParts(y, m, d, dow);
    i16 day = i16(d), month = i16(m), year = i16(y);
    PreviousDay(day, month, year);
    const std::string yesterday = DailyExportName(day, month, year);
    PreviousDay(day, month, year);
    const std::string dayBefore = DailyExportName(day, month, year);
    const TUtilitySettings s = ReadUtilitySettings();
    if (s.LastDailyExport.Str().find(dayBefore) == std::string::npos) return std::string();
    const std::string folder = UtilityFolder(kDailyExportFolderSetting);
    if (folder.empty()) return std::string();
    sys::TSearchRec rec;
    std::string found;
    // The search result carries the bare file name, so the folder is put in front again. The first
    // match is taken.
    if (sys::FindFirst(folder + yesterday + "*.*", faAnyFile, rec) == 0) found = folder + rec.Name;
    sys::FindClose(rec);
    return found;
}

// For a file of 100 bytes or less the layer file is not written, whatever the answer, so it stays
// as ClearSensorLayers left it.
void LoadSensorFile(const std::string& sensorPath, const std::string& layerPath, bool switchRule) {
    CamError = 0;
    if (FileSizeOf(sensorPath) <= kEmptySensorFile) {
        AskEmptySensorFile(sensorPath);
        return;
    }
    std::vector<TVectorRecord> records;
    ForEachSensorLine(sensorPath, [&](const std::string& line) {
        TSample s;
        if (!SampleOfLine(line, s)) return;
        // The switch rule moves the curve down and flattens it: a value of 0 is drawn at -20 and
        // 100 at -19.
        const f64 v = switchRule ? s.value / 100.0 - 20.0 : s.value;
        PutRecord(records, SensorTimeX(s.time), f32(v));
    });
    WriteChartLayer(layerPath, records);
}

// One pass fills both curves, so each sample has the same x in the kW and the kWh layer.
void LoadPowerFile(const std::string& sensorPath, const std::string& kwLayerPath, const std::string& kwhLayerPath) {
    CamError = 0;
    if (FileSizeOf(sensorPath) <= kEmptySensorFile) {
        AskEmptySensorFile(sensorPath);
        return;
    }
    std::vector<TVectorRecord> kw, kwh;
    f64 sum = 0;
    ForEachSensorLine(sensorPath, [&](const std::string& line) {
        // Has to stand before SampleOfLine, which rejects "Name:" lines and would leave the sum
        // running. The kWh curve itself is not split: it falls back and goes on as one line.
        if (line.compare(0, 5, "Name:") == 0) sum = 0;
        TSample s;
        if (!SampleOfLine(line, s)) return;
        const f64 value = s.value / 1000.0;
        // A twelfth of an hour, so each sample counts as five minutes: a value of 1200 is 1.2 kW
        // and adds 0.1 kWh. The sum is kept in double precision and rounded only when stored.
        sum += value / 12.0;
        const f32 x = SensorTimeX(s.time);
        PutRecord(kwh, x, f32(sum));
        PutRecord(kw, x, f32(value));
    });
    WriteChartLayer(kwLayerPath, kw);
    WriteChartLayer(kwhLayerPath, kwh);
}

// Layers 17, 18, 33, 37 and 44 to 49 are not in the list, so a COP curve outlives a new loading
// until BuildCopGraph rewrites it. The counts are zeroed along with the files, so that
// SensorFilesLoaded does not go by old ones.
void ClearSensorLayers() {
    for (u8 n : kClearedLayers) {
        CreateEmptyFile(LayerTmpName(n));
        LayerRecordCounts[n] = 0;
    }
}

bool SensorFilesLoaded() {
    TToolTable table;
    ReadParamRecord(kToolTableRecord, &table, i32(sizeof table));
    for (const TSensorRow& r : kSensorTable)
        if (r.file != nullptr && r.layer <= LayerCount && r.layer < kMaxLayers && LayerRecordCounts[r.layer] > 0 &&
            table.slots[r.layer].Nam.View() == r.layerName)
            return true;
    return false;
}

// The tool table is read, changed and written back whole, so that the rest of its contents
// survives. Rows without a file set their name too, and for layer 17 that is an empty one.
void WriteSensorLayerNames() {
    TToolTable table;
    ReadParamRecord(kToolTableRecord, &table, i32(sizeof table));
    for (const TSensorRow& r : kSensorTable) table.slots[r.layer].Nam = r.layerName;
    WriteParamRecord(kToolTableRecord, &table, i32(sizeof table));
}

}  // namespace quor
