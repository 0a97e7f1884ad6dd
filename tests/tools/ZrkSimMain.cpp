// zrk-sim: the ZRK controller simulator as a program of its own, for runs of
// the whole program against a simulated controller. It opens a
// pseudo-terminal, prints the slave's path on the first line of its output
// (and, with --map N, writes the port map ComPorts.txt of the current
// directory so that port N is the simulator), then serves the controller
// until SIGTERM, SIGINT or SIGHUP. With --record FILE every byte received
// is written to FILE when it ends.
//
//   zrk-sim [--map N] [--record FILE] [--busy N] [--probe-count N]
//           [--contact-depth STEPS] [--inputs BYTE] [--step MM]
//           [--plane DEPTH ANGLE_X ANGLE_Y | --sphere CX CY R TOP | --grid FILE]
//           [--probe-fault N silent|garbage|hangup]
//
// A probed surface (mm, depths growing downwards; ZrkSimSurface) answers the
// probing command at the step size --step (0.001 mm by default, all axes).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/PtyPeer.h"
#include "support/ZrkSim.h"

int main(int argc, char** argv) {
    using namespace quor::test;
    int mapPort = 0;
    std::string record;
    long busy = 0, probeCount = -1, contactDepth = -1, inputs = -1;
    bool surfaceSet = false;
    ZrkSimSurface surface;
    double step = 0.001;
    long faultAt = 0;
    ZrkSimProbeFault fault = ZrkSimProbeFault::None;
    auto number = [&](int& i) { return std::strtod(argv[++i], nullptr); };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--map" && hasValue) mapPort = std::atoi(argv[++i]);
        else if (a == "--record" && hasValue) record = argv[++i];
        else if (a == "--busy" && hasValue) busy = std::strtol(argv[++i], nullptr, 0);
        else if (a == "--probe-count" && hasValue) probeCount = std::strtol(argv[++i], nullptr, 0);
        else if (a == "--contact-depth" && hasValue) contactDepth = std::strtol(argv[++i], nullptr, 0);
        else if (a == "--inputs" && hasValue) inputs = std::strtol(argv[++i], nullptr, 0);
        else if (a == "--step" && hasValue) step = number(i);
        else if (a == "--plane" && i + 3 < argc) {
            const double d = number(i), ax = number(i), ay = number(i);
            surface = ZrkSimSurface::TiltedPlane(d, ax, ay);
            surfaceSet = true;
        } else if (a == "--sphere" && i + 4 < argc) {
            const double cx = number(i), cy = number(i), r = number(i), top = number(i);
            surface = ZrkSimSurface::SphereCap(cx, cy, r, top);
            surfaceSet = true;
        } else if (a == "--grid" && hasValue) {
            if (!ZrkSimSurface::LoadGrid(argv[++i], surface)) {
                std::fprintf(stderr, "zrk-sim: cannot read the grid %s\n", argv[i]);
                return 2;
            }
            surfaceSet = true;
        } else if (a == "--probe-fault" && i + 2 < argc) {
            faultAt = std::strtol(argv[++i], nullptr, 0);
            const std::string kind = argv[++i];
            fault = kind == "silent" ? ZrkSimProbeFault::Silent
                    : kind == "garbage" ? ZrkSimProbeFault::Garbage
                    : kind == "hangup" ? ZrkSimProbeFault::HangUp : ZrkSimProbeFault::None;
        }
        else {
            std::fprintf(stderr, "zrk-sim: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // The signals that end the simulator are taken synchronously.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    ZrkSim sim;
    PtyPeer peer;
    if (busy > 0) sim.SetBusyPolls(int(busy));
    if (probeCount >= 0) sim.SetProbeCount(quor::u16(probeCount));
    if (contactDepth >= 0) sim.SetContactDepth(quor::i32(contactDepth));
    if (inputs >= 0) sim.SetInputs(quor::u8(inputs));
    if (surfaceSet) sim.SetSurface(surface, {step, step, step});
    if (faultAt > 0) sim.SetProbeFault(int(faultAt), fault);
    sim.Attach(peer);
    if (mapPort > 0) peer.MapPort(mapPort);
    std::printf("%s\n", peer.DevicePath().c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&ending, &sig);
    // What the system wrote just before the signal may still be on its way
    // through the pty: take it in until the line has been quiet a moment.
    for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 50; ++rounds) {
        const std::size_t before = peer.Received().size();
        peer.AwaitReceived(before + 1, 50);
        quiet = peer.Received().size() == before ? quiet + 1 : 0;
    }
    peer.SetResponder(nullptr);
    if (!record.empty()) {
        std::ofstream out(record, std::ios::binary | std::ios::trunc);
        const std::string bytes = peer.Received();
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    return 0;
}
