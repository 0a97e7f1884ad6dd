// Picture archives: the layout byte by byte, the builder's limits and its
// safe replacement of an old archive, lookups that fold case like the
// writer, damaged archives, and the two archives the build generates.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "foundation/base/CamState.h"
#include "foundation/files/PictureArchive.h"
#include "platform/PascalFile.h"
#include "shell/PatternList.h"
#include "support/Fixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class PictureArchive : public test::RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        test::RunDirTest::TearDown();
    }
    // A folder of the run directory holding files of these sizes (bytes
    // k % 251 so that every offset shows).
    void MakeFolder(const std::string& folder, const std::vector<std::pair<std::string, int>>& files) {
        fs::create_directories(RunPath(folder));
        for (const auto& [name, size] : files) {
            std::string bytes(std::size_t(size), '\0');
            for (int k = 0; k < size; ++k) bytes[std::size_t(k)] = char((k + int(name.size())) % 251);
            WriteAll(RunPath(folder + "/" + name), bytes);
        }
    }
    std::string Extracted(const std::string& archive, const std::string& name, bool& found) {
        found = ExtractArchivePicture(archive, name, "out.bin");
        EXPECT_TRUE(Exists(RunPath("out.bin")));
        return ReadAll(RunPath("out.bin"));
    }
};

i32 I32At(const std::string& s, std::size_t at) {
    i32 v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

TEST_F(PictureArchive, TwoPicturesGiveTheLayoutByteForByte) {
    MakeFolder("pics", {{"a.gif", 100}, {"B.jpg", 50}, {"notes.txt", 30}});
    ASSERT_EQ(PackPictureFolder("pics\\", "pics\\TKSBild.DAT"), 2);
    const std::string a = ReadAll(RunPath("pics/TKSBild.DAT"));
    ASSERT_EQ(a.size(), 143u + 150u);
    EXPECT_EQ(a.substr(0, 7), std::string("\x06Tekvol", 7));
    EXPECT_EQ(I32At(a, 7), 3);
    const std::string names[3] = {"A.GIF", "B.JPG", ""};
    const i32 offsets[3] = {0, 100, 150};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t e = 11 + 44 * k;
        EXPECT_EQ(u8(a[e]), names[k].size()) << k;
        EXPECT_EQ(a.substr(e + 1, names[k].size()), names[k]) << k;
        EXPECT_EQ(a.substr(e + 1 + names[k].size(), 39 - names[k].size()), std::string(39 - names[k].size(), '\0'));
        EXPECT_EQ(I32At(a, e + 40), offsets[k]) << k;
    }
    EXPECT_EQ(a.substr(143, 100), ReadAll(RunPath("pics/a.gif")));
    // The JPEG asked for in lower case: archive bytes 243 to 292.
    bool found = false;
    EXPECT_EQ(Extracted("pics\\TKSBild.DAT", "b.jpg", found), a.substr(243, 50));
    EXPECT_TRUE(found);
    // A missing name leaves an empty output file.
    EXPECT_EQ(Extracted("pics\\TKSBild.DAT", "c.gif", found), "");
    EXPECT_FALSE(found);

    // Packed again, the archive itself is not taken in.
    ASSERT_EQ(PackPictureFolder("pics\\", "pics\\TKSBild.DAT"), 2);
    EXPECT_EQ(ReadAll(RunPath("pics/TKSBild.DAT")), a);
}

TEST_F(PictureArchive, AFolderWithoutPicturesWritesNothing) {
    MakeFolder("empty", {{"notes.txt", 30}, {"TKSBild.DAT", 40}});
    WriteAll(RunPath("VekAR2.TMP"), "work");
    EXPECT_EQ(PackPictureFolder("empty\\", "empty\\TKSBild.DAT"), 0);
    EXPECT_EQ(ReadAll(RunPath("empty/TKSBild.DAT")).size(), 40u);
    EXPECT_EQ(std::distance(fs::directory_iterator(RunPath("empty")), fs::directory_iterator()), 2);
    EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")), "work");
}

// The writer upper-cases umlauts; the lookup folds the same way.
TEST_F(PictureArchive, NamesWithUmlautsAreFoundInAnyCase) {
    MakeFolder("pics", {{"CAM_Abr\xC3\xA4umverf1.GIF", 70}, {"\xC3\xBC" "ber.bmp", 20}});
    ASSERT_EQ(PackPictureFolder("pics\\", "pics\\TKSBild.DAT"), 2);
    bool found = false;
    EXPECT_EQ(Extracted("pics\\TKSBild.DAT", "CAM_Abr\xE4umverf1.GIF", found),
              ReadAll(RunPath("pics/CAM_Abr\xC3\xA4umverf1.GIF")));
    EXPECT_TRUE(found);
    EXPECT_EQ(Extracted("pics\\TKSBild.DAT", "\xDC" "BER.BMP", found).size(), 20u);
    EXPECT_TRUE(found);
    std::vector<TArchivePicture> dir;
    i32 dataStart = 0;
    ASSERT_TRUE(ReadArchiveDirectory("pics\\TKSBild.DAT", dir, dataStart));
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[0].name, "CAM_ABR\xC4UMVERF1.GIF");
}

