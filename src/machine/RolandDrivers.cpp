// Sections: the state; the moves; the operations of both types and their
// tables.
#include "machine/RolandDrivers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machine/ComPort.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

// Both machine types share this one state, so only one Roland driver can be open at a time. The
// open creates it, the close and the release delete it, and the moves and spindle operations do
// nothing while it is null.
RolandState* gRolandState = nullptr;

// A setup value that is not a number counts as 0 here, so it cannot spread through the speed and
// distance arithmetic.
f64 RolandFinite(f32 v) { return std::isfinite(v) ? f64(v) : 0.0; }

void RolandSend(std::string_view text) {
    if (gRolandState) GravoSend(gRolandState->link, text);
}

// The end paths use this variant: the close once MachineErrorState is set, and the release.
void RolandSendAlways(std::string_view text) {
    if (gRolandState) GravoSendAlways(gRolandState->link, text);
}

const char* RolandSpindleText(bool on) {
    if (gRolandState && gRolandState->twoD) return on ? "!MC1" : "!MC0";
    return on ? "!MC 1" : "!MC 0";
}

// A state left from an earlier open is dropped first. The new one is published before the setup is
// checked, so after a false return it still exists and the close operation can go through its
// usual path and free it.
bool RolandOpenCommon(TMachineSetup& setup, bool twoD) {
    RolandFreeState();
    gRolandState = new RolandState;
    RolandState& st = *gRolandState;
    st.twoD = twoD;
    MachineDriverState = &st;
    // The quotient is in mm/s, so a setting of 3 gives 50. Both speeds start equal because the
    // open operations send this speed themselves; a feed move then sends a speed only after
    // another one was requested.
    st.lastSpeedSent = st.requestedSpeed = f32(RolandFinite(setup.RapidSpeedText) / 0.06);
    st.link.fileName = kRolandCommandFile;
    if (!GravoSetupUsable(setup, !twoD)) return false;
    return GravoLinkOpen(st.link, setup, kRolandCommandFile);
}

void Roland2DOpenOp(TMachineSetup& setup, const TMachineOpenArgs&) {
    if (!RolandOpenCommon(setup, true)) return;
    RolandState& st = *gRolandState;
    // Remembered so that the first tool change does not repeat the reference run just made at the
    // open.
    st.referenceSent = setup.ReferenceAtOpen == 'J';
    RolandSend(kRoland2DInit);
    // The reference run as the other text types make it at open, before
    // the spindle starts.
    if (st.referenceSent) RolandSend("!NR");
    RolandSend("!RC20000;!MC1;");
    // The flag follows the command only while no error is set, because the pause later relies on
    // it to decide whether the resume starts the spindle.
    if (MachineErrorState == 0) st.spindleOn = true;
    RolandSend("!PZ0,4250;");
    RolandSend("!PZ-100,200;");
    const std::string speed = GravoIntText(st.requestedSpeed);
    RolandSend("^VS" + speed);
    RolandSend("!VZ" + speed);
}

void Roland3DOpenOp(TMachineSetup& setup, const TMachineOpenArgs&) {
    if (!RolandOpenCommon(setup, false)) return;
    RolandState& st = *gRolandState;
    st.referenceSent = setup.ReferenceAtOpen == 'J';
    if (st.referenceSent) RolandSend("!NR");
    const std::string speed = GravoIntText(st.requestedSpeed);
    RolandSend("V " + speed);
    RolandSend("F " + speed);
}

// Without a state there is nothing to send, and only the port is closed if the setup does not keep
// it open. Otherwise MachineErrorState picks between the full closing sequence and the short one
// sent after an error.
void RolandCloseOp(TMachineSetup& setup) {
    if (!gRolandState) {
        if (setup.Com.Port != 0 && setup.KeepPortOpen == 'N') CloseComPort();
        return;
    }
    RolandState& st = *gRolandState;
    if (MachineErrorState == 0) {
        if (st.twoD) {
            RolandSend("^PU;!MC0;");
            RolandSend("!PZ0,4250;^PU;");
        } else {
            // The spindle stops before the lift.
            RolandSend("!MC 0");
            RolandSend("!ZM 0");
            RolandSend("!ZM 0");
        }
    } else if (st.twoD) {
        // The safe end: the pen up and the spindle off while the line works.
        RolandSendAlways("^PU;!MC0;");
    } else {
        RolandSendAlways("!MC 0");
        RolandSendAlways("!ZM 0");
    }
    // The link is a member of the state, so it must be closed before the state is deleted.
    GravoLinkClose(st.link, setup);
    RolandFreeState();
}

void Roland2DMoveOp(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    Roland2DMoveTo(setup, rapid, x, y, depth);
}

