// What sets the controller dialects apart, one row per dialect in one
// table: its default name, the block-number prefix and the line end, the
// number format and resolution, the letters, signs and swaps of the axis
// words, the modal rules of the move words, the tool, spindle, feed and
// coolant words, what the writer does to the job and the header pieces, and
// the defaults of its option block. The word, line and block writers ask
// the row of ctx.Dialect rather than testing dialect numbers. Rows hold only what differs from the base values
// below; a new concern of the writer becomes a new field with its base value.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "nc/DinIsoSettings.h"
#include "platform/Pascal.h"

namespace quor {

// The number in the block-number prefix.
enum class TNcBlockNumberForm : u8 {
    Plain,           // the counter in decimal, no leading zeros
    FourDigits,      // zero-padded to 4 digits, in every mode
    SixDigitsMode1,  // zero-padded to 6 digits in mode 1, plain in the others
    UncountedMode1,  // mode 1 makes no number and leaves the counter alone
};

// What the prefix puts around the number.
enum class TNcLinePrefixForm : u8 {
    LetterN,  // "N", the number, a blank
    Bare,     // the number, a blank
    Colon,    // ":", the number, "0" except in mode 3, a blank
    None,     // no prefix; the counter still runs
};

// How the dialect takes the numbering mode of the settings.
enum class TNcNumberingRule : u8 {
    AsSet,      // the mode as set
    AlwaysOff,  // mode 0 whatever is set
    NeverOff,   // mode 0 becomes mode 1
};

// The text of a coordinate (FormatNcCoordinate), cut to 12 characters. A
// value that rounds to zero has no sign.
enum class TNcNumberForm : u8 {
    Decimals3,           // 3 decimals, trailing zeros dropped and a bare point too: 12, 12.5
    Decimals3Cut8,       // as Decimals3, then cut to 8 characters
    Decimals3Point,      // as Decimals3, "." added when no point is left: 12.
    Decimals3PointZero,  // as Decimals3, ".0" added when no point is left: 12.0
    Decimals3KeepOne,    // 3 decimals, at most two trailing zeros dropped: 12.0
    Decimals4KeepPoint,  // 4 decimals, trailing zeros dropped, the point stays: 12.
    Decimals4KeepOne,    // 4 decimals, at most three trailing zeros dropped: 12.0
    Decimals2,           // 2 decimals: 12.00
    Inches4,             // value / 25.4 with 4 decimals, zeros and a bare point dropped: 0.5, 1
    Micrometres,         // value x 1000 rounded to an integer, ties to even: 12500
    SignedMicrometres,   // value x 1000 with no decimals, "+" unless negative: +12500
};

// The word the depth z of a move gives.
enum class TNcZWordForm : u8 {
    Word,               // ZLetter with z x ZFactor
    None,               // no word; the depth is still kept as written
    WordAndToolOffset,  // Word, then the tool-offset word of the tool in the spindle
    FromDiameter,       // ZLetter with CylinderDiameter + z x ZFactor
    PowerWord,          // the power word of z x ZFactor (spindle or laser power)
    TurretX,            // Word, with " X" for ZLetter on the turret (TurretWrap)
};

// The tool call (NcToolCallWord) for the tool number n.
enum class TNcToolCallForm : u8 {
    Number,          // ToolCallPrefix, n, ToolCallSuffix
    None,            // no word
    TwoDigits,       // prefix, n zero-padded to two digits
    TwoDigitsTwice,  // prefix, the two digits twice (tool and offset)
    NumberAndOffset, // prefix, n, " D", n
    ZeroOnM66,       // prefix and n; "T0" when dialect 2's tool change is M66 (code 2)
    ThousandsTT,     // n of 1000 or more: "TT" and n - 1000; otherwise prefix and n
    DrillHeads,      // prefix and n; n above 1000 selects the drill head n - 1000 instead
    Turret,          // prefix and the turret code of TurretFlags
    Named,           // "T=" and the tool's name in double quotes
};

// The number of the spindle word (NcSpindleWord) for the speed s in rpm.
enum class TNcSpindleForm : u8 {
    Coord,        // SpindlePrefix, the coordinate text of round(s), SpindleSuffix
    Integer,      // prefix, round(s) in plain decimal, suffix
    Percent,      // prefix, round(s x 100 / SpindleMax): percent of the top speed
    Steps240,     // prefix, the coordinate text of round(s / 240) / 10
    Fixed,        // the prefix alone (a parameter reference or a fixed word)
    None,         // no word
};

// The unit the feed word writes; the feed is kept in m/min.
enum class TNcFeedUnit : u8 {
    MetresPerMin,
    MillimetresPerMin,
    MillimetresPerSec,
    TenthMillimetresPerSec,
    MicrometresPerSec,
    InchesPerSec,
};

// The number of the feed word (NcFeedWord).
enum class TNcFeedForm : u8 {
    Coord,    // FeedPrefix and the coordinate text of the feed in FeedUnit
    Integer,  // FeedPrefix and the feed in FeedUnit rounded, plain decimal
    Fixed,    // FeedPrefix alone (a parameter reference)
    None,     // no word
};

// How the coolant word (NcCoolantWord) is made.
enum class TNcCoolantForm : u8 {
    Words,       // CoolantOnWord or CoolantOffWord
    StateWords,  // the same, but nothing when the written state already matches
    Mitsubishi,  // NcMitsubishiCoolantWord
};

// What the writer does to the job file before it reads it.
enum class TNcJobPrep : u8 {
    None,
    Turn90,          // the job turned by 90 degrees into a second work file, read instead
    CylinderBlocks,  // with snippet files and rotary output: each contour in a turn-and-snippet block
};

// One step of the program end (WriteProgramEnd). Text and Text2 are the
// step's texts; a step whose condition fails writes nothing.
enum class TNcEndOp : u8 {
    Line,           // Text as a block (with Comp: Text2 as the block when compensation is off)
    Raw,            // Text appended as it is: no block number, no line end
    RawEnd,         // Text and the dialect's line end, appended as they are
    NameLine,       // Text, ProgramName and Text2 as a block
    RawNameEnd,     // Text, ProgramName, Text2 and the line end, appended as they are
    Position,       // Text as the position text of a positioning block
    SafetyZLine,    // Text and the safety height as a block
    RotaryZeroLine, // Text, the rotary letter and Text2 as a block (no block without a letter)
    EndWord,        // Text as a block, or Text2 when the program end code (+2109) is 2
    UserEndLine,    // the user's end line of the settings as a block
    Snippet,        // the snippet file named Text copied in
    CoolantOffLine, // the coolant-off line of the dialects that keep the coolant state
    CoolantOffWord, // the coolant-off word with the option block's pairs, as a block
    SpindleCoolant, // the coolant copy of the settings off; the spindle word as a block
    ToolZeroCall,   // CurrentTool := 0; the tool call and the tool-change word as a block
};

// When a step of the program end writes. Comp, ToolDown, DrillHead and
// CircleMode clear the state they test once the step has written;
// ArcMode sets ArcModeState to 0 in any case.
enum class TNcEndIf : u8 {
    Always,
    Coolant,        // the coolant setting (+36) is on
    Comp,           // RadiusCompActive
    ToolDown,       // ToolDownWritten
    DrillHead,      // the tool-call state word (DrillHead) is not 0
    CircleMode,     // CircleModeWritten
    ArcMode,        // ArcModeState is not 0
    NoTurretWrap,   // not TurretWrap
    WrapAtStart,    // WrapActiveAtStart
    AuxAxes,        // HasAuxAxes
    SpindleOff,     // SpindleSpeed is 0
    WrapWasActive,  // WrapActive when the program end began
};

struct TNcEndStep {
    TNcEndOp Op = TNcEndOp::Line;
    TNcEndIf If = TNcEndIf::Always;
    std::string_view Text = {};
    std::string_view Text2 = {};
};
using TNcEndSteps = std::span<const TNcEndStep>;

// The final retract of the program end.
enum class TNcEndRetract : u8 {
    Position,         // a positioning block to the last position at the safety height
    None,             // nothing
    BlockOnly,        // the block EndRetractBefore instead of the positioning
    UnlessNoRetract,  // Position, left out when the no-retract setting (+47) is set
};

// The park move of the program end (only when a park coordinate is >= 0).
enum class TNcEndPark : u8 {
    Position,       // a positioning block to the park position at the safety height
    None,           // nothing
    AtSafetyFirst,  // the written depth taken as the safety height first, then Position
    XYLine,         // "G0" and the park X and Y words as a block
    G28,            // the block "G28" instead
};

// The centre and end words of an arc block (WriteArcBlock). The first ten
// forms are " I" and " J" of the centre with the end words of the arc
// (NcArcEndWords): the centre absolute or relative to the start, as the
// coordinate text (Co) or with fixed 3 or 4 decimals (Dec3, Dec4), before
// or after the end words.
enum class TNcArcForm : u8 {
    AbsDec4First,
    AbsCoordFirst,
    AbsCoordAfter,
    RelDec4After,
    RelCoordAfter,
    RelCoordFirst,
    RelDec3First,
    RelDec4First,
    AbsDec3First,
    AbsDec3After,
    MirroredIK,     // end words, " I" -cx, " K" cy: the drawing's y is the machine's z
    ChangedXIYJ,    // " X" ex when changed, " I" cx, the Y word when changed, " J" cy
    AcKJ,           // " K=AC(" cx ")", " J=AC(" -cy ")", end words
    AcIJ,           // " I=AC(" cx ")", " J=AC(" cy ")", end words
    InchIJ,         // " I" Dec4 of cx in inches, " J" -cy, end words
    SpacedXYZ,      // X word, " " cx, Y word, " " cy, " Z" depth
    ThroughMidpoint,  // "{X " mx ", Y " my "},{" the end's X and Y words "}"
    CentreBlockRFM, // a "CC X.. Y.." block; "C X.. Y.." " DR+ R" or " DR- R", the feed word or " F", " M"
    CentreBlock,    // a "CC X.. Y.." block; "C X.. Y.." " DR+" or " DR-", the feed word when changed
};

// Where the feed word of an arc goes when the feed changed (the centre
// block forms place it in their own syntax).
enum class TNcArcFeed : u8 {
    Append,  // at the end of the arc block
    Line,    // a block of its own before the arc block
    None,    // not written (the feed is still taken as written)
};

// A block the first arc of a run writes before it.
enum class TNcArcPrelude : u8 {
    None,
    CircleMode,  // "SCI" until CircleModeWritten
    ArcMode,     // "M14" while ArcModeState is not 1 (then 1)
};

// The retract before a positioning (RetractToSafeHeight), to the depth
// minus RetractHeight.
enum class TNcRetractForm : u8 {
    DepthWord,         // a positioning to the dialect's depth word (its Z word) with the angle words
    None,              // nothing written
    Line,              // the block RetractLine instead of a positioning
    UnlessToolChange,  // DepthWord; with a tool change due nothing, and the depth becomes the safety height
};

// The approach of a contour start (ApproachAndPlunge): retract, then the
// positioning to MoveTarget with the angle words.
enum class TNcApproachForm : u8 {
    Position,
    CompBySide,      // " G41" (side 2) or " G42" (side 3) before the words; compensation on
    CompByFlag,      // " G41" before the words when Dialect12Comp; compensation on
    CompBlockAfter,  // then the block " G41" (side 2) or " G42" (side 3); compensation on
    RetractAgain,    // then the retract once more
    Lathe,           // the drawing's y is the depth: position x and y at the depth, then a cutting move
    ToolChangeFirst, // with a tool change due the positioning (at the written depth) comes before the retract
};

// The tool-down block of a plunge: "M12" once until the retract's "M22".
enum class TNcPlungeToolDown : u8 {
    None,
    Always,      // every tool
    SingleTool,  // not for a drill head (tool above 1000)
};

// What a rotary rapid writes before its block.
enum class TNcRapidLead : u8 {
    None,
    CompOffLine,   // "G40" as a block when compensation is on (then off)
    CompOffWord,     // the spindle and coolant block when the coolant is due; " G40" in
                     // the block when compensation is on (then off)
    CoolantOffLine,  // the coolant-off line
};

enum class TNcWrapForm : u8 {
    Standard,      // 114.59 / d degrees per mm, rotary output on
    RadiusScaled,  // times 2 x settings +28 (9, 106)
    Mirrored,      // -114.59 / d, output off, the diameter made positive (102)
    Off,           // factor 1, output off, the diameter made positive (103)
    StartOnly,     // on for the program end only (74)
};

enum class TNcQuestion : u8 {
    None,
    CutterComp,  // G41 for the cutter paths (12): messages 1247 and 1248
    ScaleAxes,   // the axes by VV30-VV32 (31): message 2432
};

struct TNcDialectTraits {
    // The name a fresh settings record stores (Windows-1252, not padded).
    std::string_view Name = {};

