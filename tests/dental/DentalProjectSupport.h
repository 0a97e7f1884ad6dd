// Dental project fixtures: objects described in the test, packed into a
// .QPR file by the python packer (tests/dental/oracles/qpr_pack.py), which
// spells out the layout field by field.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

struct QprObject {
    int number = 1;
    float px = 0, py = 0, turn = 0;     // position and XY angle
    float ax = 0, ay = 0;               // the other two angles
    int crown = 3, connectors = 0, margin = 0;
    float half = 2;                     // the outline: a square of this half width
    std::string crownName = "Krone.STL", connectorName, marginName;
};

struct QprSpec {
    std::vector<QprObject> objects;
    int blank = 1, matskar = 1, version = 2, variant = 3, blform = 1;
    float matskax = 1, matskay = 1, matskaz = 1, matz = 16, matx = 40, maty = 30;
    int tail = 0;  // bytes after the last whole mesh record
};

inline std::vector<TVectorRecord> QprSquare(float half) {
    return {MakeRecord(11, -half, -half), MakeRecord(10, half, -half), MakeRecord(10, half, half),
            MakeRecord(10, -half, half), MakeRecord(10, -half, -half)};
}

// The meshes of the objects one after the other: crown, connector and
// margin records numbered through (x = object, y = record), the outline.
inline std::vector<TVectorRecord> QprMeshes(const QprSpec& s) {
    std::vector<TVectorRecord> out;
    for (std::size_t k = 0; k < s.objects.size(); ++k) {
        const QprObject& o = s.objects[k];
        for (int r = 0; r < o.crown + o.connectors + o.margin; ++r)
            out.push_back(MakeRecord(u8(r % 3 == 0 ? 11 : 10), float(k), float(r), float(r % 5)));
        for (const TVectorRecord& r : QprSquare(o.half)) out.push_back(r);
    }
    return out;
}

// The description the packer reads; meshes: the mesh part of the file
// (QprMeshes of the objects when null).
inline std::string QprJson(const QprSpec& s, const std::vector<TVectorRecord>* meshes = nullptr) {
    std::ostringstream j;
    j << "{\"header\": {\"blank\": " << s.blank << ", \"matskar\": " << s.matskar << ", \"matskax\": " << s.matskax
      << ", \"matskay\": " << s.matskay << ", \"matskaz\": " << s.matskaz << ", \"matz\": " << s.matz
      << ", \"variant\": " << s.variant << ", \"blform\": " << s.blform << ", \"matx\": " << s.matx
      << ", \"maty\": " << s.maty << ", \"version\": " << s.version << "}, \"objects\": [";
    int first = 0;
    for (std::size_t k = 0; k < s.objects.size(); ++k) {
        const QprObject& o = s.objects[k];
        const int outline = 5;
        j << (k ? ", " : "") << "{\"first\": " << first << ", \"number\": " << o.number << ", \"position\": ["
          << o.px << ", " << o.py << ", 0], \"orientation\": [" << o.ax << ", " << o.ay << ", " << o.turn
          << "], \"extent\": [[" << -o.half << ", " << -o.half << ", 0], [" << o.half << ", " << o.half
          << ", 0]], \"parts\": [" << o.crown << ", " << o.connectors << ", " << o.margin << ", " << outline
          << "], \"names\": [\"" << o.crownName << "\", \"" << o.connectorName << "\", \"" << o.marginName << "\"]}";
        first += o.crown + o.connectors + o.margin + outline;
    }
    j << "], \"meshes\": [";
    const std::vector<TVectorRecord> m = meshes ? *meshes : QprMeshes(s);
    for (std::size_t k = 0; k < m.size(); ++k) {
        const float x = m[k].x, y = m[k].y, z = m[k].value;
        j << (k ? ", " : "") << "[" << int(m[k].kind) << ", " << x << ", " << y << ", " << z << "]";
    }
    j << "], \"tail\": " << s.tail << "}";
    return j.str();
}

// Writes dir + name with the packer; false when python failed.
inline bool PackQpr(const std::string& dir, const QprSpec& s, const std::string& name,
                    const std::vector<TVectorRecord>* meshes = nullptr) {
    {
        std::ofstream(dir + name + ".json") << QprJson(s, meshes);
    }
    const std::string cmd = "cd '" + dir + "' && " + OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/dental/oracles/qpr_pack.py' '" + name + ".json' '" + name + "'";
    return std::system(cmd.c_str()) == 0;
}

// Three objects: plain, turned by 45 degrees with a margin, and a milled one.
inline QprSpec ThreeObjects() {
    QprSpec s;
    QprObject a;
    a.number = 1;
    a.px = -10;
    a.crown = 3;
    a.connectors = 3;
    a.connectorName = "Stege.STL";
    QprObject b;
    b.number = 2;
    b.turn = 0.785398163f;
    b.ax = 0.5f;
    b.crown = 6;
    b.margin = 3;
    b.marginName = "Rand.STL";
    QprObject c;
    c.number = -3;
    c.px = 10;
    c.py = 5;
    c.half = 3;
    s.objects = {a, b, c};
    return s;
}

// The crown oracle's mesh (made in dir as crown.TMP, read as records by
// the caller's reader, moved by zShift in z) packed as the one object of a
// project: number, the crown's records and a square outline of half width 6.
template <typename ReadRecords>
inline bool PackCrownProject(const std::string& dir, int number, const std::string& name, ReadRecords read,
                             f32 zShift = 0) {
    std::vector<TVectorRecord> meshes = read(dir + "/crown.TMP");
    if (meshes.size() < 100) return false;
    if (zShift != 0)
        for (TVectorRecord& r : meshes) {
            const f32 z = r.value;
            r.value = z + zShift;
        }
    QprSpec spec;
    QprObject o;
    o.number = number;
    o.crown = int(meshes.size());
    o.half = 6;
    spec.objects = {o};
    for (const TVectorRecord& r : QprSquare(6)) meshes.push_back(r);
    return PackQpr(dir, spec, name, &meshes);
}

}  // namespace quor::test
