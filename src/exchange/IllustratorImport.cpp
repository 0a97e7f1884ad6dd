/*
 * Turns Illustrator text into vector records in mm. ForEachAiLine cuts the text into lines and
 * TAiReader::Line takes them one by one, skipping the prolog and the setup section, stacking
 * numbers and passing path operators to Operator. Operator takes its numbers with Pop, extends the
 * path and hands it to the paint callback at a paint operator. The reader keeps its state between
 * lines, so they must arrive in file order, and once end leaves kAiRunning further lines are
 * ignored. IsIllustratorStyle is a separate pass over the text that needs no reader.
 */
#include "exchange/IllustratorImport.h"

#include <cmath>

#include "exchange/PlainTextRuns.h"
#include "foundation/geometry/CurveFlattening.h"

namespace quor {

namespace {

// Compares without regard to ASCII case by raising both sides to capitals; other bytes must match
// exactly.
bool AiStartsWith(std::string_view s, std::string_view head) {
    if (s.size() < head.size()) return false;
    for (std::size_t k = 0; k < head.size(); ++k) {
        char a = s[k], b = head[k];
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Characters that end an operator name even without a space, so "m10" is read as the operator m
// and then the number 10.
bool AiOperatorStop(char c) {
    switch (c) {
    case ' ': case '%': case '(': case ')': case '+': case '-': case '/': case '[': case ']': case '{': case '}':
        return true;
    default: return c >= '0' && c <= '9';
    }
}

}  // namespace

void ForEachAiLine(std::string_view text, const std::function<void(std::string_view)>& line) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t stop = at;
        // A run of 300 characters without a line end is reported as 255 and then 45 characters.
        while (stop < text.size() && stop - at < std::size_t(kAiLineMax) && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        const std::size_t length = stop - at;
        std::size_t next = stop;
        if (next < text.size() && (text[next] == '\r' || text[next] == '\n')) {
            ++next;
            // Makes CR LF one line end. It also swallows the second of two LFs, so "a", LF, LF,
            // "b" gives two lines and no empty one between them.
            if (next < text.size() && (text[next] == '\r' || text[next] == '\n')) ++next;
        }
        line(text.substr(at, length));
        at = next;
    }
}

void TAiReader::Add(u8 kind, f64 x, f64 y) { path.push_back(TVectorRecord{kind, f32(x), f32(y), 0.0f}); }

// Takes numbers from the top of the stack and fills values from the back, which restores file
// order. Any failure sets end and so stops the whole reading, not just this operator.
bool TAiReader::Pop(int n, f64* values) {
    if (int(stack.size()) < n) {
        end = kAiStackError;
        return false;
    }
    for (int k = n - 1; k >= 0; --k) {
        f64 v = 0;
        const bool read = PlainRunToReal(stack.back(), v);
        stack.pop_back();
        // Converted before the range test, so the limit applies to mm: 72 points become about
        // 25.4.
        v *= kAiMmPerPoint;
        if (!read || !std::isfinite(v) || std::fabs(v) > kAiLargestMm) {
            end = kAiNumberError;
            return false;
        }
        values[k] = v;
    }
    return true;
}

void TAiReader::Curve(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3) {
    if (curveSegments > 0) {
        const TVectorRecord p0{10, f32(curX), f32(curY), 0}, p1{10, f32(x1), f32(y1), 0}, p2{10, f32(x2), f32(y2), 0},
            p3{10, f32(x3), f32(y3), 0};
        std::vector<TVectorRecord> out(std::size_t(kCurveRecordsMax) + 1);
        i16 count = 0;
        CubicBezierToRecords(p0, p1, p2, p3, curveSegments, out.data(), count);
        for (i16 k = 0; k < count; ++k) Add(10, out[std::size_t(k)].x, out[std::size_t(k)].y);
    } else {
        Add(14, x1, y1);
        Add(15, x2, y2);
        Add(16, x3, y3);
    }
    // The exact end point is kept in f64, so the next segment does not start from a value rounded
    // to f32.
    curX = x3;
    curY = y3;
}

// Only the first letter chooses the case. The caller passes a name that is not empty and whose
// first letter is in the list in Line; a new operator has to be added in both places.
void TAiReader::Operator(std::string_view op) {
    f64 v[6] = {0, 0, 0, 0, 0, 0};
    switch (op[0]) {
    case 'm':
        if (!Pop(2, v)) return;
        Add(11, v[0], v[1]);
        curX = startX = v[0];
        curY = startY = v[1];
        return;
    case 'l':
    case 'L':
        // Lb, LB: layer operators.
        if (op.size() > 1 && (op[1] == 'b' || op[1] == 'B')) return;
        if (!Pop(2, v)) return;
        Add(10, v[0], v[1]);
        curX = v[0];
        curY = v[1];
        return;
    case 'c':
    case 'C':
        if (!Pop(6, v)) return;
        Curve(v[0], v[1], v[2], v[3], v[4], v[5]);
        return;
    case 'v':
    case 'V':
        if (!Pop(4, v)) return;
        // v gives no first control point; the current point stands in for it.
        Curve(curX, curY, v[0], v[1], v[2], v[3]);
        return;
    case 'y':
    case 'Y':
        if (!Pop(4, v)) return;
        // y gives no second control point; the end point serves twice.
        Curve(v[0], v[1], v[2], v[3], v[2], v[3]);
        return;
    case 'R':
        // Too few numbers are passed over here instead of ending the reading, so a line such as "0
        // R" does no harm.
        if (stack.size() < 4) return;
        if (!Pop(4, v)) return;
        Add(11, v[0], v[1]);
        Add(10, v[2], v[1]);
        Add(10, v[2], v[3]);
        Add(10, v[0], v[3]);
        Add(10, v[0], v[1]);
        curX = v[2];
        curY = v[3];
        return;
    case 'S':
    case 's':
    case 'b':
    case 'f':
    case 'F':
    case 'B':
    case 'U':
        if (!path.empty() && paint) paint(path);
        // Emptied even without a paint callback, so the next path never starts with old records.
        path.clear();
        return;
    default: return;
    }
}

void TAiReader::Line(std::string_view line) {
    if (end != kAiRunning) return;
    if (!afterProlog) {
        // The marker line itself is used up; scanning begins with the line after it.
        afterProlog = AiStartsWith(line, "%%EndProlog");
        return;
    }
    if (inSetup) {
        inSetup = !AiStartsWith(line, "%%EndSetup");
        return;
    }
    // Numbers do not carry over to the next line; an operator must stand on the same line as its
    // numbers.
    stack.clear();
    std::size_t at = 0;
    while (at < line.size() && end == kAiRunning) {
        const char c = line[at];
        if (c == ' ') {
            ++at;
        } else if (c == '%') {
            const std::string_view rest = line.substr(at);
            if (rest.size() > 1 && rest[1] == '%') {
                if (AiStartsWith(rest, "%%BeginSetup")) {
                    inSetup = true;
                } else if (AiStartsWith(rest, "%%Trailer")) {
                    end = kAiEnded;
                    endMark = true;
                } else if (AiStartsWith(rest, "%%EOF")) {
                    // Unlike "%%Trailer", this only notes the mark and leaves the reader running.
                    endMark = true;
                }
            } else if (rest.substr(1, 14) == "AI5_EndLayer--") {
                if (layerEnd) layerEnd();
            }
            return;
        } else if (c == '(' || c == '/' || c == '@' || c == '[') {
            return;
        } else if (PlainNumberChar(c)) {
            std::size_t stop = at;
            while (stop < line.size() && stop - at < std::size_t(kAiRunMax) && PlainNumberChar(line[stop])) ++stop;
            // The 51st number waiting on a line is an error.
            if (int(stack.size()) >= kAiStackMax) {
                end = kAiStackError;
                return;
            }
            stack.emplace_back(line.substr(at, stop - at));
            at = stop;
        } else {
            std::size_t stop = at;
            while (stop < line.size() && stop - at < std::size_t(kAiRunMax) && !AiOperatorStop(line[stop])) ++stop;
            if (stop == at) {
                // No operator starts here, so the position is moved by hand; otherwise the loop
                // would stand still.
                ++at;  // ")", "]", "{" or "}"
                continue;
            }
            const std::string_view op = line.substr(at, stop - at);
            switch (op[0]) {
            case 'm': case 'l': case 'L': case 'c': case 'C': case 'v': case 'V': case 'y': case 'Y': case 'R':
            case 'S': case 's': case 'b': case 'B': case 'f': case 'F': case 'U':
                Operator(op);
                break;
            default: return;  // not a path operator: the rest of the line is skipped
            }
            at = stop;
        }
    }
}

bool IsIllustratorStyle(std::string_view text) {
    bool inHead = true, otherCreator = false, marked = false;
    ForEachAiLine(text, [&](std::string_view line) {
        if (!inHead) return;
        const std::size_t at = line.find('%');
        if (at == std::string_view::npos) return;
        line.remove_prefix(at);
        if (line.substr(0, 11) == "%%EndProlog") inHead = false;
        else if (line.substr(0, 3) == "%AI" || line.substr(0, 4) == "%%AI") marked = true;
        else if (line.substr(0, 10) == "%%Creator:")
            (line.find("Illustrator") != std::string_view::npos ? marked : otherCreator) = true;
    });
    // A text that names no creator at all is accepted. "%%Creator: cairo" alone is refused, but
    // accepted when a "%AI" comment also stands in the head.
    return marked || !otherCreator;
}

i16 ReadIllustratorText(std::string_view text, TAiReader& reader) {
    ForEachAiLine(text, [&](std::string_view line) { reader.Line(line); });
    // Errors keep their own state. A path with no paint operator after it stays in reader.path and
    // is not handed over.
    if (reader.end == kAiRunning) reader.end = kAiEnded;
    return reader.end;
}

}  // namespace quor