    // Block numbering and line end.
    i32 FirstBlockNumber = 1;         // counter at the start of a program
    i32 BlockNumberMax = 99999;       // largest counter; the next block counts from 1
    TNcNumberingRule Numbering = TNcNumberingRule::AsSet;        // the settings' mode as used
    TNcBlockNumberForm BlockNumber = TNcBlockNumberForm::Plain;  // the number in the prefix
    TNcLinePrefixForm LinePrefix = TNcLinePrefixForm::LetterN;   // the text around it
    std::string_view LineEnd = "\r\n";  // ends every line

    // Numbers.
    TNcNumberForm Number = TNcNumberForm::Decimals3;  // text of every coordinate
    u16 Resolution = 1000;            // coordinates are rounded to 1/Resolution mm

    // Axis words. A letter text holds the word's leading blank; the factors
    // are exact (-1 mirrors an axis, 2 writes a diameter). A rotary
    // substitution (WrapActive) replaces the X or Y word before these apply.
    std::string_view XLetter = " X";  // word of the drawing x
    i8 XFactor = 1;                   // x written times this
    std::string_view YLetter = " Y";  // word of the drawing y
    i8 YFactor = 1;                   // y written times this
    bool YTimesWrapFactor = false;    // y also times WrapFactor: a rotary word in degrees
    std::string_view ZLetter = " Z";  // word of the depth z (positive down)
    i8 ZFactor = -1;                  // z written times this; -1: depth as a negative height
    TNcZWordForm ZWord = TNcZWordForm::Word;  // what the depth gives

