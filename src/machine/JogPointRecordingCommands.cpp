/*
 * Turns positions confirmed in the jog dialog into pairs of vector records at the end of a layer
 * file. RecordJogPoints opens the layer channel before the machine, so a layer that cannot be
 * opened costs no machine start, and then loops over the dialog. Each new position goes through
 * JogPointRecords, which makes it relative to the fixture zero, and WriteJogPoint, which sends it
 * through the shared VectorBuf13. MachineErrorState and CamError carry the outcome of each step
 * back to the loop.
 */
#include "machine/JogPointRecordingCommands.h"

#include <array>
#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr u8 kRecordMoveTo = 11, kRecordLineTo = 10, kRecordPointZ = 12;

std::string RecText(i16 n) { return MessageText(n, -kMessageTextLength); }

bool RecordRefusesType(u8 type) {
    return type == kMachineMimaki || type == kMachineNone || type == kMachineDinIso || type == kMachineVhf ||
           type == kMachineGravograph || type == kMachineRoland3D;
}

// With a zero of 100, a machine value of 120 gives 20 for the letter 'X' and -20 for 'x'.
f32 RecordAxis(f32 machine, f32 zero, char letter) {
    const f32 d = machine - zero;
    return (letter >= 'a' && letter <= 'z') ? -d : d;
}

}  // namespace

std::array<TVectorRecord, 2> JogPointRecords(const TMachineSetup& s, bool recordZ, f32 z, f32 y, f32 x) {
    const TClampingEntry& zero = CurrentClampingEntryOf(s);
    const f32 dx = RecordAxis(x, zero.X, s.AxisLetterX);
    const f32 dy = RecordAxis(y, zero.Y, s.AxisLetterY);
    const f32 dz = RecordAxis(z, zero.Z, s.AxisLetterZ);
    return {MakeRecord(kRecordMoveTo, dx, dy, 0.0f),
            recordZ ? MakeRecord(kRecordPointZ, dx, dy, dz) : MakeRecord(kRecordLineTo, dx, dy, 0.0f)};
}

bool WriteJogPoint(i32 channel, const TMachineSetup& s, bool recordZ, f32 z, f32 y, f32 x) {
    const std::array<TVectorRecord, 2> r = JogPointRecords(s, recordZ, z, y, x);
    // The shared block buffer, made for this write when nobody holds it.
    const bool own = VectorBuf13 == nullptr;
    if (own) VectorBuffers(1, true);
    // A buffer that somebody already holds is used as it is: its first two entries are overwritten
    // and it is not released here.
    VectorBuf13[0] = r[0];
    VectorBuf13[1] = r[1];
    i32 written = 0;
    WriteChannel(channel, 2, written);
    if (own) VectorBuffers(1, false);
    return written == 2;
}

void RecordJogPoints(TMachineSetup& s) {
    if (RecordRefusesType(s.MachineType)) {
        ShowInfo(RecText(kMsgRecordWrongType));
        return;
    }
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], RecText(kMsgRecordPointsLayer), kRecordFirstLayer, 'I', 0, f32(LayerCount), 2, 0);
    SetParamField(f[1], RecText(kMsgRecordPointsZ), 0, 'B', 0, 1, 1, 0);
    if (ParamDialogEx(RecText(kMsgRecordPointsTitle), f, 2, "", 0, 0, 1) == 3) return;
    // A non-finite entry becomes -1 so that the range check below turns it away; lround has no
    // defined result for it.
    const f32 v = std::isfinite(f[0].Value) ? f[0].Value : -1.0f;
    const long layer = std::lround(v);
    const bool recordZ = f[1].Value == 1.0f;
    // The layer must still exist when its file is opened.
    if (layer < 0 || layer > LayerCount) {
        ShowInfo(RecText(kMsgRecordNoLayer));
        return;
    }
    // A layer file gone meanwhile: the channel's open says so.
    i32 channel = 0;
    CamError = 0;
    OpenChannel(LayerTmpName(int(layer)), 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);

    const std::string label = recordZ ? "Input XYZ" : "Input XY";
    f32 x = s.CurrentPosX, y = s.CurrentPosY, z = 0, a = 0;
    // Starting from the current position means that confirming it unchanged records nothing.
    f32 lastX = x, lastY = y, lastZ = z;
    MachineErrorState = 0;
    CamError = 0;
    const char suction = s.SuctionAtOpen, spray = s.SprayAtOpen;
    // Suction and spray stay off for this opening. The user's letters go back straight after it,
    // because WriteMachineSetup saves the setup further down.
    s.SuctionAtOpen = s.SprayAtOpen = 'N';
    MachineOpen(s);
    s.SuctionAtOpen = suction;
    s.SprayAtOpen = spray;
    const u8 mode = u8((s.ProbeMonitor == 'J' ? kJogModeJoystick : kJogModePlain) | kJogModeNoLift);
    bool written = true;
    // Esc sets CamError 1 in the dialog; the continue below then lands on this condition and ends
    // the loop. A failed write ends it as well.
    while (MachineErrorState == 0 && CamError != 1 && written) {
        CamError = 0;
        JogPositionDialog(RecText(kMsgRecordPointsTitle), label, x, y, z, a, s, mode,
                          kPositionX | kPositionY | kPositionZ | kPositionA);
        // A is not compared: turning the fourth axis alone adds no point.
        if (CamError != 0 || (x == lastX && y == lastY && z == lastZ)) continue;
        written = WriteJogPoint(channel, s, recordZ, z, y, x);
        lastX = x;
        lastY = y;
        lastZ = z;
    }
    if (MachineErrorState == 0) {
        // Z 0 comes first, at the last recorded point; parking then travels in X and Y at that
        // height before going to ParkPosZ.
        MachineMoveTo(s, true, lastX, lastY, 0);
        bool park = false;
        AskMessage(kMsgJogParkQuestion, park);
        if (park) {
            MachineMoveTo(s, true, s.ParkPosX, s.ParkPosY, 0);
            MachineMoveTo(s, true, s.ParkPosX, s.ParkPosY, s.ParkPosZ);
            s.CurrentPosX = s.ParkPosX;
            s.CurrentPosY = s.ParkPosY;
        } else {
            s.CurrentPosX = lastX;
            s.CurrentPosY = lastY;
        }
        WriteMachineSetup(s);
    }
    MachineClose(s);
    ReportMachineError();
    CloseChannel(channel);
    // Counted after the channel is closed, and also when a machine error ended the recording.
    CountLayerRecordsOf(int(layer));
}

}  // namespace quor
