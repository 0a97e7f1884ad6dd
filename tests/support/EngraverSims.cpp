#include "support/EngraverSims.h"

#include <cstdlib>
#include <random>
#include <sstream>

namespace quor::test {

namespace {

void EngraverSimAdd(SimCuts& cuts, bool& open, const SimPoint& from, const SimPoint& to) {
    if (to.depth <= 0) {
        open = false;
        return;
    }
    if (!open) {
        cuts.emplace_back();
        if (from.depth > 0) cuts.back().push_back(from);
        open = true;
    }
    cuts.back().push_back(to);
}

std::vector<f64> EngraverNumbers(std::string_view s) {
    std::string text(s);
    for (char& c : text)
        if (c == ',') c = ' ';
    std::istringstream in(text);
    std::vector<f64> v;
    f64 x;
    while (in >> x) v.push_back(x);
    return v;
}

const std::vector<std::string>& EngraverMnemonics(EngraverKind kind) {
    static const std::vector<std::string> gravo = {"^DF", "!NR", "V ", "Z ", "! 1", "! 0", "H"};
    static const std::vector<std::string> roland3 = {"!NR", "V ", "F ", "Z ", "!MC 1", "!MC 0", "!RC ", "!ZM 0"};
    static const std::vector<std::string> roland2 = {"^IN", "^VS", "!VZ", "!NR", "^PU", "^PD", "!MC", "!RC", "!PZ"};
    return kind == EngraverKind::Gravograph ? gravo : kind == EngraverKind::Roland3D ? roland3 : roland2;
}

}  // namespace

std::vector<std::string> PcncCommands(std::string_view bytes) {
    std::vector<std::string> out;
    std::string c;
    for (char ch : bytes) {
        if (ch == '\r') {
            out.push_back(c);
            c.clear();
        } else {
            c += ch;
        }
    }
    if (!c.empty()) out.push_back(c);
    return out;
}

SimCuts PcncRebuild(const std::vector<std::string>& commands) {
    SimCuts cuts;
    bool open = false;
    f64 um[3] = {0, 0, 0};
    for (const std::string& c : commands) {
        // "V0,"/"V9," and the pieces of a block that go on without it.
        const bool prefixed = c.rfind("V0,", 0) == 0 || c.rfind("V9,", 0) == 0;
        if (!prefixed && (c.empty() || std::string_view("xyzXYZ").find(c[0]) == std::string_view::npos)) continue;
        std::size_t i = prefixed ? 3 : 0;
        const SimPoint from{um[0] / 1000, um[1] / 1000, um[2] / 1000};
        while (i < c.size()) {
            const char letter = c[i++];
            std::size_t j = i;
            while (j < c.size() && (c[j] == '-' || (c[j] >= '0' && c[j] <= '9'))) ++j;
            const f64 v = std::atof(c.substr(i, j - i).c_str());
            i = j;
            const int axis = letter == 'X' || letter == 'x' ? 0 : letter == 'Y' || letter == 'y' ? 1 : 2;
            if (letter >= 'a') um[axis] += v;
            else um[axis] = v;
        }
        EngraverSimAdd(cuts, open, from, SimPoint{um[0] / 1000, um[1] / 1000, um[2] / 1000});
    }
    return cuts;
}

void PcncSim::Attach(PtyPeer& peer) {
    peer_ = &peer;
    peer.SetResponder(LineResponder([this](const std::string& line) -> std::string {
        if (line != "$Hzxy") return {};
        switch (fault_.load()) {
        case Fault::Silent: return {};
        case Fault::Garbage: {
            std::string g;
            std::mt19937 rng(7);
            for (int k = 0; k < 600; ++k) g += char('A' + rng() % 26);
            return g;
        }
        case Fault::HangUp: peer_->RequestHangUp(); return {};
        default: break;
        }
        if (flowPause_) return "\x13" "0\r\x11";
        return "0\r";
    }));
}

std::vector<std::string> EngraverSplit(EngraverKind kind, std::string_view bytes) {
    const std::vector<std::string>& m = EngraverMnemonics(kind);
    std::vector<std::string> out;
    std::string c;
    auto push = [&] {
        if (!c.empty()) out.push_back(c);
        c.clear();
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const char ch = bytes[i];
        if (ch == '\r' || ch == '\n' || (kind == EngraverKind::Roland2D && ch == ';')) {
            push();
            ++i;
            continue;
        }
        bool starts = false;
        for (const std::string& k : m) starts = starts || bytes.substr(i, k.size()) == k;
        if (starts) push();
        c += ch;
        ++i;
    }
    push();
    return out;
}

SimCuts EngraverRebuild(EngraverKind kind, const std::vector<std::string>& commands, f64 step) {
    SimCuts cuts;
    bool open = false;
    SimPoint p;
    for (const std::string& c : commands) {
        SimPoint q = p;
        if (kind == EngraverKind::Roland2D) {
            const bool down = c.rfind("^PD", 0) == 0;
            if (!down && c.rfind("^PU", 0) != 0) continue;
            const std::vector<f64> v = EngraverNumbers(c.substr(3));
            if (v.size() < 2) {
                if (!down) p.depth = 0, open = false;  // a bare pen-up
                continue;
            }
            q = SimPoint{v[0] * step, v[1] * step, down ? 1.0 : 0.0};
            if (down) p.depth = 1.0;  // the pen draws from where it stands
        } else {
            if (c.rfind("Z ", 0) != 0) continue;
            const std::vector<f64> v = EngraverNumbers(c.substr(2));
            if (v.size() != 3) continue;
            q = SimPoint{v[0] * step, v[1] * step, -v[2] * step};
        }
        EngraverSimAdd(cuts, open, p, q);
        p = q;
    }
    return cuts;
}

}  // namespace quor::test
