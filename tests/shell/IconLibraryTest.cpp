// The icon library built from data/icons: every keyword a command, button or
// panel asks for draws either its picture or its caption tile, never
// nothing, and every mapped keyword is one the program really asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/screen/Bitmaps.h"
#include "foundation/screen/Icons.h"
#include "shell/CommandTable.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class IconLibraryWalk : public test::RunDirTest {};

std::vector<std::string> IconLibraryMappedKeywords() {
    std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/data/icons/icons.txt");
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string keyword;
        if (ls >> keyword) out.push_back(keyword);
    }
    return out;
}

std::string IconLibraryUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// The face a name draws at that size, copied out; empty when none.
Image IconLibraryFace(const std::string& name, i32 side) {
    HBitmap b = 0;
    LoadNamedBitmapFor(name, side, side, b);
    if (b == 0) return Image();
    const Image* img = BitmapPixels(b, side, side);
    Image out = img ? *img : Image();
    DeleteBitmap(b);
    return out;
}

bool IconLibraryShowsSomething(const Image& img) {
    if (img.px.empty()) return false;
    return std::any_of(img.px.begin(), img.px.end(), [&](u32 p) { return p != img.px.front(); });
}

TEST_F(IconLibraryWalk, EveryKeywordAskedForDrawsAPictureOrItsCaption) {
    ASSERT_NE(quor::IconLibrary, 0) << "the run directory has no icons folder";
    std::set<std::string> asked = {"OK", "Abbruch", "MarkF2", "HILFE_W"};
    EnsureCommandTable();
    for (int n = 1; n <= kCommandSlots; ++n) {
        const TCommandEntry& e = (*CommandTable)[n];
        if (e.code != 0 && !e.keyword.Empty()) asked.insert(e.keyword.Str());
    }
    for (const std::string& k : IconLibraryMappedKeywords()) asked.insert(k);
    for (const std::string& k : asked)
        for (i32 side : {16, 25}) {
            const Image face = IconLibraryFace(k, side);
            EXPECT_TRUE(IconLibraryShowsSomething(face)) << k << " at " << side << " draws nothing";
            // A wide picture (the scale's 40 x 16 label directions) keeps its
            // width; the explaining pictures of the projection bodies (96 x
            // 112 and more) keep their size.
            const bool picture = face.w >= 96 && face.h >= 96;
            if (!picture) {
                EXPECT_EQ(face.h, side) << k;
            }
            EXPECT_GE(face.w, side) << k;
        }
}

TEST_F(IconLibraryWalk, MappedKeywordsHaveTheirPicturesAtBothSizes) {
    for (const std::string& k : IconLibraryMappedKeywords()) {
        EXPECT_TRUE(NamedPictureExists(k)) << k;
        // The program's own icons ("_" names) stand in icons/program.
        const bool own = k[0] == '_';
        EXPECT_TRUE(Exists(RunPath(own ? "icons/program/25/" + k.substr(1) + ".PNG" : "icons/25/" + k + ".PNG"))) << k;
        // Not the caption tile: the tile's grey frame runs along the top row.
        const Image face = IconLibraryFace(k, 16);
        ASSERT_GE(face.w, 16) << k;
        EXPECT_FALSE(std::all_of(face.px.begin(), face.px.begin() + 16, [](u32 p) { return p == 0x808080; }))
            << k << " draws its caption tile, not its picture";
    }
    EXPECT_TRUE(Exists(RunPath("icons/LICENSE.txt")));
}

TEST_F(IconLibraryWalk, EveryMappedKeywordIsOneTheProgramAsksFor) {
    std::set<std::string> known;
    EnsureCommandTable();
    for (int n = 1; n <= kCommandSlots; ++n) {
        const TCommandEntry& e = (*CommandTable)[n];
        if (e.code != 0) known.insert(IconLibraryUpper(e.keyword.Str()));
    }
    std::string sources;
    test::ForEachSourceFile([&](const std::string&, const std::string& text) { sources += IconLibraryUpper(text); });
    for (const std::string& k : IconLibraryMappedKeywords()) {
        EXPECT_EQ(k, IconLibraryUpper(k)) << "keywords are listed upper-cased, as the files are named";
        EXPECT_TRUE(known.count(k) || sources.find("\"" + k + "\"") != std::string::npos)
            << k << " is asked for by no command and no button";
    }
}

}  // namespace
}  // namespace quor
