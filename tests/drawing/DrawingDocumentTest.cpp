// Drawing documents: the bytes the writer lays down, write-and-read round
// trips, hand-built documents of older versions, the vector-section rules,
// damaged headers, inserting with clashing property numbers, the text
// store's limit and a save that fails part way.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "drawing/DrawingDocument.h"
#include "drawing/FontCatalogue.h"
#include "DrawingFixture.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"
#include "support/Recorders.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

constexpr const char* kFont = "G1500010.QZE";

i32 WordAt(const std::string& doc, int at) {
    i32 v;
    std::memcpy(&v, doc.data() + at, 4);
    return v;
}

void PutWord(std::string& doc, int at, i32 v) { std::memcpy(doc.data() + at, &v, 4); }

class DrawingDocumentTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        for (int n = 0; n <= LayerCount; ++n) WriteRecords(RunPath("Layer" + std::to_string(n) + ".TMP"), {});
        ResetTextStore();
        BuildFontCatalogue(true);
    }

    TTextLine Line(const std::string& text, const char* font = kFont) {
        TTextLine l;
        InitTextLine(l);
        l.font = font;
        l.text = text;
        return l;
    }

    // Text lines into the store, the live header counting them.
    void PutLines(const std::vector<TTextLine>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TTextLine l = lines[i];
            ASSERT_TRUE(WriteTextLine(int(i) + 1, l));
        }
        LoadTextBlockHeader();
    }

    std::vector<std::string> StoredTexts() {
        TTextBlockHeader h;
        ReadTextBlockHeader(h);
        std::vector<std::string> texts;
        for (int n = 1; n <= h.lineCount; ++n) {
            TTextLine l;
            if (ReadStoredTextLine(kTextStoreName, n, l) < kTextLineSize) break;
            texts.emplace_back(l.text.View());
        }
        return texts;
    }

    // A document of the given version: header, lines, the vector records,
    // and after them record 1, tools, frame, properties and record 80 as
    // given; the offsets follow the sections.
    std::string Document(u8 version, const std::vector<TTextLine>& lines, const Records& vectors,
                         const std::string& record1 = "", const std::string& tools = "", const std::string& frame = "",
                         const std::string& properties = "", const std::string& record80 = "") {
        TTextBlockHeader h;
        InitTextBlockHeader(h);
        h.formatVersion = version;
        h.lineCount = i16(lines.size());
        h.limitMin.kind = 1;
        std::string body;
        for (const TTextLine& l : lines) body += BytesOf(l);
        std::string doc(kTextHeaderSize, '\0');
        doc += body;
        PutWord(doc, kHdrVectors, i32(doc.size()));
        doc += Pack(vectors);
        int at = kHdrRecord1;
        for (const std::string* s : {&record1, &tools, &frame, &properties, &record80}) {
            PutWord(doc, at, i32(doc.size()));
            doc += *s;
            at = at == kHdrFrame ? kHdrProperties : at + 4;
        }
        PutWord(doc, kHdrEnd, i32(doc.size()));
        std::string head = BytesOf(h);
        std::memcpy(doc.data(), head.data(), 77);
        doc[kHdrVersion] = char(version);
        std::memcpy(doc.data() + 169, head.data() + 169, 5);
        std::memcpy(doc.data() + 175, head.data() + 175, 204);
        return doc;
    }

    bool Read(const std::string& doc, u8 flags = 0) {
        WriteAll(RunPath("IN.SLD"), doc);
        if (!(flags & kDocumentInsert)) ResetTextStore();
        return ReadDrawingDocument("IN.SLD", flags);
    }

    Records Layer(int n) { return ReadRecords(RunPath("Layer" + std::to_string(n) + ".TMP")); }
};

bool SameRecords(const Records& a, const Records& b) { return Pack(a) == Pack(b); }

