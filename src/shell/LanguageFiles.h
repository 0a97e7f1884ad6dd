// Language sets (menu, message and help files beside the active ones) and
// menu variants: the chosen set replaces the active files, each only after
// a complete copy, so a failed copy keeps the files in use.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The language number is StartupSettings.LanguageNumber (record 0 byte 163).

// The codes in the chooser's order and the numbers stored on choice.
struct TLanguageCode {
    const char* code;
    u16 number;
};
constexpr int kLanguageCodes = 13;
extern const TLanguageCode kLanguages[kLanguageCodes];

// A file counts when it is longer than 10 bytes.
bool LanguageFilePresent(const std::string& name);
bool LanguageSetPresent(const std::string& code);
// Makes the set of the code active; true when every present file of the
// set was copied.
bool LanguageFiles(const std::string& code);
// Shows the sets present; nothing when none of the main sets is.
void ChooseLanguage();
// The choice of kLanguages[index]: its files, the standard menu variant and
// its language number ("00" first restores "DE").
void ApplyLanguageChoice(int index);
void SetLanguageNumber(u16 n);
void SetMenuVariant(i16 k);
// The menu variant file of a letter ("S", "E", ...): the "-" form where
// present, else the "_" form; empty when neither is.
std::string MenuVariantFile(const std::string& letter);
// Replaces the active menu file by the variant's and stores its number.
bool ApplyMenuVariant(i16 number);
void ChooseMenuVariant();
// Copies source into a file beside target and replaces target only when
// the copy is complete; false (target untouched) otherwise.
bool CopyLanguageFile(const std::string& source, const std::string& target);

}  // namespace quor