    // Modal rules of the move words.
    bool DropsTinyMoves = false;      // a move within 0.001 on all three axes writes nothing
    bool RepeatsAxisWords = false;    // X, Y and Z written even when unchanged
    bool CommaSeparated = false;      // words joined by ",", the first without its blank
    bool RotaryZBeforeY = false;      // with rotary output Z comes before Y
    bool RotaryRepeatsY = false;      // with rotary output Y is written even when unchanged
    bool WritesAngleWords = false;    // A and B words of the job's auxiliary axes

    // Tool words. A word text holds its leading blank where it has one.
    TNcToolCallForm ToolCall = TNcToolCallForm::Number;  // the tool call
    std::string_view ToolCallPrefix = "T";
    std::string_view ToolCallSuffix = "";
    bool ToolCallRaisesFlag = false;  // the tool call sets ToolCallFlag for the next move
    bool WritesNextToolWord = false;  // the word naming the next path block's tool
    // The tool-change word by the option block's ToolChangeCode 1..4.
    std::array<std::string_view, 4> ToolChangeWords = {" M6", " M66", "", " M00"};

    // Spindle word. Every dialect caps the speed at 100000 rpm first; a zero
    // speed gives SpindleZeroWord; then the speed is held in SpindleMin ..
    // SpindleMax (no lower limit while SpindleMin is 0).
    TNcSpindleForm Spindle = TNcSpindleForm::Coord;
    std::string_view SpindlePrefix = "S";
    std::string_view SpindleSuffix = "";
    std::string_view SpindleZeroWord = "";
    f32 SpindleMax = 100000.0f;
    f32 SpindleMin = 0.0f;
    bool SpindleLimitNote = false;    // the first cut at SpindleMax shows a note
    bool ToolVariableWords = false;   // with BesGravOption 1 spindle and feed name the tool's variables

