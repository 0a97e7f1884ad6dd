// The laser engraver output: the export job as two-letter laser commands
// (one per line, CR LF) over the serial port or into a command file, with a
// block of laser parameters per tool station. Export code 3115 opens the
// laser menu; the direct export repeats the machine type used last.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kLaserSpeedy = 1;
constexpr i16 kLaserProfessional = 2;
constexpr int kLaserStations = 16;
constexpr const char* kLaserMovedJob = "VekAR3.TMP";
constexpr const char* kLaserFittedJob = "VekAR2.TMP";

#pragma pack(push, 1)
// The laser parameters of one tool station.
struct TLaserStation {
    f32 SpeedVL;   // 0.001..1  -> VL
    f32 SpeedVS;   // 0.001..1  -> VS
    i16 AV;        // 1..9
    i16 AC;        // 1..9
    f32 CA;        // 0..45, sent times 100
    u8 CM;         // set: CM, clear: CO
    f32 LC;        // 0..100, sent times 100
    i16 LF;        // 1..10000
    f32 LP;        // 0..100, sent times 100
    i16 TA;        // 1..1000
    i16 TB;        // 1000..10000
    f32 TC;        // 0..10, sent times 100
    u8 ED3, ED4;   // ED3/EO3, ED4/EO4
    u8 ED13, ED14; // the Professional only
};
// Bytes 182.. of parameter record 2 (the plotter output owns 0-181).
struct TLaserSettings {
    i16 MachineType;   // used last
    f32 ClampX, ClampY;  // clamping-device offset, mm
    i16 LastStation;   // last edited
    TLaserStation Stations[kLaserStations];
};
#pragma pack(pop)

static_assert(sizeof(TLaserStation) == 39);
static_assert(offsetof(TLaserStation, AV) == 8);
static_assert(offsetof(TLaserStation, AC) == 10);
static_assert(offsetof(TLaserStation, CA) == 12);
static_assert(offsetof(TLaserStation, CM) == 16);
static_assert(offsetof(TLaserStation, LC) == 17);
static_assert(offsetof(TLaserStation, LF) == 21);
static_assert(offsetof(TLaserStation, LP) == 23);
static_assert(offsetof(TLaserStation, TA) == 27);
static_assert(offsetof(TLaserStation, TB) == 29);
static_assert(offsetof(TLaserStation, TC) == 31);
static_assert(offsetof(TLaserStation, ED3) == 35);
static_assert(offsetof(TLaserStation, ED14) == 38);
static_assert(offsetof(TLaserSettings, ClampX) == 2);
static_assert(offsetof(TLaserSettings, ClampY) == 6);
static_assert(offsetof(TLaserSettings, LastStation) == 10);
static_assert(offsetof(TLaserSettings, Stations) == 12);
static_assert(std::is_trivially_copyable_v<TLaserSettings>);

void ReadLaserSettings(TLaserSettings& s);
void WriteLaserSettings(const TLaserSettings& s);

// "Trotec Speedy", "Trotec Professional", any other "unbekannt".
std::string LaserMachineName(i16 type);
// The station's parameter block as command lines (each ending in CR LF).
std::string SendLaserStationBlock(const TLaserStation& st, i16 type);

// The output of the job for the machine type; an empty output name lets the
// file route ask for one. False when nothing went out whole.
bool LaserOutput(const std::string& jobFile, i16 type, const std::string& outputName = "");
// The laser menu (export 3115).
bool LaserMenu(const std::string& jobFile);
// The machine type used last; the menu when none of the two is stored.
bool LaserOutputDirect(const std::string& jobFile);

// The dialogs; the settings are written back only when a value changed.
void LaserStationDialog();
void LaserInterfaceDialog();
void LaserClampingDialog();

// Esc during the output; replaceable by tests.
extern bool (*LaserEscPressed)();

}  // namespace quor
