// Simulated PC-NC, Gravograph and Roland machines on a PtyPeer, written
// from the machines' command texts and sharing no code with the drivers.
//
// PcncSim answers the CR-ended commands: "$Hzxy" (the homing) with "0" CR,
// and can instead stay silent, answer endless garbage without CR, or hang
// up at the homing; it can hold the line with XOFF for a while. PcncRebuild
// replays "V0,"/"V9," moves with absolute upper-case and relative
// lower-case pieces (micrometres, the depth positive into the work).
//
// The engravers read no terminators: EngraverSplit cuts the byte stream at
// the known mnemonics of each machine (and, for the Roland 2D plotter mode,
// at ";"). GravoRebuild / Roland3DRebuild replay "Z x y z" steps (z
// negative into the work); Roland2DRebuild replays "^PU"/"^PD" moves, the
// pen-down runs being the cuts.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "support/PtyPeer.h"
#include "support/TextControllerSims.h"

namespace quor::test {

std::vector<std::string> PcncCommands(std::string_view bytes);
SimCuts PcncRebuild(const std::vector<std::string>& commands);

class PcncSim {
public:
    enum class Fault { None, Silent, Garbage, HangUp };
    void Attach(PtyPeer& peer);
    void SetFault(Fault f) { fault_ = f; }
    // Holds the line with XOFF when the homing arrives, XON after the reply.
    void SetFlowPause(bool on) { flowPause_ = on; }

private:
    PtyPeer* peer_ = nullptr;
    std::atomic<Fault> fault_{Fault::None};
    std::atomic<bool> flowPause_{false};
};

enum class EngraverKind { Gravograph, Roland3D, Roland2D };
// The commands of a byte stream or of a command file's text (CR LF between
// lines dropped).
std::vector<std::string> EngraverSplit(EngraverKind kind, std::string_view bytes);
// Steps in mm per motor step.
SimCuts EngraverRebuild(EngraverKind kind, const std::vector<std::string>& commands, f64 step);

}  // namespace quor::test
