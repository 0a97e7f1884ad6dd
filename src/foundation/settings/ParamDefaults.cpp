/*
 * Fills the parameter records -1 to 83 with their factory contents. Most routines work alike: they
 * take a buffer of the record's size, put values at fixed byte offsets and hand the whole buffer
 * to the store, so what they leave out is stored as zero. DefaultAllParams does the full reset: it
 * first sets LayoutLimits, the shared state from which records 5, 24 and 33 derive values, then
 * runs the routines. The tool table goes straight into ParamBlock, which must exist by then. The
 * routines outside the unnamed namespace reset single records or hand out default bytes.
 */
#include "foundation/settings/ParamDefaults.h"

#include <cmath>
#include <cstring>

#include "foundation/base/RecordBytes.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/ParamPaths.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"

namespace quor {

namespace {

// Computed in double and rounded to f32 once, so that each angle field of record 5 gets the same
// bits, with either sign.
constexpr f32 kHalfPi = f32(3.14159265358979323846 / 2.0);
constexpr const char* kDefaultFont = "G1500010.QZE";

// Writes the buffer with its own size, so the buffer has to be made for the same record number n;
// NewRecord(n) takes care of that.
void ParamDefaultsStore(TParamRecord n, const RecordBytes& r) { WriteParamRecord(n, r.Data(), r.Size()); }

// The length comes from the store's own table of record sizes. A fresh buffer is all zero, which
// ZeroRecord relies on, so the routines below set just the values that differ from zero.
RecordBytes NewRecord(TParamRecord n) { return RecordBytes(ParamRecordSize(n)); }

void DefaultRecord0() {
    // Offsets count bytes from the start of the record and follow no alignment: the F32 at 19 ends
    // at 23, where the next one starts. A value written with the wrong width would run into its
    // neighbour or leave part of its field zero.
    RecordBytes r = NewRecord(0);
    r.F32(4, 1.0f);
    r.I16(8, 3);
    r.F32(10, 0.5f);
    r.F32(14, 1.0f);
    r.Byte(18, 2);
    r.F32(19, 0.1f);
    r.F32(23, 0.1f);
    r.F32(27, 0.01f);
    r.Byte(31, 5);
    r.Byte(56, 2);
    r.F32(61, 1.0f);
    r.I16(65, 2);
    r.F32(67, 30.0f);
    r.F32(71, 90.0f);
    r.F32(75, 2.0f);
    r.F32(79, 2.0f);
    r.I16(87, 1);
    r.I16(89, 3);
    r.F32(91, 1.0f);
    r.F32(95, 0.1f);
    r.F32(99, 0.001f);
    r.Char(103, 'N');
    r.Char(104, 'J');
    r.I32(105, 16000);
    r.I32(109, 8000);
    r.Byte(113, 8);
    r.Byte(114, 12);
    r.Byte(116, 2);
    r.Byte(117, 1);
    r.Byte(118, 1);
    r.F32(119, 0.01f);
    r.Byte(123, 1);
    r.F32(124, 0.5f);
    r.Byte(128, 1);
    r.F32(137, 1.0f);
    r.F32(141, 0.2f);
    r.I16(146, 1);
    r.I16(148, 1);
    r.Byte(150, 2);
    r.F32(151, 10.0f);
    r.F32(155, 10.0f);
    r.Byte(159, 2);
    r.Byte(160, 2);
    r.I16(161, 4);
    ParamDefaultsStore(0, r);
}

void DefaultRecord3() {
    RecordBytes r = NewRecord(3);
    r.Byte(8, 26);
    r.Byte(9, 10);
    r.I16(11, 5);
    r.Byte(13, 2);
    r.F32(24, 100.0f);
    r.F32(28, 100.0f);
    r.Byte(32, 7);
    r.F32(33, 10.0f);
    r.F32(37, 11.0f);
    r.F32(42, 10.0f);
    r.F32(46, 9.0f);
    r.I16(50, 1006);
    r.Byte(52, 2);
    r.I16(58, -1);
    r.I16(60, 32);
    r.Byte(62, 1);
    r.Byte(63, 2);
    r.Char(64, 'J');
    r.Char(65, 'N');
    r.Char(66, 'N');
    r.Char(67, 'N');
    r.Char(72, 'J');
    r.I16(73, 1);
    r.I16(75, 1024);
    r.I16(77, 768);
    r.I16(79, 50);
    // Six single bytes, 82 to 87; the I16 at 88 follows directly.
    for (int off = 82; off <= 87; ++off) r.Byte(off, 1);
    r.I16(88, 15);
    r.Byte(90, 1);
    r.Byte(91, 76);
    r.F32(92, 10.0f);
    r.F32(96, 10.0f);
    r.I16(100, 10);
    r.Byte(102, 1);
    r.I16(103, 1);
    r.Byte(105, 2);
    r.I16(106, 1);
    r.I16(116, 2);
    r.I16(118, 2);
    r.I16(120, 2);
    r.I16(124, 9);
    ParamDefaultsStore(3, r);
}

void DefaultRecord4() {
    RecordBytes r = NewRecord(4);
    r.F32(0, 15.0f);
    r.Byte(4, 65);
    r.Byte(5, 65);
    r.Byte(6, 65);
    r.Byte(7, 77);
    r.Byte(8, 122);
    r.F32(17, 100.0f);
    r.Byte(25, 79);
    r.F32(26, 50.0f);
    r.F32(30, 180.0f);
    r.Byte(38, 65);
    r.F32(39, 10.0f);
    r.F32(43, 8.0f);
    // From here five groups of 14 bytes start at 51, 65, 79, 93 and 107, each with a byte, a
    // character and two floats at +2 and +6. The groups at 79 and 93 leave their first float, at
    // 81 and 95, at zero. In the last group the bytes from +6 on hold other fields: a character at
    // 113 and a byte at 114.
    r.Byte(51, 1);
    r.Char(52, 'J');
    r.F32(53, 5.0f);
    r.F32(57, 5.0f);
    r.Byte(65, 1);
    r.Char(66, 'N');
    r.F32(67, 1.0f);
    r.F32(71, 3.5f);
    r.Byte(79, 1);
    r.Char(80, 'N');
    r.F32(85, 3.5f);
    r.Byte(93, 1);
    r.Char(94, 'N');
    r.F32(99, 3.5f);
    r.Byte(107, 1);
    r.Char(108, 'N');
    r.F32(109, 10.0f);
    r.Char(113, 'N');
    r.Byte(114, 72);
    r.I32(115, 1);
    r.I32(119, 1);
    r.F32(130, 4.999f);
    // The font name has 12 characters and its field 13 bytes: 134 to 146 here, with the next float
    // at 147, and 151 to 163 below, with the next name at 164. A longer default name would not fit
    // between its neighbours.
    r.Str(134, kDefaultFont);
    r.F32(147, 10.999f);
    r.Str(151, kDefaultFont);
    r.Str(164, kDefaultFont);
    r.F32(185, 3.25f);
    r.F32(189, 2.0f);
    r.F32(193, 86.8f);
    ParamDefaultsStore(4, r);
}

// Record 5 takes its work-area values from LayoutLimits.
void DefaultRecord5() {
    // LayoutLimits must already hold the wanted work area when this runs, because its values are
    // copied into the record and do not follow later changes. DefaultAllParams sets it before the
    // first record.
    const f32 minX = LayoutLimits.min.x, minY = LayoutLimits.min.y;
    const f32 maxX = LayoutLimits.max.x, maxY = LayoutLimits.max.y;
    RecordBytes r = NewRecord(5);
    r.F32(0, 0.5f);
    r.F32(8, 2.0f);
    r.F32(17, 0.1f);
    r.F32(21, 0.1f);
    r.Char(25, 'W');
    // Copies the extent as it lies in memory: 18 bytes from 26 up to the byte field at 44. The
    // layout of TExtent2D is therefore part of the record format, and padding or a new member
    // would break it.
    r.Raw(26, &LayoutLimits, 18);
    r.Byte(44, 72);
    r.F32(45, 0.5f);
    r.F32(49, 1.0f);
    r.F32(53, 5.0f);
    r.Char(57, 'N');
    // Centre of the work area; for limits 0 to 200 in x and 0 to 100 in y it is (100, 50).
    const f32 cx = (minX + maxX) / 2.0f;
    const f32 cy = (minY + maxY) / 2.0f;
    r.F32(58, cx);
    r.F32(62, cy);
    // Stores the smaller centre coordinate. With a minimum of 0 this is half the shorter side: for
    // a centre of (100, 50) it gives 50.
    r.F32(70, cx < cy ? cx : cy);
    r.F32(74, 1.0f);
    r.F32(82, 1.0f);
    r.Char(86, 'N');
    r.F32(87, 30.0f);
    r.F32(91, 30.0f);
    r.F32(95, 30.0f);
    r.F32(99, -30.0f);
    r.F32(103, 9999.0f);
    r.I16(115, 1);
    r.Byte(117, 1);
    r.Byte(118, 1);
    r.Byte(119, 2);
    r.Byte(120, 1);
    r.F32(121, 10000.0f);
    r.I16(125, 1);
    r.I16(127, 1);
    r.I16(129, 2);
    // One 48-byte entry at 133 and 51 copies of it from 181.
    RecordBytes e(48);
    // Three corners as pairs of floats 9 bytes apart, at 13, 22 and 31: (minX, maxY), (maxX, maxY)
    // and (minX, minY). For limits of 0 to 100 they are (0, 100), (100, 100) and (0, 0). The byte
    // after each pair stays zero.
    e.F32(13, minX);
    e.F32(17, maxY);
    e.F32(22, maxX);
    e.F32(26, maxY);
    e.F32(31, minX);
    e.F32(35, minY);
    r.Raw(133, e.Data(), 48);
    // Together with the entry at 133 this makes 52 equal entries. The last copy starts at 181 + 48
    // * 50 = 2581 and ends at 2629, exactly where the next float is written.
    for (int k = 0; k <= 50; ++k) r.Raw(181 + 48 * k, e.Data(), 48);
    // The fields up to 2703 are fractions of the upper limits alone and leave the minimum out.
    // With maxY = 100 they come to 50, 25, 16.67 (a sixth) and 33.33 (a third). They are measured
    // from zero, so they are fractions of the work area's size just while its minimum is 0.
    r.F32(2629, maxY * 0.5f);
    r.F32(2633, maxY * 0.25f);
    r.F32(2637, maxY * 0.5f);
    r.Byte(2641, 1);
    r.Byte(2642, 1);
    r.F32(2643, maxY * 0.5f);
    r.F32(2647, maxX * 0.5f);
    r.F32(2651, maxY * 0.25f);
    r.F32(2655, maxX * 0.25f);
    r.F32(2659, maxY * 0.5f);
    r.F32(2663, maxX * 0.5f);
    r.F32(2667, maxY * 0.5f);
    r.F32(2671, maxX * 0.5f);
    r.F32(2675, maxY * 0.25f);
    r.F32(2679, maxY * 0.5f);
    r.F32(2683, maxY * 0.5f);
    r.F32(2687, maxY * 0.5f);
    r.F32(2691, maxY * 0.25f);
    r.F32(2695, maxY / 6.0f);
    r.F32(2699, maxY * 0.5f);
    r.F32(2703, maxY / 3.0f);
    r.Byte(2707, 1);
    r.Byte(2709, 1);
    r.F32(2711, maxX * 0.5f);
    r.F32(2715, maxY * 0.5f);
    r.F32(2724, 1.0f);
    r.F32(2728, 5.0f);
    r.F32(2732, 30.0f);
    // Derived from the three fields before it: (5 - 1) * tan 30 degrees = 4 * 0.5773503, about
    // 2.309. The formula repeats the values as literals, so a change to the 1, 5 or 30 above has
    // to be made here as well.
    r.F32(2736, f32((5.0 - 1.0) * 0.5773503));
    r.F32(2740, 10.0f);
    r.F32(2744, 5.0f);
    r.F32(2748, 2.0f);
    // Length of the chord that lies 2 inside the edge of a circle of radius 5: 2 * sqrt(25 - 9) =
    // 8. The 5 and the 2 are those stored at 2744 and 2748, again repeated as literals, so they
    // must be changed together.
    r.F32(2752, f32(2.0 * std::sqrt(25.0 - (5.0 - 2.0) * (5.0 - 2.0))));
    r.F32(2768, 0.1f);
    r.Char(2772, 'J');
    r.F32(2774, 0.5f);
    r.F32(2779, kHalfPi);
    r.F32(2783, -kHalfPi);
    r.F32(2787, kHalfPi);
    r.F32(2791, -kHalfPi);
    r.F32(2803, 1.0f);
    r.I16(2807, 1);
    r.I16(2809, 1);
    r.F32(2815, 100.0f);
    r.F32(2819, 1.0f);
    r.F32(2823, kHalfPi);
    r.F32(2827, -kHalfPi);
    r.F32(2831, kHalfPi);
    r.F32(2835, -kHalfPi);
    r.I16(2843, 1);
    ParamDefaultsStore(5, r);
}

void DefaultRecord6() {
    RecordBytes r = NewRecord(6);
    r.F32(0, 1.0f);
    r.F32(4, 1.0f);
    r.F32(8, 1.0f);
    ParamDefaultsStore(6, r);
}

void DefaultRecord7() {
    // The buffer starts without defined contents, unlike a RecordBytes, so DefaultPathSettings has
    // to fill all kPathSettingsSize bytes before they are stored. That size must also be the size
    // of record 7.
    u8 rec[kPathSettingsSize];
    DefaultPathSettings(rec);
    WriteParamRecord(7, rec, kPathSettingsSize);
}

void DefaultRecord8() {
    RecordBytes r = NewRecord(8);
    r.I32(0, 1);
    r.I32(4, 1);
    r.I32(8, 300);
    r.Byte(12, 1);
    r.Char(14, 'N');
    r.I32(15, 100);
    r.I32(19, 6);
    r.I32(23, 6);
    r.I32(27, 6);
    ParamDefaultsStore(8, r);
}

void DefaultPathRecord(TParamRecord n, const std::string& path) {
    // For records that begin with a path: the text goes to offset 0 and the rest of the record
    // becomes zero, so nothing remains of a longer path stored earlier.
    RecordBytes r = NewRecord(n);
    r.Str(0, path);
    ParamDefaultsStore(n, r);
}

void DefaultPaths() {
    // Asked for once, so the seven records of the first loop all start with the same folder, even
    // though it depends on the process's current directory at the time of the reset. The six
    // records of the second loop start with an empty path.
    const std::string dir = CurrentDirWithSlash();
    for (TParamRecord n : {9, 10, 11, 12, 13, 26, 20}) DefaultPathRecord(n, dir);
    for (TParamRecord n : {39, 49, 50, 51, 61, 67}) DefaultPathRecord(n, "");
}

void DefaultToolTable() {
    // Each slot starts from a zeroed TToolRecord and is initialised with the colour of the layer
    // that has the slot's number, so slot 0 gets the colour of layer 0.
    for (int slot = 0; slot < kToolSlots; ++slot) {
        TToolRecord t{};
        InitToolRecord(t, LayerColor(i16(slot)));
        u8 bytes[sizeof(TToolRecord)];
        std::memcpy(bytes, &t, sizeof(t));
        // Slots lie back to back: slot k starts k * sizeof(TToolRecord) bytes after the start of
        // record 15. The copy goes directly into ParamBlock without WriteParamRecord, so the block
        // must be allocated; DefaultAllParams checks this first. The record must have room for
        // kToolSlots entries.
        std::memcpy(ParamBlock + ParamRecordOffset(15) + slot * i32(sizeof(TToolRecord)), bytes,
                    sizeof(bytes));
    }
}

void DefaultRecord16() {
    RecordBytes r = NewRecord(16);
    r.F32(12, 10.0f);
    r.F32(16, 10.0f);
    r.F32(24, 1.0f);
    r.F32(28, 1.0f);
    r.F32(32, 3.0f);
    r.F32(36, 10.0f);
    ParamDefaultsStore(16, r);
}

void DefaultRecord17() {
    RecordBytes r = NewRecord(17);
    for (int k = 0; k < 10; ++k) {
        // Ten entries of 3 bytes, a number and a byte. The first number is 0, the others are -1.
        // Entry 9 lies at 43 to 45, just before the character at 46.
        r.I16(16 + 3 * k, k == 0 ? 0 : -1);
        r.Byte(18 + 3 * k, 51);
    }
    r.Char(46, 'Z');
    r.Char(47, 'S');
    r.Char(48, 'E');
    ParamDefaultsStore(17, r);
}

void DefaultRecord18() {
    RecordBytes r = NewRecord(18);
    r.Byte(0, 1);
    // Four groups start at 2, 56, 110 and 164, 54 bytes apart: a count, a total and then that many
    // signed lengths. The total equals the sum of the lengths without their signs, as 0.75 + 0.25
    // = 1 here and 1.4 + 0.6 = 2 in the second group. Whoever changes a length must adapt the
    // total.
    r.Byte(2, 2);
    r.F32(3, 1.0f);
    r.F32(7, 0.75f);
    r.F32(11, -0.25f);
    r.Byte(56, 2);
    r.F32(57, 2.0f);
    r.F32(61, 1.4f);
    r.F32(65, -0.6f);
    r.Byte(110, 4);
    r.F32(111, 1.0f);
    r.F32(115, 0.5f);
    r.F32(119, -0.25f);
    // The third of the four lengths, at 123, is left at zero and still counts: 0.5 + 0.25 + 0 +
    // 0.25 gives the total 1. The last group adds up the same way: 1 + 0.5 + 0.1 + 0.5 = 2.1.
    r.F32(127, -0.25f);
    r.Byte(164, 4);
    r.F32(165, 2.1f);
    r.F32(169, 1.0f);
    r.F32(173, -0.5f);
    r.F32(177, 0.1f);
    r.F32(181, -0.5f);
    ParamDefaultsStore(18, r);
}

void DefaultRecord19() {
    RecordBytes r = NewRecord(19);
    r.Fill(0, 51, 1);
    ParamDefaultsStore(19, r);
}

void DefaultRecord21() {
    RecordBytes r = NewRecord(21);
    r.Str(0, "TXT");
    r.I16(4, -1);
    r.Char(6, 'J');
    r.Byte(7, 76);
    r.F32(8, 300.0f);
    r.F32(12, 300.0f);
    r.F32(16, 10.0f);
    r.F32(20, 10.0f);
    r.Byte(24, 1);
    r.Byte(281, 4);
    r.Byte(282, 1);
    r.Byte(284, 1);
    const i16 favourites[] = {3006, 3008, 3026, 3107, 3106, 3193, 3006};
    // Seven numbers of 2 bytes fill 285 to 298, and the path starts at 299. The loop bound is
    // written out, so it has to agree with the length of the list; an eighth entry would run into
    // the path.
    for (int k = 0; k < 7; ++k) r.I16(285 + 2 * k, favourites[k]);
    // The folder is made from the work directory at the time of the reset. Its field has 256
    // bytes, 299 to 554, before the next bytes are set.
    r.Str(299, WorkDirPath() + "PROJECT\\");
    for (int off = 555; off <= 559; ++off) r.Byte(off, 1);
    ParamDefaultsStore(21, r);
}

void DefaultRecord23() {
    RecordBytes r = NewRecord(23);
    r.F32(0, 50000.0f);
    r.F32(4, 0.001f);
    r.F32(8, 4.0f);
    r.F32(12, 0.05f);
    r.Byte(16, 1);
    r.F32(17, 50.0f);
    r.F32(21, 0.1f);
    r.Byte(25, 1);
    r.Char(26, 'J');
    r.Char(27, 'J');
    ParamDefaultsStore(23, r);
}

void DefaultRecord24() {
    RecordBytes r = NewRecord(24);
    // The order here is min x, max x, max y, min y, which differs from the order in LayoutLimits,
    // so the extent can't be copied as a block as in record 5. Limits of 0 to 100 give 0, 100,
    // 100, 0.
    r.F32(0, LayoutLimits.min.x);
    r.F32(4, LayoutLimits.max.x);
    r.F32(8, LayoutLimits.max.y);
    r.F32(12, LayoutLimits.min.y);
    r.F32(16, 1.0f);
    r.F32(20, 0.5f);
    r.Byte(28, 1);
    r.Char(32, 'J');
    r.Byte(33, 4);
    ParamDefaultsStore(24, r);
}

void DefaultRecord25() {
    RecordBytes r = NewRecord(25);
    for (int k = 0; k < 3; ++k) {
        // Three entries of 29 bytes at 0, 29 and 58. They are equal but for the byte at +27, which
        // is 1 in the middle entry alone, at offset 29 + 27 = 56.
        const int b = 29 * k;
        r.I16(b + 0, -1);
        r.Byte(b + 2, 2);
        r.Char(b + 3, 'R');
        r.Char(b + 4, 'A');
        r.I32(b + 5, 50);
        r.I16(b + 9, 1);
        r.Char(b + 11, 'J');
        r.Char(b + 12, 'N');
        r.Char(b + 13, 'J');
        r.F32(b + 18, 5.0f);
        r.Char(b + 22, 'N');
        r.F32(b + 23, 0.5f);
        r.Byte(b + 27, k == 1 ? 1 : 0);
        r.Byte(b + 28, 1);
    }
    ParamDefaultsStore(25, r);
}

}  // namespace

void DefaultRasterPhotoParams() {
    // Callable on its own to reset record 27 alone, which is why the unnamed namespace is closed
    // around it. It uses no layout values, so it does not depend on LayoutLimits.
    RecordBytes r = NewRecord(27);
    r.F32(0, 0.05f);
    r.F32(4, 45.0f);
    r.F32(8, 32.0f);
    r.I16(12, 1);
    r.F32(18, 0.5f);
    r.F32(22, 0.1f);
    r.F32(284, 1.0f);
    r.F32(288, 1.0f);
    r.Char(292, 'N');
    r.Char(293, 'N');
    r.I16(294, 1);
    r.I16(296, 1006);
    r.F32(302, 0.3f);
    r.F32(317, 150.0f);
    r.F32(321, 2.0f);
    r.F32(325, 10.0f);
    r.F32(329, 80.0f);
    r.I16(343, 5);
    r.F32(345, 45.0f);
    r.F32(351, 1.0f);
    r.F32(355, 0.01f);
    r.F32(359, 1.0f);
    r.F32(365, 2.0f);
    ParamDefaultsStore(27, r);
}

namespace {

void DefaultRecord28() {
    RecordBytes r = NewRecord(28);
    r.Str(0, "#Rad003.000");
    r.Byte(256, 5);
    r.Byte(257, 1);
    r.Byte(258, 3);
    r.F32(259, 0.2f);
    r.F32(263, 10.0f);
    r.F32(271, 0.1f);
    // Equals 10 / 256, a value that f32 holds exactly.
    r.F32(275, 0.0390625f);
    r.F32(279, 1.0f);
    r.F32(283, 1.0f);
    ParamDefaultsStore(28, r);
}

void DefaultRecord29() {
    RecordBytes r = NewRecord(29);
    r.Char(0, 'J');
    r.Char(1, 'J');
    r.F32(2, 100.0f);
    r.F32(6, 100.0f);
    r.Char(10, 'J');
    r.F32(11, 100.0f);
    r.F32(15, 100.0f);
    ParamDefaultsStore(29, r);
}

void DefaultRecord30() {
    RecordBytes r = NewRecord(30);
    r.I16(2, 1);
    r.I16(4, 2);
    r.F32(10, 0.5f);
    r.F32(14, 0.1f);
    r.F32(18, 0.5f);
    ParamDefaultsStore(30, r);
}

void DefaultRecord31() {
    RecordBytes r = NewRecord(31);
    r.I16(0, 4);
    r.F32(2, 360.0f);
    r.Char(6, 'N');
    ParamDefaultsStore(31, r);
}

void DefaultRecord32() {
    RecordBytes r = NewRecord(32);
    for (int off = 6; off <= 14; off += 2) r.I16(off, 1);
    r.F32(20, 20.0f);
    r.F32(24, 20.0f);
    r.I16(28, 16);
    r.Char(30, 'N');
    r.F32(31, 50.0f);
    r.Byte(39, 1);
    r.Byte(40, 1);
    r.Byte(41, 1);
    r.I16(42, 1);
    r.Char(48, 'J');
    r.I16(66, 1);
    r.F32(68, 0.05f);
    r.Byte(72, 1);
    r.F32(73, 1.0f);
    r.F32(77, 1.0f);
    r.I32(81, 10);
    r.F32(85, 0.2f);
    r.F32(89, -1.0f);
    r.F32(97, 100.0f);
    r.Char(101, 'N');
    r.F32(102, 8.0f);
    r.F32(106, 1.0f);
    r.Char(110, 'N');
    r.I16(111, 1);
    r.F32(113, 5.0f);
    r.Char(117, 'N');
    r.Char(118, 'N');
    ParamDefaultsStore(32, r);
}

void DefaultRecord33() {
    const TExtent2D& l = LayoutLimits;
    RecordBytes r = NewRecord(33);
    // A quarter of the width and a fifth of the height of the work area: limits of 0 to 100 give
    // 25 and 20. Unlike most fractions in record 5, these take the minimum into account.
    r.F32(0, (l.max.x - l.min.x) / 4.0f);
    r.F32(4, (l.max.y - l.min.y) / 5.0f);
    r.F32(9, 10.0f);
    r.F32(13, 11.0f);
    r.F32(18, 10.0f);
    r.F32(22, 9.0f);
    r.I16(26, 20);
    r.I16(36, 3);
    // The pair (min x, max y), (0, 100) for limits of 0 to 100. It is a copy, so LayoutLimits must
    // be set before this routine runs.
    r.F32(44, l.min.x);
    r.F32(48, l.max.y);
    r.Str(52, kDefaultFont);
    r.Byte(65, 75);
    r.F32(66, 4.0f);
    r.Byte(70, 86);
    r.F32(71, 1.0f);
    r.F32(83, 2.5f);
    r.Byte(87, 154);
    r.Byte(96, 80);
    r.F32(97, 15.0f);
    r.Byte(204, 179);
    r.Byte(205, 126);
    ParamDefaultsStore(33, r);
}

void DefaultRecord34() {
    // The editor's path is stored if that file exists on this system; otherwise the record gets an
    // empty path. The result thus depends on the machine on which the reset runs.
    const std::string path = std::string(kTextEditorFolder) + kTextEditorName;
    DefaultPathRecord(34, SystemFileExists(path) ? path : std::string());
}

void DefaultRecord35() {
    RecordBytes r = NewRecord(35);
    r.F32(0, 0.5f);
    r.F32(4, 5.0f);
    r.F32(8, 90.0f);
    r.F32(12, 3.2f);
    r.F32(16, 0.5f);
    r.F32(24, 100.0f);
    r.F32(32, 20.0f);
    r.Byte(36, 1);
    r.I16(37, 1);
    r.F32(39, 100.0f);
    r.I16(43, 1);
    r.F32(47, 90.0f);
    r.F32(51, 3.0f);
    r.F32(55, 0.2f);
    r.F32(59, 1.0f);
    r.F32(63, 1.0f);
    r.F32(67, 10.0f);
    r.F32(71, 1.5f);
    r.F32(75, 50.0f);
    r.F32(79, 20.0f);
    r.Char(83, 'J');
    r.Char(84, 'J');
    r.Char(85, 'N');
    r.I16(86, 1);
    ParamDefaultsStore(35, r);
}

void DefaultRecord36() {
    RecordBytes r = NewRecord(36);
    r.F32(0, 0.15f);
    r.F32(4, 0.1f);
    r.Byte(8, 1);
    r.Byte(9, 68);
    ParamDefaultsStore(36, r);
}

// For records whose factory state is all zero: a new buffer is stored unchanged over the full
// record size, which also removes earlier contents.
void ZeroRecord(TParamRecord n) { ParamDefaultsStore(n, NewRecord(n)); }

void DefaultRecord42() {
    RecordBytes r = NewRecord(42);
    const f32 v[] = {10.0f, 0.5f,  1.0f,  2.0f,  5.0f,  10.0f, 20.0f, 50.0f, 100.0f, 200.0f,
                     500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 5.0f, 10.0f, 20.0f, 30.0f,
                     40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 95.0f, 100.0f, 100.0f, 100.0f};
    // The bound follows the table, so values can be appended as long as record 42 has room. The 29
    // floats now take 116 bytes, the last one at offset 112.
    for (int k = 0; k < int(std::size(v)); ++k) r.F32(4 * k, v[k]);
    ParamDefaultsStore(42, r);
}

void DefaultRecord43() {
    RecordBytes r = NewRecord(43);
    // Three arrays in a row, not eleven structures: numbers at 0 to 21, characters at 22 to 32 and
    // floats from 33. Element 10 has its parts at 20, 32 and 73. A different count would move the
    // start of the second and third array.
    for (int k = 0; k < 11; ++k) {
        r.I16(2 * k, 1);
        r.Char(22 + k, 'L');
        r.F32(33 + 4 * k, 45.0f);
    }
    ParamDefaultsStore(43, r);
}

void DefaultRecord45() {
    RecordBytes r = NewRecord(45);
    r.F32(10, 10.0f);
    r.F32(14, 3.0f);
    r.F32(18, 1.0f);
    r.F32(22, 0.1f);
    r.F32(34, 2.0f);
    r.F32(38, 0.1f);
    r.F32(46, 1.0f);
    r.F32(50, 1.0f);
    r.F32(54, 1.2f);
    r.F32(62, 10.0f);
    r.F32(66, 8.0f);
    r.F32(70, 1.0f);
    r.Byte(331, 1);
    r.F32(332, 1.0f);
    r.F32(340, 2.0f);
    r.F32(344, 90.0f);
    r.F32(352, 0.5f);
    r.F32(360, 1.5f);
    r.F32(364, -90.0f);
    r.F32(372, 1.0f);
    r.F32(380, 2.0f);
    r.F32(388, 90.0f);
    r.F32(396, 90.0f);
    r.F32(400, 1.0f);
    r.F32(416, 90.0f);
    ParamDefaultsStore(45, r);
}

void DefaultRecord47() {
    RecordBytes r = NewRecord(47);
    r.Byte(0, 1);
    r.Byte(1, 1);
    // Starts at 3, so byte 2 stays zero between the ones.
    for (int off = 3; off <= 10; ++off) r.Byte(off, 1);
    ParamDefaultsStore(47, r);
}

void DefaultRecord48() {
    RecordBytes r = NewRecord(48);
    r.F32(0, 2.0f);
    r.F32(4, 1.0f);
    r.I16(8, 1);
    r.I16(10, 2);
    r.I16(12, 1);
    r.I16(14, 1);
    r.F32(16, 0.1f);
    ParamDefaultsStore(48, r);
}

void DefaultSmallRecords52To55() {
    // Each of the four records gets a buffer of its own, because their sizes come from their
    // record numbers and a buffer is always stored whole.
    RecordBytes r52 = NewRecord(52);
    r52.Byte(516, 4);
    ParamDefaultsStore(52, r52);
    RecordBytes r53 = NewRecord(53);
    r53.Byte(260, 4);
    ParamDefaultsStore(53, r53);
    RecordBytes r54 = NewRecord(54);
    r54.F32(0, 1.0f);
    r54.Byte(9, 4);
    ParamDefaultsStore(54, r54);
    RecordBytes r55 = NewRecord(55);
    r55.I16(0, 2);
    r55.I16(2, 1);
    r55.F32(4, 0.01f);
    ParamDefaultsStore(55, r55);
}

void DefaultRecord57() {
    RecordBytes r = NewRecord(57);
    r.Byte(0, 1);
    r.F32(9, 50.0f);
    r.F32(13, 10.0f);
    r.F32(21, 100.0f);
    r.Byte(25, 1);
    r.F32(26, 90.0f);
    r.F32(30, 30.0f);
    r.F32(34, 105.0f);
    r.F32(38, 75.0f);
    ParamDefaultsStore(57, r);
}

void DefaultRecord58() {
    RecordBytes r = NewRecord(58);
    r.F32(0, 50.0f);
    r.F32(4, 10.0f);
    r.Byte(8, 1);
    r.Byte(9, 1);
    r.Byte(10, 3);
    r.Byte(11, 3);
    r.F32(12, 1.0f);
    r.F32(16, 0.5f);
    r.I16(20, 1100);
    r.I16(22, 400);
    r.I16(24, 1);
    r.I16(91, -1);
    r.I16(107, 1);
    r.Byte(121, 1);
    r.Byte(122, 1);
    r.Byte(123, 1);
    r.I16(124, 9);
    r.Byte(126, 1);
    ParamDefaultsStore(58, r);
}

void DefaultRecord59() {
    RecordBytes r = NewRecord(59);
    r.F32(0, 50.0f);
    r.F32(4, 30.0f);
    r.F32(8, 5.0f);
    r.Byte(12, 5);
    ParamDefaultsStore(59, r);
}

void DefaultRecord60() {
    RecordBytes r = NewRecord(60);
    r.Char(0, 'N');
    r.F32(1, 0.05f);
    r.Byte(5, 1);
    r.Char(6, 'N');
    r.Byte(7, 3);
    r.F32(8, 30.0f);
    r.F32(12, 0.01f);
    r.I16(18, 1);
    ParamDefaultsStore(60, r);
}

void DefaultRecords62To63() {
    RecordBytes r62 = NewRecord(62);
    r62.F32(0, 1.0f);
    r62.F32(4, 1.0f);
    r62.Byte(12, 2);
    r62.Byte(13, 1);
    r62.Byte(14, 4);
    ParamDefaultsStore(62, r62);
    RecordBytes r63 = NewRecord(63);
    r63.F32(4, 1.0f);
    // Not the same layout of ones as in record 62: there the floats at 0 and 4 are set, here those
    // at 4 and 8, and the bytes 12 to 14 hold 4, 2, 1 instead of 2, 1, 4.
    r63.F32(8, 1.0f);
    r63.Byte(12, 4);
    r63.Byte(13, 2);
    r63.Byte(14, 1);
    ParamDefaultsStore(63, r63);
}

void DefaultRecord65() {
    RecordBytes r = NewRecord(65);
    // Ten entries of 47 bytes, each with its text at +6, so from offset 6 in the first to 429 in
    // the last. The word is German for "empty" and is stored data, not a message to translate
    // here.
    for (int k = 0; k < 10; ++k) r.Str(47 * k + 6, "leer");
    ParamDefaultsStore(65, r);
}

void DefaultRecord66() {
    RecordBytes r = NewRecord(66);
    for (int off = 0; off <= 12; off += 4) r.F32(off, 1.0f);
    r.Byte(24, 4);
    r.Byte(25, 1);
    ParamDefaultsStore(66, r);
}

void DefaultRecord68() {
    RecordBytes r = NewRecord(68);
    r.F32(0, 100.0f);
    r.F32(4, 100.0f);
    r.F32(8, 10.0f);
    r.F32(12, 11.0f);
    r.F32(16, 10.0f);
    r.F32(20, 9.0f);
    r.Str(24, kDefaultFont);
    r.I32(65, 4);
    r.F32(69, 45.0f);
    r.Byte(73, 90);
    r.I32(82, 3);
    r.I32(86, 5);
    r.F32(106, 100.0f);
    r.F32(110, 100.0f);
    // Six floats, 114 to 134, ending before 138.
    for (int off = 114; off <= 134; off += 4) r.F32(off, 5.0f);
    r.I16(140, 8);
    r.I32(142, 1);
    for (int off = 154; off <= 160; off += 2) r.I16(off, 1);
    ParamDefaultsStore(68, r);
}

void DefaultRecord69() {
    // The record is cleared first and the mode set afterwards, so the clearing can't undo anything
    // SetOutputMode does to it.
    ZeroRecord(69);
    SetOutputMode(1);
}

void DefaultRecord70() {
    RecordBytes r = NewRecord(70);
    r.I16(0, 16);
    r.F32(6, 20.0f);
    r.I16(10, 45);
    r.F32(12, 10.0f);
    r.I16(16, 2);
    r.Char(18, 'N');
    r.Char(19, 'N');
    TToolRecord t{};
    // The tool starts with the general defaults and the colour of layer 0; the assignments below
    // then replace single values. In the other order InitToolRecord could overwrite them.
    InitToolRecord(t, LayerColor(0));
    t.FEt = 0.1f;
    t.Off = 0.5f;
    t.FrS = 0.05f;
    t.FWi = 20.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 30000.0f;
    t.WSt = 1;
    // The whole tool structure is embedded from offset 20, directly after the two characters at 18
    // and 19. Record 70 must have room for 20 + sizeof(TToolRecord) bytes, and a change to that
    // structure changes this record as well as the tool table.
    r.Raw(20, &t, sizeof(t));
    ParamDefaultsStore(70, r);
}

void DefaultRecord71() {
    RecordBytes r = NewRecord(71);
    r.F32(1, 1.0f);
    r.Byte(5, 1);
    ParamDefaultsStore(71, r);
}

void DefaultRecord73() {
    std::string dir = CurrentDirWithSlash();
    // Takes off the closing backslash so that the next line can put exactly one between the
    // folders: "C:\" becomes "C:" and then "C:\" plus kSignFolderName plus "\". The string must
    // not be empty here, as pop_back needs a character to remove.
    dir.pop_back();
    DefaultPathRecord(73, dir + "\\" + kSignFolderName + "\\");
}

void DefaultRecord74() {
    // Pairs of byte offset and value for a sparse record. From 50 on the values form blocks that
    // start every 25 bytes, with floats 4 bytes apart, as at 300, 304, 308 and 312. Positions
    // missing from the list, such as 162 between 158 and 166, stay zero.
    struct Entry { int off; f32 v; };
    const Entry entries[] = {
        {16, 100.0f},  {33, 127.0f},  {50, 127.0f},   {54, -127.0f},  {58, -127.0f},
        {75, 127.0f},  {79, -127.0f}, {83, 127.0f},   {104, 127.0f},  {125, 127.0f},
        {129, 127.0f}, {133, -127.0f}, {150, 127.0f}, {154, 40.0f},   {158, -127.0f},
        {166, 40.0f},  {175, 127.0f}, {179, 112.0f},  {183, -127.0f}, {187, -20.0f},
        {200, 127.0f}, {204, 112.0f}, {208, -10.0f},  {212, -30.0f},  {225, 127.0f},
        {229, 90.0f},  {233, 50.0f},  {237, -40.0f},  {241, 20.0f},   {250, 127.0f},
        {254, 50.0f},  {258, 60.0f},  {262, -40.0f},  {266, 20.0f},   {275, 127.0f},
        {279, 40.0f},  {283, -30.0f}, {287, -20.0f},  {291, -100.0f}, {300, -127.0f},
        {304, 127.0f}, {308, 127.0f}, {312, -10.0f},  {325, -120.0f}, {329, 69.0f},
        {333, 71.0f},  {337, -30.0f},
    };
    RecordBytes r = NewRecord(74);
    for (const Entry& e : entries) r.F32(e.off, e.v);
    ParamDefaultsStore(74, r);
}

RecordBytes DentalJobDefaultBytes() {
    // Composes record 75 without storing it, so that DefaultRecord75 and DentalJobDefaults give
    // out the same bytes. The first 512 bytes stay zero.
    RecordBytes r = NewRecord(75);
    // The three texts have fields of 256 bytes at 512, 768 and 1024, up to the first float at
    // 1280. The path is built from the work directory at each call, so two calls can differ if
    // that directory has changed.
    r.Str(512, WorkDirPath() + "QDental\\MorvelNC.plt");
    r.Str(768, "");
    r.Str(1024, "");
    struct F { int off; f32 v; };
    const F floats[] = {
        {1280, 90.4f},  {1284, 72.4f},  {1288, 20.0f},  {1292, 0.8f},   {1298, 1.25f},
        {1302, 1.25f},  {1306, 1.25f},  {1312, 16.0f},  {1316, 20.0f},  {1328, 22.6f},
        {1332, 39.0f},  {1336, 53.5f},  {1340, 72.5f},  {1344, 83.0f},  {1348, 90.4f},
        {1352, 22.6f},  {1356, 25.0f},  {1360, 28.5f},  {1364, 38.5f},  {1368, 54.0f},
        {1372, 72.4f},  {1388, 0.05f},  {1392, 0.015f}, {1491, 0.5f},   {1495, 2.0f},
        {1504, 0.1f},   {1508, 0.2f},   {1512, 0.15f},  {1516, 140.0f}, {1524, 20.0f},
        {1528, 0.5f},   {1532, 45.0f},  {1546, 30.0f},  {1550, 99.0f},  {1556, 15.0f},
        {1560, 40.0f},  {1574, 18.0f},  {1586, 20.0f},  {1596, 18.0f},  {1604, 15.0f},
        {1608, 15.0f},  {1612, 0.1f},   {1624, 3.0f},   {1632, 0.2f},
    };
    for (const F& f : floats) r.F32(f.off, f.v);
    // Numbers of 2 bytes need a table of their own, as they lie between the floats: the float at
    // 1292 ends at 1296, where the first of these is. Put in the float table, it would take 4
    // bytes and reach into the float at 1298.
    struct S { int off; i16 v; };
    const S shorts[] = {
        {1296, 2}, {1310, -1}, {1500, 2}, {1520, 2}, {1540, 3}, {1542, 60}, {1544, 1},
        {1564, 2}, {1570, 1},  {1572, 2}, {1590, 6}, {1592, 2}, {1594, 2},  {1636, 1},
    };
    for (const S& s : shorts) r.I16(s.off, s.v);
    // Six numbers at 1376 to 1386 fill the space between the floats at 1372 and 1388.
    for (int k = 0; k < 6; ++k) r.I16(1376 + 2 * k, 1);
    r.I32(1620, 8);
    return r;
}

void DefaultRecord75() { ParamDefaultsStore(75, DentalJobDefaultBytes()); }

void DefaultRecord76() {
    RecordBytes r = NewRecord(76);
    r.I32(0, 16911);
    r.I16(4, 2);
    r.I16(6, 1);
    r.I16(8, 1);
    r.I32(10, 5000);
    r.F32(14, 30.0f);
    ParamDefaultsStore(76, r);
}

void DefaultRecord77() {
    RecordBytes r = NewRecord(77);
    r.Str(0, CurrentDirWithSlash());
    r.Byte(321, 50);
    r.I16(322, 2010);
    r.I16(324, 1);
    r.I16(326, 2);
    r.I16(328, 1);
    r.Str(330, "leer");
    ParamDefaultsStore(77, r);
}

void DefaultRecord78() {
    RecordBytes r = NewRecord(78);
    r.I16(2, 1);
    r.I16(4, 1);
    r.F32(6, 1.0f);
    ParamDefaultsStore(78, r);
}

void DefaultRecord79() {
    RecordBytes r = NewRecord(79);
    r.Char(2, 'J');
    r.Char(3, 'N');
    r.I16(4, 16);
    r.F32(6, 25.0f);
    r.I16(10, 2);
    r.F32(16, 45.0f);
    r.Char(20, 'J');
    r.I16(21, 1);
    r.F32(31, 8.0f);
    r.Byte(35, 1);
    r.F32(36, 2.0f);
    r.F32(40, 1.0f);
    r.I16(44, 1);
    r.F32(48, 1.0f);
    r.I16(52, 1);
    r.F32(54, 1.0f);
    r.F32(58, 1.0f);
    r.F32(62, 1.0f);
    r.I16(66, 6);
    // Seventeen equal floats: the last lies at 68 + 4 * 16 = 132 and ends at 136, the offset of
    // the next field.
    for (int k = 0; k < 17; ++k) r.F32(68 + 4 * k, 1.9f);
    r.F32(136, 3.0f);
    r.I16(140, 1);
    r.F32(142, 10.0f);
    r.F32(146, 10.0f);
    ParamDefaultsStore(79, r);
}

void DefaultRecord80() {
    RecordBytes r = NewRecord(80);
    for (int k = 0; k < 51; ++k) {
        // 51 equal entries of 75 bytes, 3825 in all. The float at +71 ends exactly at the entry's
        // end, so nothing can be added to an entry without a new stride.
        const int b = 75 * k;
        r.I16(b + 0, -1);
        r.I16(b + 2, -1);
        r.I16(b + 8, 1);
        r.I16(b + 10, 2);
        r.I16(b + 12, 1);
        r.F32(b + 14, 20.0f);
        r.I16(b + 18, 1);
        r.F32(b + 20, 20.0f);
        r.F32(b + 24, 20.0f);
        r.Char(b + 28, 'N');
        r.F32(b + 33, 1.0f);
        r.F32(b + 37, 30.0f);
        r.Char(b + 41, 'N');
        r.I16(b + 42, 2);
        r.I16(b + 44, 1);
        r.F32(b + 46, 100.0f);
        r.Char(b + 50, 'N');
        r.I16(b + 51, 1);
        r.F32(b + 53, 5.0f);
        r.Char(b + 57, 'N');
        r.Char(b + 58, 'N');
        r.F32(b + 59, 95.0f);
        r.F32(b + 63, 60.0f);
        r.F32(b + 67, 50.0f);
        r.F32(b + 71, 150.0f);
    }
    ParamDefaultsStore(80, r);
}

void DefaultRecord82() {
    RecordBytes r = NewRecord(82);
    r.I32(4, 16);
    r.F32(8, 1.0f);
    r.F32(12, 3.0f);
    r.I32(16, 5);
    r.I32(20, 2);
    r.I32(24, 2);
    r.I32(28, 1);
    r.I32(32, 1);
    ParamDefaultsStore(82, r);
}

void DefaultRecord83() {
    RecordBytes r = NewRecord(83);
    r.F32(0, 95.0f);
    r.F32(4, 45.0f);
    r.F32(8, 60.0f);
    r.F32(12, 150.0f);
    r.I16(16, 16);
    r.Str(18, "Layer16.TMP");
    ParamDefaultsStore(83, r);
}

}  // namespace

// Gives other modules a way to reset record 8 alone, with the same values as a full reset.
void DefaultScanSettings() { DefaultRecord8(); }

// Resets record 80, with all its 51 entries, and leaves the other records as they are.
void DefaultLayerCamSettings() { DefaultRecord80(); }

// Writes the defaults of one text line to memory owned by the caller, who must provide at least
// kTextLineSize bytes. The parameter store is not touched, so this also suits lines kept
// elsewhere. The full length is copied, so old contents are replaced even where no value is set
// below.
void InitTextParams(u8* line) {
    RecordBytes r(kTextLineSize);
    r.Str(8, kDefaultFont);
    r.Char(21, 'K');
    r.F32(22, 10.0f);
    r.Char(26, 'V');
    r.F32(27, 1.0f);
    r.F32(31, 1.0f);
    r.F32(35, 0.0f);
    r.F32(39, 2.5f);
    r.Char(43, 'Z');
    r.F32(44, 0.0f);
    r.F32(48, 0.0f);
    r.Char(52, 'P');
    r.F32(53, 15.0f);
    std::memcpy(line, r.Data(), kTextLineSize);
}

void ResetTextParams() {
    // InitTextParams overwrites the buffer completely, so it needs no clearing before. Record 38
    // holds one such line.
    u8 line[kTextLineSize];
    InitTextParams(line);
    WriteParamRecord(38, line, kTextLineSize);
}

void ClearHelpLines() {
    // Both records get the same 110 floats, 440 bytes from offset 0. The value -10000 lies far
    // outside the default layout of 0 to 100, whereas the zeros of a plain cleared record would
    // fall on its edge. That is why ZeroRecord is not used here.
    for (TParamRecord n : {1, 44}) {
        RecordBytes r = NewRecord(n);
        for (int k = 0; k < 110; ++k) r.F32(4 * k, -10000.0f);
        ParamDefaultsStore(n, r);
    }
}

// Here zeros are the cleared state, unlike the -10000 in ClearHelpLines.
void ClearCrossingMarks() { ZeroRecord(37); }

std::vector<u8> DentalJobDefaults() {
    // The bytes are copied into a vector that belongs to the caller; the stored record 75 stays as
    // it is.
    const RecordBytes r = DentalJobDefaultBytes();
    return std::vector<u8>(r.Data(), r.Data() + r.Size());
}

void DefaultAllParams() {
    // Without a parameter block nothing at all is changed, not even the layout globals below. The
    // check also protects DefaultToolTable, which writes through this pointer itself.
    if (!ParamBlock) return;
    // Must come before the records: 5, 24 and 33 read these limits, and run earlier they would
    // keep values of the previous work area. The reset discards that area and sets the upper
    // limits to 100 by 100.
    LayoutLimits = TExtent2D{};
    LayoutLimits.max.x = 100.0f;
    LayoutLimits.max.y = 100.0f;
    // Takes the size from LayoutOptions itself, which works while it is declared as an array; for
    // a pointer, sizeof would clear just the first few bytes.
    std::memset(LayoutOptions, 0, sizeof(LayoutOptions));

    // Record -1 has no content of its own: zero.
    ZeroRecord(-1);
    // The calls below cover each record from 0 to 83 once, some in groups: DefaultPaths does
    // thirteen path records, ClearHelpLines 1 and 44, ResetTextParams 38. A new record needs its
    // own call here, with ZeroRecord if it has no values, or a reset would leave its old contents.
    DefaultRecord0();
    DefaultSerialDeviceParams();
    DefaultRecord3();
    DefaultRecord4();
    DefaultRecord5();
    DefaultRecord6();
    DefaultRecord7();
    DefaultRecord8();
    DefaultPaths();
    DefaultDinIsoParams();
    DefaultToolTable();
    DefaultRecord16();
    ClearHelpLines();
    DefaultRecord17();
    DefaultRecord18();
    DefaultRecord19();
    ResetTextParams();
    DefaultRecord21();
    DefaultMachineSetupParams();
    DefaultRecord23();
    DefaultRecord24();
    DefaultRecord25();
    DefaultRasterPhotoParams();
    DefaultRecord29();
    DefaultRecord30();
    DefaultRecord31();
    DefaultRecord32();
    DefaultRecord33();
    DefaultRecord34();
    DefaultRecord35();
    DefaultRecord36();
    ClearCrossingMarks();
    ZeroRecord(40);
    ZeroRecord(41);
    DefaultRecord42();
    DefaultRecord43();
    DefaultRecord45();
    ZeroRecord(46);
    DefaultRecord28();
    DefaultRecord47();
    DefaultRecord48();
    DefaultSmallRecords52To55();
    ZeroRecord(56);
    DefaultRecord57();
    DefaultRecord58();
    DefaultRecord59();
    DefaultRecord60();
    DefaultRecords62To63();
    ZeroRecord(64);
    DefaultRecord65();
    DefaultRecord66();
    DefaultRecord68();
    DefaultRecord69();
    DefaultRecord70();
    DefaultRecord71();
    ZeroRecord(72);
    DefaultRecord73();
    DefaultRecord74();
    DefaultRecord75();
    DefaultRecord76();
    DefaultRecord77();
    DefaultRecord78();
    DefaultRecord79();
    DefaultRecord80();
    ZeroRecord(81);
    DefaultRecord82();
    DefaultRecord83();
}

}  // namespace quor
