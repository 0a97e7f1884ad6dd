// The dental job: parameter record 75, 1659 bytes. The same bytes are kept
// in the parameter file, so every offset is part of the format. Field names
// are the keys of the job's text file (.PAT) without their "QD" prefix and
// trailing underscores; lengths are in millimetres.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kDentalJobParamRecord = 75;
constexpr int kDentalJobSize = 1659;

#pragma pack(push, 1)
struct TDentalJobParams {
    ShortStr STLNAME;        // model file of the crown (STL)
    ShortStr GRENZKO;        // boundary contour of the model
    ShortStr AFRAESD;        // output file name
    ShortStr ACNCTER;        // control program; empty = none
    ShortStr PATNAME;        // the .PAT file last loaded (not in the file)
    f32 MATX, MATY, MATZ;    // size and thickness of the blank in use
    f32 RANDXY;              // margin kept free along the blank's edges
    i16 MATSKAR;             // 1 the model is not scaled, 2 scaled by MATSKAX..Z
    f32 MATSKAX, MATSKAY, MATSKAZ;
    i16 BLANKNR;             // blank in use 1..6, -1 none chosen
    f32 MSTAER[4];           // blank thicknesses offered, 0 = no entry
    f32 MBLANX[6];           // X size of blank 1..6
    f32 MBLANY[6];           // Y size of blank 1..6
    i16 BLFORM[6];           // form of blank 1..6: 1 rectangle, 2 ellipse
    f32 RELVAUF;             // cell size of the roughing height field
    f32 RELSAUF;             // cell size of the finishing height field
    TExtent3D RMMAT;         // usable blank box (RMMAT0, RMMAT1)
    TExtent3D RMORG;         // model extent as imported; kind of min 0 = not computed
    TExtent3D RMSKA;         // extent of the scaled and placed model; kind of min 0 = not computed
    TVectorRecord DREHMP;    // centre of the turn to the 180-degree side
    f32 ADREHWI;             // side angle of the stage being built (0 or 180)
    f32 FREIGRZ, FREISCH;
    u8 FREIREC;
    i16 GRKOAUT;
    u8 GRKVORH;              // 1 once the crown outline has been built
    u8 DNAMEIN;
    f32 VRANDKO;             // roughing allowance at the outline
    f32 SRANDKO, VFROFFS, VVORSER;
    i16 VVERFAH;             // roughing strategy 1..3
    i16 VFRWZNR;             // tool slot of the roughing stage
    f32 VFRSLEN;             // cutting length of the roughing tool
    f32 VFRSCHS, VFREINW, VFRAUSZ;
    i16 VFRVERD, VFRAPPR, VFRGEGE;
    f32 VFRBAAB, VFRFRBA;
    i16 VFRMITR;
    f32 VFRU180, VFRU000;
    i16 VFRSCHZ;             // roughing value 1..3
    f32 VFKONFF;             // contour offset of the free-cut outline
    i16 SCHWZNR;             // tool slot of the finishing stage
    i16 SCHVERF;             // finishing strategy 1..3
    f32 SCHSLEN;             // cutting length of the finishing tool
    f32 SCHSCWI, SCHSTWY, SCHBAAB;
    i16 SCHVERD;
    i16 FSCVERF;             // fine-finishing strategy 1..3
    i16 FSCWZNR;             // tool slot of the fine-finishing stage
    f32 FSCSLEN;             // cutting length of the fine-finishing tool
    f32 FSCSCWI, FSCBAAB;
    // Not in the .PAT file from here on.
    f32 TURNSTEP;            // angle step of the placement view, degrees
    f32 PREVCELL;            // cell size of the preview relief
    f32 PLACEVAL;            // value the STL import hands to the placement view
    i32 CONNSEGS;            // segments of a connector
    f32 CONNDIAM;            // connector diameter
    f32 CONNZOFF;            // added to the z of both connector ends
    f32 CONNEXT;             // how far a connector's inner end is pushed into the crown
    i16 reserved1636;
    u8 VIEWOPT;              // display option passed by the STL import
    u8 reserved1639[20];
};
#pragma pack(pop)