TEST_F(DrawingDocumentTest, TheWriterLaysDownEverySectionInOrder) {
    const Records layer0 = {MakeRecord(11, 0, 0, PropertyLink(1)), MakeRecord(10, 5, 0), MakeRecord(13, 1, 2, 3),
                            MakeRecord(11, 9, 9, PropertyLink(2)), MakeRecord(10, 9, 1)};
    const Records layer3 = {MakeRecord(128, 3, 0), MakeRecord(11, 1, 1), MakeRecord(10, 2, 2, 7)};
    WriteRecords(RunPath("Layer" + std::to_string(0) + ".TMP"), layer0);
    WriteRecords(RunPath("Layer" + std::to_string(3) + ".TMP"), layer3);
    PutLines({Line("first"), Line(""), Line("third")});
    WriteAll(RunPath(kPropertyStoreFile), "#000002\r\nTASCHE \r\n#000001\r\nBOHRUN    1.000\r\n#000005\r\nX\r\n");
    LayoutOptions[0] = 9;
    std::vector<u8> record1(kRecord1Size), record80(kRecord80Size);
    for (std::size_t i = 0; i < record1.size(); ++i) record1[i] = u8(i * 7);
    for (std::size_t i = 0; i < record80.size(); ++i) record80[i] = u8(i * 3 + 1);
    WriteParamRecord(1, record1.data(), kRecord1Size);
    WriteParamRecord(80, record80.data(), kRecord80Size);

    struct Case {
        int frameBytes;
        u8 flag;  // the header's layout-limits flag
    };
    for (const Case c : {Case{39, 0}, Case{40, 1}}) {
        SCOPED_TRACE(c.frameBytes);
        const std::string frame(std::size_t(c.frameBytes), 'F');
        WriteAll(RunPath("RAHMEN.TMP"), frame);
        LayoutLimits.min.kind = 1;
        ASSERT_TRUE(WriteDrawingDocument("", "OUT.SLD", kDocumentAll));
        const std::string doc = ReadAll(RunPath("OUT.SLD"));
        EXPECT_EQ(LayoutOptions[0], 7) << "option bits 9 are written as 7, in memory too";

        std::string expected = std::string(1, char(c.flag));
        expected += BytesOf(LayoutLimits).substr(1);
        for (int k : {1, 14, 10, 5}) expected += std::string(reinterpret_cast<const char*>(LayoutOptions + k), 4);
        expected += char(7);
        EXPECT_EQ(doc.substr(0, 35), expected);
        i16 lines;
        std::memcpy(&lines, doc.data() + 35, 2);
        EXPECT_EQ(lines, 2) << "only the lines with text are stored";
        EXPECT_EQ(u8(doc[kHdrVersion]), kDocumentVersion);

        std::string body;
        for (const char* t : {"first", "third"}) {
            TTextLine l;
            ReadStoredTextLine(kTextStoreName, t[0] == 'f' ? 1 : 3, l);
            body += BytesOf(l);
        }
        const Records vectors = Records{MakeRecord(128, 0, 0)} + Records{layer0[0], layer0[1], layer0[3], layer0[4]} +
                                Records{MakeRecord(128, 3, 0), layer3[1], layer3[2]};
        std::string tools;
        for (int n = 0; n <= LayerCount; ++n) {
            TToolRecord t;
            GetTool(t, n);
            tools += BytesOf(t);
        }
        const std::string properties = "#000001\r\nBOHRUN    1.000\r\n#000002\r\nTASCHE \r\n";
        const std::string sections[] = {body,
                                        Pack(vectors),
                                        std::string(record1.begin(), record1.end()),
                                        tools,
                                        c.frameBytes >= 40 ? frame : std::string(),
                                        properties,
                                        std::string(record80.begin(), record80.end())};
        EXPECT_EQ(WordAt(doc, kHdrVectors), kTextHeaderSize + i32(body.size()));
        i32 at = kTextHeaderSize;
        const int offsets[] = {kHdrVectors, kHdrRecord1, kHdrTools, kHdrFrame, kHdrProperties, kHdrRecord80, kHdrEnd};
        for (int i = 0; i < 7; ++i) {
            if (i > 0) {
                EXPECT_EQ(WordAt(doc, offsets[i - 1]), at) << "offset at " << offsets[i - 1];
            }
            EXPECT_EQ(doc.substr(std::size_t(at), sections[i].size()), sections[i]) << "section " << i;
            at += i32(sections[i].size());
        }
        EXPECT_EQ(WordAt(doc, kHdrEnd), i32(doc.size()));
        for (int k = 0; k < 15; ++k) EXPECT_EQ(WordAt(doc, kHdrPropertyCopies + 4 * k), WordAt(doc, kHdrProperties));
    }
}

