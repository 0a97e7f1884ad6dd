// The machine setup, parameter record 22: 4075 bytes whose first byte is the
// machine type that chooses the driver. Every offset is part of the stored
// parameter file, so the layout is a packed image checked field by field.
// The line settings of the serial port (TComSettings) lie inside it at 369
// and also in the plotter settings.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

// Machine types; a type byte above 10 behaves like kMachineNone.
enum TMachineType : u8 {
    kMachineMimaki = 0,
    kMachineNone = 1,
    kMachineZrk = 2,
    kMachineDinIso = 3,
    kMachineVhf = 4,
    kMachineKuhlmann = 5,
    kMachinePcNc = 6,
    kMachineIsel = 7,
    kMachineGravograph = 8,
    kMachineRoland3D = 9,
    kMachineRoland2D = 10,
};
constexpr int kMachineTypeCount = 11;

#pragma pack(push, 1)

// Line settings as stored: port, baud rate, parity letter ('N', 'O', 'E',
// ' ' space), stop-bit code (1, 2), data bits, handshake code (1 RTS/CTS,
// 2 DTR/DSR, 3 XON/XOFF, 4 and 255 none, others as 2), delay in ms before
// every byte sent.
struct TComSettings {
    u8 Port;
    u32 Baud;
    char Parity;
    u8 StopBits;
    u8 DataBits;
    u8 Handshake;
    u8 ByteDelay;
};
static_assert(sizeof(TComSettings) == 10);

// One tool-changer station: its place, its approach point and the length of
// the tool it holds.
struct TToolStation {
    f32 X, Y, Z;    // pick-up position, mm
    f32 X2, Y2;     // second (approach) position, mm
    f32 Length;     // length of the tool kept there, mm
};
static_assert(sizeof(TToolStation) == 24);

// One clamping-device entry: a named fixture zero point in machine
// coordinates (Z is the workpiece surface, 0 at the top, growing downwards)
// and two yes/no options ('J'/'N'); the job run reads them as "centre the
// job on X" and "on Y". The name's length byte is read clamped to 37.
struct TClampingEntry {
    f32 X, Y, Z;
    union {
        char FlagA;
        char CentreOnX;
    };
    union {
        char FlagB;
        char CentreOnY;
    };
    ShortString<37> Name;
};
static_assert(sizeof(TClampingEntry) == 52);
static_assert(offsetof(TClampingEntry, FlagA) == 12 && offsetof(TClampingEntry, Name) == 14);
using TZeroPoint = TClampingEntry;
constexpr int kClampingEntries = 20;

// Start position of a probing move (machine coordinates, mm).
struct TProbeStart {
    f32 X, Y, Z;
};
static_assert(sizeof(TProbeStart) == 12);

// Start position and direction (degrees) of one outside-circle point.
struct TCircleStart {
    f32 X, Y, Z, Angle;
};
static_assert(sizeof(TCircleStart) == 16);

// The last 4 bytes of the probing values: the 32nd value and the Kuhlmann
// driver's word at 4072 share them.
union TProbingTail {
    f32 Value;
    struct {
        u8 Low[2];
        i16 KuhlValue;
    } Words;
};

