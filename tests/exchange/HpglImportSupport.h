// The HP-GL reader run on a text in memory: what each output (the target
// as -1, the layers from 0) received, and hp2xx's strokes of a file.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "exchange/HpglImport.h"
#include "platform/Process.h"

namespace quor::test {

struct HpglReadBack {
    TPlotterReadResult result;
    std::map<i32, std::vector<TVectorRecord>> outputs;  // -1: the target
    std::vector<std::string> lists;                      // the ignored lists shown
};

inline HpglReadBack ReadHpglText(const std::string& text, i32 layerCount = 3, i32 resolution = 12,
                                 f64 step = 0.025) {
    HpglReadBack back;
    std::size_t at = 0;
    i32 layer = -1;
    TPlotterReadSettings s;
    s.stepSize = step;
    s.layerCount = layerCount;
    s.screenResolution = resolution;
    s.listWidth = 200;
    TPlotterReadHooks h;
    h.read = [&](u8* dst, i32 n) {
        const std::size_t k = std::min(std::size_t(n), text.size() - at);
        if (k > 0) std::memcpy(dst, text.data() + at, k);
        at += k;
        return i32(k);
    };
    h.write = [&](const TVectorRecord* r, i32 n) {
        auto& out = back.outputs[layer];
        out.insert(out.end(), r, r + n);
        return true;
    };
    h.openLayer = [&](i32 l) {
        layer = l;
        return true;
    };
    h.showIgnored = [&](const std::string& list, bool) { back.lists.push_back(list); };
    back.result = ReadPlotterStream(s, h);
    return back;
}

// The stroked paths of an SVG that hp2xx wrote, in points (y down).
inline std::vector<std::vector<std::pair<f64, f64>>> Hp2xxSvgStrokes(const std::string& svg) {
    std::vector<std::vector<std::pair<f64, f64>>> paths;
    for (std::size_t p = svg.find("<path d=\""); p != std::string::npos; p = svg.find("<path d=\"", p + 1)) {
        const std::size_t end = svg.find('"', p + 9);
        std::string d = svg.substr(p + 9, end - p - 9);
        for (char& c : d)
            if (c == 'M' || c == 'L' || c == ',') c = ' ';
        std::vector<std::pair<f64, f64>> pts;
        const char* s = d.c_str();
        char* next = nullptr;
        for (;;) {
            const f64 x = std::strtod(s, &next);
            if (next == s) break;
            s = next;
            const f64 y = std::strtod(s, &next);
            if (next == s) break;
            s = next;
            pts.emplace_back(x, y);
        }
        if (!pts.empty()) paths.push_back(pts);
    }
    return paths;
}

// hp2xx run on a file of dir (by argument vector); false when it cannot run.
inline bool RunHp2xx(const std::string& dir, const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> argv{"hp2xx", "-q"};
    argv.insert(argv.end(), args.begin(), args.end());
    const i32 pid = StartProcessIn(argv, dir, &error);
    if (pid <= 0) return false;
    i32 code = -1;
    if (!WaitProcess(pid, code) || code != 0) {
        error = "hp2xx exit " + std::to_string(code);
        return false;
    }
    return true;
}

}  // namespace quor::test