TEST_F(DrawingDocumentTest, AWrittenDrawingReadsBackAsItWas) {
    const Records layer0 = {MakeRecord(11, 0, 0, PropertyLink(1)), MakeRecord(10, 5, 0), MakeRecord(150, 1, 2, 3)};
    const Records layer3 = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2, 7), MakeRecord(9, 0, 0)};
    WriteRecords(RunPath("Layer" + std::to_string(0) + ".TMP"), layer0);
    WriteRecords(RunPath("Layer" + std::to_string(3) + ".TMP"), layer3);
    PutLines({Line("one"), Line("two")});
    WriteAll(RunPath(kPropertyStoreFile), "#000001\r\nBOHRUN    1.000\r\n");
    WriteAll(RunPath("RAHMEN.TMP"), Pack({MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 1, 1),
                                          MakeRecord(10, 0, 1)}));
    TToolRecord tool;
    GetTool(tool, 3);
    tool.Nam = "Engraver";
    tool.FEt = 0.25f;
    PutTool(tool, 3);
    std::vector<u8> record1(kRecord1Size, 0x11), record80(kRecord80Size, 0x22);
    WriteParamRecord(1, record1.data(), kRecord1Size);
    WriteParamRecord(80, record80.data(), kRecord80Size);
    LayoutLimits = {{1, -5, -6}, {5, 300, 200}};
    const std::string frame = ReadAll(RunPath("RAHMEN.TMP"));
    ASSERT_TRUE(WriteDrawingDocument("", "RT.SLD", kDocumentAll));

    for (int n = 0; n <= LayerCount; ++n) WriteRecords(RunPath("Layer" + std::to_string(n) + ".TMP"), {MakeRecord(10, 7, 7)});
    std::vector<u8> zero(kRecord80Size, 0);
    WriteParamRecord(1, zero.data(), kRecord1Size);
    WriteParamRecord(80, zero.data(), kRecord80Size);
    LayoutLimits = {};
    ResetTextStore();
    ASSERT_TRUE(ReadDrawingDocument("RT.SLD", 0));

    EXPECT_TRUE(SameRecords(Layer(0), layer0));
    EXPECT_TRUE(SameRecords(Layer(3), layer3));
    EXPECT_TRUE(Layer(1).empty()) << "a replacing read empties every layer";
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"one", "two"}));
    TToolRecord back;
    GetTool(back, 3);
    EXPECT_EQ(back.Nam.View(), "Engraver");
    EXPECT_EQ(f32(back.FEt), 0.25f);
    EXPECT_EQ(ReadAll(RunPath("RAHMEN.TMP")), frame);
    EXPECT_EQ(f32(LayoutLimits.max.x), 300.0f);
    EXPECT_EQ(LayoutLimits.min.kind, 1);
    std::vector<u8> r1(kRecord1Size), r80(kRecord80Size);
    ReadParamRecord(1, r1.data(), kRecord1Size);
    ReadParamRecord(80, r80.data(), kRecord80Size);
    EXPECT_EQ(r1, record1);
    EXPECT_EQ(r80, record80);
    EXPECT_EQ(ReadAll(RunPath(kPropertyStoreFile)), "#000001\r\nBOHRUN    1.000\r\n");
}

TEST_F(DrawingDocumentTest, OlderVersionsOpenByTheirOwnRules) {
    const Records vectors = {MakeRecord(128, 0, 0), MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)};
    // Record 1 read as vectors (versions 3 and 11) gives line-to records.
    const std::string record1(kRecord1Size, '\x0A');
    TToolRecord tool{};
    tool.Nam = "Cutter";
    const std::string frame = Pack({MakeRecord(11, 0, 0), MakeRecord(10, 9, 9)});
    struct Case {
        u8 version;
        bool limitsShown, recordsRead, box;
        u8 optionBits;
        f32 value169;
    };
    const Case cases[] = {
        {3, false, false, true, 7, 0.0f},   {4, false, true, false, 7, 3.0f},
        {5, true, true, false, 7, 3.0f},    {7, true, true, false, 5, 3.0f},
        {10, true, true, false, 5, 0.0f},   {11, false, false, true, 7, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        std::string doc = Document(c.version, {Line("text")}, vectors, record1, BytesOf(tool), frame);
        doc[34] = 5;
        PutWord(doc, 169, 0);
        BoxRecorder boxes;
        TToolRecord fresh;
        InitToolRecord(fresh, 0);
        PutTool(fresh, 0);
        std::vector<u8> zero(kRecord1Size, 0);
        WriteParamRecord(1, zero.data(), kRecord1Size);
        // Version 3 takes the later sections for records it cannot keep, 11
        // is newer: neither opens as the file it came from.
        EXPECT_EQ(Read(doc), c.version != 3 && c.version != 11);
        Records layer0 = Layer(0);
        // Versions 3 and 11 read the whole rest of the file as vector records.
        EXPECT_EQ(layer0.size() > 2, c.version == 3 || c.version == 11);
        layer0.resize(std::min<std::size_t>(layer0.size(), 2));
        EXPECT_TRUE(SameRecords(layer0, {vectors[1], vectors[2]}));
        std::vector<u8> r1(kRecord1Size);
        ReadParamRecord(1, r1.data(), kRecord1Size);
        EXPECT_EQ(r1[0] == 0x0A, c.recordsRead);
        TToolRecord t0;
        GetTool(t0, 0);
        EXPECT_EQ(t0.Nam.View() == "Cutter", c.recordsRead);
        EXPECT_EQ(LayoutLimits.min.kind == 1, c.limitsShown);
        EXPECT_EQ(LayoutOptions[0], c.optionBits);
        EXPECT_EQ(f32(TextBlockHeader.value169), c.value169);
        EXPECT_EQ(boxes.Boxes().size(), c.box ? 1u : 0u);
        EXPECT_EQ(StoredTexts(), std::vector<std::string>{"text"});
    }
}

