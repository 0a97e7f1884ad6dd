#include "toolpath/ReliefPropertySchema.h"

#include <cfloat>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/PropertyValues.h"

namespace quor {

namespace {

using PschRule = TPropRule;

// The relief-tool objects' property lines, one token per entry in line
// order. Forms, defaults and clamps as the readers of the tools expect them.

constexpr TPropField kSchragFields[] = {
    PropReal(0), PropReal(0), PropReal(0),  // first point x, y, z
    PropReal(0), PropReal(0), PropReal(0),  // second point
    PropReal(0), PropReal(0), PropReal(0),  // third point
    PropByte(4),                            // combine mode
    PropLetter("ar").Unchanged(),           // mode letter: "r", else "a"
    PropReal(0), PropReal(0), PropReal(0),  // fourth point
};

constexpr TPropField kSpiegfFields[] = {
    PropText(""),                                   // profile name
    PropByte(4),                                    // combine mode
    PropByte(2),                                    // interpolation step
    PropReal(0),                                    // base height
    PropByte(0),                                    // smoothing
    PropByte(1),                                    // method
    PropReal(1).Rule(PschRule::ScaleLimits, 0.01f, 100, 1),  // Z scale
    PropReal(1).Rule(PschRule::ScaleLimits, 0.01f, 100, 1),  // X scale
    PropByte(0),                                    // frame switch
};

constexpr TPropField kRandflFields[] = {
    PropText(""),                  // profile name
    PropReal(0),                   // height
    PropRangedByte(1, 0, 254, 4),  // variant: 1 the edge form
    PropRangedByte(4, 0, 254, 4),  // combine mode
    PropByte(0),                   // surround switch
};

constexpr TPropField kStreckFields[] = {
    PropText(""),                  // profile name
    PropRangedByte(1, 0, 254, 4),  // end form: 1 rounded
    PropRangedByte(4, 0, 254, 4),  // combine mode
    PropReal(0),                   // base height
    PropSmallInt(0),               // sweep type
};

constexpr TPropField kLinieaFields[] = {
    PropByte(4),                                                      // combine mode
    PropReal(0).Unchanged(), PropReal(0).Unchanged(),                 // x1, y1
    PropReal(0).Unchanged(), PropReal(0).Unchanged(),                 // x2, y2
    PropReal(1),                                                      // level
    PropByte(0),                                                      // profile type
    PropByte(1).Rule(PschRule::ZeroReadsAs, 0, 0, 1),                        // column step
};

constexpr TPropField kReliefFields[] = {
    PropText(""),                                                                      // relief file
    PropReal(0).Unchanged(), PropReal(0).Unchanged(), PropReal(0).Unchanged(),         // P
    // A present line's missing or unreadable S and mode read as the defaults.
    PropReal(1).ReadDefault(1), PropReal(1).ReadDefault(1), PropReal(1).ReadDefault(1),  // S
    PropReal(0).Rule(PschRule::Degrees, 0, 0, 0),                                             // angle
    PropRangedByte(4, 0, 254, 4).ReadDefault(4),                                       // combine mode
    PropRangedByte(0, 0, 7, 0),                                                        // mirror flags
};

constexpr TPropField kEllipsFields[] = {
    PropReal(0), PropReal(0), PropReal(0),  // h, Q, R
    PropRangedByte(4, 0, 254, 4),           // combine mode
};

constexpr TPropField kVerlauFields[] = {
    PropReal(0), PropReal(0),      // reference height, contour height
    PropRangedByte(4, 0, 254, 4),  // combine mode
};

constexpr TPropField kKozyliFields[] = {
    PropText(""),                                          // profile name
    PropReal(0),                                           // base height
    PropReal(0), PropReal(0), PropReal(0), PropReal(0),    // axis x1, y1, x2, y2
    PropRangedByte(4, 0, 255, 4),                          // combine mode
};

constexpr TPropField kLinverFields[] = {
    PropText(""), PropText(""),    // the two profile names
    PropReal(0),                   // base height
    PropRangedByte(4, 0, 255, 4),  // combine mode
};

constexpr TPropField kSurfa2Fields[] = {
    PropReal(1), PropReal(0.1f),   // height, width
    PropReal(0), PropReal(0),      // asymmetry x, y
    PropReal(1), PropReal(1),      // tilt x, y
    PropReal(0),                   // base height
    PropRangedByte(2, 0, 255, 0),  // gradient type
    PropRangedByte(0, 0, 255, 0),  // direction
    PropRangedByte(4, 0, 255, 4),  // combine mode
};

constexpr TPropField kGitterFields[] = {
    PropText("#Rad003.000").EmptyWrittenAs("leer"),  // profile name
    PropReal(5),                                     // pitch
    PropReal(0),                                     // angle
    PropReal(2),                                     // strand height
    PropReal(2),                                     // width
    PropRangedByte(0, 0, 255, 0),                    // smoothing switch
    PropReal(2),                                     // base height
    PropRangedByte(0, 0, 255, 0),                    // end form
    PropRangedByte(4, 0, 255, 4),                    // combine mode
};

constexpr TPropField kLingraFields[] = {
    PropText(""),  // profile name
    PropByte(1),   // end form
    PropByte(4),   // combine mode
    PropReal(0),   // base height
    PropByte(3),   // input mode
};

constexpr TPropField kSurfa3Fields[] = {
    PropReal(1), PropReal(0), PropReal(0),      // radius value, flat value, reserved
    PropReal(0),                                // base height
    PropByte(2), PropByte(2),                   // gradient type, search mode
    PropByte(4),                                // combine mode
    PropText(""),                               // name
    PropByte(1).Rule(PschRule::ZeroReadsAs, 0, 0, 1),  // column step
};

constexpr TPropField kRmauerFields[] = {
    PropText("#Rad004.000").EmptyWrittenAs("leer"),  // profile name
    PropReal(5), PropReal(2), PropReal(0),           // brick length, row height, angle
    PropReal(0),                                     // base height
    PropByte(0),                                     // end form
    PropByte(4),                                     // combine mode
};

constexpr TPropField kSurfasFields[] = {
    PropReal(0),                        // base height
    PropSmallInt(1), PropSmallInt(1),   // nx, ny
    PropByte(1),                        // interpolation switch
    PropByte(4),                        // combine mode
};

constexpr TPropField kSandFields[] = {
    PropReal(0), PropReal(0.2f), PropReal(3),  // base height, scatter height, density
    PropByte(4),                               // combine mode
};

constexpr TPropField kOrnpktFields[] = {
    PropReal(2),   // size
    PropByte(1),   // form
    PropByte(4),   // combine mode
    PropText(""),  // file name
    PropReal(0),   // base height
};

constexpr TPropField kStrekaFields[] = {
    PropText(""),  // profile name
    PropByte(1),   // reserved
    PropByte(4),   // combine mode
    PropReal(0),   // base height
    PropByte(0),   // fill
};

constexpr TPropField kRsskalFields[] = {
    PropReal(1).ReadDefault(1).Rule(PschRule::OutsideReadsAs, 0.1f, 10, 1),  // level
    PropByte(5).ReadDefault(5).Rule(PschRule::AboveReadsAs, 0, 5, 5),        // gradient type
    PropReal(0.5f).ReadDefault(0.5f).Rule(PschRule::BelowReadsAs, 0.01f, 0, 0.5f),  // smoothing radius
    PropByte(0).ReadDefault(0).Rule(PschRule::AlwaysAs, 0, 0, 0),            // frame switch
    PropByte(0).ReadDefault(0),                                        // combine mode
    PropReal(0).ReadDefault(0),                                        // run-out
    PropByte(1).ReadDefault(1),                                        // band mode
};

constexpr TPropField kKonturFields[] = {
    PropText(""),  // profile name
    PropByte(1),   // corner form: 1 sharp, otherwise rounded
    PropByte(1),   // side: 1 outside, otherwise inside
    PropByte(4),   // combine mode
    PropReal(0),   // base height
};

// The layer an insert takes without a line: the one below the current
// layer, layer 1 while layer 0 is current.
f32 PschInsertLayerDefault() { return CurrentLayer == 0 ? 1.0f : f32(CurrentLayer - 1); }

constexpr TPropField kEinfuegFields[] = {
    PropSmallInt(1).AbsentFrom(PschInsertLayerDefault),  // layer to insert
    PropByte(4),                                         // combine mode
};

constexpr TPropField kFlae3dFields[] = {
    PropReal(0.1f),                             // height scale
    PropReal(-0.5f),                            // base height
    PropByte(0),                                // combine mode
    // Wall height (0.01..1000 in steps of 0.5), turn and tilt (-180..180):
    // numbers, so that 6.5 or a turn of -20 come back as set.
    PropReal(6), PropReal(10), PropReal(35),
    PropByte(0), PropByte(0),                   // form, levelling
};

constexpr TPropField kPolyraFields[] = {
    PropText(""),  // profile name
    PropReal(0),   // base height
    PropByte(0),   // combine mode
    PropReal(0),   // target height (Z scale)
};

constexpr TPropField kSurfarFields[] = {
    PropReal(0),                                      // direction angle
    PropReal(0),                                      // base height
    PropText(""),                                     // profile name
    PropText("").EmptyWrittenAs("*").ReadAsEmpty("*"),  // second profile name
    PropByte(4),                                      // combine mode
    PropByte(0),                                      // smoothing
    PropByte(0),                                      // profile side
};

constexpr TPropField kPolylaFields[] = {
    PropReal(0),                                        // base height
    PropByte(4),                                        // combine mode
    PropByte(0),                                        // blend rule
    PropByte(2).Rule(PschRule::ZeroReadsAs, 0, 0, 1),   // cell step
    PropByte(0),                                        // smoothing
    PropByte(1),                                        // curve choice
};

constexpr TPropField kKordelFields[] = {
    PropText(""),                              // profile name
    PropReal(30), PropReal(-25), PropReal(0),  // cross course, spacing, angle
    PropReal(0),                               // base height
    PropByte(4),                               // combine mode
};

constexpr TPropField kBallflFields[] = {
    PropReal(1),                            // radius (height)
    PropByte(2), PropByte(1),               // gradient type, flag
    PropReal(1),                            // width
    PropReal(0),                            // base height
    PropReal(0), PropReal(0),               // centre x, y
    PropReal(0), PropReal(0),               // radius in x, y
    PropByte(4),                            // combine mode
};

constexpr TPropField kLine3dFields[] = {
    PropText("").EmptyWrittenAs("leer"),  // profile name
    PropReal(1), PropReal(1),             // height at the start, at the end
    PropByte(1),                          // end form: 1 rounded
    PropByte(4),                          // combine mode
    PropSmallInt(1).ReadDefault(1),       // 3D variant
};

constexpr TPropField kRketteFields[] = {
    PropReal(3), PropReal(2), PropReal(0.5f), PropReal(0.5f),  // link radius, straight, wire, bar share
    PropSmallInt(2), PropSmallInt(1),                          // standing-link shape, equalising
    PropReal(0),                                               // base height
    PropByte(1),                                               // combine mode
    PropSmallInt(3),                                           // wire profile
};

constexpr TPropField kMustflFields[] = {
    PropSmallInt(0),                        // form number
    PropReal(10), PropReal(10),             // form spacing x, y
    PropReal(1), PropReal(1),               // step factors x, y
    PropSmallInt(0),                        // random seed
    PropReal(0),                            // rotation angle
    PropReal(1), PropReal(1), PropReal(1),  // scales x, y, z
    PropText(""),                           // file name
    PropReal(0),                            // base height
    PropSmallInt(1),                        // combine mode
    PropSmallInt(0),                        // invert switch
    PropReal(0), PropReal(0),               // offsets x, y
    PropSmallInt(0),                        // turn copies
};

constexpr TPropField kRweaveFields[] = {
    PropText(""),                                         // profile name
    PropSmallInt(2), PropSmallInt(5), PropSmallInt(1),    // crossing form, shape, order
    PropReal(0), PropReal(0),                             // crossing point x, y
    PropReal(1.7f), PropReal(20), PropReal(1), PropReal(15),  // height factor, crossing width, inner width, run-out
    PropSmallInt(5), PropSmallInt(3),                     // run-out shape, ends
    PropReal(0),                                          // base height
    PropByte(1),                                          // combine mode
};

constexpr TPropField kRschneFields[] = {
    PropText(""),                            // profile name
    PropReal(0), PropReal(0),                // centre x, y
    PropReal(10), PropReal(0), PropReal(1),  // start radius, end radius, pitch
    PropReal(0), PropReal(2),                // start angle, angle step
    PropReal(0.1f), PropReal(4),             // start z, end z
    PropAnyLetter("N"),                      // end circles
    PropReal(0),                             // base height
    PropByte(1),                             // combine mode
};

constexpr TPropField kHammerFields[] = {
    PropReal(1), PropReal(0),                 // blow height, plateau
    PropReal(0),                              // base height
    PropReal(10), PropReal(10),               // radius x, y
    PropReal(1), PropReal(1),                 // variation x, y
    PropSmallInt(0),                          // random seed
    PropReal(9), PropReal(9),                 // form spacing x, y
    PropSmallInt(4),                          // combine mode
    PropSmallInt(5),                          // gradient type
    PropSmallInt(0),                          // invert switch
};

constexpr TPropField kRweas1Fields[] = {
    PropText(""),                  // profile name
    PropReal(5),                   // middle length
    PropReal(0.5f), PropReal(1),   // start transition, height
    PropReal(0.5f), PropReal(2),   // middle position, height
    PropReal(0.5f), PropReal(1),   // end transition, height
    PropReal(0),                   // base height
    PropByte(1),                   // combine mode
};

constexpr TPropField kMustliFields[] = {
    PropSmallInt(1),                        // form number
    PropText(""),                           // file name
    PropReal(10),                           // distance
    PropSmallInt(1),                        // step equalisation
    PropReal(1), PropReal(1), PropReal(1),  // scales x, y, z
    PropSmallInt(0),                        // size mode
    PropReal(1),                            // size factor
    PropAnyLetter("N"),                     // turn forms
    PropReal(0),                            // base height
    PropSmallInt(1),                        // combine mode
};

constexpr TPropField kLeitkuFields[] = {
    PropSmallInt(0),  // resolution
    PropReal(0),      // target height
    PropReal(0),      // base height
    PropSmallInt(1),  // scale heights switch
    PropByte(1),      // combine mode
    PropText(""),     // profile file
};

// A present line's missing or unreadable values read as the defaults.
constexpr TPropField kSculptFields[] = {
    PropSmallInt(0),                                            // procedure
    PropText(""),                                               // relief file name
    PropReal(1).ReadDefault(1),                                 // smoothing radius
    PropSmallInt(0),                                            // height mode
    PropReal(5).ReadDefault(5), PropReal(3).ReadDefault(3),     // extent x, y
    PropReal(1).ReadDefault(1), PropReal(0), PropReal(0),       // height, flat share, angle
    PropSmallInt(1).ReadDefault(1), PropSmallInt(1).ReadDefault(1),  // rotate with the path, gradient
    PropReal(0), PropReal(0),                                   // position x, y
    PropReal(0),                                                // base height
    PropSmallInt(1).ReadDefault(1),                             // combine mode
};

constexpr TPropField kDrehbaFields[] = {
    PropSmallInt(0),            // form number
    PropReal(1), PropReal(1),   // factors x, y
    PropReal(18),               // twist angle per mm
    PropReal(1),                // resolution
    PropReal(0),                // base height
    PropSmallInt(4),            // combine mode
    PropReal(0),                // target height
};

constexpr TPropSchema kPropSchemas[] = {
    {ptSchraeg, kSchragFields}, {ptSpiegf, kSpiegfFields}, {ptRandfl, kRandflFields},
    {ptStreck, kStreckFields},  {ptLiniea, kLinieaFields}, {ptRelief, kReliefFields},
    {ptEllips, kEllipsFields},  {ptVerlau, kVerlauFields}, {ptKozyli, kKozyliFields},
    {ptLinver, kLinverFields},  {ptSurfa2, kSurfa2Fields}, {ptGitter, kGitterFields},
    {ptLingra, kLingraFields},  {ptSurfa3, kSurfa3Fields}, {ptRmauer, kRmauerFields},
    {ptSurfas, kSurfasFields},  {ptSand, kSandFields},     {ptOrnpkt, kOrnpktFields},
    {ptStreka, kStrekaFields},  {ptRsskal, kRsskalFields}, {ptKontur, kKonturFields},
    {ptEinfueg, kEinfuegFields}, {ptFlae3d, kFlae3dFields}, {ptPolyra, kPolyraFields},
    {ptSurfar, kSurfarFields},  {ptPolyla, kPolylaFields}, {ptKordel, kKordelFields},
    {ptBallfl, kBallflFields},  {ptLine3d, kLine3dFields}, {ptRkette, kRketteFields},
    {ptMustfl, kMustflFields},  {ptRweave, kRweaveFields}, {ptRschne, kRschneFields},
    {ptHammer, kHammerFields},  {ptRweas1, kRweas1Fields}, {ptMustli, kMustliFields},
    {ptLeitku, kLeitkuFields},  {ptSculpt, kSculptFields}, {ptDrehba, kDrehbaFields},
};

bool IsNumberForm(TPropForm form) { return form != TPropForm::Text && form != TPropForm::Letter; }

f32 ApplyPropRule(const TPropField& f, f32 x) {
    switch (f.rule) {
    case PschRule::None: return x;
    case PschRule::ZeroReadsAs: return x == 0 ? f.elseValue : x;
    case PschRule::ScaleLimits:
        if (x == 0) return f.elseValue;
        if (x < f.lo) return f.lo;
        return x > f.hi ? f.hi : x;
    case PschRule::OutsideReadsAs: return x < f.lo || x > f.hi ? f.elseValue : x;
    case PschRule::BelowReadsAs: return x < f.lo ? f.elseValue : x;
    case PschRule::AboveReadsAs: return x > f.hi ? f.hi : x;
    case PschRule::AlwaysAs: return f.elseValue;
    case PschRule::Degrees: return f32(f64(x) * kDegToRad);
    }
    return x;
}

f32 TakePropNumber(const TPropField& f, std::string& value) {
    switch (f.form) {
    case TPropForm::Byte:
        return f.hasReadDefault ? f32(TakeByteDefault(value, u8(f.readDefault))) : f32(TakeByte(value));
    case TPropForm::SmallInt: {
        if (!f.hasReadDefault) return f32(TakeSmallInt(value));
        const i32 n = Round(TakeRealDefault(value, f.readDefault));
        return n > -32767 && n < 32767 ? f32(n) : 0.0f;
    }
    case TPropForm::RangedByte: {
        const i32 n = Round(f.hasReadDefault ? TakeRealDefault(value, f.readDefault) : TakeReal(value));
        return n < f.lo || n > f.hi ? f.elseValue : f32(n);
    }
    default: return f.hasReadDefault ? TakeRealDefault(value, f.readDefault) : TakeReal(value);
    }
}

// The number token of a value; false when it is not finite (also after the
// degrees are taken back).
bool PropNumberToken(const TPropField& f, f32 x, std::string& token) {
    f64 stored = x;
    if (f.rule == PschRule::Degrees) stored = stored / kDegToRad;
    if (!std::isfinite(stored) || std::fabs(stored) > f64(FLT_MAX)) return false;
    if (f.form == TPropForm::Real) {
        token = NumberToken(f32(stored));
    } else {
        // Bytes and small integers are whole numbers.
        token = NumberToken(f32(Round(stored)));
    }
    return true;
}

bool WritableLetter(u8 c) { return c > ' ' && c != '"' && c != 127; }

}  // namespace

const TPropSchema* FindPropSchema(i16 type) {
    for (const TPropSchema& s : kPropSchemas)
        if (s.type == type) return &s;
    return nullptr;
}

std::span<const TPropSchema> PropSchemas() { return kPropSchemas; }

TPropRefusal BuildPropValueText(const TPropSchema& schema, const TPropValues& values, std::string& text) {
    text.clear();
    const TPropValue none;
    for (std::size_t k = 0; k < schema.fields.size(); ++k) {
        const TPropField& f = schema.fields[k];
        const TPropValue& v = k < values.size() ? values[k] : none;
        std::string token;
        if (f.form == TPropForm::Text) {
            if (v.text.find_first_of("\"\r\n") != std::string::npos) return prBadText;
            token = QuoteText(v.text.empty() ? std::string(f.emptyWrittenAs) : v.text);
        } else if (f.form == TPropForm::Letter) {
            if (v.text.empty() || !WritableLetter(u8(v.text[0]))) return prBadText;
            token = v.text.substr(0, 1);
        } else if (!PropNumberToken(f, v.number, token)) {
            return prNotFinite;
        }
        if (k > 0) text += ' ';
        text += token;
    }
    const std::size_t code = PropertyTypeCode(schema.type).size();
    return code + 1 + text.size() > kPropertyLineMax ? prLineTooLong : prNone;
}

void SetPropDefaults(const TPropSchema& schema, TPropValues& values) {
    if (values.size() < schema.fields.size()) values.resize(schema.fields.size());
    for (std::size_t k = 0; k < schema.fields.size(); ++k) {
        const TPropField& f = schema.fields[k];
        if (f.keepWhenAbsent) continue;
        if (f.absentFrom != nullptr) values[k].number = f.absentFrom();
        else if (IsNumberForm(f.form)) values[k].number = f.rule == PschRule::Degrees ? ApplyPropRule(f, f.absent) : f.absent;
        else values[k].text = f.absentText;
    }
}

void ParsePropValueText(const TPropSchema& schema, std::string value, TPropValues& values) {
    if (values.size() < schema.fields.size()) values.resize(schema.fields.size());
    for (std::size_t k = 0; k < schema.fields.size(); ++k) {
        const TPropField& f = schema.fields[k];
        TPropValue& v = values[k];
        if (f.form == TPropForm::Text) {
            v.text = TakeText(value);
            if (*f.readAsEmpty != '\0' && v.text == f.readAsEmpty) v.text.clear();
        } else if (f.form == TPropForm::Letter) {
            const std::string t = TakeText(value);
            const std::string_view letters = f.letters;
            if (f.hasReadDefault && (t.empty() || !WritableLetter(u8(t[0])))) v.text = f.absentText;
            else if (letters.empty()) v.text = t.substr(0, 1);
            else v.text = std::string(1, !t.empty() && letters.find(t[0]) != std::string_view::npos ? t[0] : letters[0]);
        } else {
            v.number = ApplyPropRule(f, TakePropNumber(f, value));
        }
    }
}

bool WritePropRecord(std::string_view file, const TPropSchema& schema, const TPropValues& values) {
    std::string text;
    const TPropRefusal refusal = BuildPropValueText(schema, values, text);
    if (refusal != prNone) {
        CamError = refusal;
        return false;
    }
    return AssignPropertyToContours(file, PropertyTypeCode(schema.type), text, true);
}

bool ReadPropRecord(i32 object, const TPropSchema& schema, TPropValues& values) {
    if (object > 0) {
        const TPropertyLines lines = ReadPropertyBlock(object);
        if (PropertyTypeOfLine(lines[0]) == schema.type) {
            ParsePropValueText(schema, GetPropertyEntry(lines, PropertyTypeCode(schema.type)), values);
            return true;
        }
    }
    SetPropDefaults(schema, values);
    return false;
}

}  // namespace quor
