// The file kinds against the kind table (tests/golden/file_kinds.txt), the
// kinds built from an extension, and the check of chosen names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>

#include "support/Fixture.h"
#include "ui/FileKinds.h"

namespace quor {
namespace {

class FileKinds : public test::RunDirTest {};

TEST_F(FileKinds, FixedKindsFollowTheKindTable) {
    std::istringstream in(ReadAll(test::GoldenPath("file_kinds.txt")));
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string kind, preview, allowed, filter;
        std::getline(f, kind, '\t');
        std::getline(f, preview, '\t');
        std::getline(f, allowed, '\t');
        std::getline(f, filter);
        const TFileKind k = TFileKind(std::stoi(kind));
        std::string gotFilter, gotAllowed;
        BuildFileFilter(".SLD", k, gotFilter, gotAllowed);
        EXPECT_EQ(gotFilter, filter) << "kind " << kind;
        EXPECT_EQ(gotAllowed, allowed) << "kind " << kind;
        EXPECT_EQ(KindHasPreview(".SLD", k, 0), preview == "1") << "kind " << kind;
        EXPECT_FALSE(KindHasPreview(".SLD", k, 1)) << "kind " << kind;
        ++rows;
    }
    EXPECT_EQ(rows, 28);  // kinds 1..29 but 10
}

TEST_F(FileKinds, ExtensionKindsAndKindsAboveTheTable) {
    struct Case {
        std::string extension;
        TFileKind kind;
        std::string filter, allowed;
        bool preview;
    };
    const Case cases[] = {
        {".SLD", 0, "SLD|*.SLD|", ".SLD", true},
        {".DXF", 0, "DXF|*.DXF|", ".DXF", false},
        {".sld", 0, "sld|*.sld|", ".sld", false},  // the preview test is exact
        {".STL", 0, "STL|*.STL|", ".STL", true},
        {".WZB", 10, "WZB|*.WZB|", ".WZB", false},
        {".*", 10, "*.*|*.*|", ".*  ", false},
        {"", 10, "*.*|*.*|", ".*  ", false},
        {".SLD", 30, "*.*|*.*|", ".*  ", false},
        {".SLD", 255, "*.*|*.*|", ".*  ", false},
    };
    for (const Case& c : cases) {
        std::string filter, allowed;
        BuildFileFilter(c.extension, c.kind, filter, allowed);
        EXPECT_EQ(filter, c.filter) << c.extension << " kind " << int(c.kind);
        EXPECT_EQ(allowed, c.allowed) << c.extension << " kind " << int(c.kind);
        EXPECT_EQ(KindHasPreview(c.extension, c.kind, 0), c.preview) << c.extension << " kind " << int(c.kind);
        EXPECT_EQ(KindHasPreview(c.extension, c.kind, 2), c.preview);
    }
}

TEST_F(FileKinds, TitlesByMode) {
    EXPECT_FALSE(FileDialogTitle(0).empty());
    EXPECT_EQ(FileDialogTitle(0), FileDialogTitle(7));
    EXPECT_NE(FileDialogTitle(1), FileDialogTitle(0));
    EXPECT_NE(FileDialogTitle(2), FileDialogTitle(3));
    EXPECT_NE(FileDialogTitle(2), FileDialogTitle(0));
    EXPECT_LE(FileDialogTitle(1).size(), 12u);
}

TEST_F(FileKinds, AllowedListIsReadInPiecesUpToFiveCharacters) {
    const std::string list = ".BMP.GIF.JPG.JPEG.TIF.TIFF.AI .mp4.*  ";
    std::string got;
    int p = 1;
    for (std::string e = NextAllowedExtension(list, p); !e.empty(); e = NextAllowedExtension(list, p))
        got += e + ",";
    EXPECT_EQ(got, ".BMP,.GIF,.JPG,.JPEG,.TIF,.TIFF,.AI,.MP4,.*,");
}

// A refused name's box names the endings the dialog takes.
TEST_F(FileKinds, ChosenNamesAreCheckedAndGetUpperCaseExtensions) {
    struct Case {
        TFileKind kind;
        std::string extension, name, result;
        bool accepted;
        std::string taken = "";  // the refusal's second line
    };
    const Case cases[] = {
        {0, ".DXF", "\\w\\a.dxf", "\\w\\a.DXF", true},
        {0, ".DXF", "\\w\\a.Dxf", "\\w\\a.DXF", true},
        {0, ".DXF", "\\w\\a.sld", "\\w\\a.SLD", false, "Allowed endings: .DXF"},
        {10, ".ISO", "\\w\\relief6.ngc", "\\w\\relief6.NGC", false, "Allowed endings: .ISO"},
        {9, "", "\\w\\b.ai", "\\w\\b.AI", true},
        {9, "", "\\w\\b.eps", "\\w\\b.EPS", true},
        {9, "", "\\w\\b.a", "\\w\\b.A", false, "Allowed endings: .EPS .AI"},
        {26, "", "\\w\\film.mp4", "\\w\\film.MP4", true},
        {10, ".*", "\\w\\any.xyz", "\\w\\any.XYZ", true},
        {10, "", "\\w\\noext", "\\w\\noext", true},
        {40, "", "\\w\\x.\xe4q", "\\w\\x.\xc4Q", true},
        {21, "", "\\w\\p.pcx", "\\w\\p.PCX", true},  // allowed though the filter lacks it
        {2, "", "\\w\\p.q2r", "\\w\\p.Q2R", false, "Allowed endings: .TM1"},
    };
    for (const Case& c : cases) {
        std::string filter, allowed, name = c.name;
        BuildFileFilter(c.extension, c.kind, filter, allowed);
        EXPECT_EQ(CheckChosenExtension(name, allowed), c.accepted) << c.name;
        EXPECT_EQ(name, c.result);
        if (!c.accepted) {
            EXPECT_EQ(ExtensionRefusalText(allowed), "This file type is not allowed\r\n" + c.taken);
        }
    }
}

TEST_F(FileKinds, NoteLinesOnlyForTheThreeExactFilters) {
    std::string filter, allowed;
    for (auto [ext, kind, takes] : {std::tuple{".SLD", 0, true}, {"", 11, true}, {"", 17, true}, {".WZB", 0, false},
                                    {".sld", 0, false}, {"", 4, false}, {".AKV", 10, false}}) {
        BuildFileFilter(ext, TFileKind(kind), filter, allowed);
        EXPECT_EQ(FilterTakesNote(filter), takes) << ext << " kind " << kind;
    }
}

}  // namespace
}  // namespace quor
