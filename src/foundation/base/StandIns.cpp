#include "foundation/base/StandIns.h"

#include <cstdio>

namespace quor {

namespace {

// Which stand-ins ran; wiring, not state: the module resets leave it.
std::vector<std::string> gCalled;
bool gEcho = false;

}  // namespace

void NoteStandInCall(const char* name) {
    if (StandInCalled(name)) return;
    gCalled.emplace_back(name);
    if (gEcho) std::fprintf(stderr, "quor: %s is not available in this build\n", name);
}

bool StandInCalled(std::string_view name) {
    return std::find(gCalled.begin(), gCalled.end(), name) != gCalled.end();
}

std::vector<std::string> StandInsCalled() { return gCalled; }

void ClearStandInCalls() { gCalled.clear(); }

void SetStandInEcho(bool on) { gEcho = on; }

}  // namespace quor
