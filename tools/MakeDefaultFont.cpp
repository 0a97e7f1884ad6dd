// Builds the default single-line font G1500010.QZE from the Hershey
// "futural" strokes and writes the Hershey acknowledgement beside it.
//
//   make_default_font <futural.jhf> <copyright file> <output directory>
//
// Hershey coordinates are character offsets from 'R', y pointing down, the
// baseline at 9 and the capital height 21; the font is scaled so that the
// capitals stand 10 font units high on the baseline.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/QzeFont.h"

namespace {

using quor::TQzeFontBuilder;

constexpr double kBaseline = 9.0;
constexpr double kScale = 10.0 / 21.0;

struct Pt {
    double x, y;
};
using Stroke = std::vector<Pt>;

struct Glyph {
    double left = 0, right = 0;
    std::vector<Stroke> strokes;
};

// Reads the glyph records of a .jhf file in order; a record may run over
// several lines.
bool ReadJhf(const std::string& path, std::vector<Glyph>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t i = 0;
    auto skipNl = [&] {
        while (i < all.size() && (all[i] == '\n' || all[i] == '\r')) ++i;
    };
    for (int guard = 0; guard < 10000; ++guard) {
        skipNl();
        if (i + 8 > all.size()) break;
        int count = std::atoi(all.substr(i + 5, 3).c_str());
        i += 8;
        std::vector<std::pair<char, char>> pairs;
        while (int(pairs.size()) < count && i < all.size()) {
            skipNl();
            if (i + 1 >= all.size()) break;
            pairs.emplace_back(all[i], all[i + 1]);
            i += 2;
        }
        if (int(pairs.size()) != count || count < 1) return false;
        Glyph g;
        g.left = pairs[0].first - 'R';
        g.right = pairs[0].second - 'R';
        Stroke cur;
        for (std::size_t k = 1; k < pairs.size(); ++k) {
            if (pairs[k].first == ' ' && pairs[k].second == 'R') {
                if (!cur.empty()) g.strokes.push_back(cur);
                cur.clear();
                continue;
            }
            cur.push_back({double(pairs[k].first - 'R'), double(pairs[k].second - 'R')});
        }
        if (!cur.empty()) g.strokes.push_back(cur);
        out.push_back(g);
    }
    return !out.empty();
}

void AddGlyph(TQzeFontBuilder& b, int code, const Glyph& g) {
    quor::BuilderSetAdvance(b, code, (g.right - g.left) * kScale);
    for (const Stroke& s : g.strokes) {
        for (std::size_t k = 0; k < s.size(); ++k) {
            double x = (s[k].x - g.left) * kScale;
            double y = (kBaseline - s[k].y) * kScale;
            if (k == 0) quor::BuilderMove(b, code, x, y);
            else quor::BuilderLine(b, code, x, y);
        }
    }
}

// A small diamond dot as the Hershey period draws it.
Stroke Dot(double cx, double cy) {
    return {{cx, cy - 1}, {cx - 1, cy}, {cx, cy + 1}, {cx + 1, cy}, {cx, cy - 1}};
}

double StrokeMidX(const Glyph& g) {
    double lo = 1e9, hi = -1e9;
    for (const Stroke& s : g.strokes)
        for (const Pt& p : s) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
    return (lo + hi) / 2;
}

Glyph WithDots(const Glyph& base, double dotY) {
    Glyph g = base;
    double mid = StrokeMidX(base);
    g.strokes.push_back(Dot(mid - 3.5, dotY));
    g.strokes.push_back(Dot(mid + 3.5, dotY));
    return g;
}

Glyph SharpS() {
    Glyph g;
    g.left = -10;
    g.right = 9;
    g.strokes.push_back({{-6, 9}, {-6, -6}, {-5, -10}, {-3, -12}, {0, -12}, {2, -11}, {3, -9}, {3, -7},
                         {2, -5}, {0, -4}, {-1, -4}, {2, -3}, {4, -1}, {5, 1}, {5, 4}, {4, 7}, {2, 9},
                         {0, 9}, {-2, 8}});
    return g;
}

Glyph PlusMinus() {
    Glyph g;
    g.left = -10;
    g.right = 10;
    g.strokes.push_back({{0, -9}, {0, 3}});
    g.strokes.push_back({{-7, -3}, {7, -3}});
    g.strokes.push_back({{-7, 8}, {7, 8}});
    return g;
}

Glyph Degree() {
    Glyph g;
    g.left = -6;
    g.right = 6;
    Stroke s;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k <= 12; ++k) {
        double a = k * pi / 6;
        s.push_back({3 * std::cos(a), -9 + 3 * std::sin(a)});
    }
    g.strokes.push_back(s);
    return g;
}

