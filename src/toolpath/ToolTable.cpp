#include "toolpath/ToolTable.h"

#include <algorithm>
#include <string>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/base/ColorConversion.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"

namespace quor {

namespace {

constexpr int kMsgReadingTools = 554;

std::unique_ptr<TToolTable> LoadTable() {
    auto t = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, t.get(), kToolTableSize);
    return t;
}

void StoreTable(const TToolTable& t) { WriteParamRecord(kToolTableRecord, &t, kToolTableSize); }

bool SlotInRange(int n) { return n >= 0 && n < kToolSlots; }

bool EngravingCutterUsable(const TToolRecord& t) {
    return t.WSt > 0 && t.Off > 0.01f && t.FrS > 0.0002f && t.FWi > 20.0f && t.FrK < 0.001f && t.SnR > 0.1f &&
           t.VXY > 0.01f && t.EVZ > 0.01f && t.Spd > 1000.0f;
}

// The relief start accepts a usable engraving cutter or a ball cutter such
// as its own preset.
bool ReliefStartUsable(const TToolRecord& t) {
    if (EngravingCutterUsable(t)) return true;
    return t.WSt > 0 && t.Off > 0.01f && t.FrK >= 0.001f && t.SnR > 0.1f && t.VXY > 0.01f && t.EVZ > 0.01f &&
           t.Spd > 1000.0f;
}

void PutHeaderString(TVectorRecord& rec, std::string_view s) {
    u8 raw[12] = {};
    std::size_t n = s.size() > 10 ? 10 : s.size();
    raw[0] = u8(n);
    std::memcpy(raw + 1, s.data(), n);
    std::memcpy(reinterpret_cast<u8*>(&rec) + 1, raw, 12);
}

u8 ByteFromFloat(f32 v) {
    if (!(v >= 0.0f && v < 256.0f)) return 0;
    i32 r = Round(v);
    return r > 255 ? 0 : u8(r);
}

std::string ToolTableFixed3(f32 v, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.3f", width, double(v));
    return buf;
}

std::string CornerRadiusText(f32 v) {
    std::string s = ToolTableFixed3(v, 10);
    if (!s.empty() && s.back() == '0') {
        s.pop_back();
        if (!s.empty() && s.back() == '0') {
            s.pop_back();
            if (!s.empty() && s.back() == '0') s.resize(6);
        }
    }
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

void GetTool(TToolRecord& dst, int n) {
    if (!SlotInRange(n)) {
        InitToolRecord(dst, 0);
        return;
    }
    dst = LoadTable()->slots[n];
}

void PutTool(const TToolRecord& src, int n) {
    if (!SlotInRange(n)) return;
    auto t = LoadTable();
    t->slots[n] = src;
    StoreTable(*t);
}

u8 ToolMissingFields(const TToolRecord& t, u8 mask) {
    u8 r = 0;
    if ((mask & 1) && t.FEt <= 0) r |= 1;
    if ((mask & 2) && t.FrS <= 0 && t.FrK <= 0) r |= 2;
    if ((mask & 4) && t.VXY <= 0) r |= 4;
    if ((mask & 8) && t.EVZ <= 0) r |= 8;
    if ((mask & 16) && t.WSt == 0) r |= 16;
    return r;
}

u8 ToolMissingFieldsOf(const TToolRecord& tool, u8 mask) { return ToolMissingFields(tool, mask); }

bool ToolComplete(const TToolRecord& tool) { return ToolMissingFields(tool, 31) == 0; }

bool CheckToolWithMessage(const TToolRecord& tool, u8 mask) {
    u8 m = ToolMissingFields(tool, mask);
    if (m == 0) return true;
    // Every missing value in one box: fixing one only to meet the next
    // would cost the user a round trip per value.
    std::string text;
    auto add = [&text](i16 msg) { text += (text.empty() ? "" : "\r\n") + MessageText(msg, -39); };
    if (m & 1) add(1031);
    if (m & 2) add(1032);
    if (m & 12) add(1033);
    if (m & 16) add(1034);
    ShowInfo(text);
    return false;
}

bool CurrentLayerToolUsable() {
    TToolRecord t;
    GetTool(t, CurrentLayer);
    return t.WSt > 0 && t.FEt > 0 && (t.FrS > 0.005f || t.FrK > 0.005f);
}

f32 CurrentLayerToolWidth() {
    TToolRecord t;
    GetTool(t, CurrentLayer);
    return ToolWidthAtDepth(t);
}

void UpgradeToolRecord(TToolRecord& tool) {
    if (tool.version > 52) return;
    tool.Etw = 0;
    tool.reserved128 = 0;
    tool.reserved107 = 0;
    tool.version = 53;
}

void ResetFirstTools() {
    auto t = LoadTable();
    for (int n = 0; n < 50; ++n) InitToolRecord(t->slots[n], LayerColor(n));
    StoreTable(*t);
}

bool ToolIsEmpty(const TToolRecord& t) {
    // Off 1.0 as a freshly reset record has it.
    return t.Nam.len == 0 && t.FEt == 0 && t.Off == 1.0f && t.FrS == 0 && t.FWi == 0 && t.FrK == 0 &&
           t.SnR == 2.0f && t.VXY == 2.0f && t.EVZ == 1.0f && t.Spd == 0 && t.StZ == 0 && t.WSt == 0 &&
           t.Smx == 0 && t.BrZ == 0 && t.Sof == 0;
}

bool ToolTableInUse(int n) {
    if (n >= kToolSlots) n = kToolSlots - 1;
    auto t = LoadTable();
    for (int i = 0; i <= n; ++i)
        if (!ToolIsEmpty(t->slots[i])) return true;
    return false;
}

bool ToolRecordImplausible(const TToolRecord& t) {
    // A record of zeros (a blanked or zero-filled file) carries not even
    // the record version every written tool has.
    const u8* bytes = reinterpret_cast<const u8*>(&t);
    if (std::all_of(bytes, bytes + sizeof(TToolRecord), [](u8 b) { return b == 0; })) return true;
    auto out = [](f32 v, f32 hi) { return !(v >= 0.0f && v <= hi); };
    return t.Nam.len >= 41 || out(t.FEt, 1000) || out(t.Off, 1000) || out(t.FrS, 1000) || out(t.FrK, 1000) ||
           out(t.SnR, 1000) || out(t.VXY, 1000) || out(t.EVZ, 1000) || out(t.FWi, 90) || out(t.Spd, 500000) ||
           t.WSt > 10000;
}

void EnsureRasterCutTool(int n) {
    if (n > 199 || n < 0) n = 0;
    auto t = LoadTable();
    if (EngravingCutterUsable(t->slots[n])) return;
    TToolRecord& r = t->slots[n];
    InitToolRecord(r, LayerColor(n));
    r.Nam = "RasterCut Basic";
    r.FWi = 30;
    r.FrS = 0.001f;
    r.SnR = 2.0f;
    r.VXY = 1.0f;
    r.EVZ = 1.0f;
    r.Spd = 20000;
    r.WSt = 1;
    StoreTable(*t);
}

void EnsureReliefStartTool(int n) {
    if (n > 199 || n < 0) n = 0;
    auto t = LoadTable();
    if (ReliefStartUsable(t->slots[n])) return;
    TToolRecord& r = t->slots[n];
    InitToolRecord(r, LayerColor(n));
    r.Nam = "Relief Start";
    r.FEt = 0;
    r.Off = 1.0f;
    r.FWi = 10;
    r.FrK = 1.0f;
    r.FrS = 0;
    r.SnR = 2.0f;
    r.VXY = 1.0f;
    r.EVZ = 0.8f;
    r.Spd = 20000;
    r.WSt = 1;
    StoreTable(*t);
}

void MakeLaserTool(TToolRecord& tool, int layer, f32 beamDiameter) {
    InitToolRecord(tool, LayerColor(layer));
    tool.Nam = "Laser";
    tool.FEt = 0;
    tool.FrS = beamDiameter / 2;
    tool.SnR = beamDiameter / 2;
    tool.VXY = 1;
    tool.EVZ = 1;
    tool.WSt = 1;
}

u32 ToolColorToRgb(int code) {
    struct C {
        u8 r, g, b;
    };
    C c{0, 0, 0};
    switch (code) {
        case 1: case 29: c = {0, 0, 128}; break;
        case 2: case 16: case 30: c = {0, 128, 0}; break;
        case 3: case 17: case 31: c = {0, 128, 128}; break;
        case 4: case 6: case 18: case 20: c = {128, 0, 0}; break;
        case 5: case 19: c = {128, 0, 128}; break;
        case 7: case 21: c = {192, 192, 192}; break;
        case 8: case 22: c = {128, 128, 128}; break;
        case 9: case 23: c = {0, 0, 255}; break;
        case 10: case 24: c = {0, 255, 0}; break;
        case 11: case 25: c = {0, 255, 255}; break;
        case 12: case 26: c = {255, 0, 0}; break;
        case 13: case 27: c = {255, 0, 255}; break;
        case 14: case 28: c = {255, 255, 0}; break;
        case 15: c = {255, 255, 255}; break;
        default: break;
    }
    return u32(c.r) + 256u * c.g + 65536u * c.b;
}

void DecodeToolHeaderRecord(const TVectorRecord& rec, TToolRecord& tool) {
    switch (rec.kind) {
        case 150:
            tool.SnR = rec.x;
            tool.FrS = rec.y;
            tool.FWi = rec.value;
            break;
        case 151:
            tool.FrK = rec.x;
            tool.colour = RgbToDosColor(u32(RecordInt(rec)));
            break;
        case 152:
            tool.Nam = RecordNamePiece(rec);
            break;
        case 153:
            tool.Nam = tool.Nam.Str() + std::string(RecordNamePiece(rec));
            break;
        case 155:
            tool.pathKind = ByteFromFloat(rec.x);
            tool.pathOption = ByteFromFloat(rec.y);
            tool.EVZ = rec.value;
            break;
        case 156:
            tool.VXY = rec.x;
            tool.FEt = rec.y;
            tool.Off = rec.value;
            break;
        case 157: {
            tool.Spd = rec.x;
            tool.StZ = rec.y;
            i32 w = Round(rec.value);
            tool.WSt = u16(w < 0 ? 0 : (w > 65535 ? 65535 : w));
            tool.usedMark = 0;
            break;
        }
        default:
            break;
    }
}

void ToolFromHeaderRecords(const TVectorRecord* records, TToolRecord& tool) {
    InitToolRecord(tool, 0);
    for (int i = 0; i < 13; ++i) {
        DecodeToolHeaderRecord(records[i], tool);
        if (records[i].kind == 157) break;
    }
    std::size_t nul = tool.Nam.View().find('\0');
    if (nul != std::string_view::npos) tool.Nam.SetLength(int(nul));
}

void ReadToolFromPathFile(std::string_view fileName, TToolRecord& tool) {
    InitToolRecord(tool, 0);
    i32 ch = 0;
    OpenChannel(fileName, 1, ch, 0);
    if (ch == 0) return;
    for (;;) {
        i32 n = 0;
        ReadChannel(ch, kChannelBlock, n);
        if (n <= 0 || VectorBuf13 == nullptr) break;
        bool done = false;
        for (i32 i = 0; i < n && !done; ++i) {
            TVectorRecord r = VectorBuf13[i];
            if (r.kind >= 150 && r.kind <= 157) DecodeToolHeaderRecord(r, tool);
            done = r.kind == 157;
        }
        if (done || n < kChannelBlock) break;
    }
    CloseChannel(ch);
}

namespace {

// One record of a scan for path headers; index counts from the scan's start.
void ScanHeaderRecord(const TVectorRecord& r, i32 index, TToolRecord* tools, i32* positions, int& count) {
    if (r.kind < 150 || r.kind > 157) return;
    if (r.kind == 150) positions[count] = index;
    DecodeToolHeaderRecord(r, tools[count]);
    if (r.kind == 157 && count < 199) ++count;
}

}  // namespace

void ReadPathFileTools(TToolRecord* tools, i32* positions, int& count, i32 channel) {
    KernelInfoLine(1, MessageText(kMsgReadingTools, -39), 261, 12);
    i32 index = 0;
    // Each pass reads a block or ends: the scan stops at the channel's end.
    while (channel != 0 && VectorBuf13 != nullptr) {
        i32 n = 0;
        ReadChannel(channel, kChannelBlock, n);
        if (n <= 0) break;
        for (i32 i = 0; i < n; ++i) ScanHeaderRecord(VectorBuf13[i], index + i, tools, positions, count);
        index += n;
        if (n < kChannelBlock) break;
    }
    KernelInfoLine(0, "", 261, 12);
}

void ReadArrayTools(const TVectorRecord* array, int recordCount, TToolRecord* tools, i32* positions, int& count) {
    for (int i = 0; i < recordCount; ++i) ScanHeaderRecord(array[i], i, tools, positions, count);
}

void UpdateToolHeaderInArray(TVectorRecord* a, int index, const TToolRecord& tool) {
    TVectorRecord* r = a + index;
    r[0].x = tool.SnR;
    r[0].y = tool.FrS;
    r[0].value = tool.FWi;
    r[1].x = tool.FrK;
    // r[1].y stays: it links the block to its edit record.
    SetRecordInt(r[1], i32(ToolColorToRgb(tool.colour)));
    std::string name = tool.Nam.Str();
    PutHeaderString(r[2], name.substr(0, 10));
    PutHeaderString(r[3], name.size() > 10 ? name.substr(10, 10) : std::string());
    r[5].value = tool.EVZ;
    r[6].x = tool.VXY;
    r[6].y = tool.FEt;
    r[6].value = tool.Off;
    r[7].x = tool.Spd;
    r[7].y = tool.StZ;
    r[7].value = f32(tool.WSt);
}

void UpdateToolHeaderOnChannel(i32 channel, i32 position, const TToolRecord& tool) {
    if (channel == 0 || position < 0 || VectorBuf13 == nullptr) return;
    SeekChannel(channel, position);
    i32 n = 0;
    ReadChannel(channel, 8, n);
    if (n < 8) return;
    UpdateToolHeaderInArray(VectorBuf13, 0, tool);
    SeekChannel(channel, position);
    WriteChannel(channel, 8, n);
}

void UpdateToolHeaderInFile(std::string_view file, i32 position, const TToolRecord& tool) {
    i32 ch = 0;
    OpenChannel(file, 1, ch, 2);
    if (ch == 0) return;
    UpdateToolHeaderOnChannel(ch, position, tool);
    CloseChannel(ch);
}

std::string PathKindIconName(int kind) {
    switch (kind) {
        case 10: return "Stempel";
        case 15: return "SpiegelFl";
        case 20: case 23: return "Projektionen";
        case 21: case 22: return "PSchraege";
        case 24: return "PPolyRad";
        case 25: return "PSattel";
        case 26: return "PEllipse";
        case 28: return "PLiegKegel";
        case 29: case 30: return "PPolylinie";
        case 31: case 33: return "PStuetzpkt";
        case 32: return "PPolyring";
        case 40: return "Relief";
        case 50: return "FrKorr2D";
        case 60: return "SCHRAUSS";
        case 70: return "Bohrung";
        case 80: return "IMPORT";
        default: return "leer";
    }
}

std::string PathOptionIconName(int option) { return option == 1 ? "SpanTiefen" : "leer"; }

std::string ToolSummaryLine(TToolRecord& tool) {
    std::string name = tool.Nam.Str();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    tool.Nam = name;
    std::string s = "T" + std::to_string(unsigned(tool.WSt)) + " FrS=" + ToolTableFixed3(tool.FrS, 5);
    if (tool.FrK > 0) s += " FrK=" + CornerRadiusText(tool.FrK);
    s += " FWi=" + ToolTableFixed3(tool.FWi, 5) + " SnR=" + ToolTableFixed3(tool.SnR, 5) +
         " FEt=" + ToolTableFixed3(tool.FEt, 6);
    s += "  " + name;
    return s;
}

std::string ToolSummaryText(const TToolRecord& tool) {
    TToolRecord copy = tool;
    return ToolSummaryLine(copy);
}

}  // namespace quor
