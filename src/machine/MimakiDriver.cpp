/*
 * Drives a Mimaki machine over a serial port by turning moves, feeds and spindle switching into
 * short text commands. The driver table's operations build a text and send it through one
 * function, which also passes port errors on to the machine error state. Opening must come first,
 * as it checks the step sizes and opens the port.
 */
#include "machine/MimakiDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "machine/ComPort.h"
#include "machine/DinStreamDriver.h"

namespace quor {

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Non-finite input
// gives 0, and the clamp keeps results within 32 bits.
i64 MimakiRound(f64 v) {
    if (!std::isfinite(v)) return 0;
    const f64 c = std::clamp(v, -2147483647.0, 2147483647.0);
    const f64 lower = std::floor(c);
    const f64 diff = c - lower;
    f64 r = lower;
    if (diff > 0.5) r = lower + 1;
    else if (diff == 0.5) r = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
    return i64(r);
}

namespace {

bool MimakiStepUsable(f32 step) { return std::isfinite(step) && step > 0.0f; }

void MimakiSend(std::string_view text) {
    ComWriteString(text, '\r');
    MachineErrorFromCom();
}

void MimakiOpenOp(TMachineSetup& setup, const TMachineOpenArgs&) {
    if (!MimakiStepUsable(setup.MmPerStep[0]) || !MimakiStepUsable(setup.MmPerStep[1]) ||
        !MimakiStepUsable(setup.MmPerStep[2])) {
        // The high byte holds the detail, the low byte the error class; the port is still closed
        // here.
        MachineErrorState = u16(kMimakiBadStep << 8 | kMachineErrorNcFile);
        return;
    }
    // Cleared so that an earlier failure is not taken for one of this open.
    ComError = 0;
    OpenComPort(setup.Com);
    if (ComError > 0) {
        MachineErrorFromCom();
        return;
    }
    MimakiSend(kMimakiInit);
}

void MimakiMoveOp(TMachineSetup& setup, bool, f32 x, f32 y, f32 depth) { MimakiSend(MimakiMoveText(setup, x, y, depth)); }
void MimakiFeedXYOp(TMachineSetup&, f32 speed) { MimakiSend(MimakiFeedXYText(speed)); }
void MimakiFeedZOp(TMachineSetup&, f32 speed) { MimakiSend(MimakiFeedZText(speed)); }
void MimakiSpindleOnOp(TMachineSetup&) { MimakiSend("!MC1;"); }
void MimakiSpindleOffOp(TMachineSetup&) { MimakiSend("!MC0;"); }
void MimakiCloseOp(TMachineSetup&) { CloseComPort(); }

const TMachineDriver kMimakiDriverTable = [] {
    TMachineDriver d;
    d.open = MimakiOpenOp;
    d.close = MimakiCloseOp;
    d.moveTo = MimakiMoveOp;
    d.setFeedXY = MimakiFeedXYOp;
    d.setFeedZ = MimakiFeedZOp;
    d.spindleOn = MimakiSpindleOnOp;
    d.spindleOff = MimakiSpindleOffOp;
    // Pausing only stops the spindle, and resuming restarts it.
    d.pause = MimakiSpindleOffOp;
    d.resume = MimakiSpindleOnOp;
    return d;
}();

}  // namespace

// Converts millimetres to whole steps: 10, 5 and -2 at 0.01 mm per step give "ZM1000,500,-200;".
// An unusable step yields 0 instead of a division by zero.
std::string MimakiMoveText(const TMachineSetup& setup, f32 x, f32 y, f32 depth) {
    const auto steps = [&](f32 mm, int axis) {
        const f32 step = setup.MmPerStep[axis];
        return std::to_string(MimakiStepUsable(step) ? MimakiRound(f64(mm) / f64(step)) : 0);
    };
    return "ZM" + steps(x, 0) + "," + steps(y, 1) + "," + steps(depth, 2) + ";";
}

std::string MimakiFeedXYText(f32 speed) { return "VS" + std::to_string(MimakiRound(speed)) + ";"; }

std::string MimakiFeedZText(f32 speed) {
    char buf[48];
    // The clamp bounds the text's length to fit buf; 12.5 gives "!VZ12.50;".
    std::snprintf(buf, sizeof buf, "%.2f", std::isfinite(speed) ? std::clamp<f64>(speed, -1e9, 1e9) : 0.0);
    return std::string("!VZ") + buf + ";";
}

const TMachineDriver& MimakiDriver() { return kMimakiDriverTable; }

}  // namespace quor
