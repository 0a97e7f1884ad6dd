#include "nc/DinIsoSettings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/files/ParamPaths.h"

namespace quor {

namespace {

// Windows-1252 bytes: \xD6 is O-umlaut, \xF6 o-umlaut, \xE9 e-acute.
constexpr std::string_view kDialectNames[kDinIsoDialectCount] = {
    "DIN / ISO", "HEIDENHAIN DIN/ISO", "K\xD6RNER", "EBERLE", "BOSTOMATIC",
    "Kuhlmann FDIN", "DECKEL Dialog11", "ANDRONIC", "HEIDENHAIN Cont12",
    "isel-Zwischenformat",
    // 10
    "DIGMA-PC", "MAHO-PHILIPS 432", "ALLEN BRADLEY", "MOVTEC", "HECKERT",
    "BENCHMAN 4000", "M\xE9" "canum\xE9" "ric", "WABECO", "Proteo FAGOR 8050M",
    "DIGMA PC HSM4",
    // 20
    "Eckelmann (ME)", "VENTURE", "HEIDENHAIN Dialog", "Walter-Seibu", "FANUC O-MD",
    "MultiCam", "MaxNC", "ROTEX / Mitsubishi", "Mazak Bearbeitungsz.",
    "K\xD6" "BLER CNC bis 1990",
    // 30
    "FIDIA no TOOL", "Cobalm IDEA Plus", "Mazak Drehm.Mark 1-3", "FIDIA", "Siemens 8M",
    "Siemens 8M Unterprog.", "Siemens 840D-TARM", "BES-Grav", "FANUC O-MA Drahterod.",
    "Eckelmann MAchsen(ME)",
    // 40
    "R\xF6" "ders RMS6 Gravur", "AutoGrav", "FANUC / HITACHI SEIKI", "FADAL VMC4020HT",
    "KUKA Roboter", "FlexiCAM", "MICROGRAV V4", "HEIDENH.DIALOG TNC407",
    "KOSY - MAX Computer", "BOSCH CC220",
    // 50
    "CHARLYROBOT GPilote", "Siemens 810", "SELCA ISPER", "MAHO MH600",
    "HEID.Dial. HermleC800", "Eckelmann-NCMind", "isel-Knotenpkt.MM2000",
    "MACH 2/3/4 Mitsubishi", "WinPC-NC / PC-NC", "Eckelmann DUVO",
    // 60
    "Mazak M2 UP", "Kitamura Mycenter-5x", "FAGOR LNC500 Ve.Oltra", "Andronic/8V Mikromat",
    "Siemens 840D-Unterpr.", "MACH 8 - Mitsubishi", "Eckelmann FLEXICAM C.",
    "Philips 3000", "Heidenh.Dial. iTNC530", "Heidenh.Dial. TNC426",
    // 70
    "Heidenh.Dial. TNC150", "Heidenh.Dial. TNC155", "Siemens 840D-Standard",
    "Heid.Dia.T426 Auto.WW", "Spinner PD Umfang840D", "Spinner PD Stirn 840D",
    "BEAMICON", "ANDRONIC KM2060", "K\xD6RNER (Bohrzyklen)", "S&H CNC",
    // 80
    "Xenetech Grav", "Multicam G41/42", "Step Four", "Portatec-S840D", "OKUMA OSP-U100M",
    "ME HAAS", "Mach3", "DECKEL FP3NC", "Portatec Eckelmann EC", "Mazak Mazatrol U-Prog",
    // 90
    "FANUC Ser.31i Mod.A5", "Eckelm.DUVO ECCPU 502", "PNC1 / Sicom 3000",
    "HEIDENHAIN TNC320 o.Z", "PowerCut", "VicCam", "AXYZ", "Maho MH600-432",
    "DECKEL Dialog4 (86)", "Heidenh.iTNC530-DMU50",
    // 100
    "WinPC-NC Drehmaschine", "Eckelm.ExC66 Nutzentr", "SpinnerPD UmfFanuc18i",
    "SpinnerPD StiFanuc18i", "Parvex", "Heidenh.Dial.TNC426_1", "isel-Zwi-Spec.COOLANT",
    "WinPC-NC Spec.Snnnn=Z", "Eckelm. MAchsen(Duvo)", "Eckelm. 3Achsen(Duvo)",
    // 110
    "cncGraF (Halvern)", "Mach3 Spec.Snnnn=Z", "cncGraF / EAS Spez.", "Cyborg",
    "Heidenh.Dialog TNC415", "KinetiC-NC", "Haas VF-2YT", "KinetiC-NC Spec.Snnnn",
    "BZT Ethernet Box", "FANUC ARIX",
    // 120
    "ANDRONIC KM3060", "KinetiC-NC Dosieren", "KinetiC-NC Plasma", "WEIHONG NK105",
    "Hurco-Fanuc", "Eding CNC", "Syntec 22MA-E",
};

// Dialects (and the empty slot 127) whose tool-change word keeps the third
// variant; dialect 5 uses "M66"; all others "M6".
constexpr int kThirdToolChange[] = {0,  2,  3,  4,  8,  9,  14, 17, 40, 44, 48, 49,
                                    50, 51, 52, 56, 60, 78, 79, 80, 87, 98, 106, 127};

}  // namespace

std::string_view DefaultDinIsoDialectName(TDinIsoDialect d) {
    if (d < 0 || d >= kDinIsoDialectCount) return {};
    return kDialectNames[d];
}

void BuildDinIsoDefaults(TDinIsoSettings& s, std::string_view programDir) {
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.SafetyHeight = 10.0f;
    s.RapidSpeed = 10.0f;
    s.RotaryScale = 1.0f;
    s.CoolantOn = 1;
    s.CurrentDialect = 0;
    s.ReplacementToolOffset = 10;
    s.NumberingMode = 4;
    s.Reserved43 = 999999;

    s.Mach3Path = std::string(programDir) + "Default.TAP";
    s.IselEditascPath = kIselEditorPath;
    const std::string drive = DrivePrefix();
    s.CharlyRobotPath = drive;
    s.IselRemotePath = drive;
    s.WinPcNcPath = drive;
    s.KineticNcPath = drive;
    s.LaserProgramPath = drive;
    s.SparePath = drive;

    s.LatheOptions = 16;
    s.HandoffRoute = 0;
    s.ProgramNumber = 1;
    s.CoolantCode = 1;
    s.ArcCentreMode = 2;
    s.UseSnippetFiles = 0;
    s.ToolSensorKind = 1;
    s.WorkOffsetChoice = 1;
    s.ProgramEndCode = 1;
    s.NcExtension = "TXT";
    s.StartBlockLine = "G90 G40 G17";
    s.ProgramEndLine = "%";

    for (int d = 0; d < kDinIsoDialectCount; ++d) {
        std::string padded(kDialectNames[d]);
        padded.resize(kDinIsoNameLength, ' ');
        s.DinIsoDialectNames[d] = padded;
    }

    for (int d = 0; d < kDinIsoDialectSlots; ++d) {
        TDinIsoDialectOptions& o = s.DialectOptions[d];
        o.ToolChangeCode = 3;
        o.RotaryAxis = 1;
        o.RotaryAlong = 2;
        o.NoRotary = 0;
        o.RadiusCompCode = 1;
        o.SignFactor1 = 1.0f;
        o.SignFactor2 = 1.0f;
        o.SignFactor3 = 1.0f;
        o.DwellTime = 0.0f;
        o.MitsubishiFlag1 = 0;
        o.MitsubishiFlag2 = 0;
        o.HeaderOption = 1;
        o.BesGravOption = 2;
        o.ToolCompG43 = 2;
        bool third = std::find(std::begin(kThirdToolChange), std::end(kThirdToolChange), d) !=
                     std::end(kThirdToolChange);
        if (d == 5) o.ToolChangeCode = 2;
        else if (!third) o.ToolChangeCode = 1;
    }
    s.DialectOptions[8].RotaryAxis = 3;
    for (int d : {39, 108}) {
        s.DialectOptions[d].RotaryAxis = 4;
        s.DialectOptions[d].RotaryAlong = 3;
        s.DialectOptions[d].NoRotary = 1;
    }
    s.DialectOptions[109].RotaryAxis = 4;
    s.DialectOptions[109].RotaryAlong = 3;
    s.DialectOptions[60].RotaryAlong = 4;

    s.G188Feed = 0.0f;
    s.Reserved8552 = 0;
}

std::string_view DinIsoDialectName(const TDinIsoSettings& s, TDinIsoDialect d) {
    if (d < 0 || d >= kDinIsoDialectSlots) return {};
    return s.DinIsoDialectNames[d].View();
}

const TDinIsoDialectOptions& DialectOptionsOf(const TDinIsoSettings& s, TDinIsoDialect d) {
    if (d < 0 || d >= kDinIsoDialectSlots) d = kDinIsoDialectSlots - 1;
    return s.DialectOptions[d];
}

}  // namespace quor
