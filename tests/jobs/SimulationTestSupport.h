// Shared set-up of the simulation tests: a zero working relief of a small
// grid, the cutter profile of a tool loaded into SimulationBlock with the
// rows in memory, and path files written to the run directory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "jobs/SimulationWorker.h"
#include "relief/HeightProfiles.h"
#include "relief/PathMilling.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor::test {

inline TToolRecord SimTestTool(f32 FrS, f32 FWi, f32 FrK, f32 SnR, f32 FEt = 0.4f, f32 feed = 1.2f) {
    TToolRecord t{};
    t.FrS = FrS;
    t.FWi = FWi;
    t.FrK = FrK;
    t.SnR = SnR;
    t.FEt = FEt;
    t.VXY = feed;
    t.WSt = 1;
    return t;
}

// The relief file "RELAR0.TMR" (rows x columns at step d, origin 0, 0,
// every height 0 but the top left one, 7) and the block set up for it.
inline void SimTestBlock(i32 rows, i32 columns, f32 d, const TToolRecord& tool, f32 margin, f32 step) {
    ReliefSpec spec{.rows = rows, .columns = columns, .zmin = -100, .zmax = 7, .dx = d, .dy = d, .dz = 0.01f};
    std::vector<i16> heights(std::size_t(rows) * std::size_t(columns), 0);
    heights[0] = 7;
    const std::string bytes = ReliefFileBytes(spec, heights);
    if (FILE* f = std::fopen("RELAR0.TMR", "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    i32 row = 0;
    OpenLayer(SimulationBlock.relief, row);
    StoreCutterProfile(tool, kCutterProfileFile);
    TProfileCurve& c = SimulationBlock.profile;
    LoadProfileCurve(kCutterProfileFile, c.samples, c.length, c.step, c.endHeight);
    ProfileMaxHeight(c, SimulationBlock.profileMaximum);
    SimulationBlock.margin = margin;
    SimulationBlock.stampStep = step;
    SimulationBlock.reliefFile = "RELAR0.TMR";
}

inline void SimTestEnd() {
    JoinSimulationThread();
    FreeLayer(SimulationBlock.relief);
    SimulationBlock.profile = TProfileCurve{};
    ShadeMaximum = 0;
    CamError = 0;
}

inline void WriteSimPath(const std::string& name, const std::vector<TVectorRecord>& r) {
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        if (!r.empty()) std::fwrite(r.data(), 13, r.size(), f);
        std::fclose(f);
    }
}

inline bool RunSimOracle(const std::string& script, const std::string& args) {
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/jobs/oracles/" + script +
                            "' " + args;
    return std::system(cmd.c_str()) == 0;
}

}  // namespace quor::test
