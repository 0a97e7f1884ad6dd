// Whether an NC program leaves the machine safe, as a reader of the
// program sees it: the moves, spindle and coolant switches and the end, in
// the order the program gives them, and the four rules they must keep.
//   1. The first rapid in X or Y comes only after the tool went up to the
//      safety height.
//   2. No rapid in X or Y with the tool at or below the material top (Z 0).
//   3. The last position is at or above the safety height.
//   4. The spindle is stopped after it last started and, where coolant
//      was switched on, the coolant is off, both before the end.
// Two readers fill the steps: LinuxCNC's rs274 (its canonical calls) for
// the G-code dialects, and the NC-word reader of tests/nc for the others.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "nc/DialectTraits.h"

namespace quor::test {

struct TNcStep {
    enum Kind : unsigned char { Rapid, Feed, SpindleOn, SpindleOff, CoolantOn, CoolantOff, End } kind = Rapid;
    // Where a move goes; a coordinate the reader cannot know is NaN.
    double x = NAN, y = NAN, z = NAN;
    std::string text;  // the line or call it came from
};

// rs274's parameters for the machine the rules are read on: the work
// offset G54 puts the work's zero 1000 mm from the machine's in X and Y and
// 50 mm below it, so that the machine, which starts at its own zero, stands
// at X -1000 Y -1000 of the program (any approach moves in X and Y) and a
// move to the machine's Z 0 (G53, G28, G30 with their homes at the
// machine's zero) lifts the tool 50 mm above the work. Values in inches.
inline std::string Rs274MachineParams() {
    return "5161 0\n5162 0\n5163 0\n5181 0\n5182 0\n5183 0\n5220 1\n"
           "5221 39.37007874\n5222 39.37007874\n5223 -1.968503937\n";
}

// The block label of a canonical call ("N12"), or of a program line.
inline std::string NcBlockLabel(const std::string& line, bool canon) {
    std::istringstream in(line);
    std::string w;
    if (canon) in >> w;  // the call's own count
    in >> w;
    return w.size() > 1 && w[0] == 'N' && w[1] >= '0' && w[1] <= '9' ? w : std::string();
}

// The steps of rs274's canonical calls of a numbered program, read with
// Rs274MachineParams. The interpreter does not know where the tool stands
// in Z until the program says so: a height counts from the first block
// that names Z or a reference move (G28, G30, G53) on. The spindle and
// coolant stops that the end block (M2, M30) makes itself are not the
// program's own and are left out.
inline std::vector<TNcStep> StepsOfCanonCalls(const std::string& calls, const std::string& program) {
    std::vector<std::pair<std::string, std::string>> blocks;  // label, text
    {
        std::istringstream in(program);
        for (std::string l; std::getline(in, l);)
            if (const std::string n = NcBlockLabel(l, false); !n.empty()) blocks.emplace_back(n, l);
    }
    auto blockText = [&blocks](const std::string& label) {
        for (const auto& [n, t] : blocks)
            if (n == label) return t;
        return std::string();
    };
    auto namesZ = [](const std::string& t) {
        std::istringstream in(t);
        for (std::string w; in >> w;)
            if (w[0] == 'Z' || w == "G28" || w == "G30" || w == "G53") return true;
        return false;
    };
    std::vector<TNcStep> out;
    std::istringstream in(calls);
    std::string line;
    auto has = [&line](const char* what) { return line.find(what) != std::string::npos; };
    out.push_back({TNcStep::Rapid, -1000, -1000, NAN, "start"});
    bool zKnown = false;
    std::string endLabel;
    while (std::getline(in, line)) {
        TNcStep s;
        const std::string label = NcBlockLabel(line, true);
        s.text = blockText(label) + "  [" + line.substr(line.find_first_not_of(' ')) + "]";
        std::size_t p;
        if ((p = line.find("STRAIGHT_TRAVERSE(")) != std::string::npos) {
            std::sscanf(line.c_str() + p, "STRAIGHT_TRAVERSE(%lf, %lf, %lf", &s.x, &s.y, &s.z);
            s.kind = TNcStep::Rapid;
        } else if ((p = line.find("STRAIGHT_FEED(")) != std::string::npos) {
            std::sscanf(line.c_str() + p, "STRAIGHT_FEED(%lf, %lf, %lf", &s.x, &s.y, &s.z);
            s.kind = TNcStep::Feed;
        } else if ((p = line.find("ARC_FEED(")) != std::string::npos) {
            double cx, cy;
            int turn;
            std::sscanf(line.c_str() + p, "ARC_FEED(%lf, %lf, %lf, %lf, %d, %lf", &s.x, &s.y, &cx, &cy, &turn, &s.z);
            s.kind = TNcStep::Feed;
        } else if (has("START_SPINDLE_")) {
            s.kind = TNcStep::SpindleOn;
        } else if (has("STOP_SPINDLE_TURNING")) {
            s.kind = TNcStep::SpindleOff;
        } else if (has("FLOOD_ON") || has("MIST_ON")) {
            s.kind = TNcStep::CoolantOn;
        } else if (has("FLOOD_OFF") || has("MIST_OFF")) {
            s.kind = TNcStep::CoolantOff;
        } else if (has("PROGRAM_END")) {
            s.kind = TNcStep::End;
            endLabel = label;
        } else {
            continue;
        }
        if (s.kind == TNcStep::Rapid || s.kind == TNcStep::Feed) {
            zKnown = zKnown || namesZ(blockText(label));
            if (!zKnown) s.z = NAN;
        }
        out.push_back(s);
    }
    // The end block's own stops.
    if (!endLabel.empty())
        for (std::size_t i = out.size(); i-- > 0;) {
            const bool stop = out[i].kind == TNcStep::SpindleOff || out[i].kind == TNcStep::CoolantOff;
            if (stop && NcBlockLabel(out[i].text.substr(out[i].text.find('[') + 1), true) == endLabel)
                out.erase(out.begin() + std::ptrdiff_t(i));
        }
    return out;
}

// The faults of a program's steps against the four rules, one text each;
// empty when the program is safe.
inline std::vector<std::string> SafetyFaults(const std::vector<TNcStep>& steps, double safety) {
    std::vector<std::string> faults;
    constexpr double eps = 0.0011;
    double x = NAN, y = NAN, z = NAN;
    bool xyRapidSeen = false, lifted = false;
    bool spindleOn = false, coolantOn = false, ended = false;
    auto fault = [&faults](const std::string& what, const TNcStep& s) { faults.push_back(what + ": " + s.text); };
    for (const TNcStep& s : steps) {
        if (ended) break;
        switch (s.kind) {
            case TNcStep::Rapid:
            case TNcStep::Feed: {
                const bool xyMoves = (!std::isnan(s.x) && s.x != x) || (!std::isnan(s.y) && s.y != y);
                if (s.kind == TNcStep::Rapid && xyMoves && s.text != "start") {
                    if (!xyRapidSeen && !lifted) fault("XY rapid before the lift to the safety height", s);
                    const double lowest = std::isnan(z) ? NAN : std::min(z, std::isnan(s.z) ? z : s.z);
                    if (std::isnan(lowest) || lowest <= 1e-6) fault("XY rapid at or below Z 0", s);
                    xyRapidSeen = true;
                }
                if (!std::isnan(s.x)) x = s.x;
                if (!std::isnan(s.y)) y = s.y;
                if (!std::isnan(s.z)) z = s.z;
                if (!std::isnan(z) && z >= safety - eps && s.text != "start") lifted = true;
                break;
            }
            case TNcStep::SpindleOn: spindleOn = true; break;
            case TNcStep::SpindleOff: spindleOn = false; break;
            case TNcStep::CoolantOn: coolantOn = true; break;
            case TNcStep::CoolantOff: coolantOn = false; break;
            case TNcStep::End: ended = true; break;
        }
    }
    if (std::isnan(z) || z < safety - eps)
        faults.push_back("ends at Z " + std::to_string(z) + ", below the safety height");
    if (spindleOn) faults.push_back("ends with the spindle running");
    if (coolantOn) faults.push_back("ends with the coolant on");
    return faults;
}

// ---- The NC-word reader of the dialects rs274 does not read -----------------

// The words of a line: blanks, commas and braces separate them, and a letter
// after a digit starts a new word ("G30Z0", "M21M24"); a lone letter takes
// the number after it ("X 10"). Comments in parentheses and after ";" are
// dropped, and so is a leading block number ("N12", ":12", "12").
inline std::vector<std::string> NcLineWords(std::string line) {
    std::string clean;
    int depth = 0;
    for (char c : line) {
        if (c == '(') ++depth;
        if (depth == 0 && u8(c) >= 32 && c != ',' && c != '{' && c != '}') clean += c;
        else clean += ' ';
        if (c == ')' && depth > 0) --depth;
    }
    if (const std::size_t semi = clean.find(';'); semi != std::string::npos) clean.resize(semi);
    std::vector<std::string> words;
    std::istringstream in(clean);
    for (std::string w; in >> w;) {
        std::string cur;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const bool letter = std::isalpha(u8(w[i]));
            if (letter && !cur.empty() && (std::isdigit(u8(cur.back())) || cur.back() == '.')) {
                words.push_back(cur);
                cur.clear();
            }
            cur += w[i];
        }
        words.push_back(cur);
    }
    // A lone letter and its number.
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool lone = words[i].size() == 1 && std::isalpha(u8(words[i][0]));
        const bool number = i + 1 < words.size() &&
                            (std::isdigit(u8(words[i + 1][0])) || words[i + 1][0] == '-' || words[i + 1][0] == '+');
        if (lone && number) {
            joined.push_back(words[i] + words[i + 1]);
            ++i;
        } else {
            joined.push_back(words[i]);
        }
    }
    if (!joined.empty()) {
        const std::string& f = joined.front();
        const bool label = ((f[0] == 'N' || f[0] == ':') && f.size() > 1 && std::isdigit(u8(f[1]))) ||
                           f.find_first_not_of("0123456789") == std::string::npos;
        if (label) joined.erase(joined.begin());
    }
    return joined;
}

