#include "shell/WebAccess.h"

#include <curl/curl.h>

#include <cstdio>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/ProgramSettings.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

int DownloadsStarted = 0;

namespace {

constexpr long kConnectTimeoutS = 10;
constexpr long kStallSeconds = 20;     // below 1 byte/s for this long ends a transfer
constexpr long kTransferTimeoutS = 300;
constexpr std::size_t kMaxPlainName = 120;

const char* AddressKey(TWebAddress which) {
    switch (which) {
    case TWebAddress::PatternServer: return "PatternServer";
    case TWebAddress::AdvertServer: return "AdvertServer";
    case TWebAddress::StartPage: return "StartPage";
    case TWebAddress::OffersPage: return "OffersPage";
    }
    return "";
}

struct TDownloadSink {
    std::FILE* file = nullptr;
    i64 received = 0, total = -1;
    DownloadProgressHook progress = nullptr;
};

std::size_t WriteDownloadBlock(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TDownloadSink*>(user);
    const std::size_t n = size * count;
    if (std::fwrite(data, 1, n, sink->file) != n) return 0;
    sink->received += i64(n);
    if (sink->progress) sink->progress(sink->received, sink->total);
    return n;
}

}  // namespace

void InitWebAccess() { DownloadsStarted = 0; }

std::string WebAddress(TWebAddress which) { return ProgramSetting(AddressKey(which)); }

i32 SecondsStampOf(int year, int month, int day, int hour, int minute, int second) {
    int y = year - 1990;
    if (year >= 2050 && year <= 2099) y = year - 2050;
    if (year >= 2100) y = year - 2100;
    return i32(y * 32140800 + month * 2678400 + day * 86400 + hour * 3600 + minute * 60 + second);
}

i32 SecondsStamp() {
    u16 year, month, day, dow, hour, minute, second, hundredths;
    GetDateParts(year, month, day, dow);
    GetTimeHms(hour, minute, second, hundredths);
    return SecondsStampOf(year, month, day, hour, minute, second);
}

bool ListMailClients(std::vector<std::string>& list) {
    list.clear();
    return true;
}

bool InternetConnected(TWebAddress which) { return !WebAddress(which).empty(); }

std::string PlainFileName(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\:");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    std::string out;
    for (char c : name)
        if (u8(c) >= 32 && c != 127) out += c;
    out = TrimSettingText(out);
    while (!out.empty() && out.back() == '.') out.pop_back();  // "x." is "x" on the other system
    if (out.empty() || out == "." || out.size() > kMaxPlainName) return std::string();
    return out;
}

std::string UrlEscapeName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        const u8 b = u8(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

bool DownloadFile(const std::string& url, const std::string& target, i64 expectedSize,
                  DownloadProgressHook progress) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    std::string osTarget;
    if (sys::ToOsPath(target, true, osTarget) != 0) return false;
    const std::string partial = sys::BesideName(osTarget);
    TDownloadSink sink;
    sink.total = expectedSize;
    sink.progress = progress;
    sink.file = std::fopen(partial.c_str(), "wb");
    if (!sink.file) return false;
    ++DownloadsStarted;
    CURL* h = curl_easy_init();
    CURLcode rc = CURLE_FAILED_INIT;
    if (h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferTimeoutS);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "QUOR");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteDownloadBlock);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        rc = curl_easy_perform(h);
        curl_easy_cleanup(h);
    }
    const bool flushed = std::fclose(sink.file) == 0;
    const bool complete = rc == CURLE_OK && flushed && (expectedSize < 0 || sink.received == expectedSize);
    return sys::PlaceBesideAt(osTarget, complete) == 0;
}

bool DownloadPatternFile(const std::string& name, const std::string& target, i64 expectedSize,
                         DownloadProgressHook progress) {
    std::string base = WebAddress(TWebAddress::PatternServer);
    const std::string plain = PlainFileName(name);
    if (base.empty() || plain.empty() || plain != name) return false;
    if (base.back() != '/') base += '/';
    return DownloadFile(base + "Muster/" + UrlEscapeName(plain), target, expectedSize, progress);
}

}  // namespace quor
