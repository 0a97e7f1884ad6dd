#include "fonts/ByteFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace quor::bytefile {

namespace {

std::string OsName(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

}  // namespace

i64 Size(std::string_view name) {
    struct stat st;
    if (stat(OsName(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return i64(st.st_size);
}

bool Exists(std::string_view name) { return Size(name) >= 0; }

int ReadAt(std::string_view name, i64 offset, void* dst, int n) {
    std::FILE* f = std::fopen(OsName(name).c_str(), "rb");
    if (f == nullptr) return -1;
    int got = 0;
    if (n > 0 && offset >= 0 && std::fseek(f, long(offset), SEEK_SET) == 0)
        got = int(std::fread(dst, 1, std::size_t(n), f));
    std::fclose(f);
    return got;
}

bool WriteAt(std::string_view name, i64 offset, const void* src, int n) {
    std::FILE* f = std::fopen(OsName(name).c_str(), "r+b");
    if (f == nullptr) return false;
    bool ok = offset >= 0 && std::fseek(f, long(offset), SEEK_SET) == 0 &&
              (n <= 0 || std::fwrite(src, 1, std::size_t(n), f) == std::size_t(n));
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool Create(std::string_view name, const void* data, int n) {
    std::FILE* f = std::fopen(OsName(name).c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = n <= 0 || std::fwrite(data, 1, std::size_t(n), f) == std::size_t(n);
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool Erase(std::string_view name) { return std::remove(OsName(name).c_str()) == 0; }

bool Replace(std::string_view from, std::string_view to) {
    return std::rename(OsName(from).c_str(), OsName(to).c_str()) == 0;
}

}  // namespace quor::bytefile
