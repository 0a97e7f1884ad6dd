// Helpers of the dental tests: the factory job, raw files, vector records
// and a recorder of the message boxes that answers from a list.
#pragma once

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dental/DentalJobRecord.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamDefaults.h"

namespace quor::test {

inline TDentalJobParams FactoryDentalJob() {
    TDentalJobParams job;
    const std::vector<u8> bytes = DentalJobDefaults();
    std::memcpy(&job, bytes.data(), sizeof job);
    return job;
}

inline std::string JobBytes(const TDentalJobParams& job) {
    return std::string(reinterpret_cast<const char*>(&job), sizeof job);
}

using DentalRecords = std::vector<TVectorRecord>;

inline DentalRecords ReadVectorRecords(const std::string& name) {
    DentalRecords out;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        TVectorRecord r;
        while (std::fread(&r, sizeof r, 1, f) == 1) out.push_back(r);
        std::fclose(f);
    }
    return out;
}

inline void WriteVectorRecords(const std::string& name, const DentalRecords& records) {
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        if (!records.empty()) std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
        std::fclose(f);
    }
}

// The boxes shown while it is installed, answered yes or no in turn (yes
// when the list is used up); the hooks before it come back at its end.
class DentalBoxRecorder {
public:
    explicit DentalBoxRecorder(std::deque<bool> answers = {}) : before_(GetMessageBoxHooks()) {
        current_ = this;
        answers_ = std::move(answers);
        TMessageBoxHooks h = before_;
        h.show = [](std::string_view caption, std::string_view text, u16 flags) -> i32 {
            current_->boxes.push_back(std::string(caption) + "|" + std::string(text));
            if (!(flags & kMbYesNo)) return kIdOk;
            bool yes = true;
            if (!current_->answers_.empty()) {
                yes = current_->answers_.front();
                current_->answers_.pop_front();
            }
            return yes ? kIdYes : kIdNo;
        };
        SetMessageBoxHooks(h);
    }
    ~DentalBoxRecorder() {
        SetMessageBoxHooks(before_);
        current_ = nullptr;
    }
    DentalBoxRecorder(const DentalBoxRecorder&) = delete;
    DentalBoxRecorder& operator=(const DentalBoxRecorder&) = delete;

    std::vector<std::string> boxes;

private:
    inline static DentalBoxRecorder* current_ = nullptr;
    std::deque<bool> answers_;
    TMessageBoxHooks before_;
};

}  // namespace quor::test
