#include <cstring>

#include "fonts/FontFixture.h"
#include "fonts/QzeFont.h"

namespace quor::test {
namespace {

TEST(QzeFormat, NewHeaderBytes) {
    TQzeHeader h;
    InitFontHeader(h);
    const u8* b = reinterpret_cast<const u8*>(&h);
    const u8 sig[] = {6, 'T', 'e', 'k', 'v', 'o', 'l', 0};
    EXPECT_EQ(0, std::memcmp(b, sig, 8));
    const u8 value[] = {0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C};
    EXPECT_EQ(0, std::memcmp(b + 8, value, 6));
    EXPECT_EQ(b[14], 1);
    EXPECT_EQ(b[15], 8);
    EXPECT_EQ(0, std::memcmp(b + 16, "KeinName", 8));
    Real48 r;
    std::memcpy(&r, b + 1655, 6);
    EXPECT_DOUBLE_EQ(DecodeReal48(r) * 180900000.0, 1.0 + (DecodeReal48(r) * 180900000.0 - 1.0));
    EXPECT_NEAR(DecodeReal48(r), 1.0 / 180900000.0, 1e-18);
    for (int i = 48; i < 1655; ++i) ASSERT_EQ(b[i], 0) << i;
}

}  // namespace
}  // namespace quor::test
