// The program's web services: the addresses the user configured, the
// compact seconds stamp, the mail clients, and downloads that replace their
// target only when complete. Nothing is fetched unless an address is set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// The addresses come from the program's settings file (lines
// "Name=address"); every address is empty unless set there.
enum class TWebAddress : u8 { PatternServer, AdvertServer, StartPage, OffersPage };
std::string WebAddress(TWebAddress which);

// The local date and time as y * 32140800 + month * 2678400 + day * 86400 +
// hour * 3600 + minute * 60 + second (y the year less 1990, 2050 or 2100).
i32 SecondsStamp();
i32 SecondsStampOf(int year, int month, int day, int hour, int minute, int second);

// This system keeps no list of mail clients: the list stays empty.
bool ListMailClients(std::vector<std::string>& list);
// True when the address is configured; downloads report their own failures.
bool InternetConnected(TWebAddress which);

// A server's name as a plain file name of the pattern folder: the text after
// the last slash, backslash or colon, without control characters, not "."
// or "..", at most 120 characters; empty when nothing usable is left.
std::string PlainFileName(std::string_view name);
// Percent-escapes everything but letters, digits and "-._~".
std::string UrlEscapeName(std::string_view name);

// Progress of a download: bytes so far and the expected total (-1 unknown).
using DownloadProgressHook = void (*)(i64 received, i64 total);
// Downloads url (http or https only, with connect and stall timeouts) into
// a file beside target and replaces target with it only when the transfer
// completed and, where expectedSize >= 0, has that size. True then; a
// failure leaves target as it was and no partial file.
bool DownloadFile(const std::string& url, const std::string& target, i64 expectedSize = -1,
                  DownloadProgressHook progress = nullptr);
// The pattern server's address + "Muster/" + the escaped plain name; false
// without a configured server or for a name that is no plain file name.
bool DownloadPatternFile(const std::string& name, const std::string& target, i64 expectedSize = -1,
                         DownloadProgressHook progress = nullptr);

// Tests: the number of transfers started since the last reset.
extern int DownloadsStarted;
void InitWebAccess();

}  // namespace quor
