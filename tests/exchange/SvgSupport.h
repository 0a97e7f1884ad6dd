// Shared by the SVG import's tests: the independent readers (svgelements
// through tests/exchange/svg_oracle.py, rsvg-convert for a rendering), an
// inkscape-style drawing, and our records as the oracle's contour text.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

// What a command prints on stdout; empty when it fails.
inline std::string SvgRunCommand(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

inline std::string SvgOracleCommand(const std::string& args) {
    return quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/exchange/svg_oracle.py' " + args;
}

// Move records start a contour, line records continue it: "M x y" / "D x y".
inline void WriteSvgContours(const std::string& path, const std::vector<TVectorRecord>& recs) {
    std::ofstream out(path);
    out.precision(9);
    for (const TVectorRecord& r : recs)
        if (r.kind == 11 || r.kind == 10) out << (r.kind == 11 ? "M " : "D ") << r.x << ' ' << r.y << '\n';
}

inline void WriteSvgText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A drawing as a drawing program saves it: an A4-style header with units
// and a viewBox, layers as groups with transform lists, nested groups,
// rounded rectangles, curves of every kind, a gradient in defs and a text.
inline std::string InkscapeStyleSvg() {
    return R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg
   xmlns:svg="http://www.w3.org/2000/svg"
   xmlns="http://www.w3.org/2000/svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   width="160mm"
   height="100mm"
   viewBox="0 0 320 200"
   version="1.1"
   id="svg8">
  <defs id="defs2">
    <linearGradient id="lg1" x1="0" y1="0" x2="50" y2="50">
      <stop offset="0" style="stop-color:#000000"/>
    </linearGradient>
  </defs>
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1" transform="translate(10,-5)">
    <rect id="r1" style="fill:none;stroke:#000000;stroke-width:1" x="20" y="30" width="120" height="60" rx="10" ry="8"/>
    <g id="g2" transform="translate(200,60) rotate(20) scale(1.2,0.8)">
      <circle id="c1" style="fill:none;stroke:#000000" cx="0" cy="0" r="25"/>
      <path id="p1" style="fill:none;stroke:#000000"
         d="m -20,40 c 10,-15 30,-15 40,0 s 20,15 30,0 q 10,-10 20,0 t 20,0 a 15,10 30 0 1 -30,25 z"/>
    </g>
  </g>
  <g id="layer2" transform="matrix(0.9,0.1,-0.1,0.9,20,120)">
    <ellipse id="e1" style="fill:none;stroke:#000000" cx="40" cy="20" rx="30" ry="15"/>
    <polyline style="fill:none;stroke:#000000" points="90,0 110,30 130,0 150,30"/>
    <polygon style="fill:none;stroke:#000000" points="170,0 200,0 185,30" transform="skewX(15)"/>
  </g>
  <path style="fill:none;stroke:#000000" d="M 230,150 H 300 V 190 L 250,185 C 240,180 235,170 230,150 Z"/>
  <text x="20" y="190" style="font-size:10px">Label</text>
</svg>
)svg";
}

}  // namespace quor::test