struct TMachineSetup {
    u8 MachineType;               // 0   TMachineType
    char KuhlStopAtClose;         // 1   'J': "STOP" at close; probing cycles
    u8 ToolPlaces;                // 2   number of tool places, 0 = none
    i16 MimakiJogResendMs;        // 3
    f32 SetupValue5;              // 5
    i16 DinIsoDialect;            // 9
    ShortString<255> OutputFile;  // 11  file of the DIN/ISO driver
    i16 SetupValue267;            // 267
    i16 SpindleSpeedChannel;      // 269 above 0: the ZRK driver sends speeds
    f32 RapidSpeedKuhlPcNc;       // 271 m/min; also the job run
    f32 RapidSpeedText;           // 275 m/min of vhf, Gravograph, Roland
    i16 ZrkConnectByte;           // 279 data byte of 'b' at connect
    i16 SetupValue281;            // 281
    f32 SpindleMaxRpm;            // 283
    f32 SpindleMinRpm;            // 287
    char ZeroAtConnect;           // 291 'J': zero command at every connect
    union {
        char UsePositionReadout;  // 292 with feature 1
        char ProbeMonitor;        // 292 'J': the jog window watches the probe input (probing cycles)
    };
    char FixedSafetyHeight;       // 293 'J': SafetyDistance replaces every tool's clearance
    f32 SafetyDistance;           // 294 mm
    char KuhlPauseWaitsForInput;  // 298
    f32 MinimumMove;              // 299 mm
    union {
        f32 Travel[4];            // 303 X, Y, Z (mm), A
        struct {
            f32 XTravel, YTravel, ZTravel, ATravel;
        };
    };
    f32 MmPerStep[4];             // 319 X, Y, Z, A
    char JobOption335;            // 335
    union {
        struct {
            f32 LastX, LastY;     // 336, 340
        };
        struct {
            f32 CurrentPosX, CurrentPosY;  // 336, 340 last known machine XY
        };
    };
    char Option344;               // 344 DIN/ISO driver at close, job run
    union {
        struct {
            f32 ParkX, ParkY;     // 345, 349
            f32 SafetyHeight;     // 353 lifts; depth of the park position
            f32 ProbeValue357;    // 357
        };
        struct {
            f32 ParkPosX, ParkPosY, ParkPosZ;  // 345 .. 353
            f32 PositionA;        // 357 park position of the fourth axis, degrees
        };
    };
    f32 SetupValue361;            // 361
    union {
        char AxisAssign[3];       // 365 drawing axis of machine axis 1..3; lower case negates
        struct {
            char AxisLetterX;     // 365 machine axis carrying drawing X ('X', 'Y', 'x', 'y')
            char AxisLetterY;     // 366 machine axis carrying drawing Y
            char AxisLetterZ;     // 367
        };
    };
    char FourthAxisLetter;        // 368
    TComSettings Com;             // 369 port 0: command file (drivers that can)
    ShortString<15> KuhlReference;  // 379 sent at connect
    union {
        u8 ToolLengthMode;        // 395 1: machine probe (with feature 2)
        u8 ProbeMode;             // 395 1 probe, 2 jog, 3 no measuring
    };
    char ZrkFlapOnPause;          // 396
    f32 ProbeValue397, ProbeValue401;  // 397, 401
    f32 ProbingSpeed;             // 405 m/min
    char ProbeOption409;          // 409
    union {
        struct {
            f32 SensorX, SensorY, SensorDepth;  // 410, 414, 418 tool-length sensor
        };
        struct {
            f32 ProbePosX, ProbePosY, ProbePosZ;  // 410 .. 418 the fixed tool-length probe
        };
    };
    f32 ProbeHeight;              // 422 job run, probing cycles
    char ToolChangerPresent;      // 426 'J'/'N'
    i16 ChangerValue427;          // 427
    i16 MeasureStation;           // 429 station of the tool-length measuring
    i16 ToolChangerCount;         // 431 station step to the replacement tool, 0..1000
    i16 SpindleStation;           // 433 station of the tool in the spindle
    f32 ToolChangerLength;        // 435 depth of moves between stations
    TToolStation Stations[99];    // 439 station k at 415 + 24 k
    char SetupOption2815, SetupOption2816;  // 2815, 2816
    f32 SetupValues2817[9];       // 2817 .. 2849; 2837 rotary-axis radius
    union {
        u8 ZeroPointIndex;        // 2853 1..20 (read clamped: ClampingEntryNumber)
        u8 CurrentClampingEntry;  // 2853 the entry probing, recording and projection use
    };
    TClampingEntry ClampingEntries[20];  // 2854 entry k at 2802 + 52 k
    union {
        u8 RepeatSettings[19];    // 3894 .. 3912 repeats and part arrays of the job run
        struct {
            char ArrayMode;       // 3894 'J': the job as an array of parts
            f32 ArrayPitchX, ArrayPitchY;  // 3895, 3899 mm
            i16 ArrayColumns, ArrayRows;   // 3903, 3905
            u8 PartMarkMode;      // 3907 0..3
            i16 PartMarkTool;     // 3908
            char RepeatOption3910;  // 3910
            i16 RepeatCount;      // 3911
        };
    };
    union {
        struct {
            char JobOption3913, JobOption3914, JobOption3915;  // 3913 .. 3915
            f32 JobValue3916, JobValue3920;  // 3916, 3920
            u8 JobValue3924;      // 3924
        };
        struct {
            char GraphicOutput, TableView, PreviewRecord;  // 3913 .. 3915 'J'/'N'
            f32 PreviewAngleA, PreviewAngleB;  // 3916, 3920 degrees
            u8 PreviewColourMode;  // 3924
        };
    };
    char SuctionAtOpen;           // 3925 ZRK
    char SprayAtOpen;             // 3926 ZRK; coolant of the DIN/ISO driver
    char SendSpindleSpeeds;       // 3927
    f32 SpindleRampTime;          // 3928 s
    union {
        char ReferenceAtOpen;     // 3932 Gravograph, Roland
        char StopBetweenRepeats;  // 3932 DIN/ISO streaming: a programmed stop between repetitions
    };
    char ReferenceAtToolChange;   // 3933 Gravograph, Roland
    char SetupOption3934, SetupOption3935;  // 3934, 3935
    f32 SetupValue3936;           // 3936
    char KeepPortOpen;            // 3940 'J': vhf, Gravograph, Roland keep the port at close
    char SetupOption3941;         // 3941
    f32 ToolClampWaitMs;          // 3942
    union {
        f32 ProbingValues[31];    // 3946 .. 4066
        struct {
            f32 SecondSpindleOffset;    // 3946
            TProbeStart RectStart[4];   // 3950 +X, +Y, -X, -Y of the rectangle edge cycles
            TCircleStart CircleStart[3];  // 3998 points 1..3 of the outside circle cycle
            TProbeStart InnerStart;     // 4046 the inside circle cycle's start
            f32 ProbeTravel;            // 4058 longest probing move, mm (0..1000)
            f32 ProbeTipDiameter;       // 4062 mm (0..100)
            f32 EdgeOffsetY;            // 4066 Y offset of the three-edge cycle
        };
    };
    TProbingTail ProbingTail;     // 4070; 4072 read by the Kuhlmann driver
    union {
        char KuhlOption4074;      // 4074
        char AutoProbing;         // 4074 'J': the ZRK controller probes by itself, else jogging
    };
};

