// Undo and redo from the Modify menu of a running program: an edit pushes a
// level and changes the layer, undo gives the layer back byte for byte,
// redo the change, and an undo with nothing left says so.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::Contour;
using test::Pack;

class UndoMenu : public test::ProgramRun {};

// What the layer file held each time the test command ran.
std::vector<std::string> gSeen;

std::string LayerFileBytes() {
    std::ifstream in("Layer0.TMP", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteLayerFile(const std::string& bytes) { std::ofstream("Layer0.TMP", std::ios::binary) << bytes; }

// The first run is an edit of layer 0 with its undo level; later runs only
// look at the layer.
void EditOrLook() {
    gSeen.push_back(LayerFileBytes());
    if (gSeen.size() > 1) return;
    WriteLayerFile(Pack(Contour(3, 0)));
    CountCurrentLayerRecords();
    SaveUndoState(kUndoCurrentLayer);
    WriteLayerFile(Pack(Contour(7, 2)));
    CountCurrentLayerRecords();
}

TEST_F(UndoMenu, UndoAndRedoFromTheMenuGiveTheLayerBackEachTime) {
    WriteParams(1, 0);
    gSeen.clear();
    RegisterCommandHandler(3011, 3011, EditOrLook);
    test::BoxRecorder boxes;
    const std::string nothing = MessageText(kMsgNothingToUndo, -kMessageTextLength);
    const std::string look = "key Alt+F\nwait 50\nkey O\nwait 50\n";
    const std::string undo = "key Alt+E\nwait 50\nkey U\nwait 50\n";
    const std::string redo = "key Alt+E\nwait 50\nkey R\nwait 50\n";
    const int code = Run("wait 2500\n" + look + undo + look + redo + look + undo + look + undo);
    RegisterCommandHandler(3011, 3011, nullptr);
    EXPECT_EQ(code, kExitQuitMessage);

    const std::string before = Pack(Contour(3, 0)), after = Pack(Contour(7, 2));
    ASSERT_EQ(gSeen.size(), 4u);
    EXPECT_EQ(gSeen[1], before);  // undo
    EXPECT_EQ(gSeen[2], after);   // redo
    EXPECT_EQ(gSeen[3], before);  // undo again
    EXPECT_EQ(LayerFileBytes(), before);
    // The last undo found nothing left.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{nothing});
    EXPECT_TRUE(LogHas("#0632 : "));
    EXPECT_TRUE(LogHas("#0636 : "));
    EXPECT_FALSE(LogHas("#0632 : ", "not available"));
}

}  // namespace
}  // namespace quor