// Offsets of the stored layout.
constexpr int kDjSTLNAME = 0, kDjGRENZKO = 256, kDjAFRAESD = 512, kDjACNCTER = 768, kDjPATNAME = 1024;
constexpr int kDjMATX = 1280, kDjMATY = 1284, kDjMATZ = 1288, kDjRANDXY = 1292, kDjMATSKAR = 1296;
constexpr int kDjMATSKAX = 1298, kDjMATSKAY = 1302, kDjMATSKAZ = 1306, kDjBLANKNR = 1310;
constexpr int kDjMSTAER = 1312, kDjMBLANX = 1328, kDjMBLANY = 1352, kDjBLFORM = 1376;
constexpr int kDjRELVAUF = 1388, kDjRELSAUF = 1392, kDjRMMAT = 1396, kDjRMORG = 1422, kDjRMSKA = 1448;
constexpr int kDjDREHMP = 1474, kDjADREHWI = 1487, kDjFREIGRZ = 1491, kDjFREISCH = 1495, kDjFREIREC = 1499;
constexpr int kDjGRKOAUT = 1500, kDjGRKVORH = 1502, kDjDNAMEIN = 1503, kDjVRANDKO = 1504, kDjSRANDKO = 1508;
constexpr int kDjVFROFFS = 1512, kDjVVORSER = 1516, kDjVVERFAH = 1520, kDjVFRWZNR = 1522, kDjVFRSLEN = 1524;
constexpr int kDjVFRSCHS = 1528, kDjVFREINW = 1532, kDjVFRAUSZ = 1536, kDjVFRVERD = 1540, kDjVFRAPPR = 1542;
constexpr int kDjVFRGEGE = 1544, kDjVFRBAAB = 1546, kDjVFRFRBA = 1550, kDjVFRMITR = 1554, kDjVFRU180 = 1556;
constexpr int kDjVFRU000 = 1560, kDjVFRSCHZ = 1564, kDjVFKONFF = 1566, kDjSCHWZNR = 1570, kDjSCHVERF = 1572;
constexpr int kDjSCHSLEN = 1574, kDjSCHSCWI = 1578, kDjSCHSTWY = 1582, kDjSCHBAAB = 1586, kDjSCHVERD = 1590;
constexpr int kDjFSCVERF = 1592, kDjFSCWZNR = 1594, kDjFSCSLEN = 1596, kDjFSCSCWI = 1600, kDjFSCBAAB = 1604;
constexpr int kDjTURNSTEP = 1608, kDjPREVCELL = 1612, kDjPLACEVAL = 1616, kDjCONNSEGS = 1620;
constexpr int kDjCONNDIAM = 1624, kDjCONNZOFF = 1628, kDjCONNEXT = 1632, kDjVIEWOPT = 1638;
// The first byte that the .PAT file does not carry.
constexpr int kDjFileEnd = kDjTURNSTEP;

