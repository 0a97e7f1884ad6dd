// Helpers of the dental tests: the factory job, raw files, vector records,
// a recorder of the message boxes that answers from a list, the crown
// oracle and a stage tool.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dental/DentalJobRecord.h"
#include "dental/DentalMeshRelief.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "relief/ReliefGrid.h"
#include "support/OraclePython.h"

namespace quor::test {

// The tolerance of the finishing's no-gouge checks on a milled job: the
// finishing cell, the passes' sampling tolerance (0.001) and one height
// step of the finishing relief; and on the crown's steep walls that run
// along the passes one and a half cells more (the crown's raster meets such
// a wall up to a row inside it, and the envelope's steep side is
// interpolated between its points).
inline f64 FinishingEpsilon(const TDentalJobParams& job) {
    const TExtent3D placed = job.RMSKA;
    const f32 depth = placed.max.value - placed.min.value + kMeshReliefExtraDepth;
    return f64(job.RELSAUF) + 0.001 + f64(HeightStepForRange(1.5f * depth));
}
inline f64 FinishingWallTolerance(const TDentalJobParams& job) { return FinishingEpsilon(job) + 1.5 * f64(job.RELSAUF); }

inline TDentalJobParams FactoryDentalJob() {
    TDentalJobParams job;
    const std::vector<u8> bytes = DentalJobDefaults();
    std::memcpy(&job, bytes.data(), sizeof job);
    return job;
}

inline std::string JobBytes(const TDentalJobParams& job) {
    return std::string(reinterpret_cast<const char*>(&job), sizeof job);
}

// The bytes of a parameter file with record 75 set to job and, with
// workFolder, record 9 (the folder of the work files) set to WorkDir.
inline std::string WithDentalJob(std::string par, const TDentalJobParams& job, bool workFolder) {
    par.replace(std::size_t(ParamRecordOffset(kDentalJobParamRecord)), sizeof job, JobBytes(job));
    if (workFolder) {
        ShortString<255> folder(WorkDir);
        par.replace(std::size_t(ParamRecordOffset(9)), 256, std::string(reinterpret_cast<const char*>(&folder), 256));
    }
    return par;
}

using DentalRecords = std::vector<TVectorRecord>;

inline DentalRecords ReadVectorRecords(const std::string& name) {
    DentalRecords out;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        TVectorRecord r;
        while (std::fread(&r, sizeof r, 1, f) == 1) out.push_back(r);
        std::fclose(f);
    }
    return out;
}

inline void WriteVectorRecords(const std::string& name, const DentalRecords& records) {
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        if (!records.empty()) std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
        std::fclose(f);
    }
}

// The boxes shown while it is installed, answered yes or no in turn (yes
// when the list is used up); the hooks before it come back at its end.
class DentalBoxRecorder {
public:
    explicit DentalBoxRecorder(std::deque<bool> answers = {}) : before_(GetMessageBoxHooks()) {
        current_ = this;
        answers_ = std::move(answers);
        TMessageBoxHooks h = before_;
        h.show = [](std::string_view caption, std::string_view text, u16 flags) -> i32 {
            current_->boxes.push_back(std::string(caption) + "|" + std::string(text));
            if (!(flags & kMbYesNo)) return kIdOk;
            bool yes = true;
            if (!current_->answers_.empty()) {
                yes = current_->answers_.front();
                current_->answers_.pop_front();
            }
            return yes ? kIdYes : kIdNo;
        };
        SetMessageBoxHooks(h);
    }
    ~DentalBoxRecorder() {
        SetMessageBoxHooks(before_);
        current_ = nullptr;
    }
    DentalBoxRecorder(const DentalBoxRecorder&) = delete;
    DentalBoxRecorder& operator=(const DentalBoxRecorder&) = delete;

    std::vector<std::string> boxes;

private:
    inline static DentalBoxRecorder* current_ = nullptr;
    std::deque<bool> answers_;
    TMessageBoxHooks before_;
};


// Runs a dental oracle (tests/dental/oracles/<script>) in the directory
// with the arguments; its output.
inline std::string DentalOracle(const std::string& dir, const std::string& script, const std::string& args) {
    const std::string cmd = "cd '" + dir + "' && " + OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/dental/oracles/" + script + "' " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        EXPECT_EQ(pclose(p), 0) << args;
    }
    return out;
}

// The crown oracle (tests/dental/oracles/crown_relief_oracle.py).
inline std::string CrownOracle(const std::string& dir, const std::string& args) {
    return DentalOracle(dir, "crown_relief_oracle.py", args);
}

// A stage tool: tip width, corner radius, feed 1000, retract 2.
inline TToolRecord DentalStageTool(f32 tip, f32 radius) {
    TToolRecord t{};
    t.version = 53;
    t.FEt = 3;
    t.Off = 2;
    t.FrS = tip;
    t.FrK = radius;
    t.SnR = radius;
    t.VXY = 1000;
    t.EVZ = 300;
    return t;
}


// Through the system's own vector-file I/O, for work files named by the
// system (the layer files in the work directory).
inline DentalRecords LoadRecords(const std::string& name) {
    TRecordBuffer b;
    LoadVectorFile(name, b);
    DentalRecords out;
    if (b.records != nullptr && b.count > 0) out.assign(b.records, b.records + b.count);
    FreeRecordBuffer(b);
    return out;
}

inline void SaveRecords(const std::string& name, const DentalRecords& records) {
    i32 written = 0;
    SaveVectorFile(name, RecordBufferOver(records), written);
}

}  // namespace quor::test