Glyph Superscript(const Glyph& base) {
    Glyph g;
    g.left = base.left * 0.5;
    g.right = base.right * 0.5 + 2;
    for (const Stroke& s : base.strokes) {
        Stroke t;
        for (const Pt& p : s) t.push_back({p.x * 0.5, -12 + (p.y + 12) * 0.5});
        g.strokes.push_back(t);
    }
    return g;
}

// The ring scale's tick marks: plain lines across from the glyph's left
// edge at the middle of the capitals, a short one and a long one.
Glyph TickMark(double length) {
    Glyph g;
    g.left = 0;
    g.right = length;
    g.strokes.push_back({{0, -1.5}, {length, -1.5}});
    return g;
}

// The infinity sign: two circles side by side at the middle height.
Glyph Infinity() {
    Glyph g;
    g.left = -11;
    g.right = 11;
    const double pi = 3.14159265358979323846;
    for (double cx : {-4.0, 4.0}) {
        Stroke s;
        for (int k = 0; k <= 24; ++k) {
            const double a = k * pi / 12;
            s.push_back({cx + 4 * std::cos(a), -1.5 + 4 * std::sin(a)});
        }
        g.strokes.push_back(s);
    }
    return g;
}

// The acknowledgement paragraph of the Hershey licence from the package's
// copyright file.
std::string Acknowledgement(const std::string& copyrightPath) {
    std::ifstream in(copyrightPath);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            if (line.rfind("License: hershey-license", 0) == 0) inside = true;
            continue;
        }
        if (line.empty()) break;
        if (!line.empty() && line[0] == ' ') line.erase(0, 1);
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_default_font futural.jhf copyright outdir\n");
        return 2;
    }
    std::vector<Glyph> glyphs;
    if (!ReadJhf(argv[1], glyphs) || glyphs.size() < 95) {
        std::fprintf(stderr, "make_default_font: cannot read 95 glyphs from %s\n", argv[1]);
        return 1;
    }
    std::string ack = Acknowledgement(argv[2]);
    if (ack.empty()) {
        std::fprintf(stderr, "make_default_font: no Hershey licence text in %s\n", argv[2]);
        return 1;
    }

    TQzeFontBuilder b;
    quor::InitFontBuilder(b, "Hershey futural");
    for (int c = 32; c <= 126; ++c) AddGlyph(b, c, glyphs[std::size_t(c - 32)]);
    auto ascii = [&](char c) { return glyphs[std::size_t(c - 32)]; };
    // Umlauts at their DOS code-page positions: lower case dots above the
    // x-height, capital dots above the capitals.
    AddGlyph(b, 0x84, WithDots(ascii('a'), -9));
    AddGlyph(b, 0x94, WithDots(ascii('o'), -9));
    AddGlyph(b, 0x81, WithDots(ascii('u'), -9));
    AddGlyph(b, 0x8E, WithDots(ascii('A'), -15.5));
    AddGlyph(b, 0x99, WithDots(ascii('O'), -15.5));
    AddGlyph(b, 0x9A, WithDots(ascii('U'), -15.5));
    AddGlyph(b, 0xE1, SharpS());
    AddGlyph(b, 0xF1, PlusMinus());
    AddGlyph(b, 0xF8, Degree());
    AddGlyph(b, 0xFD, Superscript(ascii('2')));

    std::string dir = argv[3];
    // The ring-scale font: the letters, digits and the foot and inch marks
    // (apostrophe and double quote) of futural, with the tick marks and the
    // infinity sign.
    TQzeFontBuilder ring;
    quor::InitFontBuilder(ring, "Hershey futural ring scale");
    for (int c = 32; c <= 126; ++c) AddGlyph(ring, c, glyphs[std::size_t(c - 32)]);
    AddGlyph(ring, 0x85, Infinity());
    AddGlyph(ring, 0x96, TickMark(10));
    AddGlyph(ring, 0x97, TickMark(16));
    const std::string ringImage = quor::FontImage(ring);
    std::ofstream ringFont(dir + "/TM1052.QZE", std::ios::binary | std::ios::trunc);
    ringFont.write(ringImage.data(), std::streamsize(ringImage.size()));
    if (!ringFont) {
        std::fprintf(stderr, "make_default_font: cannot write into %s\n", dir.c_str());
        return 1;
    }
    std::string image = quor::FontImage(b);
    std::ofstream font(dir + "/G1500010.QZE", std::ios::binary | std::ios::trunc);
    font.write(image.data(), std::streamsize(image.size()));
    std::ofstream note(dir + "/HERSHEY.ACK", std::ios::binary | std::ios::trunc);
    note << "G1500010.QZE and TM1052.QZE are made from the Hershey font \"futural\".\r\n\r\n" << ack;
    if (!font || !note) {
        std::fprintf(stderr, "make_default_font: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
