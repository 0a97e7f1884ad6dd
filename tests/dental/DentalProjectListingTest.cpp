// The project listing line by line: the four heading lines of an empty
// project, the scaling of a scaled one, objects with their position, their
// angles in degrees, size and triangle counts (a connector part of 10
// records lists 3, an object without margin 0), and the summary box text.
#include <gtest/gtest.h>

#include <string>

#include "DentalTestSupport.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalProjectListing.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class DentalProjectListing : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        table_.header.BLANKNR = 2;
        table_.header.MATZ = 16;
        table_.header.MATSKAR = 1;
    }
    TDentalProjectTable table_;
};

TDentalObject Object(f32 x, f32 y, f32 turnX, f32 turnZ, i32 crown, i32 connectors, i32 margin) {
    TDentalObject o{};
    o.position = MakeRecord(88, x, y);
    o.orientation = MakeRecord(87, turnX, 0, turnZ);
    o.extent.min = MakeRecord(1, -2, -1.5f);
    o.extent.max = MakeRecord(5, 2.5f, 1.5f);
    o.crownCount = crown;
    o.connectorCount = connectors;
    o.marginCount = margin;
    o.crownName = "C:\\Kronen\\Molar 36.STL";
    return o;
}

TEST_F(DentalProjectListing, LinesOfTheListing) {
    // An empty project: the four heading lines.
    const std::string head = "Dental project\r\nBlank #2      \r\nBlank thickness = 16.000\r\nScaling  = not scaled\r\n";
    EXPECT_EQ(ProjectListingText(table_), head);
    // Scaled: the three factors.
    table_.header.MATSKAR = 2;
    table_.header.MATSKAX = 1.125f;
    table_.header.MATSKAY = 0.875f;
    table_.header.MATSKAZ = 1.375f;
    EXPECT_EQ(ProjectListingText(table_),
              "Dental project\r\nBlank #2      \r\nBlank thickness = 16.000\r\n"
              "Scaling  = scaled (X=1.125 Y=0.875 Z=1.375)\r\n");
    // Two objects: 45 and 90 degrees, a connector part of 10 records, no margin.
    table_.header.MATSKAR = 1;
    table_.objects.push_back(Object(-10, 2.5f, 0.5f, 0.785398163f, 6, 10, 0));
    TDentalObject second = Object(3, 0, 0, 1.5707963f, 3, 0, 3);
    second.connectorName = "Stege.STL";
    second.marginName = "Rand.STL";
    table_.objects.push_back(second);
    EXPECT_EQ(ProjectListingText(table_),
              head +
                  "\r\nObject #: 1\r\n"
                  "Position [mm]  X= -10.000  Y=   2.500\r\n"
                  "Rotation X=  28.648  Y=   0.000  Z=  45.000\r\n"
                  "  Crown        = C:\\Kronen\\Molar 36.STL\r\n"
                  "  Size  = X=   4.500  Y=   3.000\r\n"
                  "  Triangles  = 2\r\n"
                  "  Connectors   = \r\n"
                  "  Triangles  = 3\r\n"
                  "  Margin       = \r\n"
                  "  Triangles  = 0\r\n"
                  "\r\nObject #: 2\r\n"
                  "Position [mm]  X=   3.000  Y=   0.000\r\n"
                  "Rotation X=   0.000  Y=   0.000  Z=  90.000\r\n"
                  "  Crown        = C:\\Kronen\\Molar 36.STL\r\n"
                  "  Size  = X=   4.500  Y=   3.000\r\n"
                  "  Triangles  = 1\r\n"
                  "  Connectors   = Stege.STL\r\n"
                  "  Triangles  = 0\r\n"
                  "  Margin       = Rand.STL\r\n"
                  "  Triangles  = 1\r\n");
    // Scaling switches other than 0..2 add nothing.
    EXPECT_EQ(ScaleModeText(0), " = scaled");
    EXPECT_EQ(ScaleModeText(7), "");
    // The window: the longest line and 4, or the screen's width in cells.
    const i16 width = ScreenWidth;
    ScreenWidth = 1279;
    EXPECT_EQ(ListingWindowColumns("ab\r\nabcdef\r\n"), 10);
    ScreenWidth = 60;
    EXPECT_EQ(ListingWindowColumns("ab\r\nabcdef\r\n"), 7);
    ScreenWidth = width;
}

TEST_F(DentalProjectListing, SummaryNamesTheJobFileOrEmpty) {
    DentalProjectTable = std::make_unique<TDentalProjectTable>(table_);
    TDentalJobParams job = test::FactoryDentalJob();
    job.PATNAME = "";
    WriteDentalJobRecord(job);
    EXPECT_EQ(ProjectSummaryText(), "Blank thickness = 16.000\r\nScaling  = not scaled\r\nParam = (none)");
    job.PATNAME = "C:\\QDental\\Zirkon 98.PAT";
    WriteDentalJobRecord(job);
    EXPECT_EQ(ProjectSummaryText(), "Blank thickness = 16.000\r\nScaling  = not scaled\r\nParam = Zirkon 98");
    DentalProjectTable.reset();
}

}  // namespace
}  // namespace quor
