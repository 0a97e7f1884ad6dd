// The command table: every command code of the system with its keyword,
// which is also the name of the command's icon. A negative table code marks
// a command that works on the current selection.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TCommandEntry {
    i16 code;              // 0 in an empty slot
    ShortString<20> keyword;
};
#pragma pack(pop)
static_assert(sizeof(TCommandEntry) == 23);
static_assert(offsetof(TCommandEntry, keyword) == 2);
static_assert(std::is_trivially_copyable_v<TCommandEntry>);

constexpr int kCommandSlots = 705;   // slots 1-705
constexpr int kFilledCommandSlots = 703;

struct TCommandTable {
    TCommandEntry slots[kCommandSlots];
    // Slot n, 1-based.
    TCommandEntry& operator[](int n) { return slots[n - 1]; }
    const TCommandEntry& operator[](int n) const { return slots[n - 1]; }
};

// The shell's own table; null until EnsureCommandTable builds it.
extern std::unique_ptr<TCommandTable> CommandTable;

// Fills slots 1-703 in their fixed order and empties 704 and 705.
void BuildCommandTable(TCommandTable& table);
// Looks up code in the shell's table (built first when missing). Returns the
// keyword, empty when the code is not in the table; the code turns negative
// when the entry is a selection command.
std::string LookupCommandKeyword(TCommandCode& code);
// The same lookup on a private table.
std::string LookupCommandKeywordIn(const TCommandTable& table, TCommandCode& code);
// The keyword of a code; the caller's code is never changed.
std::string KeywordOfCommand(TCommandCode code);
// Whether a code is a selection command (its table entry is negative).
bool IsSelectionCommand(TCommandCode code);
// Allocates the command table and the icon-panel entries on first use and
// builds the icon panel for PanelTabType.
void EnsureCommandTable();
// Releases both tables (program end).
void FreeMenuTables();

void InitCommandTable();

}  // namespace quor
