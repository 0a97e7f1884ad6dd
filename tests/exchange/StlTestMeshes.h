// Meshes the STL tests write: a sphere in bands, as ASCII or binary STL.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor::test {

// Corner k takes c[3 * k] to c[3 * k + 2] as x, y, z; no normal is kept, so both writers put in a
// fixed one.
struct StlTri {
    f32 c[9];
};

// A closed mesh: a sphere of radius r about (cx, cy, cz) in bands.
inline std::vector<StlTri> StlSphere(int bands, int sectors, f32 r, f32 cx, f32 cy, f32 cz) {
    const double pi = std::acos(-1.0);
    auto at = [&](int i, int j, f32* out) {
        const double th = pi * i / bands, ph = 2 * pi * j / sectors;
        out[0] = f32(cx + r * std::sin(th) * std::cos(ph));
        out[1] = f32(cy + r * std::sin(th) * std::sin(ph));
        out[2] = f32(cz + r * std::cos(th));
    };
    std::vector<StlTri> ts;
    for (int i = 0; i < bands; ++i)
        for (int j = 0; j < sectors; ++j) {
            // Both triangles run counter-clockwise seen from outside, so their right-hand normals
            // point away from the centre.
            StlTri a, b;
            at(i, j, a.c);
            at(i + 1, j, a.c + 3);
            at(i + 1, j + 1, a.c + 6);
            at(i, j, b.c);
            at(i + 1, j + 1, b.c + 3);
            at(i, j + 1, b.c + 6);
            // At a pole two corners of the quad meet, so one of its triangles has no area and is
            // dropped. 4 bands of 8 sectors give 2 * 8 * 3 = 48 triangles.
            if (i != bands - 1) ts.push_back(a);
            if (i != 0) ts.push_back(b);
        }
    return ts;
}

inline std::string StlAsciiText(const std::vector<StlTri>& ts, const char* name) {
    std::string s = std::string("solid ") + name + "\n";
    char buf[128];
    for (const StlTri& t : ts) {
        s += "  facet normal 0 0 1\n    outer loop\n";
        for (int k = 0; k < 3; ++k) {
            // Nine significant digits bring a 32-bit float back unchanged.
            std::snprintf(buf, sizeof buf, "      vertex %.9g %.9g %.9g\n", t.c[3 * k], t.c[3 * k + 1], t.c[3 * k + 2]);
            s += buf;
        }
        s += "    endloop\n  endfacet\n";
    }
    return s + "endsolid " + name + "\n";
}

// The count is written as given, not taken from ts, so a caller can declare a number that differs
// from the triangles that follow.
inline std::string StlBinaryBytes(const std::vector<StlTri>& ts, const std::string& header, u32 count) {
    std::string s(80, '\0');
    std::memcpy(s.data(), header.data(), std::min<std::size_t>(80, header.size()));
    s.append(reinterpret_cast<const char*>(&count), 4);
    for (const StlTri& t : ts) {
        // Zero normal, corners and zero attribute take 50 bytes.
        s.append(12, '\0');
        s.append(reinterpret_cast<const char*>(t.c), 36);
        s.append(2, '\0');
    }
    return s;
}

}  // namespace quor::test
