// Every string field of the parameter records with every length byte
// 0..255: a length past a field's capacity reads as the capacity, and the
// readers of those fields (window title, default text line, dialect names)
// stay inside their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/WindowTitle.h"
#include "nc/DinIsoSettings.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class ParamStrings : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        LoadParams();
    }
    // Sets the length byte of the string[N] at record rec + offset to each
    // value, checks the read length and runs the field's readers.
    template <int N>
    void EveryLength(TParamRecord rec, std::size_t offset, const char* what, void (*readers)()) {
        SCOPED_TRACE(what);
        u8* at = ParamBlock + ParamRecordOffset(rec) + offset;
        ASSERT_LE(offset + N + 1, std::size_t(ParamRecordSize(rec)));
        std::memset(at + 1, 'A', N);
        for (int len = 0; len <= 255; ++len) {
            at[0] = u8(len);
            ShortString<N> s;
            std::memcpy(static_cast<void*>(&s), at, sizeof s);
            ASSERT_EQ(int(s.View().size()), std::min(len, N)) << len;
            ASSERT_EQ(int(s.Str().size()), std::min(len, N)) << len;
            ASSERT_EQ(s.At(N + 1), '\0');
            if (readers) readers();
        }
    }
};

void ReadTitle() {
    std::string t;
    ToolTitleText(t);
    EXPECT_LE(t.size(), 30u);
    (void)WindowTitleText(8204);
}

void ReadDefaultLine() {
    LoadDefaultTextLine();
    RepairTextLine(CurrentTextLine);
}

TEST_F(ParamStrings, EveryLengthByteOfEveryStringField) {
    for (int slot : {0, 1, 199}) {
        CurrentLayer = u8(slot < 51 ? slot : 0);
        EveryLength<40>(15, std::size_t(slot) * sizeof(TToolRecord) + offsetof(TToolRecord, Nam), "tool name",
                        slot < 51 ? ReadTitle : nullptr);
    }
    CurrentLayer = 0;
    EveryLength<255>(26, 0, "document name", ReadTitle);
    EveryLength<12>(38, offsetof(TTextLine, font), "default line font", ReadDefaultLine);
    EveryLength<100>(38, offsetof(TTextLine, text), "default line text", ReadDefaultLine);
    EveryLength<3>(14, offsetof(TDinIsoSettings, NcExtension), "NC extension", nullptr);
    EveryLength<16>(14, offsetof(TDinIsoSettings, StartBlockLine), "start block line", nullptr);
    EveryLength<16>(14, offsetof(TDinIsoSettings, ProgramEndLine), "program end line", nullptr);
    for (int d : {0, 126})
        EveryLength<kDinIsoNameLength>(
            14, offsetof(TDinIsoSettings, DinIsoDialectNames) + std::size_t(d) * (kDinIsoNameLength + 1),
            "dialect name", nullptr);
    for (std::size_t off : {offsetof(TDinIsoSettings, HandoffNcFile), offsetof(TDinIsoSettings, SparePath)})
        EveryLength<255>(14, off, "program path", nullptr);
}

}  // namespace
}  // namespace quor
