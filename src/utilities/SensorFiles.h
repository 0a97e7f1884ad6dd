// The sensor files of the home-automation gateway: one text file per sensor
// in the measurement folder, the gateway's daily exports appended to them,
// and every sensor loaded into a layer of the drawing as a curve over time
// (x the time on the axis of SensorTimeAxis, y the value in mm).
//
// A sensor file holds blocks: a line "Name: ..." and data lines of fields
// split at ";": field 1 the time in seconds since 1970 UTC, field 9 the
// value (a decimal comma is taken). Files are read as Windows-1252 text with
// CR LF or LF; a line longer than 255 characters is cut there.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// CamError of a loading the user stopped (or of a missing measurement folder).
constexpr i32 kSensorAbort = -999;
// "Nubo - folder not found!"
constexpr u16 kMsgSensorFolderNotFound = 11400;

// The time origin of the charts (2010-07-11 22:00 UTC) and the first sample
// time taken (2018-08-31 23:00 UTC).
constexpr i32 kSensorTimeOrigin = 1278885600;
constexpr i32 kSensorDataStart = 1535756400;
// The file whose presence marks the measurement folder.
constexpr const char* kFirstSensorFile = "Temp1_St2DurchgZi.txt";
constexpr const char* kPowerSensorFile = "Wirkleistung.txt";
constexpr int kPowerStep = 33;
constexpr int kTimeAxisLayer = 37;
constexpr int kCopLayer = 33;

enum class TSensorRule : u8 {
    None,    // a layer of the charts that no sensor file fills
    Plain,   // the value as read
    Switch,  // value / 100 - 20
    Kw,      // value / 1000
    Kwh,     // running sum of value / 1000 / 12 since the last "Name:" line
};

// One row of the sensor table: the layer, the step of the file in the
// loading order (0 none), the sensor file, its rule, the layer's name in
// the tool table and the sensor's name in the daily exports.
struct TSensorRow {
    u8 layer;
    u8 step;
    const char* file;
    TSensorRule rule;
    const char* layerName;
    const char* gatewayName;
};
std::span<const TSensorRow> SensorTable();
// The row of a loading step 1..32 (step 33 is the power file), or null.
const TSensorRow* SensorRowOfStep(int step);

// x on the chart of a sample time: (t - origin) as a 32-bit integer, then
// divided by SensorScale as a float.
f32 SensorTimeX(i32 seconds);

// The measurement folder (system form, trailing backslash). CamError 0;
// when it does not hold the first sensor file: the information box,
// CamError kSensorAbort.
std::string FindMeasurementFolder();
// Measurement folder + the file of the row whose gateway name is exactly
// name; empty for any other name.
std::string SensorFileOfName(const std::string& name);

// Appends the blocks of one daily export to the sensor files.
void AppendDailyExport(const std::string& path);
// The day before (the February leap days of the listed years only).
void PreviousDay(i16& day, i16& month, i16& year);
// "SensAkt" + YYMMDD.
std::string DailyExportName(i16 day, i16 month, i16 year);
// Yesterday's export when the export of the day before it was the last one
// read and yesterday's exists; else empty.
std::string NextDailyExport();

// Rewrites a layer file (or any vector file) with the records.
void WriteChartLayer(const std::string& layerPath, const std::vector<TVectorRecord>& records);

// Rewrites one sensor layer from a sensor file (plain or switch rule).
void LoadSensorFile(const std::string& sensorPath, const std::string& layerPath, bool switchRule);
// The power file into the kW and the kWh layer.
void LoadPowerFile(const std::string& sensorPath, const std::string& kwLayerPath, const std::string& kwhLayerPath);
void ClearSensorLayers();
void WriteSensorLayerNames();
// Whether a sensor file was loaded into the drawing: a layer of a sensor
// file holds records and carries the name the loading gave it. Contours of
// a drawing on the same layers are no sensor data.
bool SensorFilesLoaded();

}  // namespace quor
