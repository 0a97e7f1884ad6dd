// The DIN/ISO settings (parameter record 14): the current controller
// dialect, the dialect names, the per-dialect option blocks and every user
// setting of the NC output. The bytes are a format: the parameter file holds
// them as they stand, so the layout is pinned by static_asserts below.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

// Controller dialect 0..126; -1 none chosen; 999 the extra dialect of the
// dental output. Slot 127 of the name and option arrays holds no dialect.
using TDinIsoDialect = i32;

constexpr int kDinIsoDialectCount = 127;
constexpr int kDinIsoDialectSlots = 128;
constexpr int kDinIsoNameLength = 21;
constexpr TDinIsoDialect kNoDialect = -1;
constexpr TDinIsoDialect kDentalDialect = 999;

#pragma pack(push, 1)
// The option block of one dialect, 26 bytes.
struct TDinIsoDialectOptions {
    u8 ToolChangeCode;   // 1 "M6", 2 "M66", 3 third variant, 4 "M00"
    u8 RotaryAxis;       // 1 A, 2 B, 3 C, 4 none
    u8 RotaryAlong;      // replaced linear axis: 1 X, 2 Y, 3 none
    u8 NoRotary;         // non-zero: no cylinder output
    u8 RadiusCompCode;   // 1 none, 2 "G41", 3 "G42"
    f32 SignFactor1;
    f32 SignFactor2;     // multiplies the written B angle
    f32 SignFactor3;
    f32 DwellTime;       // s; > 0 writes a dwell block
    u8 MitsubishiFlag1;
    u8 MitsubishiFlag2;
    u8 HeaderOption;     // 1 yes, 2 no
    u8 BesGravOption;    // 1 yes, 2 no
    u8 ToolCompG43;      // 1 yes, 2 no
};
using TDinIsoDialectEntry = TDinIsoDialectOptions;

// Parameter record 14, 8553 bytes.
struct TDinIsoSettings {
    f32 StartPosX;               // -9999.999 = not set
    f32 StartPosY;
    f32 CylinderDiameter;        // |d| <= 0.001: no rotary output
    f32 EndPosX;                 // park position of the program end; < 0 = not used
    f32 EndPosY;
    f32 SafetyHeight;
    f32 RapidSpeed;              // m/min
    f32 RotaryScale;             // extra rotary factor of dialects 9 and 106
    f32 KuhlmannZOffset;         // dialect 5
    u8 CoolantOn;
    u16 CurrentDialect;
    i16 ReplacementToolOffset;   // sister tool step (SisterToolStep), 0 = none
    i16 NumberingMode;           // block numbering 0..4
    i32 Reserved43;
    u8 NcMindRetract;            // dialect 55; 55 and 88: no final retract
    ShortString<255> HandoffNcFile;
    ShortString<255> Mach3Path;
    ShortString<255> IselEditascPath;
    ShortString<255> CharlyRobotPath;
    ShortString<255> IselRemotePath;
    ShortString<255> WinPcNcPath;
    ShortString<255> KineticNcPath;
    ShortString<255> LaserProgramPath;
    i16 LatheOptions;            // dialect 32
    i16 HandoffRoute;            // 0..9
    u16 ProgramNumber;           // 1..999
    u8 CoolantCode;              // 1 "M8", 2 "M7", 3 "M50"
    u8 ArcCentreMode;            // 1 absolute, 2 relative to the start
    i16 UseSnippetFiles;         // dialect 55: 1 = wrap mode (contours in snippet blocks)
    i16 ToolSensorKind;          // dialects 77 and 120
    u8 WorkOffsetChoice;
    u8 ProgramEndCode;           // 1 "M30", 2 "M99"
    ShortString<255> SparePath;
    ShortString<3> NcExtension;  // extension of dialect 0
    ShortString<16> StartBlockLine;
    ShortString<16> ProgramEndLine;
    ShortString<kDinIsoNameLength> DinIsoDialectNames[kDinIsoDialectSlots];
    TDinIsoDialectOptions DialectOptions[kDinIsoDialectSlots];
    f32 G188Feed;                // dialect 7, m/min
    u8 Reserved8552;
};
#pragma pack(pop)

static_assert(sizeof(TDinIsoDialectOptions) == 26);
static_assert(offsetof(TDinIsoDialectOptions, RotaryAxis) == 1);
static_assert(offsetof(TDinIsoDialectOptions, RotaryAlong) == 2);
static_assert(offsetof(TDinIsoDialectOptions, NoRotary) == 3);
static_assert(offsetof(TDinIsoDialectOptions, RadiusCompCode) == 4);
static_assert(offsetof(TDinIsoDialectOptions, SignFactor1) == 5);
static_assert(offsetof(TDinIsoDialectOptions, SignFactor2) == 9);
static_assert(offsetof(TDinIsoDialectOptions, SignFactor3) == 13);
static_assert(offsetof(TDinIsoDialectOptions, DwellTime) == 17);
static_assert(offsetof(TDinIsoDialectOptions, MitsubishiFlag1) == 21);
static_assert(offsetof(TDinIsoDialectOptions, HeaderOption) == 23);
static_assert(offsetof(TDinIsoDialectOptions, ToolCompG43) == 25);
static_assert(std::is_trivially_copyable_v<TDinIsoDialectOptions>);