TEST_F(DrawingDocumentTest, TheVectorSectionKeepsOnlyWhatCanBeDrawn) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const Records vectors = {
        MakeRecord(10, 999999.9f, 0),  // kept
        MakeRecord(10, 1000000.0f, 0), MakeRecord(11, 0, -1000000.0f), MakeRecord(12, 0, 0, 2e6f),
        MakeRecord(10, nan, 0),        MakeRecord(11, 0, inf),          MakeRecord(12, 0, 0, nan),
        MakeRecord(13, 1, 1),          // not a stored kind
        MakeRecord(128, nan, 0),       // no target: ignored
        MakeRecord(128, 50, 0),        MakeRecord(10, 50, 50),
        MakeRecord(128, 51, 0),        MakeRecord(10, 51, 51),  // ignored marker: stays in layer 49
        MakeRecord(128, -3, 0),        MakeRecord(10, -3, -3),  // negative: layer 0
    };
    BoxRecorder boxes;
    EXPECT_FALSE(Read(Document(10, {}, vectors))) << "records were dropped: not the whole file";
    EXPECT_EQ(LastDocumentReadLost(), kDocumentLostRecords);
    EXPECT_TRUE(SameRecords(Layer(0), {vectors[0], vectors[14]}));
    EXPECT_TRUE(SameRecords(Layer(49), {vectors[10], vectors[12]}));
    EXPECT_EQ(LayerCount, 49);
    ASSERT_EQ(boxes.Boxes().size(), 2u) << "the layer count grew, records were lost";
    EXPECT_NE(boxes.Texts()[1].find(MessageText(kMsgLostDrawingRecords, -39)), std::string::npos);
}

TEST_F(DrawingDocumentTest, DamagedOffsetsNeverReadOutsideTheirSections) {
    const Records vectors = {MakeRecord(128, 2, 0), MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)};
    const std::string base = Document(10, {Line("a")}, vectors, std::string(kRecord1Size, 'r'), "",
                                      std::string(40, 'f'), "#000001\r\nX\r\n", std::string(100, 'e'));
    const i32 size = i32(base.size());
    const int offsets[] = {kHdrVectors, kHdrRecord1, kHdrTools, kHdrFrame, kHdrProperties, kHdrRecord80, kHdrEnd};
    std::vector<std::string> docs;
    // Record 80 moved to the end gives sections that still fit together
    // (the property section takes its bytes): nothing to clamp there.
    std::string consistent;
    for (int at : offsets)
        for (i32 v : {-1, 0, 378, size, size + 1, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()}) {
            std::string d = base;
            PutWord(d, at, v);
            if (at == kHdrRecord80 && v == size) consistent = d;
            docs.push_back(d);
        }
    for (int i = 0; i + 1 < 7; ++i) {
        std::string d = base;
        const i32 a = WordAt(d, offsets[i]), b = WordAt(d, offsets[i + 1]);
        PutWord(d, offsets[i], b);
        PutWord(d, offsets[i + 1], a);
        docs.push_back(d);
    }
    std::string lines = base;
    lines[35] = '\xFF';
    lines[36] = '\x7F';
    docs.push_back(lines);
    for (std::size_t k = 0; k < docs.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string& d = docs[k];
        BoxRecorder boxes;
        // Whatever had to be clamped is told, and the read is not whole.
        const bool whole = d == base || d == consistent;
        EXPECT_EQ(Read(d), whole);
        EXPECT_EQ(boxes.Boxes().empty(), whole);
        i64 total = 0;
        for (int n = 0; n <= LayerCount; ++n) total += i64(Layer(n).size());
        EXPECT_LE(total, i64(size / 13));
        EXPECT_LE(StoredTexts().size(), 1u) << "lines are read only before the vector section";
    }
    // A record-80 section longer than the record fills the record and no more.
    std::string longer = Document(10, {}, vectors, "", "", "", "", std::string(kRecord80Size + 500, 'e'));
    ASSERT_TRUE(Read(longer));
    std::vector<u8> r80(kRecord80Size);
    ReadParamRecord(80, r80.data(), kRecord80Size);
    EXPECT_EQ(r80, std::vector<u8>(kRecord80Size, 'e'));
}

