// Helpers of the Nill & Ritz LOG tests: the reader run over a text, with the
// notices it gave, and the fixture with the parameters loaded.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SorSupport.h"
#include "exchange/NillRitzLog.h"
#include "foundation/files/VectorRecords.h"

namespace quor::test {

struct NillRitzRun {
    std::vector<TVectorRecord> records;
    std::vector<std::pair<TNillRitzNotice, std::string>> notices;  // kind, token
    TNillRitzEnd end = TNillRitzEnd::Whole;
};

// The lines of text (LF or CR LF) through the reader, as an import runs.
inline NillRitzRun NillRitzReadText(const std::string& text, i16 colour = 1) {
    NillRitzRun run;
    TNillRitzReader reader(
        colour, [&](const TVectorRecord& r) { run.records.push_back(r); },
        [&](TNillRitzNotice kind, std::string_view token, std::string_view) {
            run.notices.emplace_back(kind, std::string(token));
        });
    std::size_t pos = 0;
    TNillRitzSource source;
    source.atEnd = [&] { return pos >= text.size(); };
    source.read = [&](std::string& line) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
    };
    source.stop = [] { return false; };
    run.end = RunNillRitzReader(reader, source);
    return run;
}

// The points (kinds 10, 11, 12) of a record list.
inline std::vector<TVectorRecord> NillRitzPoints(const std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : recs)
        if (r.kind >= 10 && r.kind <= 12) out.push_back(r);
    return out;
}

}  // namespace quor::test
