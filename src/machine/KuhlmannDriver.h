// The driver of machine type 5, the Kuhlmann controller: short text
// commands (most ended by CR LF) and text replies ended by LF for the
// status query, the reference handshake, the probe input and the position
// read-out. Feed moves pass through the arc fitting (Kuhlmann policy) and
// leave as "AB" arcs. The only text driver that probes (tool lengths by
// "LI 5 " steps of 2, 0.5, 0.1, 0.02 and 0.005 mm) and reads points.
//
// Nothing is sent while MachineErrorState is set, except the safe end at
// close and abort (spindle and outputs off) while the port works. Every
// reply read ends after 255 bytes, after 30 s, on Esc, or at a byte that is
// no text, with a transport error (ComError 9, or 1000 for Esc): a silent,
// babbling or lost controller never holds the program.
#pragma once

#include <string>
#include <string_view>

#include "machine/MachineArcFitting.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr f32 kKuhlUndefined = -10000.0f;
constexpr int kKuhlReplyMax = 255;
constexpr i32 kKuhlReplyLimitMs = 30000;
constexpr int kKuhlReadPointTries = 1001;
// The probing step lengths in mm, coarse to fine.
inline constexpr f64 KuhlProbeSteps[5] = {2.0, 0.5, 0.1, 0.02, 0.005};

struct KuhlState {
    f32 lastFeedSent = 0;     // m/min of the last "V"
    f32 requestedFeed = 1.0f;  // m/min for the next move
    u8 lastMoveKind = 0;
    f32 lastX = kKuhlUndefined, lastY = kKuhlUndefined, lastDepth = kKuhlUndefined;
    const TMachineSetup* setup = nullptr;  // of the operation in progress
    TArcCollector collector;
};

KuhlState* KuhlCurrentState();
void KuhlFreeState();
void InitKuhlmannDriver();

// Rpm to the controller's speed code 0..127 (the table as the controller
// documentation gives it, code 122's limit 16600 included).
u8 KuhlSpeedCode(f64 rpm);
// A real with at most 3 decimals, zeros and a bare point cut: 12.5, 12.
std::string KuhlNumberText(f64 v);
// "FK" n "E " (on) or "FK" n "A ".
std::string KuhlOutputText(u8 output, bool on);
// "FT " + seconds with width 4 and 2 decimals + " ".
std::string KuhlWaitText(f64 seconds);
void KuhlSwitchOutput(u8 output, bool on);
void KuhlWait(f64 seconds);
// Sends a text; false when it did not leave whole (the error is set).
bool KuhlSend(std::string_view text);

// Reads one reply line up to and including LF. False (ComError moved into
// MachineErrorState) after 255 bytes without LF, a byte that is no text,
// the time limit, Esc or a lost line. perByteMs > 0: each byte within that
// time instead of the 30 s for the line.
bool KuhlReadReply(std::string& line, i32 perByteMs = 0);
// The probe input after "LI 5 ": '0' contact, '1' none; 0 on failure.
char KuhlReadProbeInput();
// The first number from pos on (skips to a digit, sign or point and reads
// the run of such characters); pos moves past it. False when none.
bool KuhlTakeNumber(std::string_view text, std::size_t& pos, f64& value);

void KuhlStraightMove(const TMachineSetup& setup, u8 kind, f32 x, f32 y, f32 depth);
void KuhlArcMove(const TMachineSetup& setup, const TArcParams& arc, const TVectorRecord& end);
void KuhlSendMachineData(const TMachineSetup& setup);
// Status query: true when the reply says the reference is known ('B').
bool KuhlQueryStatus();
void KuhlSendStepData(const TMachineSetup& setup);
void KuhlConnect(TMachineSetup& setup);

// The type-5 routines of the machine operations.
const TMachineDriver& KuhlmannDriver();

}  // namespace quor