// 999 pictures and the closing entry; the rest of the folder is left out.
TEST_F(PictureArchive, AThousandPicturesKeepTheirClosingEntry) {
    std::vector<std::pair<std::string, int>> files;
    for (int k = 0; k < 1000; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "P%04d.GIF", k);
        files.emplace_back(name, 3 + k % 7);
    }
    MakeFolder("many", files);
    ASSERT_EQ(PackPictureFolder("many\\", "many\\TKSBild.DAT"), kArchiveMaxPictures);
    const std::string a = ReadAll(RunPath("many/TKSBild.DAT"));
    EXPECT_EQ(I32At(a, 7), 1000);
    EXPECT_EQ(u8(a[11 + 44 * 999]), 0u);  // the closing entry
    bool found = false;
    EXPECT_EQ(Extracted("many\\TKSBild.DAT", "p0998.gif", found), ReadAll(RunPath("many/P0998.GIF")));
    EXPECT_TRUE(found);
    Extracted("many\\TKSBild.DAT", "P0999.GIF", found);
    EXPECT_FALSE(found);
}

// The archive is written under a private name and replaces the old one only
// when complete; no work file of other commands is touched.
TEST_F(PictureArchive, AFailedWriteKeepsTheOldArchive) {
    MakeFolder("pics", {{"a.gif", 70000}, {"b.gif", 10}});
    WriteAll(RunPath("pics/TKSBild.DAT"), "old archive");
    WriteAll(RunPath("VekAR2.TMP"), "work");
    faults::FailOperation("TKSBild.DAT.part", 2, ENOSPC, faults::Op::Write);
    CamError = 0;
    EXPECT_EQ(PackPictureFolder("pics\\", "pics\\TKSBild.DAT"), -1);
    EXPECT_NE(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("pics/TKSBild.DAT")), "old archive");
    EXPECT_FALSE(Exists(RunPath("pics/TKSBild.DAT.part")));
    faults::ClearFaults();
    CamError = 0;
    ASSERT_EQ(PackPictureFolder("pics\\", "pics\\TKSBild.DAT"), 2);
    EXPECT_FALSE(Exists(RunPath("pics/TKSBild.DAT.part")));
    EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")), "work");
    // A picture larger than one copy block comes out whole.
    bool found = false;
    EXPECT_EQ(Extracted("pics\\TKSBild.DAT", "A.GIF", found), ReadAll(RunPath("pics/a.gif")));
}

// An archive of two pictures (10 and 15 bytes) changed in one place.
struct Damage {
    const char* what;
    std::function<void(std::string&)> change;
    bool found;          // B.GIF found
    const char* bytes;   // what comes out
};

std::string Entry(const std::string& name, i32 offset) {
    std::string e(44, '\0');
    e[0] = char(name.size());
    e.replace(1, name.size(), name);
    std::memcpy(e.data() + 40, &offset, 4);
    return e;
}

