#include "support/ZrkSim.h"

#include <cmath>

#include <algorithm>
#include <cstdio>

namespace quor::test {

int ZrkSimDataLength(u8 c) {
    if (c >= 0x18 && c <= 0x1F) return 3;  // relative, one byte per axis
    if (c >= 0x28 && c <= 0x2F) return 6;  // relative, two bytes per axis
    switch (c) {
        case 'U': case 'T': case 'l': case '5': case '7': case '3': case 'D': case 'E': case 0x8E: return 0;
        case 'a': case 'b': case 0x60: case 'f': case 'h': case 'g': case '{': case 't': case 'A': return 1;
        case 0x80: return 2;
        case '0': return 9;
        default: return -1;
    }
}

namespace {

i32 ZrkSimSigned24(const std::string& s, std::size_t at) {
    const u32 v = (u32(u8(s[at])) << 16) | (u32(u8(s[at + 1])) << 8) | u8(s[at + 2]);
    return (v & 0x800000u) ? i32(v | 0xFF000000u) : i32(v);
}

std::string ZrkSimBytes24(i32 v) {
    const u32 u = u32(v);
    return std::string{char((u >> 16) & 0xFF), char((u >> 8) & 0xFF), char(u & 0xFF)};
}

std::string ZrkSimHex(u8 b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

}  // namespace

ZrkSim::ZrkSim() = default;

// The controller's state as the test reads it: after the run (the system's
// port closed) the peer first takes in everything written, which the
// pseudo-terminal passes on late on a busy machine. A responder that reads
// the state on the peer's own thread settles nothing (and takes no lock of
// the peer, which holds it while it answers).
void ZrkSim::Settle() const {
    PtyPeer* peer = nullptr;
    {
        std::lock_guard lock(mutex_);
        peer = peer_;
    }
    if (peer) peer->Settle();
}

void ZrkSim::Attach(PtyPeer& peer) {
    {
        std::lock_guard lock(mutex_);
        peer_ = &peer;
    }
    peer.SetResponder([this](u8 b) { return Feed(b); });
}

std::string ZrkSim::Feed(u8 byte) {
    std::lock_guard lock(mutex_);
    ++received_;
    if (hangUpAfter_ != 0 && received_ >= hangUpAfter_) {
        if (peer_) peer_->RequestHangUp();
        // Bytes after the hang-up byte never reach a controller, whatever
        // else the same read brought along: no answer, no command.
        if (received_ > hangUpAfter_) return std::string();
    }
    if (command_.empty() && ZrkSimDataLength(byte) < 0) {
        commands_.push_back("? " + ZrkSimHex(byte));
        trace_.push_back(position_);
        return std::string();
    }
    command_ += char(byte);
    if (int(command_.size()) <= ZrkSimDataLength(u8(command_[0]))) return std::string();
    const u8 c = u8(command_[0]);
    std::string reply;
    switch (c) {
        case 'l':
            if (busyPolls_ > 0) {
                --busyPolls_;
                reply = "B";
            } else {
                reply = std::string(1, readyByte_);
            }
            break;
        case '5': reply = ZrkSimBytes24(position_[0]) + ZrkSimBytes24(position_[1]) + ZrkSimBytes24(position_[2]); break;
        case '7': {
            ++probes_;
            u16 count = probeCount_;
            if (hasSurface_) count = u16(std::clamp<i64>(i64(SurfaceSteps()) - position_[2], 0, 65535));
            const ZrkSimProbeFault fault = probes_ == probeFaultAt_ ? probeFault_ : ZrkSimProbeFault::None;
            if (fault == ZrkSimProbeFault::Garbage) reply = std::string("\xFF\xFF\xA5\x5A", 4);
            else if (fault == ZrkSimProbeFault::HangUp && peer_) peer_->RequestHangUp();
            else if (!probeSilent_ && fault == ZrkSimProbeFault::None)
                reply = std::string{char(count >> 8), char(count & 0xFF)};
            break;
        }
        case 0x8E:
            ++inputQueries_;
            if (inputsNoiseFrom_ > 0 && inputQueries_ >= inputsNoiseFrom_)
                reply = std::string(1, char(inputsNoiseRng_() & 0xFF));
            else
                reply = std::string(1, char(InputByte()));
            break;
        default: break;
    }
    Execute();
    command_.clear();
    if (commands_.size() >= silenceAt_) silent_ = true;
    if (c == '5' && cutPosition_ != SIZE_MAX) {
        reply.resize(std::min(reply.size(), cutPosition_));
        cutPosition_ = SIZE_MAX;
        const std::string cut = Reply(reply);
        if (cutHangUp_ && peer_) peer_->RequestHangUp();
        else silent_ = true;
        return cut;
    }
    return Reply(reply);
}

void ZrkSim::Execute() {
    const std::string& s = command_;
    const u8 c = u8(s[0]);
    std::string line;
    if (c >= 0x18 && c <= 0x1F) {
        i32 d[3] = {u8(s[1]), u8(s[2]), u8(s[3])};
        if (c & 4) d[0] = -d[0];
        if (c & 2) d[1] = -d[1];
        if (c & 1) d[2] = -d[2];
        for (int i = 0; i < 3; ++i) position_[i] += d[i];
        line = "rel " + ZrkSimHex(c) + " " + std::to_string(u8(s[1])) + " " + std::to_string(u8(s[2])) + " " +
               std::to_string(u8(s[3]));
    } else if (c >= 0x28 && c <= 0x2F) {
        i32 m[3];
        for (int i = 0; i < 3; ++i) m[i] = (i32(u8(s[1 + 2 * i])) << 8) | u8(s[2 + 2 * i]);
        line = "rel " + ZrkSimHex(c) + " " + std::to_string(m[0]) + " " + std::to_string(m[1]) + " " + std::to_string(m[2]);
        if (c & 4) m[0] = -m[0];
        if (c & 2) m[1] = -m[1];
        if (c & 1) m[2] = -m[2];
        for (int i = 0; i < 3; ++i) position_[i] += m[i];
    } else {
        switch (c) {
            case 'U': transmitting_ = true; line = "U"; break;
            case 'T': transmitting_ = false; line = "T"; break;
            case 'a': case 'b': case '{': line = std::string(1, char(c)) + " " + std::to_string(u8(s[1])); break;
            case 0x60: speed_ = u8(s[1]); line = "speed " + std::to_string(speed_); break;
            case 'f': pot_ = u8(s[1] & 0x0F); line = "f " + std::to_string(pot_); break;
            case 'h': outputs_ = u16(outputs_ | (1u << (s[1] & 0x0F))); line = "h " + std::to_string(s[1] & 0x0F); break;
            case 'g': outputs_ = u16(outputs_ & ~(1u << (s[1] & 0x0F))); line = "g " + std::to_string(s[1] & 0x0F); break;
            case 0x80:
                spindleRpm_ = ((u32(u8(s[1])) << 8) | u8(s[2])) * 100;
                line = "rpm " + std::to_string(spindleRpm_);
                break;
            case 't': line = "t " + std::to_string(u8(s[1])); break;
            case 'A':
                position_ = {0, 0, 0};
                ++zeroings_;
                line = "A " + std::string(1, s[1]);
                break;
            case '0':
                for (int i = 0; i < 3; ++i) position_[i] = ZrkSimSigned24(s, 1 + 3 * std::size_t(i));
                line = "abs " + std::to_string(position_[0]) + " " + std::to_string(position_[1]) + " " +
                       std::to_string(position_[2]);
                break;
            case 'D':
                joystick_ = true;
                if (joystickMoves_) position_ = joystickTarget_;
                line = "D";
                break;
            case 'E': joystick_ = false; line = "E"; break;
            case 'l': line = "l"; break;
            case '5': line = "5"; break;
            case '7': line = "7"; break;
            case '3': line = "3"; break;
            case 0x8E: line = "in"; break;
            default: line = "? " + ZrkSimHex(c); break;
        }
    }
    commands_.push_back(line);
    trace_.push_back(position_);
}

std::string ZrkSim::Reply(std::string bytes) {
    if (silent_ || bytes.empty()) return std::string();
    if (garbage_)
        for (char& b : bytes) b = char(garbageRng_() & 0xFF);
    return bytes;
}

bool ZrkSimWorkpiece::Contains(i32 x, i32 y, i32 z) const {
    if (z < topZ) return false;
    const double px = x, py = y;
    switch (kind) {
    case Block: return px >= x0 && px <= x1 && py >= y0 && py <= y1;
    case Boss: return std::hypot(px - cx, py - cy) <= r;
    case Bore: return std::hypot(px - cx, py - cy) >= r;
    }
    return false;
}

double ZrkSimSurface::DepthAt(double x, double y) const {
    switch (kind) {
    case Plane: return depth + slopeX * x + slopeY * y;
    case Sphere: {
        const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return depth + r - std::sqrt(std::max(0.0, r * r - d2));
    }
    case Grid: {
        if (columns < 1 || rows < 1 || values.size() < std::size_t(columns) * std::size_t(rows) || !(step > 0))
            return 0;
        const double u = std::clamp((x - x0) / step, 0.0, double(columns - 1));
        const double v = std::clamp((y - y0) / step, 0.0, double(rows - 1));
        const int i = std::min(int(u), std::max(columns - 2, 0)), j = std::min(int(v), std::max(rows - 2, 0));
        const int i1 = std::min(i + 1, columns - 1), j1 = std::min(j + 1, rows - 1);
        const double fu = u - i, fv = v - j;
        auto at = [&](int c, int r) { return values[std::size_t(r) * std::size_t(columns) + std::size_t(c)]; };
        return (at(i, j) * (1 - fu) + at(i1, j) * fu) * (1 - fv) + (at(i, j1) * (1 - fu) + at(i1, j1) * fu) * fv;
    }
    }
    return 0;
}

ZrkSimSurface ZrkSimSurface::TiltedPlane(double depthAtOrigin, double angleXDeg, double angleYDeg) {
    ZrkSimSurface s;
    s.kind = Plane;
    s.depth = depthAtOrigin;
    s.slopeX = std::tan(angleXDeg * 3.14159265358979323846 / 180.0);
    s.slopeY = std::tan(angleYDeg * 3.14159265358979323846 / 180.0);
    return s;
}

ZrkSimSurface ZrkSimSurface::SphereCap(double cx, double cy, double r, double topDepth) {
    ZrkSimSurface s;
    s.kind = Sphere;
    s.cx = cx;
    s.cy = cy;
    s.r = r;
    s.depth = topDepth;
    return s;
}

bool ZrkSimSurface::LoadGrid(const std::string& path, ZrkSimSurface& out) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    ZrkSimSurface s;
    s.kind = Grid;
    bool ok = std::fscanf(f, "%d %d %lf %lf %lf", &s.columns, &s.rows, &s.x0, &s.y0, &s.step) == 5 &&
              s.columns > 0 && s.rows > 0 && s.columns <= 10000 && s.rows <= 10000 && s.step > 0;
    for (long k = 0; ok && k < long(s.columns) * s.rows; ++k) {
        double v = 0;
        ok = std::fscanf(f, "%lf", &v) == 1 && std::isfinite(v);
        s.values.push_back(v);
    }
    std::fclose(f);
    if (ok) out = std::move(s);
    return ok;
}

i32 ZrkSim::SurfaceSteps() const {
    const double d = surface_.DepthAt(position_[0] * surfaceStep_[0], position_[1] * surfaceStep_[1]);
    return i32(std::clamp(std::ceil(d / surfaceStep_[2] - 1e-9), -8388607.0, 8388607.0));
}

u8 ZrkSim::InputByte() const {
    bool contact = position_[2] >= contactZ_ || position_[0] >= contactX_;
    if (hasSurface_) contact = contact || position_[2] >= SurfaceSteps();
    for (const ZrkSimWorkpiece& w : workpieces_) contact = contact || w.Contains(position_[0], position_[1], position_[2]);
    return contact ? u8(inputs_ | 0x20) : inputs_;
}

std::array<i32, 3> ZrkSim::Position() const {
    Settle();
    std::lock_guard lock(mutex_);
    return position_;
}
u16 ZrkSim::Outputs() const {
    Settle();
    std::lock_guard lock(mutex_);
    return outputs_;
}
u8 ZrkSim::Speed() const {
    Settle();
    std::lock_guard lock(mutex_);
    return speed_;
}
u8 ZrkSim::Potentiometer() const {
    std::lock_guard lock(mutex_);
    return pot_;
}
u32 ZrkSim::SpindleRpm() const {
    Settle();
    std::lock_guard lock(mutex_);
    return spindleRpm_;
}
void ZrkSim::SetJoystickPosition(std::array<i32, 3> steps) {
    std::lock_guard lock(mutex_);
    joystickMoves_ = true;
    joystickTarget_ = steps;
}
bool ZrkSim::Joystick() const {
    std::lock_guard lock(mutex_);
    return joystick_;
}
bool ZrkSim::Transmitting() const {
    Settle();
    std::lock_guard lock(mutex_);
    return transmitting_;
}
int ZrkSim::Zeroings() const {
    Settle();
    std::lock_guard lock(mutex_);
    return zeroings_;
}
std::vector<std::string> ZrkSim::Commands() const {
    Settle();
    std::lock_guard lock(mutex_);
    return commands_;
}
bool ZrkSim::InCommand() const {
    std::lock_guard lock(mutex_);
    return !command_.empty();
}
void ZrkSim::SetBusyPolls(int n) {
    std::lock_guard lock(mutex_);
    busyPolls_ = n;
}
void ZrkSim::SetReadyByte(char c) {
    std::lock_guard lock(mutex_);
    readyByte_ = c;
}
void ZrkSim::SetSilent(bool on) {
    std::lock_guard lock(mutex_);
    silent_ = on;
}
void ZrkSim::SilenceAfterCommands(std::size_t n) {
    std::lock_guard lock(mutex_);
    silenceAt_ = commands_.size() + n;
}
void ZrkSim::SetProbeSilent(bool on) {
    std::lock_guard lock(mutex_);
    probeSilent_ = on;
}
void ZrkSim::SetGarbage(bool on, u32 seed) {
    std::lock_guard lock(mutex_);
    garbage_ = on;
    garbageRng_.seed(seed);
}
void ZrkSim::HangUpAfter(std::size_t n) {
    std::lock_guard lock(mutex_);
    hangUpAfter_ = n;
}
void ZrkSim::SetInputs(u8 inputs) {
    std::lock_guard lock(mutex_);
    inputs_ = inputs;
}
void ZrkSim::SetContactDepth(i32 stepsZ) {
    std::lock_guard lock(mutex_);
    contactZ_ = stepsZ;
}
void ZrkSim::SetContactX(i32 stepsX) {
    std::lock_guard lock(mutex_);
    contactX_ = stepsX;
}
void ZrkSim::AddWorkpiece(const ZrkSimWorkpiece& w) {
    std::lock_guard lock(mutex_);
    workpieces_.push_back(w);
}
void ZrkSim::ClearWorkpieces() {
    std::lock_guard lock(mutex_);
    workpieces_.clear();
}
std::vector<std::array<i32, 3>> ZrkSim::PositionTrace() const {
    Settle();
    std::lock_guard lock(mutex_);
    return trace_;
}
void ZrkSim::SetInputsNoise(int fromQuery, u32 seed) {
    std::lock_guard lock(mutex_);
    inputsNoiseFrom_ = fromQuery;
    inputQueries_ = 0;
    inputsNoiseRng_.seed(seed);
}
int ZrkSim::InputQueries() const {
    Settle();
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& c : commands_) n += c == "in";
    return n;
}
void ZrkSim::CutNextPosition(std::size_t n, bool hangUp) {
    std::lock_guard lock(mutex_);
    cutPosition_ = n;
    cutHangUp_ = hangUp;
}
void ZrkSim::SetSurface(const ZrkSimSurface& surface, std::array<double, 3> mmPerStep) {
    std::lock_guard lock(mutex_);
    surface_ = surface;
    surfaceStep_ = mmPerStep;
    hasSurface_ = true;
}
void ZrkSim::SetProbeFault(int n, ZrkSimProbeFault fault) {
    std::lock_guard lock(mutex_);
    probeFaultAt_ = n;
    probeFault_ = fault;
}
int ZrkSim::Probes() const {
    Settle();
    std::lock_guard lock(mutex_);
    return probes_;
}
void ZrkSim::SetProbeCount(u16 count) {
    std::lock_guard lock(mutex_);
    probeCount_ = count;
}

}  // namespace quor::test
