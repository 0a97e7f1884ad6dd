#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/calculator/PocketCalculator.h"

using namespace quor;

namespace {

// Drives the evaluator as the input loop does, without a window.
struct Calc {
    CalcState st;
    ShortStr result = "unset";
    bool done = false;

    Calc() { CalcInit(st); }
    void Send(const CalcInput& in) { done = CalcHandleInput(st, in, result).done || done; }
    void Key(u8 k) {
        CalcInput in;
        in.key = k;
        Send(in);
    }
    void Keys(std::string_view s) {
        for (char c : s) Key(u8(c));
    }
    void Click(int button) {
        const TCalcButton& b = st.buttons[button - 1];
        CalcInput in;
        in.buttonCode = 2;
        in.x = b.left;  // edges are inside
        in.y = b.bottom;
        Send(in);
    }
    std::string Display() const { return st.display.Str(); }
    bool EndsWith(std::string_view tail) const {
        const std::string d = Display();
        return d.size() >= tail.size() && d.compare(d.size() - tail.size(), tail.size(), tail) == 0;
    }
};

constexpr u8 kF1 = 59, kAltQ = 209, kAltS = 211, kAlt1 = 177, kAltV = 214, kCtrlY = 25;

}  // namespace

TEST(PocketCalculator, FormatsByMagnitude) {
    struct Case { f32 x; const char* want; };
    const Case cases[] = {
        {9, "9.000000"},         {81, "81.00000"},       {0.5f, "0.5000000"},    {0.0005f, "0.00050000"},
        {-3, "-3.000000"},       {1234567, " 1234567"},  {123456.7f, "123456.7"}, {0, "0.00000000"},
        {-0.0f, "0.00000000"},   {999.5f, "999.5000"},   {12345678, " 1.2345678E+0007"},
        {-2.5e9f, "-2.5000000E+0009"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCalcNumber(+c.x).Str(), c.want) << +c.x;
}

TEST(PocketCalculator, StartsWithTheStartText) {
    Calc c;
    EXPECT_EQ(c.st.display.Length(), kCalcDisplayLength);
    EXPECT_EQ(c.Display().substr(0, 7), " Tekvol");
    EXPECT_TRUE(c.EndsWith(" 0"));
    EXPECT_EQ(c.st.modeLabel.Str(), "\xF8  |");
    // Layout: first and last buttons.
    EXPECT_EQ(c.st.buttons[0].left, 6);
    EXPECT_EQ(c.st.buttons[0].top, 43);
    EXPECT_EQ(c.st.buttons[35].left, 358);
    EXPECT_EQ(c.st.buttons[35].top, 130);
    EXPECT_EQ(c.st.buttons[35].caption.Str(), "OK");
    EXPECT_EQ(c.st.buttons[16].caption.Str(), "x\xFD");
}

TEST(PocketCalculator, KeySequences) {
    struct Case { const char* keys; const char* tail; };
    const Case cases[] = {
        {"2+3*4=", "2 + 3 * 4 = 20.00000"},   // left to right, no precedence
        {"007", "  7"},                        // no leading zeros
        {"1.5.2", " 1.52"},                    // a second point is ignored
        {"1,5", " 1.5"},                       // decimal comma
        {"10:4=", " = 2.500000"},
        {"7-9=", " = -2.000000"},
        {"123S", " 12"},                       // S is the Delete code
        {"12.\x08" ".5", " 12.5"},             // a dropped point may be typed again
        {"45T", "tan(0.7853982)=1.000000"},
        {"2+3==", " = 10.00000"},             // = repeats with the shown result
    };
    for (const Case& k : cases) {
        Calc c;
        c.Keys(k.keys);
        EXPECT_TRUE(c.EndsWith(k.tail)) << k.keys << " -> [" << c.Display() << "]";
        EXPECT_EQ(c.st.display.Length(), kCalcDisplayLength);
    }
}

TEST(PocketCalculator, EqualsWithoutPendingChangesNothing) {
    Calc c;
    const std::string before = c.Display();
    c.Key('=');
    EXPECT_EQ(c.Display(), before);
    c.Keys("5=");
    EXPECT_TRUE(c.EndsWith(" 5"));
}

TEST(PocketCalculator, FunctionsAndNewCalculation) {
    Calc c;
    c.Key('9');
    c.Key(kAltQ);
    EXPECT_TRUE(c.EndsWith("9.000000\xFD=81.00000")) << c.Display();
    EXPECT_FLOAT_EQ(c.st.accumulator, 81);
    c.Key('5');  // a result is shown: a new calculation after the separator
    EXPECT_TRUE(c.EndsWith("81.00000 \xBA 5")) << c.Display();
    EXPECT_EQ(c.st.accumulator, 0.0f);

    Calc s;
    s.Keys("30");
    s.Click(kCalcSin);  // sine has no key
    EXPECT_TRUE(s.EndsWith("sin(30.00000)=0.5000000")) << s.Display();

    Calc a;
    a.Key('2');
    a.Key(kAltS);
    EXPECT_TRUE(a.EndsWith("asin(0.00000000)=0.00000000")) << a.Display();

    Calc r;
    r.Key('0');
    r.Key(kAlt1);  // 1/0 takes 0.0000001
    EXPECT_TRUE(r.EndsWith("1/0.00000010= 1.0000000E+0007")) << r.Display();

    Calc n;
    n.Keys("4");
    n.Key(kAltV);
    EXPECT_TRUE(n.EndsWith(" -4.000000"));
    n.Keys("+1=");
    EXPECT_TRUE(n.EndsWith(" = -3.000000")) << n.Display();

    Calc g;
    g.Key('G');
    EXPECT_EQ(g.st.modeLabel.Str(), "rad|");
    g.Keys("0");
    g.Key('C');
    EXPECT_TRUE(g.EndsWith("cos(0.00000000)=1.000000")) << g.Display();
}

TEST(PocketCalculator, MemoryPiAndClear) {
    Calc c;
    c.Keys("12M+3R=");
    EXPECT_TRUE(c.EndsWith("12 + 3 RCL12.00000 = 24.00000")) << c.Display();
    c.Key(kCtrlY);
    EXPECT_EQ(c.Display().substr(0, 7), " Tekvol");
    EXPECT_EQ(c.st.memory, 0.0f);

    Calc p;
    p.Click(kCalcPi);
    EXPECT_TRUE(p.EndsWith(" 3.1415926536")) << p.Display();
    p.Key('.');
    EXPECT_TRUE(p.EndsWith(" 3.1415926536"));
    p.Keys("*2=");
    EXPECT_TRUE(p.EndsWith(" = 6.283185")) << p.Display();
}

TEST(PocketCalculator, MouseButtonsAndStartState) {
    Calc c;
    c.Click(5);
    c.Click(kCalcPlus);
    c.Click(2);
    c.Click(kCalcEquals);
    EXPECT_TRUE(c.EndsWith("5 + 2 = 7.000000")) << c.Display();

    // An operation chosen by the mouse ends the start state and keeps the text.
    Calc m;
    m.Click(kCalcPlus);
    EXPECT_FALSE(m.st.fresh);
    m.Key('5');
    EXPECT_TRUE(m.EndsWith(" 0 + 5")) << m.Display();
    // The blank button 32 does not.
    Calc b;
    b.Click(kCalcBlank);
    EXPECT_TRUE(b.st.fresh);
    EXPECT_TRUE(b.EndsWith(" 0 "));

    // A click outside every button does nothing; keys above 225 are ignored.
    Calc o;
    const std::string before = o.Display();
    CalcInput in;
    in.buttonCode = 2;
    in.x = 300;
    in.y = 5;
    o.Send(in);
    o.Key(240);
    EXPECT_EQ(o.Display(), before);
    EXPECT_FALSE(o.done);
}

TEST(PocketCalculator, OkAndEscEndTheLoop) {
    Calc ok;
    ok.Keys("2+3=");
    ok.Key(kF1);
    EXPECT_TRUE(ok.done);
    EXPECT_EQ(ok.result.Str(), "5.000000");

    Calc esc;
    esc.Keys("42");
    CalcInput right;
    right.buttonCode = 4;
    esc.Send(right);
    EXPECT_TRUE(esc.done);
    EXPECT_EQ(esc.result.Str(), "");

    // Infinity is no number to hand back; an operation keeps doing nothing on it.
    Calc inf;
    inf.Keys("1:0=");
    EXPECT_TRUE(inf.EndsWith("+Inf")) << inf.Display();
    inf.Key('+');
    EXPECT_TRUE(inf.EndsWith("+Inf"));
    inf.Key(';');
    EXPECT_TRUE(inf.done);
    EXPECT_EQ(inf.result.Str(), "");
}

namespace {

class ScriptWindow : public CalcWindow {
public:
    std::vector<CalcInput> script;
    size_t next = 0;
    int opens = 0, closes = 0, shows = 0, waits = 0;
    void Open(const CalcState&) override { ++opens; }
    void ShowDisplay(const CalcState&) override { ++shows; }
    CalcInput Track() override {
        if (next < script.size()) return script[next++];
        CalcInput esc;
        esc.buttonCode = 4;  // an ended script cancels
        return esc;
    }
    void WaitButtonsUp() override { ++waits; }
    void Close() override { ++closes; }
};

ScriptWindow* gWindow = nullptr;
CalcWindow* ProvideWindow() { return gWindow; }

}  // namespace

TEST(PocketCalculator, RunsThroughItsWindow) {
    ScriptWindow w;
    for (u8 k : {u8('6'), u8('*'), u8('7'), u8('='), kF1}) {
        CalcInput in;
        in.key = k;
        w.script.push_back(in);
    }
    ShortStr result;
    PocketCalculator(result, w);
    EXPECT_EQ(result.Str(), "42.00000");
    EXPECT_EQ(w.opens, 1);
    EXPECT_EQ(w.closes, 1);
    EXPECT_GE(w.shows, 4);
    EXPECT_EQ(w.waits, 2);  // after the two buttons that do not end it

    const CalcWindowSource keep = CalcWindowHook;
    result = "x";
    PocketCalculator(result);  // the stand-in gives no window
    EXPECT_EQ(result.Str(), "");
    gWindow = &w;
    w.script.clear();
    w.next = 0;
    CalcWindowHook = ProvideWindow;
    result = "x";
    PocketCalculator(result);
    EXPECT_EQ(result.Str(), "");
    EXPECT_EQ(w.closes, 2);
    CalcWindowHook = keep;
}
