#include "relief_workspace/ReliefWorkspace.h"

#include <algorithm>
#include <vector>

namespace quor {

namespace {

struct TReliefCommandRange {
    TCommandCode first;
    TCommandCode last;
    TCommandHandler handler;
};

std::vector<TReliefCommandRange> gReliefCommands;

}  // namespace

void RegisterReliefWorkspaceCommand(TCommandCode first, TCommandCode last, TCommandHandler handler) {
    gReliefCommands.erase(std::remove_if(gReliefCommands.begin(), gReliefCommands.end(),
                                         [&](const TReliefCommandRange& r) { return r.first == first && r.last == last; }),
                          gReliefCommands.end());
    if (handler) gReliefCommands.push_back({first, last, handler});
}

void ClearReliefWorkspaceCommands() { gReliefCommands.clear(); }

TCommandHandler ReliefWorkspaceHandlerOf(TCommandCode code) {
    for (auto it = gReliefCommands.rbegin(); it != gReliefCommands.rend(); ++it)
        if (code >= it->first && code <= it->last) return it->handler;
    return nullptr;
}

}  // namespace quor
