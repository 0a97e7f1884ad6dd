/*
 * Holds the tables and rules that turn the packed setup image into dialog fields and back.
 * SetupFieldMask picks the fields a machine type shows, SetupFieldDefs supplies their offset,
 * storage and range, and SetupFieldValue and StoreSetupFieldValue convert between the stored bytes
 * and the shown number, using the factor from SetupLengthFactor. Choosing a type, giving up the
 * tool places and forcing the line settings change the setup passed in. Nothing here writes the
 * parameter store, so the caller saves the result. Field numbers count from 1 and tie masks and
 * tables together.
 */
#include "machine/MachineSetupValues.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "foundation/files/MessageTexts.h"

namespace quor {

// The order is the menu order: ApplyMachineTypeChoice takes the 1-based position, so entry 3 is
// the vhf row. Moving a row changes what a menu number selects.
const std::array<TMachineTypeEntry, 7> kMachineTypeEntries = {{
    {"MIMAKI", "FilterMimaki", kMachineMimaki},
    {"TARM ZRK", "TARMICON", kMachineZrk},
    {"vhf cnc750", "LOGO_VHF", kMachineVhf},
    {"Gravograph", "GravographIco", kMachineGravograph},
    {"Roland 2D", "ExportFr", kMachineRoland2D},
    {"Roland 3D", "ExportFr", kMachineRoland3D},
    // Controllers that read NC program files.
    {"DIN/ISO", "ExportFr", kMachineDinIso},
}};

namespace {

// Gives machine axes 1 to 3 the drawing axes X, Y, Z and the fourth axis A. The caller passes the
// Y letter because lower case negates: 'y' mirrors that axis, as the vhf defaults need.
void MsvSetLetters(TMachineSetup& s, char y) {
    s.AxisAssign[0] = 'X';
    s.AxisAssign[1] = y;
    s.AxisAssign[2] = 'Z';
    s.FourthAxisLetter = 'A';
}

// With withA false the fourth axis keeps its stored resolution, as for Roland 2D.
void MsvSetSteps(TMachineSetup& s, f32 step, bool withA) {
    for (int k = 0; k < 3; ++k) s.MmPerStep[k] = step;
    if (withA) s.MmPerStep[3] = step;
}

// Copies bytes instead of casting the pointer, because the packed record puts floats at unaligned
// offsets such as 319. T must match the field's stored type, and offset plus size must stay within
// the 4075 bytes.
template <typename T>
T MsvRead(const TMachineSetup& s, i16 offset) {
    T v{};
    std::memcpy(&v, reinterpret_cast<const u8*>(&s) + offset, sizeof(T));
    return v;
}

template <typename T>
void MsvWrite(TMachineSetup& s, i16 offset, T v) {
    std::memcpy(reinterpret_cast<u8*>(&s) + offset, &v, sizeof(T));
}

// Zero, negative, infinite and NaN values all fail; callers need this before a value serves as a
// divisor or a step size.
bool MsvFinitePositive(f32 v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

// Overwrites just the fields named for the type; the rest keep what the previous machine left.
// Types that reach the default branch, DIN/ISO among them, change nothing.
void ApplyMachineTypeDefaults(TMachineSetup& s, u8 type) {
    switch (type) {
    case kMachineVhf:
        MsvSetSteps(s, 0.001f, true);
        MsvSetLetters(s, 'y');
        s.Com.Baud = 19200;
        break;
    case kMachineGravograph:
        s.RapidSpeedText = 3.6f;
        s.SpindleMaxRpm = 60000.0f;
        s.SpindleMinRpm = 5000.0f;
        MsvSetSteps(s, 0.01f, true);
        MsvSetLetters(s, 'Y');
        s.Com.Baud = 19200;
        break;
    case kMachineRoland3D:
        s.RapidSpeedText = 6.0f;
        s.SpindleMaxRpm = 30000.0f;
        s.SpindleMinRpm = 8000.0f;
        s.Travel[0] = 407.0f;
        s.Travel[1] = 305.0f;
        s.Travel[2] = 42.5f;
        MsvSetSteps(s, 0.01f, true);
        s.Option344 = 'J';
        MsvSetLetters(s, 'Y');
        s.Com.Baud = 19200;
        break;
    case kMachineRoland2D:
        s.RapidSpeedText = 3.0f;
        s.SpindleMaxRpm = 15000.0f;
        s.SpindleMinRpm = 4000.0f;
        s.Travel[0] = 305.0f;
        s.Travel[1] = 205.0f;
        MsvSetSteps(s, 0.01f, false);
        s.Option344 = 'J';
        MsvSetLetters(s, 'Y');
        s.Com.Baud = 9600;
        break;
    case kMachineMimaki:
    case kMachineZrk: MsvSetLetters(s, 'Y'); break;
    default: break;
    }
}

// Takes the 1-based menu entry and the type active before the choice. An entry of 0 or past the
// table returns before the setup is touched.
TMachineTypeChange ApplyMachineTypeChoice(TMachineSetup& s, i16 entry, u8 activeType) {
    TMachineTypeChange r;
    if (entry <= 0 || entry > i16(kMachineTypeEntries.size())) return r;
    const u8 type = kMachineTypeEntries[std::size_t(entry - 1)].type;
    s.MachineType = type;
    // This block stands before the comparison with the active type, so choosing vhf again still
    // restores 19200 baud and reports vhfChosen, although the other defaults are then left alone.
    if (type == kMachineVhf) {
        if (activeType == kMachineVhf || activeType == kMachineGravograph || activeType == kMachineRoland3D ||
            activeType == kMachineRoland2D) {
            for (TToolStation& st : s.Stations) st.X = 1.0f;
        }
        s.Com.Baud = 19200;
        r.vhfChosen = true;
    }
    // Choosing the same type again must not reset values the user has adjusted, so the defaults
    // are applied on a real change alone.
    if (type == activeType) return r;
    ApplyMachineTypeDefaults(s, type);
    // Coming from no machine or from DIN/ISO, the probe height starts at 1 mm and the first
    // clamping entry's workpiece surface at the top, 0.
    if (activeType == kMachineNone || activeType == kMachineDinIso) {
        s.ProbeHeight = 1.0f;
        s.ClampingEntries[0].Z = 0.0f;
    }
    r.changed = true;
    return r;
}

namespace {

// Field n becomes bit n - 1: {1, 2, 4} gives 1 + 2 + 8 = 0x0B. The numbers must lie in 1..16 to
// fit the word.
constexpr u16 MsvMask(std::initializer_list<int> fields) {
    u16 m = 0;
    for (int f : fields) m = u16(m | (1u << (f - 1)));
    return m;
}

}  // namespace

// Bit n - 1 stands for row n of the dialog's table in SetupFieldDefs, so inserting a row there
// means renumbering the lists here. The case numbers are TMachineType values. Full masks match the
// table lengths, such as 0x7FFF for the 15 general rows. A type above 10 gets no fields in most
// dialogs, but every field in the tool probe and job repeat ones.
u16 SetupFieldMask(TSetupDialog dialog, u8 type) {
    switch (dialog) {
    case TSetupDialog::General:
        switch (type) {
        case 0: return MsvMask({1, 2, 3, 11, 12, 13, 14});
        case 1:
        case 3: return MsvMask({3, 11, 12});
        case 2: return MsvMask({1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14});
        case 4: return MsvMask({3, 6, 7, 11, 12, 14, 15});
        case 5: return MsvMask({2, 3, 6, 7, 8, 11, 12, 14});
        case 8:
        case 9: return MsvMask({3, 6, 7, 11, 12, 15});
        case 10: return MsvMask({3, 6, 7});
        case 6:
        case 7: return 0x7FFF;
        default: return 0;
        }
    case TSetupDialog::Axes:
        switch (type) {
        case 0: case 2: case 4: case 5: case 8: case 9: return MsvMask({1, 2, 3, 5, 6, 7, 9});
        case 1:
        case 3: return MsvMask({1, 2, 3, 9});
        case 10: return MsvMask({1, 2, 5, 6, 9});
        case 6:
        case 7: return 0x01FF;
        default: return 0;
        }
    case TSetupDialog::Park:
        switch (type) {
        case 0: case 4: case 5: case 8: case 9: case 10: return MsvMask({1, 2, 3});
        case 1: case 2: case 3: return MsvMask({1, 2, 3, 4});
        case 6:
        case 7: return 0x003F;
        default: return 0;
        }
    case TSetupDialog::AxisAssign:
        switch (type) {
        case 0:
        case 10: return 0x3;
        case 1: case 2: case 3: case 4: case 5: case 8: case 9: return 0x7;
        case 6:
        case 7: return 0xF;
        default: return 0;
        }
    case TSetupDialog::ToolProbe:
        switch (type) {
        case 0: return MsvMask({1, 3, 6, 7, 8, 9, 10, 11});
        case 1:
        case 3: return 0;
        case 2: return MsvMask({1, 2, 3, 6, 7, 8, 9, 10, 11});
        case 5: return MsvMask({1, 3, 4, 6, 7, 8, 9, 10, 11});
        default: return 0x07FF;
        }
    case TSetupDialog::JobRepeat:
        // Field 8 only where the driver knows it; an unknown type shows all.
        return (type == 6 || type == 7 || type == 8 || type > 10) ? 0x01FF : u16(0x01FF & ~(1u << 7));
    // Leaves out row 3, the char at 3915, for every type.
    case TSetupDialog::Display: return MsvMask({1, 2, 4});
    case TSetupDialog::Further:
        switch (type) {
        case 0: return MsvMask({3, 6, 7});
        case 1: return MsvMask({1, 2, 3, 6});
        case 2: return MsvMask({1, 2, 3, 4, 5, 6, 7, 13});
        case 3: return MsvMask({2, 6});
        case 4: return MsvMask({1, 2, 3, 6, 7, 11});
        case 5: return MsvMask({1, 2, 3, 4, 5, 6, 7});
        case 8: case 9: case 10: return MsvMask({3, 6, 7, 11});
        case 6:
        case 7: return 0x1FFF;
        default: return 0;
        }
    }
    return 0;
}

// Returns the field numbers in ascending order, which is also the order on screen: 0x0B gives 1,
// 2, 4.
std::vector<int> ShownSetupFields(u16 mask) {
    std::vector<int> out;
    for (int i = 0; i < 16; ++i)
        if (mask & (1u << i)) out.push_back(i + 1);
    return out;
}

// Translates a place on screen into a field number. With mask 0x0B the third shown field is number
// 4; a position outside the list gives 0, which is no field number.
int SetupFieldAtPosition(u16 mask, int shownPosition) {
    const std::vector<int> shown = ShownSetupFields(mask);
    if (shownPosition < 1 || shownPosition > int(shown.size())) return 0;
    return shown[std::size_t(shownPosition - 1)];
}

// A row's last four values are the scaling flag, the byte offset in the record and the storage:
// 'b' one byte, 'h' a 16-bit integer, 'c' a yes/no letter, 'f' a float, 'n' nothing stored. The
// two numbers before them are the minimum and maximum. Offset and storage must agree with
// TMachineSetup, since the bytes are accessed without a type check. The tables are static, so the
// returned reference stays valid.
const std::vector<TSetupFieldDef>& SetupFieldDefs(TSetupDialog dialog) {
    static const std::vector<TSetupFieldDef> general = {
        {857, 'I', 8, 0, 0, 100, false, 269, 'h'},
        {858, 'S', 8, 3, 0.1f, 999.999f, true, 271, 'f'},
        {859, 'S', 8, 3, 0.1f, 999.999f, true, 275, 'f'},
        {860, 'I', 8, 0, 1, 99, false, 279, 'h'},
        {861, 'I', 8, 0, 200, 32767, false, 281, 'h'},
        {862, 'S', 8, 0, 100, 999999, false, 283, 'f'},
        {863, 'S', 8, 0, 0, 999999, false, 287, 'f'},
        {2595, 'B', 1, 0, 0, 1, false, 298, 'c'},
        {864, 'B', 1, 0, 0, 1, false, 291, 'c'},
        {865, 'B', 1, 0, 0, 1, false, 292, 'c'},
        {866, 'B', 1, 0, 0, 1, false, 293, 'c'},
        {867, 'S', 8, 3, 0.001f, 99.999f, true, 294, 'f'},
        {2043, 'I', 8, 0, 100, 2000, false, 3, 'h'},
        {1994, 'I', 8, 0, 0, 100, false, 2, 'b'},
        {3004, 'S', 8, 3, 0.001f, 0.5f, false, 299, 'f'},
    };
    // Travel and resolution of X, Y and Z are lengths and follow the length factor; the fourth
    // axis, rows 4 and 8, is not scaled.
    static const std::vector<TSetupFieldDef> axes = {
        {869, 'S', 8, 3, 10, 9999.999f, true, 303, 'f'},
        {870, 'S', 8, 3, 10, 9999.999f, true, 307, 'f'},
        {871, 'S', 8, 3, 10, 9999.999f, true, 311, 'f'},
        {872, 'S', 8, 3, 10, 9999.999f, false, 315, 'f'},
        {873, 'S', 8, 6, 0.000001f, 0.999f, true, 319, 'f'},
        {874, 'S', 8, 6, 0.000001f, 0.999f, true, 323, 'f'},
        {875, 'S', 8, 6, 0.000001f, 0.999f, true, 327, 'f'},
        {876, 'S', 8, 6, 0.001f, 999.999f, false, 331, 'f'},
        {2524, 'B', 1, 0, 0, 1, false, 335, 'c'},
    };
    // Row 5 is the fourth axis' park position in degrees and therefore stays unscaled among the
    // lengths.
    static const std::vector<TSetupFieldDef> park = {
        {878, 'B', 1, 0, 0, 1, false, 344, 'c'},
        {879, 'S', 8, 3, 0, 9999.999f, true, 345, 'f'},
        {880, 'S', 8, 3, 0, 9999.999f, true, 349, 'f'},
        {881, 'S', 8, 3, 0, 9999.999f, true, 353, 'f'},
        {882, 'S', 8, 3, 0, 360.999f, false, 357, 'f'},
        {883, 'S', 8, 3, 0, 999.999f, true, 361, 'f'},
    };
    // These rows hold axis letters, not yes/no values, although their storage is 'c'. They have to
    // go through AxisTextOfLetter and ParseAxisText; StoreSetupFieldValue would replace the letter
    // with 'J' or 'N'.
    static const std::vector<TSetupFieldDef> axisAssign = {
        {722, 'T', 2, 0, 0, 0, false, 365, 'c'},
        {723, 'T', 2, 0, 0, 0, false, 366, 'c'},
        {724, 'T', 2, 0, 0, 0, false, 367, 'c'},
        {885, 'T', 2, 0, 0, 0, false, 368, 'c'},
    };
    static const std::vector<TSetupFieldDef> toolProbe = {
        {933, 'A', 8, 0, 1, 3, false, 395, 'b'},
        {3177, 'B', 1, 0, 0, 1, false, 396, 'c'},
        {934, 'I', 2, 0, 1, 99, false, 429, 'h'},
        {935, 'S', 8, 3, 0, 9999.999f, true, 397, 'f'},
        {936, 'S', 8, 3, 0, 999.999f, true, 401, 'f'},
        {937, 'S', 8, 3, 0, 99.999f, true, 405, 'f'},
        {832, 'B', 1, 0, 0, 1, false, 409, 'c'},
        {938, 'S', 8, 3, 0, 9999.999f, true, 410, 'f'},
        {939, 'S', 8, 3, 0, 9999.999f, true, 414, 'f'},
        {940, 'S', 8, 3, 0, 9999.999f, true, 418, 'f'},
        {941, 'S', 8, 3, 0, 999.999f, true, 422, 'f'},
    };
    static const std::vector<TSetupFieldDef> jobRepeat = {
        {904, 'B', 1, 0, 0, 1, false, 3894, 'c'},
        {905, 'S', 8, 3, 0, 9999.999f, true, 3895, 'f'},
        {906, 'S', 8, 3, 0, 9999.999f, true, 3899, 'f'},
        {907, 'I', 3, 0, 1, 100, false, 3903, 'h'},
        {908, 'I', 3, 0, 1, 100, false, 3905, 'h'},
        {909, 'I', 1, 0, 0, 3, false, 3907, 'b'},
        {910, 'I', 3, 0, 0, 199, false, 3908, 'h'},
        {911, 'B', 1, 0, 0, 1, false, 3910, 'c'},
        {912, 'I', 3, 0, 0, 999, false, 3911, 'h'},
    };
    // The last row has no place in the record. Its storage 'n' keeps offset 0, the machine type
    // byte, from being read or overwritten.
    static const std::vector<TSetupFieldDef> display = {
        {916, 'B', 1, 0, 0, 1, false, 3913, 'c'},
        {917, 'B', 1, 0, 0, 1, false, 3914, 'c'},
        {918, 'B', 1, 0, 0, 1, false, 3915, 'c'},
        {919, 'B', 1, 0, 0, 1, false, 0, 'n'},
    };
    // Row 13, the second spindle offset, may be negative because the spindle can lie on either
    // side.
    static const std::vector<TSetupFieldDef> further = {
        {921, 'B', 1, 0, 0, 1, false, 3925, 'c'},
        {922, 'B', 1, 0, 0, 1, false, 3926, 'c'},
        {923, 'B', 1, 0, 0, 1, false, 3927, 'c'},
        {972, 'S', 8, 3, 0, 20, false, 3928, 'f'},
        {2301, 'S', 8, 0, 500, 4000, false, 3942, 'f'},
        {924, 'B', 1, 0, 0, 1, false, 3932, 'c'},
        {925, 'B', 1, 0, 0, 1, false, 3933, 'c'},
        {926, 'B', 1, 0, 0, 1, false, 3934, 'c'},
        {927, 'B', 1, 0, 0, 1, false, 3935, 'c'},
        {928, 'S', 8, 3, 0, 99.999f, true, 3936, 'f'},
        {3025, 'B', 1, 0, 0, 1, false, 3940, 'c'},
        {930, 'B', 1, 0, 0, 1, false, 3941, 'c'},
        {2324, 'S', 8, 3, -1000, 1000, true, 3946, 'f'},
    };
    // AxisAssign leaves the switch and gets its table from the return below, so the function has a
    // result on every path.
    switch (dialog) {
    case TSetupDialog::General: return general;
    case TSetupDialog::Axes: return axes;
    case TSetupDialog::Park: return park;
    case TSetupDialog::ToolProbe: return toolProbe;
    case TSetupDialog::JobRepeat: return jobRepeat;
    case TSetupDialog::Display: return display;
    case TSetupDialog::Further: return further;
    case TSetupDialog::AxisAssign: break;
    }
    return axisAssign;
}

// Gives 1.0 for a factor that is not finite and positive, so SetupFieldValue can divide by the
// result. The stored factor is not corrected; replaced, which may be null, tells the caller that
// it was unusable.
f32 SetupLengthFactor(const TMachineSetup& s, bool* replaced) {
    const bool usable = MsvFinitePositive(s.SetupValue5);
    if (replaced) *replaced = !usable;
    return usable ? s.SetupValue5 : 1.0f;
}

// A scaled float is shown divided by the factor: 50.8 stored with factor 25.4 appears as 2.
// Integers and letters ignore the factor.
f32 SetupFieldValue(const TMachineSetup& s, const TSetupFieldDef& def, f32 factor) {
    switch (def.storage) {
    case 'n': return 0.0f;
    case 'b': return f32(MsvRead<u8>(s, def.offset));
    case 'h': return f32(MsvRead<i16>(s, def.offset));
    case 'c': {
        const char c = MsvRead<char>(s, def.offset);
        // Accepts three letters as yes, while StoreSetupFieldValue writes 'J', so a stored 'O' or
        // 'Y' becomes 'J' once the field is written back.
        return (c == 'J' || c == 'O' || c == 'Y') ? 1.0f : 0.0f;
    }
    default: break;
    }
    const f32 v = MsvRead<f32>(s, def.offset);
    return def.scaled ? f32(f64(v) / f64(factor)) : v;
}

// Reverses SetupFieldValue and needs the same factor. Input that is not finite leaves the stored
// value as it was.
void StoreSetupFieldValue(TMachineSetup& s, const TSetupFieldDef& def, f32 shown, f32 factor) {
    if (!std::isfinite(shown) || def.storage == 'n') return;
    switch (def.storage) {
    case 'b':
    case 'h': {
        // Rounds first and limits afterwards, so the cast below cannot overflow: 12.6 becomes 13,
        // and 250 in a 0..100 field becomes 100.
        f64 v = std::round(f64(shown));
        if (v < f64(def.min)) v = f64(def.min);
        if (v > f64(def.max)) v = f64(def.max);
        if (def.storage == 'b') MsvWrite<u8>(s, def.offset, u8(v));
        else MsvWrite<i16>(s, def.offset, i16(v));
        return;
    }
    case 'c': MsvWrite<char>(s, def.offset, shown == 1.0f ? 'J' : 'N'); return;
    default: break;
    }
    // Multiplies in double precision so that a product too large for a float is noticed and
    // dropped, keeping the old value. The row's minimum and maximum are not applied to floats
    // here.
    const f64 v = def.scaled ? f64(shown) * f64(factor) : f64(shown);
    if (std::isfinite(v) && std::fabs(v) <= 3.0e38) MsvWrite<f32>(s, def.offset, f32(v));
}

// Call it after the new number of places is stored, passing the old one. It acts on the step from
// some places to none: measuring is switched off (mode 3), the tool lengths are cleared and the
// changer is marked absent.
void ApplyToolPlacesChange(TMachineSetup& s, u8 placesBefore) {
    if (s.ToolPlaces != 0 || placesBefore == 0) return;
    s.ToolLengthMode = 3;
    for (TToolStation& st : s.Stations) st.Length = 0.0f;
    s.ToolChangerPresent = 'N';
}

// When it returns false, value is left untouched, so the caller must test the result before using
// it.
bool FixedResolutionOfType(u8 type, f32& value) {
    switch (type) {
    case kMachineMimaki:
    case kMachineGravograph:
    case kMachineRoland3D:
    case kMachineRoland2D: value = 0.01f; return true;
    case kMachineVhf: value = 0.001f; return true;
    default: return false;
    }
}

constexpr i16 kMsgPitchSteps = 32646, kMsgStepperMotor = 32647, kMsgDcServo = 32648, kMsgAcServo = 32649,
              kMsgDcServoOpen = 32650;

// Each value is the length divided by the count in its caption: 5 mm / 6400 = 0.00078125 mm. Both
// are written out, so they must be changed together.
const std::array<TResolutionEntry, 8> kPitchTable = {{
    {"5 mm / 6400", kMsgPitchSteps, 0.00078125f},
    {"5 mm / 3200", kMsgPitchSteps, 0.0015625f},
    {"8 mm / 6400", kMsgPitchSteps, 0.00125f},
    {"8 mm / 3200", kMsgPitchSteps, 0.0025f},
    {"10 mm / 6400", kMsgPitchSteps, 0.0015625f},
    {"10 mm / 3200", kMsgPitchSteps, 0.003125f},
    {"25 mm / 6400", kMsgPitchSteps, 0.00390625f},
    {"25 mm / 3200", kMsgPitchSteps, 0.0078125f},
}};

const std::array<TResolutionEntry, 4> kMotorTable = {{
    {"", kMsgStepperMotor, 0.005f},
    {"", kMsgDcServo, 0.004f},
    {"", kMsgAcServo, 0.0048828125f},
    {"", kMsgDcServoOpen, 0.008f},
}};

std::string ResolutionCaption(const TResolutionEntry& e) {
    const std::string text = MessageText(e.text, -kMessageTextLength);
    // Looks at the first character, so numbers must point to a string and never be null. Without
    // numbers the text gets no leading blank.
    return *e.numbers ? std::string(e.numbers) + " " + text : text;
}

// Reads a sign and an axis name into one letter whose case carries the sign: "+X" gives 'X', "-y"
// gives 'y'. The sign is required, characters after the second are ignored, and on failure letter
// keeps its value.
bool ParseAxisText(const std::string& text, char& letter) {
    if (text.size() < 2) return false;
    const char sign = text[0];
    const char axis = char(std::toupper(static_cast<unsigned char>(text[1])));
    if (sign != '+' && sign != '-') return false;
    if (axis != 'X' && axis != 'Y' && axis != 'Z' && axis != 'A') return false;
    letter = sign == '+' ? axis : char(std::tolower(static_cast<unsigned char>(axis)));
    return true;
}

// Reverses ParseAxisText: 'y' becomes "-Y". The letter is not checked, so anything that is not
// lower case gets a plus sign.
std::string AxisTextOfLetter(char letter) {
    const bool lower = std::islower(static_cast<unsigned char>(letter)) != 0;
    return std::string(1, lower ? '-' : '+') + char(std::toupper(static_cast<unsigned char>(letter)));
}

// Checks the first count letters, at most 4. Case is ignored, so 'y' and 'Y' clash: one axis
// cannot be used twice, even with opposite signs. Two axes exclude Z and A, three exclude A.
bool AxisSetUsable(const std::array<char, 4>& letters, int count) {
    std::array<char, 4> up{};
    for (int i = 0; i < count; ++i) up[std::size_t(i)] = char(std::toupper(static_cast<unsigned char>(letters[std::size_t(i)])));
    for (int i = 0; i < count; ++i) {
        const char c = up[std::size_t(i)];
        if (count == 2 && (c == 'Z' || c == 'A')) return false;
        if (count == 3 && c == 'A') return false;
        for (int j = 0; j < i; ++j)
            if (up[std::size_t(j)] == c) return false;
    }
    return true;
}

// Sets the line format a type's controller expects. The port and the byte delay stay as chosen,
// and types without a case, such as DIN/ISO, keep all their settings.
void ForceInterfaceValues(TMachineSetup& s, u8 type) {
    struct Forced {
        u32 baud;  // 0: not forced
        char parity;
        u8 stop, data, handshake;
    };
    Forced f{};
    switch (type) {
    case kMachineMimaki: f = {9600, 'E', 1, 7, 1}; break;
    // Baud 0 leaves the stored rate in place for these three, while parity, stop bits, data bits
    // and handshake are still set.
    case kMachineZrk:
    case kMachineVhf:
    case kMachineIsel: f = {0, 'N', 1, 8, 1}; break;
    case kMachineKuhlmann: f = {9600, 'O', 1, 8, 1}; break;
    case kMachinePcNc: f = {115200, 'N', 1, 8, 3}; break;
    case kMachineGravograph: f = {19200, 'O', 1, 8, 1}; break;
    case kMachineRoland3D: f = {19200, 'E', 1, 8, 1}; break;
    case kMachineRoland2D: f = {9600, 'N', 1, 8, 1}; break;
    default: return;
    }
    if (f.baud) s.Com.Baud = f.baud;
    s.Com.Parity = f.parity;
    s.Com.StopBits = f.stop;
    s.Com.DataBits = f.data;
    s.Com.Handshake = f.handshake;
}

// Field numbers to show, counted from 1. Types without a case, DIN/ISO among them, get an empty
// list.
std::vector<int> InterfaceFieldsOfType(u8 type) {
    switch (type) {
    case kMachineMimaki: return {1, 2, 3, 4, 5, 6, 7};
    case kMachineZrk:
    case kMachineVhf:
    case kMachineIsel:
    case kMachineGravograph:
    case kMachineRoland3D:
    case kMachineRoland2D: return {1, 2, 7};
    case kMachineKuhlmann:
    case kMachinePcNc: return {1, 7};
    default: return {};
    }
}

// Port 0 stands for output to a command file, so it is offered to these four types; the others
// start at port 1.
int LowestPortOfType(u8 type) {
    return (type == kMachineVhf || type == kMachineGravograph || type == kMachineRoland3D ||
            type == kMachineRoland2D)
               ? 0
               : 1;
}

// Returns a short description of the first problem found, or an empty string if no check fails. It
// changes nothing, and it is stricter than EffectiveMachineType and ClampingEntryNumber, which
// quietly replace bad values.
std::string CheckMachineSetupImage(const TMachineSetup& s) {
    if (s.MachineType > 10) return "machine type " + std::to_string(int(s.MachineType));
    if (!MsvFinitePositive(s.SetupValue5)) return "length factor";
    // All four axes are checked whatever the type shows. A resolution must be above zero, whereas
    // a travel need only be finite.
    for (int k = 0; k < 4; ++k) {
        if (!MsvFinitePositive(s.MmPerStep[k])) return "resolution of axis " + std::to_string(k + 1);
        if (!std::isfinite(s.Travel[k])) return "travel of axis " + std::to_string(k + 1);
    }
    if (s.ZeroPointIndex < 1 || s.ZeroPointIndex > 20) return "clamping entry";
    const u8* raw = reinterpret_cast<const u8*>(&s);
    // The first byte of a ShortString is its length; above 15 it would claim more characters than
    // the field holds.
    if (raw[offsetof(TMachineSetup, KuhlReference)] > 15) return "machine code length";
    return {};
}

}  // namespace quor