static_assert(sizeof(TDentalJobParams) == kDentalJobSize);
static_assert(std::is_trivially_copyable_v<TDentalJobParams>);
static_assert(offsetof(TDentalJobParams, STLNAME) == kDjSTLNAME);
static_assert(offsetof(TDentalJobParams, GRENZKO) == kDjGRENZKO);
static_assert(offsetof(TDentalJobParams, AFRAESD) == kDjAFRAESD);
static_assert(offsetof(TDentalJobParams, ACNCTER) == kDjACNCTER);
static_assert(offsetof(TDentalJobParams, PATNAME) == kDjPATNAME);
static_assert(offsetof(TDentalJobParams, MATX) == kDjMATX);
static_assert(offsetof(TDentalJobParams, MATY) == kDjMATY);
static_assert(offsetof(TDentalJobParams, MATZ) == kDjMATZ);
static_assert(offsetof(TDentalJobParams, RANDXY) == kDjRANDXY);
static_assert(offsetof(TDentalJobParams, MATSKAR) == kDjMATSKAR);
static_assert(offsetof(TDentalJobParams, MATSKAX) == kDjMATSKAX);
static_assert(offsetof(TDentalJobParams, MATSKAY) == kDjMATSKAY);
static_assert(offsetof(TDentalJobParams, MATSKAZ) == kDjMATSKAZ);
static_assert(offsetof(TDentalJobParams, BLANKNR) == kDjBLANKNR);
static_assert(offsetof(TDentalJobParams, MSTAER) == kDjMSTAER);
static_assert(offsetof(TDentalJobParams, MBLANX) == kDjMBLANX);
static_assert(offsetof(TDentalJobParams, MBLANY) == kDjMBLANY);
static_assert(offsetof(TDentalJobParams, BLFORM) == kDjBLFORM);
static_assert(offsetof(TDentalJobParams, RELVAUF) == kDjRELVAUF);
static_assert(offsetof(TDentalJobParams, RELSAUF) == kDjRELSAUF);
static_assert(offsetof(TDentalJobParams, RMMAT) == kDjRMMAT);
static_assert(offsetof(TDentalJobParams, RMORG) == kDjRMORG);
static_assert(offsetof(TDentalJobParams, RMSKA) == kDjRMSKA);
static_assert(offsetof(TDentalJobParams, DREHMP) == kDjDREHMP);
static_assert(offsetof(TDentalJobParams, ADREHWI) == kDjADREHWI);
static_assert(offsetof(TDentalJobParams, FREIGRZ) == kDjFREIGRZ);
static_assert(offsetof(TDentalJobParams, FREISCH) == kDjFREISCH);
static_assert(offsetof(TDentalJobParams, FREIREC) == kDjFREIREC);
static_assert(offsetof(TDentalJobParams, GRKOAUT) == kDjGRKOAUT);
static_assert(offsetof(TDentalJobParams, GRKVORH) == kDjGRKVORH);
static_assert(offsetof(TDentalJobParams, DNAMEIN) == kDjDNAMEIN);
static_assert(offsetof(TDentalJobParams, VRANDKO) == kDjVRANDKO);
static_assert(offsetof(TDentalJobParams, SRANDKO) == kDjSRANDKO);
static_assert(offsetof(TDentalJobParams, VFROFFS) == kDjVFROFFS);
static_assert(offsetof(TDentalJobParams, VVORSER) == kDjVVORSER);
static_assert(offsetof(TDentalJobParams, VVERFAH) == kDjVVERFAH);
static_assert(offsetof(TDentalJobParams, VFRWZNR) == kDjVFRWZNR);
static_assert(offsetof(TDentalJobParams, VFRSLEN) == kDjVFRSLEN);
static_assert(offsetof(TDentalJobParams, VFRSCHS) == kDjVFRSCHS);
static_assert(offsetof(TDentalJobParams, VFREINW) == kDjVFREINW);
static_assert(offsetof(TDentalJobParams, VFRAUSZ) == kDjVFRAUSZ);
static_assert(offsetof(TDentalJobParams, VFRVERD) == kDjVFRVERD);
static_assert(offsetof(TDentalJobParams, VFRAPPR) == kDjVFRAPPR);
static_assert(offsetof(TDentalJobParams, VFRGEGE) == kDjVFRGEGE);
static_assert(offsetof(TDentalJobParams, VFRBAAB) == kDjVFRBAAB);
static_assert(offsetof(TDentalJobParams, VFRFRBA) == kDjVFRFRBA);
static_assert(offsetof(TDentalJobParams, VFRMITR) == kDjVFRMITR);
static_assert(offsetof(TDentalJobParams, VFRU180) == kDjVFRU180);
static_assert(offsetof(TDentalJobParams, VFRU000) == kDjVFRU000);
static_assert(offsetof(TDentalJobParams, VFRSCHZ) == kDjVFRSCHZ);
static_assert(offsetof(TDentalJobParams, VFKONFF) == kDjVFKONFF);
static_assert(offsetof(TDentalJobParams, SCHWZNR) == kDjSCHWZNR);
static_assert(offsetof(TDentalJobParams, SCHVERF) == kDjSCHVERF);
static_assert(offsetof(TDentalJobParams, SCHSLEN) == kDjSCHSLEN);
static_assert(offsetof(TDentalJobParams, SCHSCWI) == kDjSCHSCWI);
static_assert(offsetof(TDentalJobParams, SCHSTWY) == kDjSCHSTWY);
static_assert(offsetof(TDentalJobParams, SCHBAAB) == kDjSCHBAAB);
static_assert(offsetof(TDentalJobParams, SCHVERD) == kDjSCHVERD);
static_assert(offsetof(TDentalJobParams, FSCVERF) == kDjFSCVERF);
static_assert(offsetof(TDentalJobParams, FSCWZNR) == kDjFSCWZNR);
static_assert(offsetof(TDentalJobParams, FSCSLEN) == kDjFSCSLEN);
static_assert(offsetof(TDentalJobParams, FSCSCWI) == kDjFSCSCWI);
static_assert(offsetof(TDentalJobParams, FSCBAAB) == kDjFSCBAAB);
static_assert(offsetof(TDentalJobParams, TURNSTEP) == kDjTURNSTEP);
static_assert(offsetof(TDentalJobParams, PREVCELL) == kDjPREVCELL);
static_assert(offsetof(TDentalJobParams, PLACEVAL) == kDjPLACEVAL);
static_assert(offsetof(TDentalJobParams, CONNSEGS) == kDjCONNSEGS);
static_assert(offsetof(TDentalJobParams, CONNDIAM) == kDjCONNDIAM);
static_assert(offsetof(TDentalJobParams, CONNZOFF) == kDjCONNZOFF);
static_assert(offsetof(TDentalJobParams, CONNEXT) == kDjCONNEXT);
static_assert(offsetof(TDentalJobParams, VIEWOPT) == kDjVIEWOPT);

// Scale factors of the model: 1 when MATSKAR is 1, else MATSKAX/Y/Z.
f32 ScaleFactorX(const TDentalJobParams& job);
f32 ScaleFactorY(const TDentalJobParams& job);
f32 ScaleFactorZ(const TDentalJobParams& job);

// The job in parameter record 75 and back.
void ReadDentalJobRecord(TDentalJobParams& job);
void WriteDentalJobRecord(const TDentalJobParams& job);

}  // namespace quor