void Roland3DMoveOp(TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    Roland3DMoveTo(setup, rapid, x, y, depth);
}

// The requested speed follows every feed given, as in the Gravograph
// driver (a feed equal to the last speed sent replaces another requested
// since).
void RolandSetFeedXYOp(TMachineSetup&, f32 speed) {
    // A speed that is not a number is ignored and the earlier request stays in force. Nothing is
    // sent here; the next move that needs the speed sends it.
    if (!gRolandState || !std::isfinite(speed)) return;
    gRolandState->requestedSpeed = speed;
}

void RolandSetFeedZOp(TMachineSetup&, f32 speed) {
    if (!gRolandState || !std::isfinite(speed)) return;
    // Both feed operations write the same field, so the last one called before a move decides. The
    // cap applies to the Z feed of the 3D type only.
    gRolandState->requestedSpeed = gRolandState->twoD ? speed : std::min(speed, kGravoFeedZCap);
}

void RolandSpindleSpeedOp(TMachineSetup& setup, f32 rpm) {
    if (!gRolandState || MachineErrorState != 0 || setup.SendSpindleSpeeds != 'J') return;
    const std::string speed = GravoIntText(RolandSpindleSpeed(setup, rpm));
    RolandSend((gRolandState->twoD ? "!RC" : "!RC ") + speed);
}

void RolandSpindleOnOp(TMachineSetup&) {
    if (!gRolandState || MachineErrorState != 0) return;
    RolandSend(RolandSpindleText(true));
    if (MachineErrorState == 0) gRolandState->spindleOn = true;
}

void RolandSpindleOffOp(TMachineSetup&) {
    if (!gRolandState || MachineErrorState != 0) return;
    RolandSend(RolandSpindleText(false));
    if (MachineErrorState == 0) gRolandState->spindleOn = false;
}

void RolandToolChangeOp(u16, TMachineSetup& setup) {
    if (!gRolandState || MachineErrorState != 0) return;
    RolandState& st = *gRolandState;
    // The reference run is skipped once if the open already made it. When it is made, the spindle
    // goes off first, and in 2D the pen goes up, so the head does not travel while cutting. This
    // operation does not start the spindle again.
    if (setup.ReferenceAtToolChange == 'J' && !st.referenceSent) {
        RolandSend(RolandSpindleText(false));
        if (st.twoD) RolandSend("^PU");
        RolandSend("!NR");
        if (MachineErrorState == 0) st.spindleOn = false;
    }
    // Cleared on each tool change, so only the first one after the open can skip its reference
    // run.
    st.referenceSent = false;
    // The old position no longer counts, so the next move is compared with the undefined mark and
    // not with where the last tool stopped.
    st.lastX = st.lastY = st.lastDepth = kGravoUndefined;
}

// Before the operator's manual action the spindle stops; the resume starts
// it again when it ran.
void RolandPauseOp(TMachineSetup& setup) {
    if (!gRolandState || MachineErrorState != 0) return;
    // Must be saved before the spindle is switched off, since that operation clears spindleOn.
    gRolandState->spindleOnAtPause = gRolandState->spindleOn;
    RolandSpindleOffOp(setup);
}

void RolandResumeOp(TMachineSetup& setup) {
    if (!gRolandState || MachineErrorState != 0) return;
    if (gRolandState->spindleOnAtPause) RolandSpindleOnOp(setup);
    // Cleared so that a second resume without a pause does not start the spindle.
    gRolandState->spindleOnAtPause = false;
}

// Nothing is read back from these machines, so there is no measured height and the answer is
// constant.
f32 RolandProbeZOp(TMachineSetup&) { return -1.0f; }

void RolandReleaseDriver() {
    // An export only writes a file, so the extra spindle-off is left out there.
    if (gRolandState && !gRolandState->link.exportMode) RolandSendAlways(RolandSpindleText(false));
    RolandFreeState();
}

// The two tables differ only in open and moveTo. The shared operations choose the command spelling
// at run time from the state's twoD flag, which the open sets.
TMachineDriver RolandTable(bool twoD) {
    TMachineDriver d;
    d.open = twoD ? Roland2DOpenOp : Roland3DOpenOp;
    d.close = RolandCloseOp;
    d.moveTo = twoD ? Roland2DMoveOp : Roland3DMoveOp;
    d.setFeedXY = RolandSetFeedXYOp;
    d.setFeedZ = RolandSetFeedZOp;
    d.setSpindleSpeed = RolandSpindleSpeedOp;
    d.spindleOn = RolandSpindleOnOp;
    d.spindleOff = RolandSpindleOffOp;
    d.toolChange = RolandToolChangeOp;
    d.pause = RolandPauseOp;
    d.resume = RolandResumeOp;
    d.probeZ = RolandProbeZOp;
    d.release = RolandReleaseDriver;
    return d;
}

