/*
 * Builds the factory contents of records 2, 14 and 22 and writes them to the parameter store.
 * Records 2 and 22 are composed byte by byte at fixed offsets in a RecordBytes buffer, which is
 * stored whole through StoreRecord. Record 14 is filled as a structure by BuildDinIsoDefaults and
 * written from its memory. The three routines share no state and can run in any order.
 */
#include "foundation/settings/DeviceDefaults.h"

#include <memory>

#include "foundation/base/RecordBytes.h"
#include "foundation/files/ParamPaths.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"

namespace quor {

namespace {

void StoreRecord(TParamRecord n, const RecordBytes& r) { WriteParamRecord(n, r.Data(), r.Size()); }

}  // namespace

std::string_view DefaultDialectName(int d) { return DefaultDinIsoDialectName(d); }

void DefaultSerialDeviceParams() {
    // The offsets are the stored layout, without alignment: the I32 at 1 ends at 5, where the next
    // field starts. Moving one field would shift what readers of the record find.
    RecordBytes r(ParamRecordSize(2));
    r.Byte(0, 2);
    r.I32(1, 9600);
    r.Char(5, 'N');
    r.Byte(6, 2);
    r.Byte(7, 8);
    r.Byte(8, 2);
    r.F32(10, 0.025f);
    r.F32(14, 38.1f);
    r.Byte(22, 32);
    r.Str(23, "PLT");
    r.Char(39, 'J');
    r.Char(40, 'J');
    r.Char(41, 'J');
    r.Char(42, 'N');
    r.I16(45, 11);
    r.I16(47, 11);
    r.Byte(49, 1);
    r.Char(50, 'J');
    r.Char(51, 'N');
    r.I16(52, -999);
    r.Str(54, "Roland EGX-350");
    r.I16(182, 1);
    r.I16(192, 1);
    // One 39-byte pen entry at 194 and 15 copies of it from 233.
    RecordBytes e(39);
    e.F32(0, 1.0f);
    e.F32(4, 1.0f);
    e.I16(8, 1);
    e.I16(10, 1);
    e.F32(12, 15.0f);
    e.Byte(16, 1);
    e.I16(21, 3000);
    e.F32(23, 50.0f);
    e.I16(27, 100);
    e.I16(29, 5000);
    e.F32(31, 0.5f);
    e.Byte(35, 1);
    e.Byte(36, 1);
    r.Raw(194, e.Data(), 39);
    // The copies run on from the first entry, since 194 + 39 = 233. The last starts at 233 + 39 *
    // 14 = 779 and ends before 818, which gives 16 equal entries.
    for (int k = 0; k <= 14; ++k) r.Raw(233 + 39 * k, e.Data(), 39);
    r.F32(827, 15.0f);
    r.F32(840, 15.0f);
    r.Char(844, 'N');
    r.Char(845, 'N');
    StoreRecord(2, r);
}

// The record is laid out and filled by the DIN/ISO settings module.
void DefaultDinIsoParams() {
    // The structure is written as raw bytes, so its size must match the record exactly; a changed
    // member that alters the size stops the build here.
    static_assert(kDinIsoSettingsSize == kDinIsoRecordSize);
    auto s = std::make_unique<TDinIsoSettings>();
    BuildDinIsoDefaults(*s, ProgramDirPath());
    WriteParamRecord(kDinIsoSettingsRecord, s.get(), kDinIsoSettingsSize);
}

void DefaultMachineSetupParams() {
    RecordBytes r(kMachineSetupSize);
    r.Byte(0, 2);
    r.Char(1, 'J');
    r.I16(3, 500);
    r.F32(5, 1.0f);
    r.Str(11, "AUSGABE.TXT");
    r.I16(267, 1);
    r.F32(271, 10.0f);
    r.F32(275, 6.0f);
    r.I16(279, 6);
    r.I16(281, 6400);
    r.F32(283, 60000.0f);
    r.F32(287, 5000.0f);
    r.Char(291, 'N');
    r.Char(292, 'N');
    r.Char(293, 'J');
    r.F32(294, 1.0f);
    r.Char(298, 'N');
    r.F32(299, 0.005f);
    r.F32(303, 480.0f);
    r.F32(307, 300.0f);
    r.F32(311, 60.0f);
    r.F32(315, 360.0f);
    // Four floats, at 319, 323, 327 and 331; the last ends where the character at 335 begins.
    for (int off = 319; off <= 331; off += 4) r.F32(off, 0.01f);
    r.Char(335, 'J');
    r.Char(344, 'J');
    r.F32(361, 1.0f);
    r.Char(365, 'X');
    r.Char(366, 'Y');
    r.Char(367, 'Z');
    r.Char(368, 'A');
    r.Byte(369, 1);
    r.I32(370, 9600);
    r.Char(374, 'E');
    r.Byte(375, 1);
    r.Byte(376, 7);
    r.Byte(377, 1);
    r.Str(379, "111111111111111");
    r.Byte(395, 3);
    r.Char(396, 'J');
    r.F32(397, 50.0f);
    r.F32(401, 0.1f);
    r.F32(405, 1.0f);
    r.Char(409, 'N');
    r.F32(422, 2.0f);
    r.Char(426, 'N');
    for (int off = 427; off <= 433; off += 2) r.I16(off, 1);
    // Tool-changer stations: 99 entries of 24 bytes.
    for (int k = 0; k < 99; ++k) r.F32(439 + 24 * k + 20, 1.0f);
    // The last station starts at 439 + 24 * 98 = 2791 and its float at +20 ends at 2815, right
    // before this character.
    r.Char(2815, 'K');
    r.Char(2816, 'R');
    r.F32(2833, 1.0f);
    r.F32(2849, 90.0f);
    r.Byte(2853, 1);
    for (int k = 0; k < 20; ++k) {
        // Entries of 52 bytes: the last starts at 2854 + 52 * 19 = 3842 and ends at 3894, the
        // offset of the next field.
        const int b = 2854 + 52 * k;
        r.F32(b + 8, 1.5f);
        r.Char(b + 12, 'N');
        r.Char(b + 13, 'N');
    }
    r.Char(3894, 'N');
    r.I16(3903, 1);
    r.I16(3905, 1);
    r.Char(3910, 'N');
    r.Char(3913, 'J');
    r.Char(3914, 'N');
    r.Char(3915, 'J');
    r.F32(3916, 20.0f);
    r.F32(3920, 40.0f);
    r.Byte(3924, 1);
    r.Char(3925, 'N');
    r.Char(3926, 'N');
    r.Char(3927, 'J');
    r.F32(3928, 1.0f);
    r.Char(3932, 'N');
    r.Char(3933, 'J');
    r.Char(3934, 'N');
    r.Char(3935, 'N');
    r.F32(3936, 0.5f);
    r.Char(3940, 'N');
    r.Char(3941, 'N');
    r.F32(3942, 1000.0f);
    r.F32(4010, 30.0f);
    r.F32(4026, 150.0f);
    r.F32(4042, -90.0f);
    r.F32(4058, 100.0f);
    r.Char(4074, 'J');
    StoreRecord(22, r);
}

}  // namespace quor