    // Feed word (no word for a feed of 0.01 m/min or less).
    TNcFeedForm Feed = TNcFeedForm::Coord;
    std::string_view FeedPrefix = " F";
    TNcFeedUnit FeedUnit = TNcFeedUnit::MillimetresPerMin;

    // Coolant word; CoolantCode 2 and 3 of the settings pick the variants
    // where the dialect has them (empty: the on word stays).
    TNcCoolantForm Coolant = TNcCoolantForm::Words;
    std::string_view CoolantOnWord = "M8";
    std::string_view CoolantOffWord = "M9";
    std::string_view CoolantCode2Word = "";
    std::string_view CoolantCode3Word = "";

    // Job preparation and header pieces. ToolVariableWords also gives the
    // cutting-data comment the lines that set those variables.
    TNcJobPrep JobPrep = TNcJobPrep::None;
    bool DiameterCommentAlways = false;  // the cylinder comment also without rotary output
    bool UpperCaseToolComment = false;   // the cutting-data comment in upper case

    // Program end, in its five phases: stop words, final retract, blocks
    // after the retract, park move, end codes.
    TNcEndSteps EndStop = {};
    TNcEndRetract EndRetract = TNcEndRetract::Position;
    std::string_view EndRetractBefore = {};  // a block before the retract (BlockOnly: instead of it)
    std::string_view EndRetractAfter = {};   // a block after the retract
    std::string_view EndRetractHead = {};    // position text in front of the axis words
    std::string_view EndRetractTail = {};    // position text after the axis words
    bool EndRetractTailIfB = false;          // the tail only when the B angle written last is not 0
    TNcEndSteps EndAfterRetract = {};
    TNcEndPark EndPark = TNcEndPark::Position;
    TNcEndSteps EndCodes = {};