TEST_F(DrawingDocumentTest, AnInsertKeepsEveryContourOnItsOwnProperties) {
    WriteAll(RunPath(kPropertyStoreFile), "#000001\r\nBOHRUN    1.000\r\n");
    const Records mine = {MakeRecord(11, 0, 0, PropertyLink(1)), MakeRecord(10, 1, 0)};
    WriteRecords(RunPath("Layer" + std::to_string(0) + ".TMP"), mine);
    PutLines({Line("mine")});
    const Records theirs = {MakeRecord(128, 0, 0), MakeRecord(11, 5, 5, PropertyLink(1)), MakeRecord(10, 6, 5),
                            MakeRecord(11, 7, 7, PropertyLink(2)), MakeRecord(10, 8, 8)};
    const std::string doc = Document(10, {Line("theirs")}, theirs, "", "", "",
                                     "#000001\r\nTASCHE \r\n#000002\r\nSPIRBO 1 1 2\r\n");
    const std::string note = "my note";
    TextBlockHeader.FileNote[0] = note;
    WriteTextBlockHeader(TextBlockHeader, 0);
    CurrentLayer = 0;
    ASSERT_TRUE(Read(doc, kDocumentInsert));
    const Records layer = Layer(0);
    ASSERT_EQ(layer.size(), 6u);
    EXPECT_EQ(PropertyBlockOfZ(layer[0].value), 1);
    const i32 tasche = PropertyBlockOfZ(layer[2].value), spirbo = PropertyBlockOfZ(layer[4].value);
    PropertyStoreImage store;
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.Block(1)[0], "BOHRUN    1.000");
    EXPECT_EQ(store.Block(tasche)[0], "TASCHE ");
    EXPECT_EQ(store.Block(spirbo)[0], "SPIRBO 1 1 2");
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"mine", "theirs"}));
    TTextBlockHeader h;
    ReadTextBlockHeader(h);
    EXPECT_EQ(h.FileNote[0].View(), note) << "the current document keeps its header";
}

TEST_F(DrawingDocumentTest, LinesStopAtTheStoresLimit) {
    TTextBlockHeader h;
    ReadTextBlockHeader(h);
    h.lineCount = i16(kMaxTextLines - 1);
    WriteTextBlockHeader(h, 0);
    TTextLine last = Line("last");
    ASSERT_TRUE(WriteTextLine(kMaxTextLines - 1, last));
    LoadTextBlockHeader();
    BoxRecorder boxes;
    ASSERT_TRUE(Read(Document(10, {Line("a"), Line("b"), Line("c")}, {}), kDocumentInsert));
    ReadTextBlockHeader(h);
    EXPECT_EQ(int(h.lineCount), kMaxTextLines) << "one line fitted";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("4001"), std::string::npos);
}

