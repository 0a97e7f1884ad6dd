// A measured surface imported in a run of the whole program: the relief
// workspace's import menu, its WinPC-NC row, the .MES file of a 30 x 20
// grid over a hemisphere typed into the file dialog, the new relief
// confirmed; the working relief then holds the measured heights at the
// measured points (read back by numpy).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefExchangeMenus.h"
#include "shell/IconPanel.h"
#include "shell/ShellServices.h"
#include "support/IconSlots.h"
#include "support/PanelClicks.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

std::string SpirMesFile;
bool SpirScripted = false;

void SpirSession() {
    const i16 was = PanelTabType;
    BuildIconPanel(44, false);
    std::string back, import;
    TMenuListLayout layout;
    for (int k = 7; k <= kPanelSlots; ++k) {
        const TButtonRec& r = PanelSlots[std::size_t(k - 1)];
        const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if ((*PanelEntries)[k].code == 9900) back = test::ScriptClick(x, y);
        if ((*PanelEntries)[k].code != kReliefImportMenuCode) continue;
        import = test::ScriptClick(x, y);
        // The menu opens 32 pixels above the click.
        const i16 mx = MouseX, my = MouseY;
        MouseX = i16(x);
        MouseY = i16(y);
        TMenuList list;
        BuildReliefImportMenu(list, false);
        layout = LayoutMenuList(list, 21, 2, 0);
        MouseX = mx;
        MouseY = my;
    }
    test::RestorePanel(was);
    const std::string reliefTab = test::ReliefTabClick();
    ASSERT_TRUE(!reliefTab.empty() && !back.empty() && !import.empty());
    const TButtonRec& row = layout.entries[6];  // WinPC-NC (CNC, MES)
    const TButtonRec& name = FileDialogLayout().nameField;
    std::string s = "wait 2500\n" + reliefTab + "wait 500\n";
    s += import + "wait 600\n" + test::ScriptClick((row.left + row.right) / 2, (row.top + row.bottom) / 2) +
         "wait 800\n";
    s += test::ScriptClick((name.left + name.right) / 2, (name.top + name.bottom) / 2) + "key End\n";
    for (int i = 0; i < 60; ++i) s += "key Back\n";
    s += "text " + SpirMesFile + "\nwait 20\nkey Enter\nwait 5000\n";
    // The new relief over the points, as offered.
    s += "key F1\nwait 1500\n";
    test::RunningBackend->AddScript(s + back + "wait 800\nquit\n");
    SpirScripted = true;
}

class SupportPointImportRun : public test::ProgramRun {};

TEST_F(SupportPointImportRun, MesFileOfAHemisphereBecomesTheWorkingRelief) {
    WriteParams(2, 0);
    // A working relief to be replaced.
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ReliefSpec{.rows = 4, .columns = 5, .zmax = 19},
                                                         std::vector<i16>(20, 3)));
    std::string mes = "0 0 0 0 29000 19000 1000 1000 30000\r\n";
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 30; ++i) {
            const f64 rr = (i - 14.5) * (i - 14.5) + (j - 8.5) * (j - 8.5);
            mes += "X" + std::to_string(10000 + i * 1000) + " Y" + std::to_string(5000 + j * 1000) + " Z" +
                   std::to_string(std::lround(std::sqrt(400.0 - rr) * 1000.0)) + "\r\n";
        }
    SpirMesFile = RunPath("HEMI.MES");
    WriteAll(SpirMesFile, mes);
    SpirScripted = false;
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SpirSession; }, false), kExitQuitMessage);
    ASSERT_TRUE(SpirScripted);
    // numpy reads the relief: header (128 bytes) and rows from the top;
    // every measured point holds z0 + (probe height - lowest probe).
    const std::string check = R"PY(
import numpy as np, struct, sys, math
b = open(sys.argv[1], 'rb').read()
rows, cols = struct.unpack_from('<HH', b, 2)
dx, dy, dz, x0, y0, z0 = struct.unpack_from('<6f', b, 10)
g = np.frombuffer(b, dtype='<i2', count=rows * cols, offset=128).reshape(rows, cols)[::-1]
probe = {}
for j in range(20):
    for i in range(30):
        rr = (i - 14.5) ** 2 + (j - 8.5) ** 2
        probe[(i, j)] = round(math.sqrt(400.0 - rr) * 1000.0) / 1000.0
low, top = min(probe.values()), max(probe.values())
worst = 0.0
for (i, j), p in probe.items():
    c = int(round((10 + i - x0) / dx)); r = int(round((5 + j - y0) / dy))
    worst = max(worst, abs(z0 + dz * float(g[r, c]) - (z0 + p - low)))
ok = rows == 20 and cols == 30 and abs(z0 - (30 - top)) < 1e-3 and worst <= dz + 0.01
print('ok' if ok else 'bad rows=%d cols=%d z0=%f worst=%f dz=%f' % (rows, cols, z0, worst, dz))
)PY";
    WriteAll(RunPath("check.py"), check);
    const std::string cmd = test::OraclePython() + " " + RunPath("check.py") + " " + RunPath("RELAR0.TMR");
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, pipe));
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::string(line), "ok\n");
}

}  // namespace
}  // namespace quor
