#include "support/TextControllerSims.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

namespace quor::test {

namespace {

constexpr f64 kTextSimPi = 3.14159265358979323846;

std::vector<f64> TextSimNumbers(std::string_view s) {
    std::vector<f64> v;
    std::string text(s);
    for (char& c : text)
        if (c == ',') c = ' ';
    std::istringstream in(text);
    f64 x;
    while (in >> x) v.push_back(x);
    return v;
}

void TextSimAdd(SimCuts& cuts, bool& open, const SimPoint& from, const SimPoint& to) {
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

// An arc from p about (cx, cy) by sweep radians (counter-clockwise
// positive), sampled every degree.
void TextSimArc(SimCuts& cuts, bool& open, SimPoint& p, f64 cx, f64 cy, f64 sweep) {
    const f64 r = std::hypot(p.x - cx, p.y - cy);
    const f64 a0 = std::atan2(p.y - cy, p.x - cx);
    const int n = std::max(1, int(std::ceil(std::fabs(sweep) / (kTextSimPi / 180))));
    for (int i = 1; i <= n; ++i) {
        const f64 a = a0 + sweep * i / n;
        SimPoint q{cx + r * std::cos(a), cy + r * std::sin(a), p.depth};
        TextSimAdd(cuts, open, p, q);
        p = q;
    }
}

}  // namespace

std::vector<std::string> VhfSimCommands(std::string_view bytes) {
    std::vector<std::string> out;
    std::string c;
    for (char ch : bytes) {
        if (ch == '\r' || ch == '\n') continue;
        if (ch == ';') {
            out.push_back(c);
            c.clear();
        } else {
            c += ch;
        }
    }
    if (!c.empty()) out.push_back(c);  // a line without ";" (the init line of a command file)
    return out;
}

SimCuts VhfSimRebuild(const std::vector<std::string>& commands, f64 stepX, f64 stepY, f64 stepZ) {
    SimCuts cuts;
    bool open = false;
    f64 s[3] = {0, 0, 0};  // steps
    for (const std::string& c : commands) {
        if (c.size() < 2) continue;
        const std::string op = c.substr(0, 2);
        const std::vector<f64> v = TextSimNumbers(c.substr(2));
        SimPoint from{s[0] * stepX, s[1] * stepY, s[2] * stepZ};
        if (op == "A3" && v.size() == 3) {
            s[0] = v[0], s[1] = v[1], s[2] = v[2];
        } else if (op == "PA" && v.size() == 2) {
            s[0] = v[0], s[1] = v[1];
        } else if (op == "XA" && v.size() == 1) {
            s[0] = v[0];
        } else if (op == "YA" && v.size() == 1) {
            s[1] = v[0];
        } else if (op == "ZA" && v.size() == 1) {
            s[2] = v[0];
        } else if (op == "AA" && v.size() == 3) {
            SimPoint p = from;
            TextSimArc(cuts, open, p, v[0] * stepX, v[1] * stepY, -v[2] * kTextSimPi / 180);
            s[0] = p.x / stepX, s[1] = p.y / stepY;
            continue;
        } else {
            continue;
        }
        TextSimAdd(cuts, open, from, SimPoint{s[0] * stepX, s[1] * stepY, s[2] * stepZ});
    }
    return cuts;
}

void VhfSim::Attach(PtyPeer& peer) {
    peer_ = &peer;
    peer.SetResponder([](u8) { return std::string(); });
}

std::vector<std::string> VhfSim::Commands() const { return peer_ ? VhfSimCommands(peer_->Received()) : std::vector<std::string>{}; }

std::vector<std::string> KuhlSimLines(std::string_view bytes) {
    std::vector<std::string> out;
    std::string line;
    for (char ch : bytes) {
        if (ch == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

SimCuts KuhlSimRebuild(const std::vector<std::string>& lines) {
    SimCuts cuts;
    bool open = false;
    SimPoint p;
    for (const std::string& l : lines) {
        // A line may carry texts without line end before its command.
        const std::size_t z = l.rfind("Z ");
        const std::size_t ab = l.rfind("AB ");
        if (ab != std::string::npos && (z == std::string::npos || ab > z)) {
            const std::vector<f64> v = TextSimNumbers(l.substr(ab + 3));
            if (v.size() != 3) continue;
            const f64 a = v[0] * kTextSimPi / 180;
            const f64 cx = p.x - v[2] * std::cos(a), cy = p.y - v[2] * std::sin(a);
            TextSimArc(cuts, open, p, cx, cy, v[1] * kTextSimPi / 180);
        } else if (z != std::string::npos && (z == 0 || l[z - 1] == ' ')) {
            const std::vector<f64> v = TextSimNumbers(l.substr(z + 2));
            if (v.size() != 3) continue;
            const SimPoint to{v[0], v[1], -v[2]};
            TextSimAdd(cuts, open, p, to);
            p = to;
        }
    }
    return cuts;
}

void KuhlSim::Attach(PtyPeer& peer) {
    {
        std::lock_guard lock(mutex_);
        peer_ = &peer;
    }
    peer.SetResponder([this](u8 b) { return Feed(b); });
}

void KuhlSim::SetReferenced(bool on) {
    std::lock_guard lock(mutex_);
    referenced_ = on;
}
void KuhlSim::SetReferenceNumber(f64 v) {
    std::lock_guard lock(mutex_);
    referenceNumber_ = v;
}
void KuhlSim::SetSurfaceDepth(f64 depth) {
    std::lock_guard lock(mutex_);
    surface_ = depth;
}
void KuhlSim::SetPoint(std::string reply) {
    std::lock_guard lock(mutex_);
    point_ = std::move(reply);
}
void KuhlSim::SetFault(Fault f, int afterQueries) {
    std::lock_guard lock(mutex_);
    fault_ = f;
    faultAfter_ = queries_ + afterQueries;
}
void KuhlSim::SetOnFault(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    onFault_ = std::move(f);
}
void KuhlSim::SetProbeReply(std::string reply) {
    std::lock_guard lock(mutex_);
    probeReply_ = std::move(reply);
}
std::string KuhlSim::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}
int KuhlSim::Queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}
f64 KuhlSim::Depth() const {
    std::lock_guard lock(mutex_);
    return depth_;
}

std::string KuhlSim::Feed(u8 byte) {
    std::lock_guard lock(mutex_);
    received_ += char(byte);
    if (byte == '\n') {
        // A finished line: a "Z" move sets the depth the probe input sees.
        std::string l = line_;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const std::size_t z = l.rfind("Z ");
        if (z != std::string::npos && (z == 0 || l[z - 1] == ' ')) {
            const std::vector<f64> v = TextSimNumbers(l.substr(z + 2));
            if (v.size() == 3) depth_ = -v[2];
        }
        line_.clear();
        return std::string();
    }
    line_ += char(byte);
    static const char* const kQueries[] = {" OS", "OX ", "OE", "LI 5 ", "OT"};
    for (const char* q : kQueries) {
        const std::string_view qv(q);
        if (line_.size() >= qv.size() && line_.compare(line_.size() - qv.size(), qv.size(), qv) == 0) {
            line_.clear();
            return Answer(std::string(qv));
        }
    }
    return std::string();
}

std::string KuhlSim::Answer(const std::string& query) {
    ++queries_;
    if (fault_ != Fault::None && queries_ > faultAfter_) {
        if (onFault_) {
            onFault_();
            onFault_ = nullptr;
        }
        switch (fault_) {
            case Fault::Silent: return std::string();
            case Fault::HangUp:
                if (peer_) peer_->RequestHangUp();
                return std::string();
            case Fault::LongReply: return std::string(300, 'X') + "\r\n";
            case Fault::Garbage: {
                std::mt19937 rng(garbageSeed_++);
                std::string g(40, '\0');
                for (char& c : g) c = char(rng() & 0xFF);
                g[0] = char(0x80 | (rng() & 0x7F));  // no reply text
                return g;
            }
            case Fault::None: break;
        }
    }
    if (query == " OS") return referenced_ ? "OS 1 0 B\r\n" : "OS 1 0 N\r\n";
    if (query == "OX ") {
        std::ostringstream o;
        o << "OX " << referenceNumber_ << "\r\n";
        return o.str();
    }
    if (query == "OE") return "OE 0\r\n";
    if (query == "LI 5 ") {
        if (!probeReply_.empty()) return probeReply_;
        return depth_ >= surface_ - 1e-9 ? "0" : "1";
    }
    return point_ + "\r\n";
}

}  // namespace quor::test
