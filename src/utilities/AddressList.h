// The address file ("ADR.txt", one address a line with an e-mail address
// and section codes beginning with "§") of the address folder: the lines
// with a malformed address or a code outside the lists go to "ADRFehl.txt",
// the selected addresses with their salutation to the serial-letter list
// "ADRErg.txt". Texts are Windows-1252 ("§" is 0xA7).
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kAddressFile = "ADR.txt";
constexpr const char* kLetterListFile = "ADRErg.txt";
constexpr const char* kAddressFaultFile = "ADRFehl.txt";
constexpr const char* kAddressFolderSetting = "AddressFolder";
constexpr int kMaxAddressWords = 41;

// The words of a line split at blanks (tabs count as blanks; two in a row
// give an empty word); at most 41, overflow set at 41 or more.
std::vector<std::string> AddressWords(const std::string& line, bool& overflow);
// The salutation of the letter to the words' address.
std::string Salutation(const std::vector<std::string>& words);
// Whether a line takes part (an at sign and "§"), is selected by the code
// lists, and is faulty by the word rule.
bool AddressLineTakesPart(const std::string& line);
bool AddressLineSelected(const std::string& line);
bool AddressLineFaulty(const std::vector<std::string>& words);
// The e-mail address of a selected line's words; empty when none.
std::string LetterAddress(const std::vector<std::string>& words);

// The two files of the address folder; false when the folder is not set
// (the command says so).
bool CheckAddressFile();
bool BuildLetterList();

}  // namespace quor
