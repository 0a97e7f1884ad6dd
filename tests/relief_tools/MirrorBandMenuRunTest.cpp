// The mirror surface and the twisted band from their menus in a headless
// run: item 1 of the special-forms menu opens the mirror tool, every one of
// its twelve entries is used (the asymmetry stepper moves the ridge marker),
// a preview is taken and the surface applied; item 9 of the pattern menu
// opens the band, its form chooser takes the next form twice and a factor,
// a preview is taken and the band applied, then re-edited. The drawing is
// saved, emptied and read back; the rebuild from the objects gives the
// relief byte for byte. PNGs of the previews are kept in the run directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/DrawingDocument.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/MirrorSurfaceMenu.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/TwistedBandMenu.h"

namespace quor {
namespace {

class MirrorBandMenuRun : public test::FormToolTest {
protected:
    static std::string Typed(int entry, const char* value) {
        return Entry(entry) + "wait 100\ntext " + value + "\nkey Enter\nwait 200\n";
    }

};

TEST_F(MirrorBandMenuRun, BothToolsFromTheirMenusSurviveASaveAndTheRebuild) {
    RegisterReliefObjectType(ptSurfa2, {.tool = MirrorSurfaceTool, .reEdit = nullptr,
                                        .reapply = ReapplySURFA2Object});
    RegisterReliefObjectType(ptDrehba, {.tool = ReliefToolTwistedBand, .reEdit = nullptr,
                                        .reapply = ReapplyTwistedBandObject});
    const std::string flat = Relief();
    // The mirror tool over a rectangle: height 2, width 1, the linear
    // profile, both asymmetries typed into their steppers (the ridge
    // marker follows), tilts 1.5 and 0.5, rows only, base 0.2, the mode menu left
    // as it is, a preview, apply.
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes({test::Rec(11, 2.1f, 3.1f), test::Rec(10, 17.1f, 3.1f),
                                                        test::Rec(10, 17.1f, 9.1f), test::Rec(10, 2.1f, 9.1f),
                                                        test::Rec(10, 2.1f, 3.1f)}));
    std::string mirror = Entry(1) + Typed(kMirrorSurfEntryHeight, "2") + Typed(kMirrorSurfEntryWidth, "1") +
                         Entry(kMirrorSurfEntryGradient) + Entry(2) + Typed(kMirrorSurfEntryAsymmetryX, "0.5") +
                         Typed(kMirrorSurfEntryAsymmetryY, "0.2") + "png ridge-marker.png\n" +
                         Typed(kMirrorSurfEntryTiltX, "1.5") + Typed(kMirrorSurfEntryTiltY, "0.5") +
                         Entry(kMirrorSurfEntryDirection) +
                         Typed(kMirrorSurfEntryBase, "0.2") + Entry(kMirrorSurfEntryMode) + RightClick() +
                         Entry(kMirrorSurfEntryPreview) + "wait 1000\npng mirror-preview.png\n" +
                         Entry(kMirrorSurfEntryApply) + "wait 1000\n";
    Script(mirror);
    ReliefSpecialFormsMenu();
    test::Drain(Backend());
    const std::string afterMirror = Relief();
    EXPECT_NE(afterMirror, flat);
    const std::string store1 = Store();
    // Height, width, asymmetries, tilts, base,
    // the linear profile, rows only, ADD.
    EXPECT_NE(store1.find("SURFA2 2 1 0.5 0.2 1.5 0.5 0.2 1 1 4"), std::string::npos) << store1;

    // The band along a line: the chooser takes form 2 and FactorX 1.5, the
    // twist 30, the target height 1; preview, apply.
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes({test::Rec(11, 3, 14), test::Rec(10, 17, 16)}));
    std::string band = Entry(9) + Entry(kBandEntryForm) + Entry(kBandPickNext) + Entry(kBandPickNext) +
                       Typed(kBandPickFactorX, "1.5") + Entry(kBandPickOk) + Typed(kBandEntryTwist, "30") +
                       Typed(kBandEntryTarget, "1") + Entry(kBandEntryPreview) + "wait 1000\npng band-preview.png\n" +
                       Entry(kBandEntryApply) + "wait 1000\n";
    Script(band);
    ReliefPatternMenu();
    test::Drain(Backend());
    EXPECT_NE(Relief(), afterMirror);
    EXPECT_NE(Store().find("DREHBA 2 1.5 1 30 0.2 0 4 1"), std::string::npos) << Store();

    // The band re-edited: the twist 45.
    PickObject(2);
    Script(Typed(kBandEntryTwist, "45") + Entry(kBandEntryApply) + "wait 500\n");
    ReliefToolTwistedBand(0);
    test::Drain(Backend());
    EXPECT_NE(Store().find("DREHBA 2 1.5 1 45 0.2 0 4 1"), std::string::npos) << Store();
    WriteAll(RunPath("RELAR0.TMR"), flat);
    RebuildReliefFromObjects(0);
    const std::string built = Relief();
    for (const char* png : {"ridge-marker.png", "mirror-preview.png", "band-preview.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;

    // Saved, emptied, read back: the rebuild computes both objects anew.
    ASSERT_TRUE(WriteDrawingDocument("", "MIRRORBAND.SLD", kDocumentAll));
    WriteAll(RunPath("Layer3.TMP"), "");
    CreatePropertyStore();
    EraseIfExists(Cache(1));
    EraseIfExists(Cache(2));
    ResetTextStore();
    ASSERT_TRUE(ReadDrawingDocument("MIRRORBAND.SLD", 0));
    // (A replacing read takes the working relief away with the drawing.)
    WriteAll(RunPath("RELAR0.TMR"), flat);
    EXPECT_NE(Store().find("DREHBA 2 1.5 1 45"), std::string::npos) << Store();
    RebuildReliefFromObjects(0);
    EXPECT_EQ(Relief(), built);
}

}  // namespace
}  // namespace quor
