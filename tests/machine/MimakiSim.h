// A Mimaki engraver on a PtyPeer for the tests of the type-0 driver: it
// takes lines ended by CR, each holding commands ended by ";", and keeps
// the log of commands in the order received. It answers nothing (the
// engraver sends nothing back); a test can make it stop reading (the
// line backs up as with a blocked handshake) or hang up through the peer.
#pragma once

#include <string>
#include <vector>

#include "support/PtyPeer.h"

namespace quor::test {

struct MimakiLine {
    std::vector<std::string> commands;  // each with its ";"
    bool wellFormed = true;             // ended by ";" before the CR
};

// The lines of a received byte stream; text after the last CR is left out.
inline std::vector<MimakiLine> MimakiSimLines(const std::string& bytes) {
    std::vector<MimakiLine> out;
    std::string line;
    for (char c : bytes) {
        if (c != '\r') {
            line += c;
            continue;
        }
        MimakiLine l;
        l.wellFormed = !line.empty() && line.back() == ';';
        std::string cmd;
        for (char d : line) {
            cmd += d;
            if (d == ';') {
                l.commands.push_back(cmd);
                cmd.clear();
            }
        }
        if (!cmd.empty()) l.commands.push_back(cmd);
        out.push_back(l);
        line.clear();
    }
    return out;
}

// The log of commands, one entry per CR-ended line (its whole text).
inline std::vector<std::string> MimakiSimLog(const PtyPeer& peer) {
    std::vector<std::string> log;
    for (const MimakiLine& l : MimakiSimLines(peer.Received())) {
        std::string whole;
        for (const std::string& c : l.commands) whole += c;
        log.push_back(whole);
    }
    return log;
}

}  // namespace quor::test
