#include "nc/DinIsoSettings.h"

#include <cstring>
#include <string>

#include "foundation/files/ParamPaths.h"
#include "nc/DialectTraits.h"

namespace quor {

std::string_view DefaultDinIsoDialectName(TDinIsoDialect d) {
    if (d < 0 || d >= kDinIsoDialectCount) return {};
    return NcDialectTraits(d).Name;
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
        std::string padded(NcDialectTraits(d).Name);
        padded.resize(kDinIsoNameLength, ' ');
        s.DinIsoDialectNames[d] = padded;
    }

    for (int d = 0; d < kDinIsoDialectSlots; ++d) {
        const TNcDialectTraits& tr = NcDialectTraits(d);
        TDinIsoDialectOptions& o = s.DialectOptions[d];
        o.ToolChangeCode = tr.DefaultToolChangeCode;
        o.RotaryAxis = tr.DefaultRotaryAxis;
        o.RotaryAlong = tr.DefaultRotaryAlong;
        o.NoRotary = tr.DefaultNoRotary;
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
    }

    s.G188Feed = 0.0f;
    s.Reserved8552 = 0;
}

std::string_view DinIsoDialectName(const TDinIsoSettings& s, TDinIsoDialect d) {
    if (d < 0 || d >= kDinIsoDialectSlots) return {};
    return s.DinIsoDialectNames[d].View();
}

TDinIsoDialect StoredDinIsoDialect(const TDinIsoSettings& s) {
    const TDinIsoDialect d = i16(s.CurrentDialect);
    return d >= 0 && d < kDinIsoDialectCount ? d : kNoDialect;
}

const TDinIsoDialectOptions& DialectOptionsOf(const TDinIsoSettings& s, TDinIsoDialect d) {
    if (d < 0 || d >= kDinIsoDialectSlots) d = kDinIsoDialectSlots - 1;
    return s.DialectOptions[d];
}

}  // namespace quor
