// The streamed NC program and Mimaki drivers on damaged setup records and
// operation values: random dialects, file names, non-finite and huge
// numbers in the fields they read, random operation streams. Nothing may
// crash, hang or trip the sanitizers; a refused open leaves no program.
// QUOR_DINSTREAM_FUZZ_CASES sets the number of cases (default 300).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/DinStreamDriver.h"
#include "machine/MachineOps.h"
#include "machine/MimakiDriver.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Runs both drivers on random input from a single seeded generator. Each case damages a copy of
// one default setup, opens a program, sends up to 59 random operations and closes it, then formats
// further random numbers as Mimaki texts and checks their form and length. DinFuzzValue supplies
// the numbers. Since the cases share the generator, adding or removing one draw changes everything
// after it, and a failing case is reached again by running from case 0.
f32 DinFuzzValue(std::mt19937& rng) {
    // Besides zeros, infinities and NaN these are edges of number formatting: 0.0005 is half a
    // thousandth, and 99999.9995 is stored as 100000, because f32 steps there are about 0.008.
    static const f32 specials[] = {0.0f, -0.0f, 1e-38f, -1e-38f, 1e38f, -1e38f, 3.4e38f,
                                   std::numeric_limits<f32>::infinity(), -std::numeric_limits<f32>::infinity(),
                                   std::numeric_limits<f32>::quiet_NaN(), 0.0005f, -12345.007f, 99999.9995f};
    if (rng() % 3 == 0) return specials[rng() % (sizeof specials / sizeof specials[0])];
    return std::uniform_real_distribution<f32>(-2000.0f, 2000.0f)(rng);
}

class DinStreamFuzz : public RunDirTest {};

TEST_F(DinStreamFuzz, DamagedSetupsAndStreams) {
    SetMachineDriver(kMachineDinIso, &DinStreamDriver());
    const char* env = std::getenv("QUOR_DINSTREAM_FUZZ_CASES");
    // Text that is no number gives 0 from atoi and so one case, never none.
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 rng(20260314);
    NewParamBlock();
    DefaultMachineSetupParams();
    const TMachineSetup base = ReadMachineSetup();
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        TMachineSetup s = base;
        s.MachineType = kMachineDinIso;
        // Gives -2 to 17, so a quarter of the draws lie outside the valid 0 to 14.
        s.DinIsoDialect = i16(int(rng() % 20) - 2);
        // 250 characters plus ".part" make exactly 255 bytes, the usual longest file name.
        const std::string names[] = {"AUSGABE.TXT", "", "P.NC", std::string(250, 'N'), "A.B.C"};
        s.OutputFile = names[rng() % 5];
        // The f32 fields read (packed record: written through their offsets).
        for (const std::size_t at : {353u, 345u, 349u, 303u, 307u, 311u, 2837u, 2854u, 2858u}) {
            // Copied bytewise because a packed field may be misaligned for an f32. The offsets are
            // tied to the record's layout and must follow it when it changes.
            const f32 v = DinFuzzValue(rng);
            std::memcpy(reinterpret_cast<u8*>(&s) + at, &v, sizeof v);
        }
        s.ZeroPointIndex = u8(rng());
        s.SprayAtOpen = rng() % 2 ? 'J' : 'N';
        s.SendSpindleSpeeds = rng() % 2 ? 'J' : 'N';
        s.ToolChangerPresent = rng() % 2 ? 'J' : 'N';
        std::vector<TToolRecord> tools(1 + rng() % 3);
        for (TToolRecord& t : tools) {
            t = TToolRecord{};
            // One draw in three covers the full 16 bits; the others stay within 0 to 3, so that
            // station 0, which ends the list, turns up often.
            t.WSt = u16(rng() % 3 == 0 ? rng() : rng() % 4);
            t.Spd = DinFuzzValue(rng);
            t.FEt = DinFuzzValue(rng);
            t.shownCount = DinFuzzValue(rng);
            const std::size_t len = rng() % 41;
            t.Nam = std::string(len, char('A' + rng() % 26));
        }
        // Must be 0 before the open, since opened is judged by this state alone.
        MachineErrorState = 0;
        CamError = 0;
        MachineOpen(s, tools.data(), i32(tools.size()));
        const bool opened = MachineErrorState == 0;
        // Operations are sent after a refused open too; they have to cope with a driver that has
        // no program.
        const int ops = int(rng() % 60);
        for (int k = 0; k < ops; ++k) {
            switch (rng() % 7) {
            case 0: {
                const bool rapid = rng() % 2;
                // Drawn one by one, because the order in which call arguments are evaluated is not
                // fixed and would make compilers produce different cases.
                const f32 x = DinFuzzValue(rng);
                const f32 y = DinFuzzValue(rng);
                const f32 depth = DinFuzzValue(rng);
                MachineMoveTo(s, rapid, x, y, depth);
                break;
            }
            case 1: MachineSetFeedXY(s, DinFuzzValue(rng)); break;
            case 2: MachineSetSpindleSpeed(s, DinFuzzValue(rng)); break;
            case 3: MachineToolChange(u16(rng()), s); break;
            case 4: MachineNextLineNumber(s); break;
            case 5: MachineProgramStop(s); break;
            default: MachineSetFeedZ(s, DinFuzzValue(rng)); break;
            }
        }
        MachineClose(s);
        // Holds after a refused open or a failed run as well: the close leaves no state behind.
        EXPECT_EQ(DinStreamCurrent(), nullptr);
        // An empty name is left out, as its path would be the run directory itself, which exists.
        if (!opened && !s.OutputFile.View().empty()) {
            EXPECT_FALSE(Exists(RunPath(std::string(s.OutputFile.View()))));
        }
        // Mimaki's texts of the same numbers.
        TMachineSetup m = s;
        // Damages four more neighbouring f32 fields, at 319, 323, 327 and 331, in a copy.
        for (std::size_t at = 319; at < 335; at += 4) {
            const f32 v = DinFuzzValue(rng);
            std::memcpy(reinterpret_cast<u8*>(&m) + at, &v, sizeof v);
        }
        const f32 x = DinFuzzValue(rng);
        const f32 y = DinFuzzValue(rng);
        const f32 depth = DinFuzzValue(rng);
        const std::string move = MimakiMoveText(m, x, y, depth);
        EXPECT_TRUE(move.starts_with("ZM") && move.ends_with(";"));
        // The limits must hold for 3.4e38 too, which written out in full would need 39 digits.
        EXPECT_LE(MimakiFeedZText(DinFuzzValue(rng)).size(), 20u);
        EXPECT_LE(MimakiFeedXYText(DinFuzzValue(rng)).size(), 16u);
        // Removes the finished program, because names repeat and a leftover would make a later
        // refused open look as if it had written one.
        std::remove(RunPath(std::string(s.OutputFile.View())).c_str());
    }
    SetMachineDriver(kMachineDinIso, nullptr);
    MachineErrorState = 0;
    CamError = 0;
}

}  // namespace
}  // namespace quor::test