const TMachineDriver kRoland2DTable = RolandTable(true);
const TMachineDriver kRoland3DTable = RolandTable(false);

bool RolandWithinMinimum(const TMachineSetup& setup, const RolandState& st, f32 x, f32 y, const f32* depth) {
    if (st.lastMoveKind == 0) return false;
    const f64 minMove = RolandFinite(setup.MinimumMove);
    // The comparison is with the last position sent, not the last one asked for, so small moves
    // add up. With a minimum of 0.1, X targets 0.04 and 0.08 from position 0 are dropped and 0.12
    // is sent.
    bool small = std::fabs(f64(x) - st.lastX) < minMove && std::fabs(f64(y) - st.lastY) < minMove;
    if (depth) small = small && std::fabs(f64(*depth) - st.lastDepth) < minMove;
    return small;
}

}  // namespace

RolandState* RolandCurrentState() { return gRolandState; }

void RolandFreeState() {
    // The shared pointer is cleared only while it points to this state, so another driver's state
    // is left alone.
    if (gRolandState && MachineDriverState == gRolandState) MachineDriverState = nullptr;
    if (gRolandState && gRolandState->link.fileOpen) {
        sys::Close(gRolandState->link.file);
        // Takes up the result of the close, so that an error there is not reported by a later file
        // operation.
        IOResult();
    }
    delete gRolandState;
    gRolandState = nullptr;
}

void InitRolandDrivers() { RolandFreeState(); }

const TMachineDriver& Roland2DDriver() { return kRoland2DTable; }
const TMachineDriver& Roland3DDriver() { return kRoland3DTable; }

f64 RolandSpindleSpeed(const TMachineSetup& setup, f64 rpm) {
    f64 v = std::isfinite(rpm) ? rpm : 0.0;
    // The upper limit is applied first, so the lower one wins if the two contradict each other.
    // With limits 5000 and 20000, 30000 becomes 20000 and 0 becomes 5000. A limit that is not a
    // number is ignored.
    if (std::isfinite(setup.SpindleMaxRpm) && v > setup.SpindleMaxRpm) v = setup.SpindleMaxRpm;
    if (std::isfinite(setup.SpindleMinRpm) && v < setup.SpindleMinRpm) v = setup.SpindleMinRpm;
    return v;
}

void Roland2DMoveTo(const TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    if (!gRolandState || MachineErrorState != 0) return;
    RolandState& st = *gRolandState;
    if (RolandWithinMinimum(setup, st, x, y, nullptr)) return;
    const std::string sx = GravoStepText(x, setup.MmPerStep[0]);
    const std::string sy = GravoStepText(y, setup.MmPerStep[1]);
    const char* prefix = "^PU";
    if (rapid) {
        st.lastMoveKind = 11;
    } else {
        // A pen-up move sends no speed, so a changed feed waits for the next pen-down move and
        // must go out before it.
        if (st.requestedSpeed != st.lastSpeedSent) {
            const std::string speed = GravoIntText(st.requestedSpeed);
            RolandSend("^VS" + speed);
            RolandSend("!VZ" + speed);
            st.lastSpeedSent = st.requestedSpeed;
        }
        st.lastMoveKind = 10;
        prefix = "^PD";
    }
    RolandSend(prefix + sx + "," + sy + ";");
    st.lastX = x;
    st.lastY = y;
    st.lastDepth = depth;
}

void Roland3DMoveTo(const TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth) {
    if (!gRolandState || MachineErrorState != 0) return;
    RolandState& st = *gRolandState;
    if (RolandWithinMinimum(setup, st, x, y, &depth)) return;
    const std::string sx = GravoStepText(x, setup.MmPerStep[0]);
    const std::string sy = GravoStepText(y, setup.MmPerStep[1]);
    const std::string sz = GravoDepthText(depth, setup.MmPerStep[2]);
    if (rapid) {
        // A rapid has no command of its own in 3D, only a higher speed. The request stays at this
        // value until a feed operation sets another, so the feed has to be given after the rapid.
        st.requestedSpeed = f32(RolandFinite(setup.RapidSpeedText) / 0.06);
        st.lastMoveKind = 11;
    } else {
        st.lastMoveKind = 12;
    }
    if (st.requestedSpeed != st.lastSpeedSent) {
        const std::string speed = GravoIntText(st.requestedSpeed);
        RolandSend("V " + speed);
        RolandSend("F " + speed);
        st.lastSpeedSent = st.requestedSpeed;
    }
    RolandSend("Z " + sx + " " + sy + " " + sz);
    st.lastX = x;
    st.lastY = y;
    st.lastDepth = depth;
}

}  // namespace quor
