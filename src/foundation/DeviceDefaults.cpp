/*
 * Builds three parameter records with their default values and hands each one to the parameter
 * store. Every DefaultXxxParams function follows the same path: it allocates a RecordBytes buffer
 * of the record's size, sets fields by absolute byte offset, and passes the full buffer to Store,
 * which writes it under the record number. The dialect names and the exception table feed record
 * 14 and are indexed by the same dialect number. The offsets are the stored layout itself, so
 * moving one changes what a reader of the record finds there.
 */
#include "foundation/DeviceDefaults.h"

#include <iterator>
#include <string>

#include "foundation/ParamPaths.h"
#include "foundation/ParamStore.h"
#include "foundation/RecordBytes.h"

namespace quor {

namespace {

// Windows-1252 bytes; the escapes are split off where a hex digit follows.
constexpr const char* kDialectNames[kDialectCount] = {
    "DIN / ISO", "HEIDENHAIN DIN/ISO", "K\xD6" "RNER", "EBERLE", "BOSTOMATIC",
    "Kuhlmann FDIN", "DECKEL Dialog11", "ANDRONIC", "HEIDENHAIN Cont12", "isel-Zwischenformat",
    "DIGMA-PC", "MAHO-PHILIPS 432", "ALLEN BRADLEY", "MOVTEC", "HECKERT",
    "BENCHMAN 4000", "M\xE9" "canum\xE9" "ric", "WABECO", "Proteo FAGOR 8050M", "DIGMA PC HSM4",
    "Eckelmann (ME)", "VENTURE", "HEIDENHAIN Dialog", "Walter-Seibu", "FANUC O-MD",
    "MultiCam", "MaxNC", "ROTEX / Mitsubishi", "Mazak Bearbeitungsz.", "K\xD6" "BLER CNC bis 1990",
    "FIDIA no TOOL", "Cobalm IDEA Plus", "Mazak Drehm.Mark 1-3", "FIDIA", "Siemens 8M",
    "Siemens 8M Unterprog.", "Siemens 840D-TARM", "BES-Grav", "FANUC O-MA Drahterod.",
    "Eckelmann MAchsen(ME)",
    "R\xF6" "ders RMS6 Gravur", "AutoGrav", "FANUC / HITACHI SEIKI", "FADAL VMC4020HT",
    "KUKA Roboter", "FlexiCAM", "MICROGRAV V4", "HEIDENH.DIALOG TNC407", "KOSY - MAX Computer",
    "BOSCH CC220",
    "CHARLYROBOT GPilote", "Siemens 810", "SELCA ISPER", "MAHO MH600", "HEID.Dial. HermleC800",
    "Eckelmann-NCMind", "isel-Knotenpkt.MM2000", "MACH 2/3/4 Mitsubishi", "WinPC-NC / PC-NC",
    "Eckelmann DUVO",
    "Mazak M2 UP", "Kitamura Mycenter-5x", "FAGOR LNC500 Ve.Oltra", "Andronic/8V Mikromat",
    "Siemens 840D-Unterpr.", "MACH 8 - Mitsubishi", "Eckelmann FLEXICAM C.", "Philips 3000",
    "Heidenh.Dial. iTNC530", "Heidenh.Dial. TNC426",
    "Heidenh.Dial. TNC150", "Heidenh.Dial. TNC155", "Siemens 840D-Standard",
    "Heid.Dia.T426 Auto.WW", "Spinner PD Umfang840D", "Spinner PD Stirn 840D", "BEAMICON",
    "ANDRONIC KM2060", "K\xD6" "RNER (Bohrzyklen)", "S&H CNC",
    "Xenetech Grav", "Multicam G41/42", "Step Four", "Portatec-S840D", "OKUMA OSP-U100M",
    "ME HAAS", "Mach3", "DECKEL FP3NC", "Portatec Eckelmann EC", "Mazak Mazatrol U-Prog",
    "FANUC Ser.31i Mod.A5", "Eckelm.DUVO ECCPU 502", "PNC1 / Sicom 3000",
    "HEIDENHAIN TNC320 o.Z", "PowerCut", "VicCam", "AXYZ", "Maho MH600-432",
    "DECKEL Dialog4 (86)", "Heidenh.iTNC530-DMU50",
    "WinPC-NC Drehmaschine", "Eckelm.ExC66 Nutzentr", "SpinnerPD UmfFanuc18i",
    "SpinnerPD StiFanuc18i", "Parvex", "Heidenh.Dial.TNC426_1", "isel-Zwi-Spec.COOLANT",
    "WinPC-NC Spec.Snnnn=Z", "Eckelm. MAchsen(Duvo)", "Eckelm. 3Achsen(Duvo)",
    "cncGraF (Halvern)", "Mach3 Spec.Snnnn=Z", "cncGraF / EAS Spez.", "Cyborg",
    "Heidenh.Dialog TNC415", "KinetiC-NC", "Haas VF-2YT", "KinetiC-NC Spec.Snnnn",
    "BZT Ethernet Box", "FANUC ARIX",
    "ANDRONIC KM3060", "KinetiC-NC Dosieren", "KinetiC-NC Plasma", "WEIHONG NK105",
    "Hurco-Fanuc", "Eding CNC", "Syntec 22MA-E",
};

// Option blocks that differ from (1, 1, 2) in their first three bytes.
struct DialectException {
    // Index of the option block this row applies to; for 0 to 126 it is also the index into
    // kDialectNames.
    int dialect;
    // Values for bytes 0 to 3 of the option block, in this order. A dialect without a row gets 1,
    // 1, 2 and 0.
    u8 a, b, c, noRotary;
};
// Rows are found by a linear search on the dialect number, so their order is free, but each number
// should appear once. Row 127 has no name in kDialectNames; it belongs to the additional option
// block written after the named dialects. Inserting a name in the middle of the name table shifts
// the meaning of the numbers here.
constexpr DialectException kDialectExceptions[] = {
    {0, 3, 1, 2, 0},   {2, 3, 1, 2, 0},   {3, 3, 1, 2, 0},   {4, 3, 1, 2, 0},
    {5, 2, 1, 2, 0},   {8, 3, 3, 2, 0},   {9, 3, 1, 2, 0},   {14, 3, 1, 2, 0},
    {17, 3, 1, 2, 0},  {39, 1, 4, 3, 1},  {40, 3, 1, 2, 0},  {44, 3, 1, 2, 0},
    {48, 3, 1, 2, 0},  {49, 3, 1, 2, 0},  {50, 3, 1, 2, 0},  {51, 3, 1, 2, 0},
    {52, 3, 1, 2, 0},  {56, 3, 1, 2, 0},  {60, 3, 1, 4, 0},  {78, 3, 1, 2, 0},
    {79, 3, 1, 2, 0},  {80, 3, 1, 2, 0},  {87, 3, 1, 2, 0},  {98, 3, 1, 2, 0},
    {106, 3, 1, 2, 0}, {108, 1, 4, 3, 1}, {109, 1, 4, 3, 0}, {127, 3, 1, 2, 0},
};

// Writes the complete buffer, so fields that a default function does not set are part of the
// stored record as well.
void Store(TParamRecord n, const RecordBytes& r) { WriteParamRecord(n, r.Data(), r.Size()); }

}  // namespace

// The view points into the static name table and stays valid for the whole run. The range check
// keeps a dialect number read from elsewhere from indexing past the table.
std::string_view DefaultDialectName(int d) {
    if (d < 0 || d >= kDialectCount) return {};
    return kDialectNames[d];
}

void DefaultSerialDeviceParams() {
    // The highest offset set below is 845, so record 2 has to be at least 846 bytes long.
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
    // Offsets here are relative to the pen entry, not to the record: the value at 4 ends up at 198
    // in the first entry.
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
    // 233 is 194 + 39, the end of the first entry. The last copy (k = 14) starts at 233 + 546 =
    // 779 and ends before 818, clear of the next field at 827.
    for (int k = 0; k <= 14; ++k) r.Raw(233 + 39 * k, e.Data(), 39);
    r.F32(827, 15.0f);
    r.F32(840, 15.0f);
    r.Char(844, 'N');
    r.Char(845, 'N');
    Store(2, r);
}

void DefaultDinIsoParams() {
    // The buffer must reach offset 8548, the end of the last option block (5220 + 128 * 26).
    RecordBytes r(kDinIsoRecordSize);
    r.F32(20, 10.0f);
    r.F32(24, 10.0f);
    r.F32(28, 1.0f);
    r.Byte(36, 1);
    r.I16(39, 10);
    r.I16(41, 4);
    r.I32(43, 999999);
    // The path is composed when the defaults are built, so the program directory has to be known
    // before this function runs.
    r.Str(304, ProgramDirPath() + "Default.TAP");
    r.Str(560, kIselEditorPath);
    // The first five offsets are 256 bytes apart; the sixth is not, because the small fields from
    // 2096 to 2109 lie in between.
    for (int off : {816, 1072, 1328, 1584, 1840, 2110}) r.Str(off, DrivePrefix());
    r.I16(2096, 16);
    r.I16(2100, 1);
    r.Byte(2102, 1);
    r.Byte(2103, 2);
    r.I16(2106, 1);
    r.Byte(2108, 1);
    r.Byte(2109, 1);
    r.Str(2366, "TXT");
    r.Str(2370, "G90 G40 G17");
    r.Str(2387, "%");
    // Fills slots 0 to 126, the last one at 2404 + 22 * 126 = 5176. The 128th slot, just before
    // the option blocks at 5220, gets no name here.
    for (int d = 0; d < kDialectCount; ++d) {
        std::string name(kDialectNames[d]);
        // Pads with blanks to 21 bytes: the 6-byte KÖRNER gets 15 of them. A longer name would be
        // cut, so new names must fit. Bytes equal characters here because the table is
        // Windows-1252.
        name.resize(kDialectNameLength, ' ');
        r.Str(kDialectNamesOffset + 22 * d, name);
    }
    // Runs one step further than the name loop, giving 128 blocks; the last one, d = 127, starts
    // at 5220 + 26 * 127 = 8522.
    for (int d = 0; d <= kDialectCount; ++d) {
        const int b = kDialectOptionsOffset + kDialectOptionsSize * d;
        u8 a = 1, bb = 1, c = 2, noRotary = 0;
        for (const DialectException& x : kDialectExceptions)
            if (x.dialect == d) {
                // Replaces all four leading values together. For dialect 60 the block at 5220 + 26
                // * 60 = 6780 starts with 3, 1, 4, 0. The search goes on after a match, so a later
                // row for the same dialect would win.
                a = x.a;
                bb = x.b;
                c = x.c;
                noRotary = x.noRotary;
            }
        r.Byte(b + 0, a);
        r.Byte(b + 1, bb);
        r.Byte(b + 2, c);
        r.Byte(b + 3, noRotary);
        r.Byte(b + 4, 1);
        // From here to b + 25 the block is the same for every dialect. The four floats take b + 5
        // to b + 20, and b + 25 is the last byte of the 26.
        r.F32(b + 5, 1.0f);
        r.F32(b + 9, 1.0f);
        r.F32(b + 13, 1.0f);
        r.F32(b + 17, 0.0f);
        r.Byte(b + 21, 0);
        r.Byte(b + 22, 0);
        r.Byte(b + 23, 1);
        r.Byte(b + 24, 2);
        r.Byte(b + 25, 2);
    }
    Store(14, r);
}

void DefaultMachineSetupParams() {
    // The highest offset set below is 4074, so the record needs at least 4075 bytes.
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
    // Four consecutive floats at 319, 323, 327 and 331, ending right before the character at 335.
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
    // Four 16-bit values at 427, 429, 431 and 433.
    for (int off = 427; off <= 433; off += 2) r.I16(off, 1);
    // Tool-changer stations: 99 entries of 24 bytes.
    for (int k = 0; k < 99; ++k) r.F32(439 + 24 * k + 20, 1.0f);
    // Directly follows the stations: 439 + 99 * 24 = 2815.
    r.Char(2815, 'K');
    r.Char(2816, 'R');
    r.F32(2833, 1.0f);
    r.F32(2849, 90.0f);
    r.Byte(2853, 1);
    for (int k = 0; k < 20; ++k) {
        // Twenty entries of 52 bytes fill 2854 to 3893, so the field at 3894 comes straight after
        // them. A different entry size or count would run into it.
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
    Store(22, r);
}

}  // namespace quor
