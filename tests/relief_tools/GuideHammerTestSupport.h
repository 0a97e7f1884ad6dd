// The harness of the guide-curve and hammer-blow tests: the relief-tool
// run directory with a working relief of any grid, the texts the tools
// showed, and the oracle of tests/relief_tools/oracles/guide_hammer.py.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief_forms/ReliefFormTestSupport.h"

namespace quor::test {

class GuideHammerTest : public FormToolTest {
protected:
    void SetUp() override {
        FormToolTest::SetUp();
        hooks_ = GetMessageBoxHooks();
        TMessageBoxHooks h = hooks_;
        h.show = [](std::string_view, std::string_view text, u16) -> i32 {
            Shown().push_back(std::string(text));
            return kIdOk;
        };
        SetMessageBoxHooks(h);
        Shown().clear();
        spec_ = FormReliefSpec();
    }
    void TearDown() override {
        SetMessageBoxHooks(hooks_);
        FormToolTest::TearDown();
    }
    static std::vector<std::string>& Shown() {
        static std::vector<std::string> s;
        return s;
    }
    static bool WasShown(i16 n) {
        const std::string text = MessageText(n, -39);
        for (const std::string& s : Shown())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // A flat working relief of rows x columns points of d mm from the
    // origin, 0.01 mm a height step; the layout limits over it.
    void FlatRelief(i32 rows, i32 columns, f32 d) {
        spec_ = FormReliefSpec();
        spec_.rows = rows;
        spec_.columns = columns;
        spec_.dx = spec_.dy = d;
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(spec_, std::vector<i16>(std::size_t(rows * columns), 0)));
        LayoutLimits.max = TQ2RRecord{5, f32(columns - 1) * d, f32(rows - 1) * d};
    }
    // The heights in file order written for the oracle; its grid argument.
    std::string RawHeights(const std::string& name) {
        WriteAll(RunPath(name), RawI16(ReliefHeights(Relief())));
        return "'" + RunPath(name) + "'";
    }
    std::string Grid() const {
        char b[160];
        std::snprintf(b, sizeof b, "'%d %d %.9g %.9g %.9g %.9g %.9g'", spec_.rows, spec_.columns, f64(spec_.dx),
                      f64(spec_.dy), f64(spec_.dz), f64(spec_.x0), f64(spec_.y0));
        return b;
    }
    static bool Oracle(const std::string& args) {
        return RunReliefOracle("../../relief_tools/oracles/guide_hammer.py", args);
    }
    // The height at a point (nearest cell).
    i16 HeightAt(f32 x, f32 y) {
        const std::vector<i16> h = ReliefHeights(Relief());
        const i32 c = i32(std::lround((x - spec_.x0) / spec_.dx)), r = spec_.rows - 1 - i32(std::lround((y - spec_.y0) / spec_.dy));
        return h[std::size_t(r * spec_.columns + c)];
    }

    ReliefSpec spec_;

private:
    TMessageBoxHooks hooks_{};
};

}  // namespace quor::test
