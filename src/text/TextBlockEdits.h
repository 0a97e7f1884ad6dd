// Store side of splitting, joining and removing text lines: the lines of
// HS01.TMP shifted by one number, a block's lines re-stacked below one
// another, and a block edited as plain text with the rest of the store kept
// safe in HS01.BAK until the result replaces the store in one step.
#pragma once

#include "fonts/TextStore.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kTextStoreBackup = "HS01.BAK";
constexpr const char* kTextStoreRebuild = "HS04.TMP";

// The two texts joined, cut to 100 characters.
ShortString<100> JoinedText(const ShortString<100>& a, const ShortString<100>& b);

// Enter in block mode on line n (its record given, cursor column 1-based):
// line n keeps the text before the cursor, a new line n + 1 takes the rest
// stacked below it, the block's later lines are re-stacked one number
// lower, the lines after the block move one number on and the count grows
// by one. A full store (message 2283) or a line past the count changes
// nothing: false. The new line in tail.
bool SplitStoreLine(int n, const TTextLine& line, int cursor, int last, TTextLine& tail);

// Line n (> 1) leaves the store: lines n + 1 .. last are stacked below line
// n - 1 one number lower, the lines after the block move one number lower
// and the count drops by one. False (nothing changed) for n out of range.
bool RemoveStoreLineAndReflow(int n, int last);

// Line n leaves the store; the lines after it move one number lower.
bool DeleteStoreLine(int n);

// Edits the block first..last as plain text: HS01.TMP is copied to
// HS01.BAK (checked), cut down to the block's lines as 1..k while edit()
// runs, and the result (lines before the block, the edited lines stacked
// from the first one's position, the lines after the block) is built in
// HS04.TMP and moved over HS01.TMP only when complete and within the line
// limit (else message 2283). On any failure HS01.BAK goes back over
// HS01.TMP and the result is false. newLast is the number of the last
// edited line.
bool EditStoreBlock(int first, int last, void (*edit)(), int& newLast);

}  // namespace quor
