// Hand-made process files (.ABL) for the script tests: a record of each
// opcode with packed numbers, texts and frames, laid out as the format
// gives it (header, directory of 100 processes, records from byte 627).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "jobs/ProcessScripts.h"

namespace quor::test {

using AblRecord = std::vector<u8>;

// A record of length L with the opcode; the other bytes 0.
inline AblRecord AblRec(u8 opcode, int length) {
    AblRecord r(std::size_t(length), 0);
    r[0] = u8(length);
    if (length > 1) r[1] = opcode;
    return r;
}
inline void AblPut(AblRecord& r, int w, int h, f64 v) {
    u16 whole = 0;
    u8 hundredths = 0;
    AblPack(v, whole, hundredths);
    r[std::size_t(w)] = u8(whole & 0xFF);
    r[std::size_t(w) + 1] = u8(whole >> 8);
    r[std::size_t(h)] = hundredths;
}
// A text record: the text from position 2 and one unused byte at the end.
inline AblRecord AblText(u8 opcode, const std::string& text) {
    AblRecord r = AblRec(opcode, int(text.size()) + 3);
    std::memcpy(r.data() + 2, text.data(), text.size());
    return r;
}

// The file: processes[k] are the records of process k.
inline std::vector<u8> AblFile(const std::vector<std::vector<AblRecord>>& processes) {
    std::vector<u8> area;
    std::vector<u16> starts;
    for (int k = 0; k < kAblProcesses; ++k) {
        starts.push_back(u16(area.size()));
        if (std::size_t(k) < processes.size())
            for (const AblRecord& r : processes[std::size_t(k)]) area.insert(area.end(), r.begin(), r.end());
    }
    std::vector<u8> bytes(std::size_t(kAblRecordArea), 0);
    for (int k = 0; k < kAblProcesses; ++k) {
        bytes[std::size_t(kAblDirectory + 6 * k)] = u8(starts[std::size_t(k)] & 0xFF);
        bytes[std::size_t(kAblDirectory + 6 * k + 1)] = u8(starts[std::size_t(k)] >> 8);
    }
    bytes[kAblEndOffset] = u8(area.size() & 0xFF);
    bytes[kAblEndOffset + 1] = u8(area.size() >> 8);
    bytes.insert(bytes.end(), area.begin(), area.end());
    return bytes;
}

inline std::string AblBytesText(const std::vector<u8>& b) { return std::string(b.begin(), b.end()); }

// The process holding one record of every opcode of the table (and an
// unknown one), frames first.
inline std::vector<AblRecord> AblEveryOpcode() {
    std::vector<AblRecord> p;
    AblRecord frame = AblRec(4, 11);
    AblPut(frame, 4, 6, 10.5);
    AblPut(frame, 8, 10, -20.25);
    p.push_back(frame);
    AblRecord size = AblRec(4, 11);
    AblPut(size, 4, 6, 100);
    AblPut(size, 8, 10, 50);
    p.push_back(size);
    p.push_back(AblText(4, "Kommentar"));
    for (u8 op : {1, 2, 17}) {
        AblRecord r = AblRec(op, 9);
        AblPut(r, 2, 4, 1.25);
        AblPut(r, 6, 8, -1.25);
        r[5] = 'e';
        p.push_back(r);
    }
    for (u8 op : {3, 101, 102}) {
        AblRecord r = AblRec(op, 11);
        AblPut(r, 2, 4, 5);
        r[6] = 90;  // whole of N(6, 5), hundredths at 5
        r[5] = 0;
        AblPut(r, 8, 10, -45.5);
        p.push_back(r);
    }
    p.push_back(AblText(5, "Hallo [Welt]"));
    for (u8 op : {6, 8, 16, 19, 20, 29, 33, 40, 41}) {
        AblRecord r = AblRec(op, 5);
        AblPut(r, 2, 4, 2.5);
        p.push_back(r);
    }
    for (u8 op : {7, 9, 10}) {
        AblRecord r = AblRec(op, 4);
        r[2] = 3;
        r[3] = 75;
        p.push_back(r);
    }
    AblRecord mode = AblRec(11, 6);
    mode[5] = 'z';
    p.push_back(mode);
    AblRecord probe = AblRec(12, 3);
    probe[2] = 'j';
    p.push_back(probe);
    AblRecord number = AblRec(13, 10);
    const i32 a = 41, b = -2;
    std::memcpy(number.data() + 2, &a, 4);
    std::memcpy(number.data() + 6, &b, 4);
    p.push_back(number);
    for (u8 op : {14, 23, 27, 28, 35, 36}) p.push_back(AblRec(op, 2));
    for (u8 op : {15, 24, 34, 42, 43, 44}) {
        AblRecord r = AblRec(op, 3);
        r[2] = 7;
        p.push_back(r);
    }
    AblRecord zei = AblRec(18, 12);
    zei[2] = 3;
    zei[4] = 5;
    std::memcpy(zei.data() + 5, "ABC  ", 5);
    p.push_back(zei);
    AblRecord circle = AblRec(21, 6);
    AblPut(circle, 2, 4, 4);
    circle[5] = 'a';
    p.push_back(circle);
    AblRecord rect = AblRec(22, 10);
    AblPut(rect, 2, 4, 20);
    AblPut(rect, 6, 8, 10);
    rect[9] = 'i';
    p.push_back(rect);
    AblRecord spline = AblRec(26, 5);
    spline[2] = 0x34;
    spline[3] = 0x12;
    spline[4] = 9;
    p.push_back(spline);
    p.push_back(AblText(105, "Zeile"));
    p.push_back(AblRec(200, 4));
    return p;
}

}  // namespace quor::test