static_assert(sizeof(TDinIsoSettings) == 8553);
static_assert(offsetof(TDinIsoSettings, CylinderDiameter) == 8);
static_assert(offsetof(TDinIsoSettings, EndPosX) == 12);
static_assert(offsetof(TDinIsoSettings, EndPosY) == 16);
static_assert(offsetof(TDinIsoSettings, SafetyHeight) == 20);
static_assert(offsetof(TDinIsoSettings, RotaryScale) == 28);
static_assert(offsetof(TDinIsoSettings, KuhlmannZOffset) == 32);
static_assert(offsetof(TDinIsoSettings, CoolantOn) == 36);
static_assert(offsetof(TDinIsoSettings, CurrentDialect) == 37);
static_assert(offsetof(TDinIsoSettings, ReplacementToolOffset) == 39);
static_assert(offsetof(TDinIsoSettings, NumberingMode) == 41);
static_assert(offsetof(TDinIsoSettings, Reserved43) == 43);
static_assert(offsetof(TDinIsoSettings, NcMindRetract) == 47);
static_assert(offsetof(TDinIsoSettings, HandoffNcFile) == 48);
static_assert(offsetof(TDinIsoSettings, Mach3Path) == 304);
static_assert(offsetof(TDinIsoSettings, IselEditascPath) == 560);
static_assert(offsetof(TDinIsoSettings, CharlyRobotPath) == 816);
static_assert(offsetof(TDinIsoSettings, IselRemotePath) == 1072);
static_assert(offsetof(TDinIsoSettings, WinPcNcPath) == 1328);
static_assert(offsetof(TDinIsoSettings, KineticNcPath) == 1584);
static_assert(offsetof(TDinIsoSettings, LaserProgramPath) == 1840);
static_assert(offsetof(TDinIsoSettings, LatheOptions) == 2096);
static_assert(offsetof(TDinIsoSettings, HandoffRoute) == 2098);
static_assert(offsetof(TDinIsoSettings, ProgramNumber) == 2100);
static_assert(offsetof(TDinIsoSettings, CoolantCode) == 2102);
static_assert(offsetof(TDinIsoSettings, ArcCentreMode) == 2103);
static_assert(offsetof(TDinIsoSettings, UseSnippetFiles) == 2104);
static_assert(offsetof(TDinIsoSettings, ToolSensorKind) == 2106);
static_assert(offsetof(TDinIsoSettings, WorkOffsetChoice) == 2108);
static_assert(offsetof(TDinIsoSettings, ProgramEndCode) == 2109);
static_assert(offsetof(TDinIsoSettings, SparePath) == 2110);
static_assert(offsetof(TDinIsoSettings, NcExtension) == 2366);
static_assert(offsetof(TDinIsoSettings, StartBlockLine) == 2370);
static_assert(offsetof(TDinIsoSettings, ProgramEndLine) == 2387);
static_assert(offsetof(TDinIsoSettings, DinIsoDialectNames) == 2404);
static_assert(offsetof(TDinIsoSettings, DialectOptions) == 5220);
static_assert(offsetof(TDinIsoSettings, G188Feed) == 8548);
static_assert(offsetof(TDinIsoSettings, Reserved8552) == 8552);
static_assert(std::is_trivially_copyable_v<TDinIsoSettings>);

constexpr int kDinIsoSettingsRecord = 14;
constexpr int kDinIsoSettingsSize = int(sizeof(TDinIsoSettings));

// The editor program of the isel hand-off (IselEditascPath by default).
constexpr const char* kIselEditorPath = "\\opt\\EdiTasc\\EtOpen";

// The name of dialect d as the defaults store it (Windows-1252, not padded);
// empty for numbers outside 0..126.
std::string_view DefaultDinIsoDialectName(TDinIsoDialect d);

// Fills s with the default settings. programDir is the program directory
// with its trailing backslash; drive prefixes are the root "\" and the isel
// editor is its Linux equivalent. The parameter store's defaults of record 14
// (DefaultDinIsoParams) are built by this routine.
void BuildDinIsoDefaults(TDinIsoSettings& s, std::string_view programDir);

// Slot d of the stored names (blank-padded as stored); empty for d outside
// 0..127.
std::string_view DinIsoDialectName(const TDinIsoSettings& s, TDinIsoDialect d);

// The stored dialect (CurrentDialect, read as a signed 16-bit number);
// kNoDialect when it is outside 0..126.
TDinIsoDialect StoredDinIsoDialect(const TDinIsoSettings& s);

// Option block of dialect d; dialects outside 0..127 (999 among them) read
// the block of slot 127, which holds no dialect and keeps the base values.
const TDinIsoDialectOptions& DialectOptionsOf(const TDinIsoSettings& s, TDinIsoDialect d);

}  // namespace quor