TEST_F(PictureArchive, DamagedArchivesGiveFalseOrTheExactBytes) {
    const std::string data = "0123456789ABCDEFGHIJKLMNO";
    const std::string good = std::string("\x06Tekvol", 7) + std::string("\x03\0\0\0", 4) + Entry("A.GIF", 0) +
                             Entry("B.GIF", 10) + Entry("", 25) + data;
    auto count = [](i32 n) { return [n](std::string& a) { std::memcpy(a.data() + 7, &n, 4); }; };
    auto offset = [](int entry, i32 v) {
        return [entry, v](std::string& a) { std::memcpy(a.data() + 11 + 44 * entry + 40, &v, 4); };
    };
    const Damage cases[] = {
        {"intact", [](std::string&) {}, true, "ABCDEFGHIJKLMNO"},
        {"magic", [](std::string& a) { a[6] = 'x'; }, false, ""},
        {"huge count", count(0x7FFFFFFF), false, ""},
        {"negative count", count(-3), false, ""},
        {"no entries", count(0), false, ""},
        {"count past the file", count(5), false, ""},
        {"offsets going backwards", offset(0, 12), false, ""},
        {"offset before the data", offset(0, -1), false, ""},
        {"offset past the data", offset(1, 26), false, ""},
        {"closing offset past the data", offset(2, 1000), false, ""},
        {"cut in the data", [](std::string& a) { a.resize(a.size() - 5); }, false, ""},
        {"cut in the directory", [](std::string& a) { a.resize(60); }, false, ""},
        {"name too long", [](std::string& a) { a[11] = char(200); }, false, ""},
        {"header only", [](std::string& a) { a.resize(11); }, false, ""},
        // Without a closing entry the data's end closes the last picture.
        {"no closing entry", [](std::string& a) { std::memcpy(a.data() + 7, "\x02\0\0\0", 4); a.erase(11 + 88, 44); },
         true, "ABCDEFGHIJKLMNO"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        std::string a = good;
        c.change(a);
        WriteAll(RunPath("TKSBiPrg.DAT"), a);
        bool found = false;
        EXPECT_EQ(Extracted("TKSBiPrg.DAT", "b.gif", found), c.bytes);
        EXPECT_EQ(found, c.found);
    }
}

// The archives the build generated hold every picture of their sources,
// byte for byte, and the names the other modules ask for.
TEST_F(PictureArchive, GeneratedArchivesMatchTheirSources) {
    const struct {
        const char* archive;
        const char* folder;
        std::vector<std::string> names;
    } archives[] = {
        {kProgramPictureArchive, "program",
         {"_TEKVOLG.GIF", "_TekvolG.BMP", "M1-Schild.gif", "M2-Skala.gif", "M3-Stempel.gif", "M4-Projektion.gif",
          "M5-RasterPhoto.gif", "M6-Scanner.gif", "M7-FontEdit.gif", "M8-CamSort.gif"}},
        {kUserPictureArchive, "user", {"_TEKVOLG.GIF", "ColorLayout.gif"}},
    };
    for (const auto& a : archives) {
        SCOPED_TRACE(a.archive);
        std::vector<TArchivePicture> dir;
        i32 dataStart = 0;
        ASSERT_TRUE(ReadArchiveDirectory(a.archive, dir, dataStart));
        std::set<std::string> inArchive, inSource;
        for (const TArchivePicture& p : dir) inArchive.insert(p.name);
        const fs::path source = fs::path(QUOR_PICTURE_STAGING_DIR) / a.folder;
        for (const auto& e : fs::directory_iterator(source)) {
            const std::string name = sys::FromOsPath(e.path().filename().string());
            if (!IsArchivePictureName(name)) continue;
            inSource.insert(ArchiveNameKey(name));
            bool found = false;
            EXPECT_EQ(Extracted(a.archive, name, found), ReadAll(e.path().string())) << name;
            EXPECT_TRUE(found) << name;
        }
        EXPECT_EQ(inArchive, inSource);
        for (const std::string& name : a.names) EXPECT_TRUE(inArchive.count(ArchiveNameKey(name))) << name;
    }
}

// Every picture name a source file spells out is in one of the archives
// ("_BildDat..." are the work files the pictures are extracted into, and
// "ergp.bmp" the page picture the PDF import renders; the empty tile of the
// pattern library is a file the pattern server supplies, "QSCAN.BMP" a
// result file of the scanner program, and "Segment0.jpg" and "Segment1.jpg"
// the tile map's scratch pictures).
TEST_F(PictureArchive, PictureNamesOfTheCodeAreInTheArchives) {
    std::set<std::string> held;
    for (const char* archive : {kProgramPictureArchive, kUserPictureArchive}) {
        std::vector<TArchivePicture> dir;
        i32 dataStart = 0;
        ASSERT_TRUE(ReadArchiveDirectory(archive, dir, dataStart));
        for (const TArchivePicture& p : dir) held.insert(p.name);
    }
    const std::regex literal(R"re("([^"\\/*?.][^"\\/*?]*\.(gif|GIF|Gif|bmp|BMP|jpg|JPG))")re");
    std::string missing;
    int names = 0;
    test::ForEachSourceFile([&](const std::string& file, const std::string& text) {
        // A match runs from a quote to the next one, which follows one of
        // the extensions: the expression is tried only at the quotes before
        // those (it is slow in the unoptimised test build). The same matches
        // as a search through the whole text, in the same order.
        std::set<std::size_t> quotes;
        for (const char* ext : {".gif\"", ".GIF\"", ".Gif\"", ".bmp\"", ".BMP\"", ".jpg\"", ".JPG\""})
            for (std::size_t p = text.find(ext); p != std::string::npos; p = text.find(ext, p + 1)) {
                const std::size_t q = p == 0 ? std::string::npos : text.rfind('"', p - 1);
                if (q != std::string::npos) quotes.insert(q);
            }
        std::size_t end = 0;
        for (const std::size_t q : quotes) {
            std::smatch m;
            if (q < end || !std::regex_search(text.begin() + std::ptrdiff_t(q), text.end(), m, literal,
                                              std::regex_constants::match_continuous))
                continue;
            end = q + std::size_t(m.length(0));
            const std::string name = m[1];
            if (name.rfind("_BildDat", 0) == 0 || name == "ergp.bmp" || name == "QSCAN.BMP") continue;
            if (name == "Segment0.jpg" || name == "Segment1.jpg") continue;  // the tile map's scratch
            // A printf pattern names a family: the form pickers' previews
            // (Fu001.GIF .., FUP001.GIF ..) are checked by the pickers' tests.
            if (name.find('%') != std::string::npos) continue;
            if (name == kEmptyTilePicture) continue;  // a file of the pattern server
            ++names;
            if (!held.count(ArchiveNameKey(name))) missing += "\n  " + file + ": " + name;
        }
    });
    EXPECT_GT(names, 0);
    EXPECT_TRUE(missing.empty()) << "pictures missing from TKSBiPrg.DAT and TKSBild.DAT:" << missing;
}

}  // namespace
}  // namespace quor
