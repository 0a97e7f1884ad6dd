// A scratch directory made current for a benchmark run, removed afterwards.
#pragma once

#include <unistd.h>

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

}  // namespace quor::bench