    // Arc blocks. The motion words by direction; the centre and end words;
    // ArcCentreOption: the settings' absolute-centre option (+2103 = 1)
    // turns the form into AbsDec4First; the end point rounded to
    // 1/ArcResolution mm; end words written even when unchanged.
    std::string_view ArcCcwWord = "G3";
    std::string_view ArcCwWord = "G2";
    TNcArcForm ArcForm = TNcArcForm::RelCoordAfter;
    bool ArcCentreOption = false;
    u16 ArcResolution = 10000;
    bool ArcRepeatsEndWords = false;
    TNcArcFeed ArcFeed = TNcArcFeed::Append;
    TNcArcPrelude ArcPrelude = TNcArcPrelude::None;

    // Retract, approach and plunge. RetractBefore: a block before the
    // retract's positioning; RetractToolUp: "M22" after it when "M12" was
    // written; RetractSetsY: the written y takes the retract height (the
    // lathe, whose y word is its depth). PlungeBefore / PlungeAfter:
    // blocks around the plunge move.
    TNcRetractForm Retract = TNcRetractForm::DepthWord;
    std::string_view RetractLine = {};
    std::string_view RetractBefore = {};
    bool RetractToolUp = false;
    bool RetractSetsY = false;
    TNcApproachForm Approach = TNcApproachForm::Position;
    TNcPlungeToolDown PlungeToolDown = TNcPlungeToolDown::None;
    std::string_view PlungeBefore = {};
    std::string_view PlungeAfter = {};

    // Rotary rapid: prefix, the rotary axis word, suffix.
    std::string_view RapidPrefix = "G0";
    std::string_view RapidSuffix = {};
    TNcRapidLead RapidLead = TNcRapidLead::None;

    // Defaults of the dialect's option block (TDinIsoDialectOptions).
    u8 DefaultToolChangeCode = 1;     // 1 "M6", 2 "M66", 3 the third variant
    u8 DefaultRotaryAxis = 1;         // 1 A, 2 B, 3 C, 4 none
    u8 DefaultRotaryAlong = 2;        // 1 X, 2 Y, 3 none (dialect 60 keeps a 4)
    u8 DefaultNoRotary = 0;           // non-zero: no cylinder output

    // The writer and its program body. WrapForm: the rotary factor from the
    // cylinder diameter; Question: asked before the program; TurretQuery:
    // the turret dialog of an interactive export. Body: DepthOffset (the
    // settings' depth offset taken off every depth), DrillHeadOffset (the
    // head offset of a drill-head tool on every cut and move), MoveAtOnce
    // (a move-to writes its positioning at once), CycleSnippet
    // ("Zyklus.PGM" in place of a plunge onto the move target),
    // SkipRepeatedLine (a line-to equal in x, y and z is dropped),
    // CAxisCheck (a C value off 0 warns), FineGrid (points snapped to
    // 0.0001 mm before arc fitting), QuarterArcs (arcs at most a quarter
    // turn), NoArcFitting.
    TNcWrapForm WrapForm = TNcWrapForm::Standard;
    TNcQuestion Question = TNcQuestion::None;
    bool TurretQuery = false;
    bool DepthOffset = false;
    bool DrillHeadOffset = false;
    bool MoveAtOnce = false;
    bool CycleSnippet = false;
    bool SkipRepeatedLine = false;
    bool CAxisCheck = false;
    bool FineGrid = false;
    bool QuarterArcs = false;
    bool NoArcFitting = false;
};

// The row of dialect d; numbers outside 0..127 (999, -1) read row 127, the
// settings' empty slot, which is also the row of the dental dialect 999.
const TNcDialectTraits& NcDialectTraits(TDinIsoDialect d);
// The index of dialect d in this table and in the block tables that follow
// it row by row: d for 0..127, 127 for every other number.
int NcDialectRow(TDinIsoDialect d);

}  // namespace quor
