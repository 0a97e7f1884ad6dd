// What the EPS, Illustrator and MCR tests share: records and their bytes,
// and ghostscript started by argument vector on our EPS files. The EPS path
// operators are Illustrator's; the file's own prolog defines them for
// PostScript readers. A small prolog of the tests defines them before the
// file as well: one that draws them, one that prints the operands of m, L
// and c (one line each: the operator and its numbers in points), which
// runs on the file without its own prolog.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ExchangeArgv.h"
#include "foundation/files/VectorRecords.h"

namespace quor::test {

inline TVectorRecord EpsRec(u8 kind, f32 x, f32 y, f32 value = 0) { return TVectorRecord{kind, x, y, value}; }

inline std::string EpsRecordBytes(const std::vector<TVectorRecord>& recs) {
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TVectorRecord));
}

inline std::vector<TVectorRecord> EpsBytesToRecords(const std::string& bytes) {
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

// The Illustrator operators of our files as PostScript; the dictionary is
// begun twice for the file's two "end"s.
constexpr const char* kEpsOperatorsCommon =
    "/AIops 40 dict def AIops begin\n"
    "/u {} def /U {} def /_E {} def /K {setcmykcolor} def /w {setlinewidth} def\n";
inline std::string EpsDrawProlog() {
    return std::string(kEpsOperatorsCommon) +
           "/m {moveto} def /L {lineto} def /c {curveto} def\n"
           "/s {closepath stroke} def /S {stroke} def\n"
           "/b {closepath gsave fill grestore stroke} def /B {gsave fill grestore stroke} def\n"
           "end AIops begin AIops begin\n";
}
inline std::string EpsPrintProlog() {
    return std::string(kEpsOperatorsCommon) +
           "/P {==only ( ) print} def\n"
           "/m {(m ) print 2 array astore {P} forall (\\n) print} def\n"
           "/L {(L ) print 2 array astore {P} forall (\\n) print} def\n"
           "/c {(c ) print 6 array astore {P} forall (\\n) print} def\n"
           "/s {(s\\n) print} def /S {(S\\n) print} def /b {(b\\n) print} def /B {(B\\n) print} def\n"
           "end AIops begin AIops begin\n";
}

// One operator line ghostscript printed: the operator and its operands.
struct EpsSeenOp {
    std::string op;
    std::vector<double> v;
};

// The EPS run through ghostscript with the printing prolog; code is gs's.
inline std::vector<EpsSeenOp> EpsThroughGs(const std::string& eps, const std::string& dir, int& code,
                                           std::string& err) {
    const std::string prolog = dir + "eps-print-prolog.ps", bare = dir + "eps-without-prolog.eps";
    std::string text;
    if (std::FILE* in = std::fopen(eps.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
        std::fclose(in);
    }
    const std::string lastLine = "Adobe_Streamline_1.0 begin Adobe_Streamline_1.0 begin\r\n";
    const std::size_t from = text.find("%%BeginProlog\r\n"), to = text.find(lastLine);
    if (from != std::string::npos && to != std::string::npos && to > from) text.erase(from, to + lastLine.size() - from);
    for (const auto& [name, content] : {std::pair{prolog, EpsPrintProlog()}, std::pair{bare, text}}) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
    }
    const ArgvResult r = RunArgv({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER",
                                  "--permit-file-read=" + dir, prolog, bare});
    code = r.code;
    err = r.err;
    std::vector<EpsSeenOp> ops;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        EpsSeenOp o;
        words >> o.op;
        double d = 0;
        while (words >> d) o.v.push_back(d);
        if (!o.op.empty()) ops.push_back(o);
    }
    return ops;
}

// The EPS drawn by ghostscript (drawing prolog, showpage) into a grey
// picture (binary PGM) of the page size given in points at the resolution
// given.
inline ArgvResult EpsToPgm(const std::string& eps, const std::string& dir, const std::string& pgm, int widthPt,
                           int heightPt, int dpi) {
    const std::string prolog = dir + "eps-draw-prolog.ps", tail = dir + "eps-showpage.ps";
    for (const auto& [name, text] : {std::pair{prolog, EpsDrawProlog()}, std::pair{tail, std::string("showpage\n")}}) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    return RunArgv({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pgmraw",
                    "-dDEVICEWIDTHPOINTS=" + std::to_string(widthPt), "-dDEVICEHEIGHTPOINTS=" + std::to_string(heightPt),
                    "-dFIXEDMEDIA", "-r" + std::to_string(dpi), "-dGraphicsAlphaBits=1", "-dTextAlphaBits=1",
                    "--permit-file-read=" + dir, "-sOutputFile=" + pgm, prolog, eps, tail});
}

// A binary PGM of 8 bits: width, height and the rows top first; an empty
// picture when the text is no such file.
struct EpsGrey {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && u8(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]) < 128;
    }
};
inline EpsGrey ReadPgm(const std::string& bytes) {
    EpsGrey g;
    std::istringstream in(bytes);
    // The header's words, with comment lines (ghostscript writes one) left out.
    auto word = [&in]() {
        std::string w;
        while (in >> w && w[0] == '#') {
            std::string rest;
            std::getline(in, rest);
        }
        return w;
    };
    const std::string magic = word();
    g.width = std::atoi(word().c_str());
    g.height = std::atoi(word().c_str());
    const int maxValue = std::atoi(word().c_str());
    in.get();
    if (magic != "P5" || maxValue != 255 || g.width <= 0 || g.height <= 0) return EpsGrey{};
    const std::size_t n = std::size_t(g.width) * std::size_t(g.height);
    g.pixels.resize(n);
    in.read(g.pixels.data(), std::streamsize(n));
    if (std::size_t(in.gcount()) != n) return EpsGrey{};
    return g;
}

}  // namespace quor::test