TEST_F(DrawingDocumentTest, AFailedSaveLeavesTheOldDocumentAsItWas) {
    WriteRecords(RunPath("Layer" + std::to_string(0) + ".TMP"), {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)});
    PutLines({Line("x")});
    WriteAll(RunPath("KEEP.SLD"), "the old document");
    BoxRecorder boxes;
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        faults::FailOperation("KEEP.SLD.part", k, ENOSPC, faults::Op::Write);
        EXPECT_FALSE(WriteDrawingDocument("", "KEEP.SLD", kDocumentAll));
        faults::ClearFaults();
        EXPECT_EQ(ReadAll(RunPath("KEEP.SLD")), "the old document");
        EXPECT_FALSE(Exists(RunPath("KEEP.SLD.part")));
    }
    faults::FailOperation("KEEP.SLD.part", 1, EIO, faults::Op::Rename);
    EXPECT_FALSE(WriteDrawingDocument("", "KEEP.SLD", kDocumentAll));
    faults::ClearFaults();
    EXPECT_EQ(ReadAll(RunPath("KEEP.SLD")), "the old document");
    ASSERT_TRUE(WriteDrawingDocument("", "KEEP.SLD", kDocumentAll));
    EXPECT_NE(ReadAll(RunPath("KEEP.SLD")), "the old document");
}

TEST_F(DrawingDocumentTest, VectorFileModesCopyTheFileAsItIs) {
    const Records file = {MakeRecord(11, 0, 0), MakeRecord(13, 1, 1), MakeRecord(10, 2, 2)};
    WriteRecords(RunPath("VEC.TMP"), file);
    PutLines({Line("dropped")});
    ASSERT_TRUE(WriteDrawingDocument("VEC.TMP", "M1.SLD", kDocumentVectorsOnly));
    const std::string doc = ReadAll(RunPath("M1.SLD"));
    EXPECT_EQ(doc.substr(kTextHeaderSize), Pack(file));
    EXPECT_EQ(doc[35], 0);
    for (int at : {kHdrRecord1, kHdrTools, kHdrFrame, kHdrProperties, kHdrRecord80, kHdrEnd})
        EXPECT_EQ(WordAt(doc, at), i32(doc.size()));
    ASSERT_TRUE(WriteDrawingDocument("VEC.TMP", "M2.SLD", kDocumentVectorFile));
    EXPECT_EQ(ReadAll(RunPath("M2.SLD")).substr(kTextHeaderSize, Pack(file).size()), Pack(file));
    EXPECT_GT(ReadAll(RunPath("M2.SLD")).size(), doc.size() + kRecord1Size + kRecord80Size);
}

// A document cut anywhere tells what it lost and reads as not whole; one
// that is no document (empty, one byte, a later version than any) is
// refused and leaves the drawing as it was, as does a file that cannot be
// read (vanished, a folder).
TEST_F(DrawingDocumentTest, DamagedFilesSayWhatWasLostAndUnreadableOnesKeepTheWork) {
    const Records vectors = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2), MakeRecord(10, 3, 3)};
    const std::string whole = Document(10, {Line("a")}, vectors, std::string(kRecord1Size, 'r'), "",
                                       std::string(40, 'f'), "", std::string(100, 'e'));
    {
        BoxRecorder boxes;
        EXPECT_TRUE(Read(whole));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    for (std::size_t cut : {std::size_t(kTextHeaderSize) + 5, whole.size() - 100 - 40 - kRecord1Size - 4,
                            whole.size() - 50}) {
        SCOPED_TRACE(cut);
        BoxRecorder boxes;
        EXPECT_FALSE(Read(whole.substr(0, cut)));
        EXPECT_NE(LastDocumentReadLost(), 0);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgDocumentDamaged, -39)), std::string::npos);
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgOpensUntitled, -39)), std::string::npos);
    }
    std::string newest = whole;
    newest[kHdrVersion] = char(kNewestReadableVersion + 1);
    const Records work = {MakeRecord(11, 4, 4), MakeRecord(10, 5, 5)};
    std::filesystem::create_directory(RunPath("FOLDER.SLD"));
    for (const std::string& bad : {std::string(), std::string(1, '\x0A'), newest, std::string("-")}) {
        WriteRecords(RunPath("Layer0.TMP"), work);
        BoxRecorder boxes;
        if (bad == "-") {
            EXPECT_FALSE(ReadDrawingDocument("GONE.SLD", 0));
            EXPECT_FALSE(ReadDrawingDocument("FOLDER.SLD", 0));
        } else {
            EXPECT_FALSE(Read(bad));
            EXPECT_EQ(boxes.Boxes().size(), 1u);
        }
        EXPECT_TRUE(SameRecords(Layer(0), work)) << "the work is cleared only for a readable document";
    }
}

}  // namespace
}  // namespace quor::test