// The value of word w when it is letter followed by a number.
inline bool NcWordValue(const std::string& w, std::string_view letter, double& v) {
    if (w.size() <= letter.size() || w.compare(0, letter.size(), letter) != 0) return false;
    const char* p = w.c_str() + letter.size();
    if (!(std::isdigit(u8(*p)) || *p == '-' || *p == '+' || *p == '.')) return false;
    char* end = nullptr;
    v = std::strtod(p, &end);
    return end != p;
}

inline std::string_view NcTrimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The steps of a program of dialect d as its own positioning words give
// them: the X, Y and Z letters and factors and the number form of the
// dialect's traits, its rapid word (with its rapid suffix), the feed words
// of the families (G1/G2/G3, MOVEABS, LIN, L with a feed), a reference
// move of Z (G28, G30, G53) and the dialect's tool-up block as a lift, and
// for a dialect whose depth is its spindle word, S0 as the tool up and any
// other S as the tool down. Spindle and coolant by their M words and the
// words of the isel and Heidenhain families; the end words M2, M02 and M30
// stop both, as these controls do.
inline std::vector<TNcStep> StepsOfNcWords(const std::string& program, TDinIsoDialect d, double safety) {
    const TNcDialectTraits& tr = NcDialectTraits(d);
    const bool micro = tr.Number == TNcNumberForm::Micrometres || tr.Number == TNcNumberForm::SignedMicrometres;
    const double scale = micro ? 1000.0 : tr.Number == TNcNumberForm::Inches4 ? 1.0 / 25.4 : 1.0;
    const std::string_view xl = NcTrimmed(tr.XLetter), yl = NcTrimmed(tr.YLetter), zl = NcTrimmed(tr.ZLetter);
    const std::string_view rapid = NcTrimmed(tr.RapidPrefix), rapidTail = NcTrimmed(tr.RapidSuffix);
    const std::string_view toolUp = NcTrimmed(tr.RetractLine);
    const bool depthInS = tr.ZWord == TNcZWordForm::PowerWord;
    // The coolant words of the rows whose words differ from M7/M8 and M9
    // (101: M70 and M71; 74 and 75: M7 and M27).
    const bool ownCoolant = d == 74 || d == 75 || d == 101;
    const std::string_view coolOn = ownCoolant ? NcTrimmed(tr.CoolantOnWord) : std::string_view();
    const std::string_view coolOff = ownCoolant ? NcTrimmed(tr.CoolantOffWord) : std::string_view();
    std::vector<TNcStep> out;
    bool rapidMode = false;
    // Dialect 101 positions in the machine's own coordinates until the
    // user's zero-point lines (the comment that asks for them): its "G0 Z0"
    // there is the top end of the Z stroke, a reference move.
    bool machineFrame = d == 101;
    std::istringstream in(program);
    for (std::string line; std::getline(in, line);) {
        if (line.find("NULLPUNKTE") != std::string::npos) machineFrame = false;
        const std::vector<std::string> w = NcLineWords(line);
        if (w.empty()) continue;
        // A frame line of the 840D rows (TRANS, ATRANS with their shift,
        // TRACYL, TRANSMIT) moves nothing: the tool stays where it was.
        if (w.front() == "TRANS" || w.front() == "ATRANS") continue;
        std::string text;
        for (const std::string& x : w) text += (text.empty() ? "" : " ") + x;
        auto has = [&w](std::string_view word) {
            for (const std::string& x : w)
                if (x == word) return true;
            return false;
        };
        // Spindle and coolant.
        for (const std::string& x : w) {
            TNcStep s;
            s.text = line;
            double v = 0;
            if (x == "M3" || x == "M03" || x == "M4" || x == "M04" || x == "M13" || x == "M14" || x == "M2=3") {
                s.kind = TNcStep::SpindleOn;
            } else if (x == "M5" || x == "M05" || x == "M2=5" || x == "M6" || x == "M06" || x == "M30" || x == "M02" ||
                       x == "M2") {
                // A tool change stops the spindle, as rs274 reads it; so
                // does the end word of these controls (rs274 does not count
                // it for the G-code dialects).
                s.kind = TNcStep::SpindleOff;
            } else if (NcWordValue(x, "RPM", v)) {
                s.kind = v > 0 ? TNcStep::SpindleOn : TNcStep::SpindleOff;
            } else if (d == 101 && x.rfind("E=", 0) == 0) {  // its speed by parameter
                s.kind = TNcStep::SpindleOn;
            } else if (d == 101 && x == "E0") {
                s.kind = TNcStep::SpindleOff;
            } else {
                continue;
            }
            out.push_back(s);
        }
        for (const std::string& x : w) {
            TNcStep s;
            s.text = line;
            // The dialect's own coolant words come first: dialect 101's M14
            // lowers its tool, it does not switch the coolant.
            if (!coolOn.empty() && x == coolOn) {
                s.kind = TNcStep::CoolantOn;
            } else if (!coolOff.empty() && x == coolOff) {
                s.kind = TNcStep::CoolantOff;
            } else if (d != 101 && (x == "M7" || x == "M07" || x == "M8" || x == "M08" || x == "M13" || x == "M14")) {
                s.kind = TNcStep::CoolantOn;
            } else if (x == "M9" || x == "M09" || x == "M30" || x == "M02" || x == "M2") {
                s.kind = TNcStep::CoolantOff;
            } else {
                continue;
            }
            out.push_back(s);
        }
        if (text.find("COOLANT ON") != std::string::npos) out.push_back({TNcStep::CoolantOn, NAN, NAN, NAN, line});
        if (text.find("COOLANT OFF") != std::string::npos) out.push_back({TNcStep::CoolantOff, NAN, NAN, NAN, line});

        // A dwell names its time with X; a blank definition (BLK FORM,
        // G98 with its extent, dialect 1's G30 and G31) is no move.
        if (has("G4") || has("G04")) continue;
        // Nor is a position set (G92, dialect 31's SCZ) or a speed set (VEL).
        if (w.front() == "BLK" || has("G98") || ((has("G30") || has("G31")) && (has("G17") || d == 1))) continue;
        if (has("G92") || w.front() == "SCZ" || w.front() == "VEL") continue;
        // The motion mode of the line.
        const std::string& head = w.front();
        const bool feedWord = has("G1") || has("G01") || has("G2") || has("G02") || has("G3") || has("G03") ||
                              head == "MOVEABS" || head == "LIN" || head == "CIR";
        bool rapidWord = has("G0") || has("G00") || head == "FASTABS" || head == "PTP" || head == "MOV";
        const bool tail = !rapidTail.empty() && text.find(rapidTail) != std::string::npos;
        if (!rapid.empty() && head == rapid) rapidWord = rapidTail.empty() || tail;
        if (head == "L")
            rapidWord = tail || text.find("FMAX") != std::string::npos || text.find("F MAX") != std::string::npos;
        if (rapidWord) rapidMode = true;
        else if (feedWord || head == "L") rapidMode = false;

        TNcStep m;
        m.kind = rapidMode ? TNcStep::Rapid : TNcStep::Feed;
        m.text = line;
        bool moves = false;
        // Reference moves: G28, G30, G53, and dialect 12's G79 (its move to
        // the tool-change height before every tool change and at the end).
        // Dialect 49's G76 moves in the machine's coordinates, whose Z 0 is
        // the top of the stroke (its end block: the final retract, then "G0
        // G76 Z0", then "G76 Y1100" to bring the table out); its "G60 X0 Y0
        // Z0" after "G54" in the start block clears the programmable zero
        // shift and moves nothing.
        if (d == 49 && has("G60")) continue;
        const bool reference = has("G28") || has("G30") || has("G53") || (d == 12 && has("G79")) ||
                               (d == 49 && has("G76")) || machineFrame;
        double v = 0;
        for (const std::string& x : w) {
            if (!zl.empty() && NcWordValue(x, zl, v)) {
                m.z = reference ? safety + 1000 : -(v / scale) / tr.ZFactor;
                moves = true;
            } else if (!xl.empty() && NcWordValue(x, xl, v)) {
                m.x = v / scale / tr.XFactor;
                moves = true;
            } else if (!yl.empty() && NcWordValue(x, yl, v)) {
                m.y = v / scale;
                moves = true;
            } else if (depthInS && NcWordValue(x, "S", v)) {
                m.z = v > 0 ? -1.0 : safety;
                moves = true;
            }
        }
        if (text == "PTP HOME") {  // the robot's home: the tool up
            m.z = safety + 1000;
            moves = true;
        }
        if (!toolUp.empty() && text == toolUp) {
            m.z = safety;
            moves = true;
        }
        if (moves) out.push_back(m);
    }
    return out;
}

inline std::string JoinedFaults(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += f + "\n";
    return s;
}

}  // namespace quor::test
