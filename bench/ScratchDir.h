// A scratch directory made current for a benchmark run, removed afterwards,
// and the plain file helpers the benchmarks set up their inputs with.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quor::bench {

class ScratchDir {
public:
    ScratchDir() {
        char tmpl[] = "/tmp/quor-bench-XXXXXX";
        if (mkdtemp(tmpl)) dir_ = tmpl;
        if (getcwd(old_, sizeof old_) == nullptr) old_[0] = 0;
        if (!dir_.empty() && chdir(dir_.c_str()) != 0) dir_.clear();
    }
    ~ScratchDir() {
        if (old_[0] && chdir(old_) != 0) return;
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    std::string dir_;
    char old_[4096];
};

// Writes count records of the given size as the whole file.
inline void WriteRecordFile(const char* name, const void* records, std::size_t size, std::size_t count) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return;
    if (records != nullptr && count > 0) std::fwrite(records, size, count, f);
    std::fclose(f);
}

// The number of whole records of the given size in a file; 0 when missing.
inline long RecordFileCount(const char* name, long size) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f) / size;
    std::fclose(f);
    return n;
}

}  // namespace quor::bench