#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<TMachineSetup>);
static_assert(sizeof(TMachineSetup) == 4075);
#define QUOR_SETUP_AT(field, offset) static_assert(offsetof(TMachineSetup, field) == (offset))
QUOR_SETUP_AT(KuhlStopAtClose, 1);
QUOR_SETUP_AT(ToolPlaces, 2);
QUOR_SETUP_AT(MimakiJogResendMs, 3);
QUOR_SETUP_AT(SetupValue5, 5);
QUOR_SETUP_AT(DinIsoDialect, 9);
QUOR_SETUP_AT(OutputFile, 11);
QUOR_SETUP_AT(SetupValue267, 267);
QUOR_SETUP_AT(SpindleSpeedChannel, 269);
QUOR_SETUP_AT(RapidSpeedKuhlPcNc, 271);
QUOR_SETUP_AT(RapidSpeedText, 275);
QUOR_SETUP_AT(ZrkConnectByte, 279);
QUOR_SETUP_AT(SetupValue281, 281);
QUOR_SETUP_AT(SpindleMaxRpm, 283);
QUOR_SETUP_AT(SpindleMinRpm, 287);
QUOR_SETUP_AT(ZeroAtConnect, 291);
QUOR_SETUP_AT(UsePositionReadout, 292);
QUOR_SETUP_AT(FixedSafetyHeight, 293);
QUOR_SETUP_AT(SafetyDistance, 294);
QUOR_SETUP_AT(KuhlPauseWaitsForInput, 298);
QUOR_SETUP_AT(MinimumMove, 299);
QUOR_SETUP_AT(Travel, 303);
QUOR_SETUP_AT(MmPerStep, 319);
QUOR_SETUP_AT(JobOption335, 335);
QUOR_SETUP_AT(LastX, 336);
QUOR_SETUP_AT(LastY, 340);
QUOR_SETUP_AT(Option344, 344);
QUOR_SETUP_AT(ParkX, 345);
QUOR_SETUP_AT(ParkY, 349);
QUOR_SETUP_AT(SafetyHeight, 353);
QUOR_SETUP_AT(ProbeValue357, 357);
QUOR_SETUP_AT(SetupValue361, 361);
QUOR_SETUP_AT(AxisAssign, 365);
QUOR_SETUP_AT(FourthAxisLetter, 368);
QUOR_SETUP_AT(Com, 369);
QUOR_SETUP_AT(Com.Baud, 370);
QUOR_SETUP_AT(Com.Parity, 374);
QUOR_SETUP_AT(Com.StopBits, 375);
QUOR_SETUP_AT(Com.DataBits, 376);
QUOR_SETUP_AT(Com.Handshake, 377);
QUOR_SETUP_AT(Com.ByteDelay, 378);
QUOR_SETUP_AT(KuhlReference, 379);
QUOR_SETUP_AT(ToolLengthMode, 395);
QUOR_SETUP_AT(ZrkFlapOnPause, 396);
QUOR_SETUP_AT(ProbeValue397, 397);
QUOR_SETUP_AT(ProbeValue401, 401);
QUOR_SETUP_AT(ProbingSpeed, 405);
QUOR_SETUP_AT(ProbeOption409, 409);
QUOR_SETUP_AT(SensorX, 410);
QUOR_SETUP_AT(SensorY, 414);
QUOR_SETUP_AT(SensorDepth, 418);
QUOR_SETUP_AT(ProbeHeight, 422);
QUOR_SETUP_AT(ToolChangerPresent, 426);
QUOR_SETUP_AT(ChangerValue427, 427);
QUOR_SETUP_AT(MeasureStation, 429);
QUOR_SETUP_AT(ToolChangerCount, 431);
QUOR_SETUP_AT(SpindleStation, 433);
QUOR_SETUP_AT(ToolChangerLength, 435);
QUOR_SETUP_AT(Stations, 439);
QUOR_SETUP_AT(Stations[0].Length, 435 + 24);
QUOR_SETUP_AT(Stations[98].Length, 435 + 24 * 99);
QUOR_SETUP_AT(Stations[98].Length, 2811);
QUOR_SETUP_AT(Stations[4].X2, 415 + 24 * 5 + 12);
QUOR_SETUP_AT(SetupOption2815, 2815);
QUOR_SETUP_AT(SetupOption2816, 2816);
QUOR_SETUP_AT(SetupValues2817, 2817);
QUOR_SETUP_AT(SetupValues2817[5], 2837);
QUOR_SETUP_AT(SetupValues2817[8], 2849);
QUOR_SETUP_AT(ZeroPointIndex, 2853);
QUOR_SETUP_AT(ClampingEntries, 2854);
QUOR_SETUP_AT(ClampingEntries[0].Z, 2862);
QUOR_SETUP_AT(ClampingEntries[19].CentreOnY, 2802 + 52 * 20 + 13);
QUOR_SETUP_AT(CurrentClampingEntry, 2853);
QUOR_SETUP_AT(ClampingEntries[0].X, 2802 + 52);
QUOR_SETUP_AT(ClampingEntries[2].Z, 2802 + 52 * 3 + 8);
QUOR_SETUP_AT(ClampingEntries[19].FlagB, 2802 + 52 * 20 + 13);
QUOR_SETUP_AT(ClampingEntries[19].Name, 2802 + 52 * 20 + 14);
QUOR_SETUP_AT(RepeatSettings, 3894);
QUOR_SETUP_AT(JobOption3913, 3913);
QUOR_SETUP_AT(JobOption3914, 3914);
QUOR_SETUP_AT(JobOption3915, 3915);
QUOR_SETUP_AT(JobValue3916, 3916);
QUOR_SETUP_AT(JobValue3920, 3920);
QUOR_SETUP_AT(JobValue3924, 3924);
QUOR_SETUP_AT(SuctionAtOpen, 3925);
QUOR_SETUP_AT(SprayAtOpen, 3926);
QUOR_SETUP_AT(SendSpindleSpeeds, 3927);
QUOR_SETUP_AT(SpindleRampTime, 3928);
QUOR_SETUP_AT(ReferenceAtOpen, 3932);
QUOR_SETUP_AT(ReferenceAtToolChange, 3933);
QUOR_SETUP_AT(SetupOption3934, 3934);
QUOR_SETUP_AT(SetupOption3935, 3935);
QUOR_SETUP_AT(SetupValue3936, 3936);
QUOR_SETUP_AT(KeepPortOpen, 3940);
QUOR_SETUP_AT(SetupOption3941, 3941);
QUOR_SETUP_AT(ToolClampWaitMs, 3942);
QUOR_SETUP_AT(ProbingValues, 3946);
QUOR_SETUP_AT(ProbingValues[1], 3950);   // RectStart, direction 1
QUOR_SETUP_AT(ProbingValues[13], 3998);  // CircleStart, point 1
QUOR_SETUP_AT(ProbingValues[16], 4010);
QUOR_SETUP_AT(ProbingValues[25], 4046);  // InnerStart
QUOR_SETUP_AT(ProbingValues[29], 4062);  // ProbeTipDiameter
QUOR_SETUP_AT(ProbingValues[30], 4066);  // EdgeOffsetY
QUOR_SETUP_AT(ProbingValues[28], 4058);
QUOR_SETUP_AT(ProbingTail, 4070);
QUOR_SETUP_AT(ProbingTail.Words.KuhlValue, 4072);
QUOR_SETUP_AT(KuhlOption4074, 4074);
QUOR_SETUP_AT(ProbeMonitor, 292);
QUOR_SETUP_AT(AxisLetterX, 365);
QUOR_SETUP_AT(AxisLetterY, 366);
QUOR_SETUP_AT(AxisLetterZ, 367);
QUOR_SETUP_AT(SecondSpindleOffset, 3946);
QUOR_SETUP_AT(RectStart, 3950);
QUOR_SETUP_AT(RectStart[3].Z, 3950 + 12 * 3 + 8);
QUOR_SETUP_AT(CircleStart, 3998);
QUOR_SETUP_AT(CircleStart[1].Angle, 3998 + 16 + 12);
QUOR_SETUP_AT(InnerStart, 4046);
QUOR_SETUP_AT(ProbeTravel, 4058);
QUOR_SETUP_AT(ProbeTipDiameter, 4062);
QUOR_SETUP_AT(EdgeOffsetY, 4066);
QUOR_SETUP_AT(AutoProbing, 4074);
QUOR_SETUP_AT(ZTravel, 311);
QUOR_SETUP_AT(CurrentPosY, 340);
QUOR_SETUP_AT(ParkPosZ, 353);
QUOR_SETUP_AT(PositionA, 357);
QUOR_SETUP_AT(ProbeMode, 395);
QUOR_SETUP_AT(ProbePosZ, 418);
QUOR_SETUP_AT(ArrayMode, 3894);
QUOR_SETUP_AT(ArrayPitchY, 3899);
QUOR_SETUP_AT(ArrayRows, 3905);
QUOR_SETUP_AT(PartMarkMode, 3907);
QUOR_SETUP_AT(PartMarkTool, 3908);
QUOR_SETUP_AT(RepeatCount, 3911);
QUOR_SETUP_AT(PreviewRecord, 3915);
QUOR_SETUP_AT(PreviewAngleB, 3920);
QUOR_SETUP_AT(PreviewColourMode, 3924);
QUOR_SETUP_AT(StopBetweenRepeats, 3932);
#undef QUOR_SETUP_AT

// The type whose driver serves the setup: a type byte above 10 acts as none.
inline u8 EffectiveMachineType(const TMachineSetup& s) { return s.MachineType > 10 ? u8(kMachineNone) : s.MachineType; }

// The length of the tool in the current station (setup 433); 0, no tool,
// for station 0 and for a number outside the table's stations 1..99.
f32 CurrentToolLength(const TMachineSetup& s);

// The current clamping entry's number, 1..20: a stored 0 or a number above
// 20 (record 22 or a machine parameter file) counts as entry 1.
inline int ClampingEntryNumber(const TMachineSetup& s) {
    return (s.CurrentClampingEntry >= 1 && s.CurrentClampingEntry <= kClampingEntries) ? s.CurrentClampingEntry : 1;
}
inline TClampingEntry& CurrentClampingEntryOf(TMachineSetup& s) { return s.ClampingEntries[ClampingEntryNumber(s) - 1]; }
inline const TClampingEntry& CurrentClampingEntryOf(const TMachineSetup& s) {
    return s.ClampingEntries[ClampingEntryNumber(s) - 1];
}

// Record 22 out of and into the parameter store.
TMachineSetup ReadMachineSetup();
void WriteMachineSetup(const TMachineSetup& s);

}  // namespace quor
