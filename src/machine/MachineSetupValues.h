// The machine setup's values without a screen: the type choice and its
// defaults, the per-type field masks of the set-up dialogs with their field
// tables and length scaling, the axis assignment, the line settings a
// type's controller fixes, and the check of a setup image read from a file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

// The seven entries of the type menu (caption, icon keyword, type set).
struct TMachineTypeEntry {
    const char* caption;
    const char* keyword;
    u8 type;
};
extern const std::array<TMachineTypeEntry, 7> kMachineTypeEntries;

// Writes the defaults of a type into the setup (types 0 and 2: only the
// axis letters; types without a column: nothing).
void ApplyMachineTypeDefaults(TMachineSetup& s, u8 type);

// What a chosen entry (1..6) did to the setup copy.
struct TMachineTypeChange {
    bool vhfChosen = false;  // entry 3: mark the controller and show the notes
    bool changed = false;    // a new type: write record 22 and refresh the window
};
// Applies entry `entry` of the type menu to the copy whose active type is
// `activeType`; entry 0 or less changes nothing.
TMachineTypeChange ApplyMachineTypeChoice(TMachineSetup& s, i16 entry, u8 activeType);

// The set-up dialogs whose fields a per-type mask shows.
// The last four belong to the tool-length and options menus: the tool-length
// probe, job repeats and part arrays, display and further options.
enum class TSetupDialog : u8 { General, Axes, Park, AxisAssign, ToolProbe, JobRepeat, Display, Further };
// Bit i shows field i + 1; 0: the dialog is not shown for the type.
u16 SetupFieldMask(TSetupDialog dialog, u8 type);
// The field numbers (1..16) a mask shows, in order.
std::vector<int> ShownSetupFields(u16 mask);
// The field number of the n-th shown field (1-based), 0 when there is none.
int SetupFieldAtPosition(u16 mask, int shownPosition);

// One field of a set-up dialog: label text, kind (I, S, B, T), width,
// decimals, limits, whether lengths are scaled, its place in record 22 and
// how it is stored there ('b' byte, 'h' i16, 'f' f32, 'c' J/N letter, 'n'
// not stored: a switch of the dialog itself, always shown as 0).
struct TSetupFieldDef {
    i16 label;
    char kind;
    u8 width, decimals;
    f32 min, max;
    bool scaled;
    i16 offset;
    char storage;
};
const std::vector<TSetupFieldDef>& SetupFieldDefs(TSetupDialog dialog);

// The setup's length factor (byte 5); a factor that is not a positive
// finite number counts as 1.0 and `replaced` says so.
f32 SetupLengthFactor(const TMachineSetup& s, bool* replaced = nullptr);
// A field's value as the dialog shows it (lengths divided by the factor,
// yes/no as 1 or 0) and the store of an edited value (lengths multiplied,
// integers rounded and held in the field's range, 1 as 'J', else 'N').
f32 SetupFieldValue(const TMachineSetup& s, const TSetupFieldDef& def, f32 factor);
void StoreSetupFieldValue(TMachineSetup& s, const TSetupFieldDef& def, f32 shown, f32 factor);

// After the general dialog: ToolPlaces went from non-zero to 0 clears the
// probing mode (3), every station length and the changer ('N').
void ApplyToolPlacesChange(TMachineSetup& s, u8 placesBefore);

// The resolution a type takes from the field button of a resolution field:
// 0.01 for 0, 8, 9, 10; 0.001 for vhf; the tables for ZRK (pitch) and
// Kuhlmann (motor) are chosen by the caller; other types: none (false).
bool FixedResolutionOfType(u8 type, f32& value);
// An entry of the tables: its caption is the numbers, a blank and message
// text `text` (the pitch table's word for steps), or the message text alone.
struct TResolutionEntry {
    const char* numbers;
    i16 text;
    f32 value;
};
extern const std::array<TResolutionEntry, 8> kPitchTable;
extern const std::array<TResolutionEntry, 4> kMotorTable;
std::string ResolutionCaption(const TResolutionEntry& e);

// An axis text: "+L" stores L in upper case, "-L" in lower case; L (compared
// in upper case) must be X, Y, Z or A. False for anything else.
bool ParseAxisText(const std::string& text, char& letter);
// The shown axis text of a stored letter.
std::string AxisTextOfLetter(char letter);
// The set of `count` letters (2, 3 or 4 shown axes) is usable: all differ
// and only the shown axes' own letters are used.
bool AxisSetUsable(const std::array<char, 4>& letters, int count);

// The line values a type's controller fixes, written into the copy; types
// without an interface dialog (1, 3) change nothing.
void ForceInterfaceValues(TMachineSetup& s, u8 type);
// The fields of a type's interface dialog: 1 port, 2 baud, 3 parity,
// 4 stop bits, 5 data bits, 6 handshake, 7 delay.
std::vector<int> InterfaceFieldsOfType(u8 type);
// The smallest port number the type allows (0: the command file).
int LowestPortOfType(u8 type);

// A setup image read from outside: empty when every checked field is one
// the program can use, else what is wrong (for the log).
std::string CheckMachineSetupImage(const TMachineSetup& s);

}  // namespace quor
