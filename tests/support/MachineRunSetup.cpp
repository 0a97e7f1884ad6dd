/*
 * Patches the machine set-up inside a parameter file as raw bytes, fills set-ups for the
 * controller runs, and builds the script that leads into the machine window. JobRunController and
 * ProbingController both begin with PeerController and then set further fields, so a field none of
 * them names keeps the caller's value. The script's positions are worked out when it is built, so
 * the program must already be running with its menu file open.
 */
#include "support/MachineRunSetup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "machine/JobRunCommands.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "toolpath/LayerChooserDialog.h"

namespace quor::test {

namespace {

// A file that cannot be opened gives an empty string, which the length checks of both callers then
// turn down.
std::string ParFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

bool ReadSetupInParFile(const std::string& parPath, TMachineSetup& s) {
    const std::string par = ParFileBytes(parPath);
    const std::size_t at = std::size_t(ParamRecordOffset(22));
    // A file that ends exactly with the record passes; on false, s is left untouched.
    if (par.size() < at + sizeof s) return false;
    std::memcpy(&s, par.data() + at, sizeof s);
    return true;
}

void EditSetupInParFile(const std::string& parPath, const std::function<void(TMachineSetup&)>& edit) {
    std::string par = ParFileBytes(parPath);
    const std::size_t at = std::size_t(ParamRecordOffset(22));
    TMachineSetup s;
    // A short file ends this function before edit runs and before the file is truncated, but the
    // calling test goes on.
    ASSERT_GE(par.size(), at + sizeof s) << parPath;
    std::memcpy(&s, par.data() + at, sizeof s);
    edit(s);
    std::memcpy(par.data() + at, &s, sizeof s);
    std::ofstream(parPath, std::ios::binary | std::ios::trunc) << par;
}

void PeerController(TMachineSetup& s, u8 type, u8 port, u8 handshake) {
    s.MachineType = type;
    s.ToolPlaces = 0;
    s.Com = TComSettings{port, 9600, 'N', 1, 8, handshake, 0};
}

void JobRunController(TMachineSetup& s, u8 type, u8 port, u8 handshake) {
    PeerController(s, type, port, handshake);
    for (int a = 0; a < 4; ++a) s.MmPerStep[a] = 0.01f;
    s.MinimumMove = 0.005f;
    s.RapidSpeedText = 6;
    s.ZeroAtConnect = 'N';
    s.FixedSafetyHeight = 'N';
    s.JobOption335 = 'J';
    s.Travel[0] = 300;
    s.Travel[1] = 200;
    s.Travel[2] = 80;
    s.SpindleStation = 3;
    // Stations count from 1 and the array from 0, so this is station 3, the one in the spindle;
    // zero point 1 is likewise ClampingEntries[0].
    s.Stations[2].Length = 0;
    s.ToolLengthMode = 3;
    s.SendSpindleSpeeds = 'J';
    s.Option344 = 'N';
    s.KeepPortOpen = 'N';
    s.ToolChangerPresent = 'N';
    s.SprayAtOpen = 'N';
    s.SuctionAtOpen = 'N';
    s.LastX = 0;
    s.LastY = 0;
    s.AxisAssign[0] = 'X';
    s.AxisAssign[1] = 'Y';
    s.AxisAssign[2] = 'Z';
    s.ZeroPointIndex = 1;
    s.ClampingEntries[0].X = 10;
    s.ClampingEntries[0].Y = 20;
    s.ClampingEntries[0].Z = 0;
    s.ClampingEntries[0].CentreOnX = 'N';
    s.ClampingEntries[0].CentreOnY = 'N';
    s.JobOption3913 = 'N';
    s.JobOption3914 = 'N';
    WriteJobRepeatFields(s, TJobRepeatFields{});
}

void ProbingController(TMachineSetup& s) {
    PeerController(s, kMachineZrk);
    for (int a = 0; a < 3; ++a) s.MmPerStep[a] = 0.001f;
    s.Travel[0] = 300;
    s.Travel[1] = 250;
    s.Travel[2] = 60;
    s.ZeroAtConnect = 'N';
    s.AxisLetterX = 'X';
    s.AxisLetterY = 'Y';
    s.AxisLetterZ = 'Z';
    s.UsePositionReadout = 'N';
    s.ParkX = 0;
    s.ParkY = 0;
}

std::string MachineWindowScript(std::initializer_list<int> layers) {
    std::array<u8, 51> flags{};
    // Layer numbers index the flags directly, so only 0 to 50 are valid.
    for (const int n : layers) flags[std::size_t(n)] = 1;
    WriteParamRecord(19, flags.data(), 51);
    // The button's centre follows the current layer count and screen size; a change to either
    // after this call would make the tap miss.
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    return "wait 500\nkey Alt+O\nwait 300\n" + MenuListEntry(3, 3198) + "wait 500\n" + Tap(ax, ay) + "wait 800\n" +
           ExportMenuEntry(kMachineWindowCommand, ax, ay) + "wait 800\n";
}

}  // namespace quor::test
