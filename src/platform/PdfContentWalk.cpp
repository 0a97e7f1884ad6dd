// Sections: stream decoding with a size limit; the operand checks; the
// operator table; the walk of a content stream and of forms.
#include "platform/PdfContentWalk.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>
#include <vector>

namespace quor {
namespace {

// Collects a decoded stream and refuses more than its limit.
class PdfLimitedSink : public Pipeline {
public:
    PdfLimitedSink(std::string& out, i64 limit) : Pipeline("content", nullptr), out_(out), limit_(limit) {}
    void write(unsigned char const* data, size_t len) override {
        // The size counted is all of out_, so the streams of a content array share one limit. The
        // check comes before the append, so the text never grows past the limit.
        if (i64(out_.size()) + i64(len) > limit_) {
            overflow = true;
            throw std::length_error("content stream larger than the limit");
        }
        out_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    // Set before the throw, because the exception may not reach the caller; PdfDecodeContent reads
    // it to tell a limit from damaged data.
    bool overflow = false;

private:
    std::string& out_;
    i64 limit_;
};

// Operands are kept up to this many; older ones cannot belong to any operator.
constexpr std::size_t kPdfOperandKeep = 16;

struct PdfWalkState;

// Hands the tokens of one content stream to the walk.
class PdfOperatorSink : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit PdfOperatorSink(PdfWalkState& s) : s_(s) {}
    void handleObject(QPDFObjectHandle obj) override;
    void handleEOF() override {}
    void Stop() { terminateParsing(); }

private:
    PdfWalkState& s_;
};

// The state shared by all content levels of one page walk. Walk decodes a stream and parses it
// through a PdfOperatorSink, which gathers operands and calls Operator; a Do leads to DrawForm,
// which calls Walk again one level deeper. WalkPdfPageContent fills the fields by position, so a
// new or moved field must be matched there.
struct PdfWalkState {
    QPDF& qpdf;
    // Null for a walk that only looks for text; each member may be null as well and is tested
    // before its call.
    const TPdfParseInterface* h;
    void* data;
    void* obj;
    const std::function<void(i32, i32, const std::string&)>& report;
    TPdfWalkResult result;
    // Decoded bytes of all levels together; a form drawn ten times counts ten times, which also
    // bounds forms that multiply by nesting.
    i64 walked = 0;
    std::vector<QPDFObjectHandle> operands;
    std::vector<QPDFObjectHandle> resources;  // innermost last
    std::vector<i32> localDepth;              // q nesting inside each content level
    // The forms being drawn right now, not those drawn before: the same form may be drawn again
    // once it has ended.
    std::set<QPDFObjGen> formsOpen;
    std::vector<QPDFObjectHandle> scratch;    // one stream per content level, reused
    i64 objects = 0;
    // Set when a limit ends the walk; each level sees it after its current operator and stops
    // parsing, so the whole nest unwinds.
    bool stop = false;

    void Report(i32 code, i32 kind, const std::string& text) { report(code, kind, text); }
    void DrainWarnings() {
        // getWarnings empties the library's list, so each warning is reported once.
        for (const QPDFExc& w : qpdf.getWarnings()) Report(kPdfErrRepair, kPdfWarning, w.what());
    }
    void Walk(QPDFObjectHandle content, QPDFObjectHandle res);
    void Operator(const std::string& op);
    void DrawForm(const std::string& name);
};

// ---- operand checks ----

bool PdfNumbers(PdfWalkState& s, const std::string& op, std::size_t n, double* out) {
    if (s.operands.size() < n) {
        s.Report(kPdfErrContent, kPdfWarning, "operator " + op + ": too few operands, skipped");
        return false;
    }
    const std::size_t first = s.operands.size() - n;
    for (std::size_t k = 0; k < n; ++k) {
        QPDFObjectHandle& o = s.operands[first + k];
        if (!o.isNumber()) {
            s.Report(kPdfErrContent, kPdfWarning, "operator " + op + ": an operand is not a number, skipped");
            return false;
        }
        out[k] = o.getNumericValue();
    }
    return true;
}

// ---- operators ----

void PdfWalkState::Operator(const std::string& op) {
    double v[6] = {0, 0, 0, 0, 0, 0};
    // Operands are checked before this is tested, so unfit ones are reported even in a walk
    // without handlers.
    const bool draw = h != nullptr;
    auto close = [&](i32 mode) {
        if (draw && h->closePath) h->closePath(data, obj, mode);
    };
    if (op == "m") {
        if (PdfNumbers(*this, op, 2, v) && draw && h->moveTo) h->moveTo(data, obj, v[0], v[1]);
    } else if (op == "l") {
        if (PdfNumbers(*this, op, 2, v) && draw && h->lineTo) h->lineTo(data, obj, v[0], v[1]);
    } else if (op == "c") {
        if (PdfNumbers(*this, op, 6, v) && draw && h->curveTo) h->curveTo(data, obj, v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "v") {
        if (PdfNumbers(*this, op, 4, v) && draw && h->curveToV) h->curveToV(data, obj, v[0], v[1], v[2], v[3]);
    } else if (op == "y") {
        if (PdfNumbers(*this, op, 4, v) && draw && h->curveToY) h->curveToY(data, obj, v[0], v[1], v[2], v[3]);
    } else if (op == "re") {
        if (PdfNumbers(*this, op, 4, v) && draw && h->rectangle) h->rectangle(data, obj, v[0], v[1], v[2], v[3]);
    } else if (op == "h") {
        close(kPdfPathCloseSubpath);
    } else if (op == "S") {
        close(kPdfPathStroke);
    } else if (op == "s") {
        close(kPdfPathCloseStroke);
    } else if (op == "f" || op == "F") {
        close(kPdfPathFill);
    } else if (op == "f*") {
        close(kPdfPathFillEvenOdd);
    } else if (op == "B" || op == "B*") {
        close(kPdfPathFillStroke);
    } else if (op == "b" || op == "b*") {
        close(kPdfPathCloseFillStroke);
    } else if (op == "n") {
        close(kPdfPathEnd);
    } else if (op == "W" || op == "W*") {
        if (draw && h->clipPath) h->clipPath(data, obj, op == "W*");
    } else if (op == "q") {
        // Counted even without handlers, so that the test for an unmatched Q gives the same answer
        // in both kinds of walk.
        ++localDepth.back();
        if (draw && h->saveGraphicState) h->saveGraphicState(data);
    } else if (op == "Q") {
        // A form cannot restore a state saved outside it.
        if (localDepth.size() > 1 && localDepth.back() <= 0) {
            // Passing this one on would undo the state DrawForm saved around the form, and with it
            // the form's matrix.
            Report(kPdfErrContent, kPdfWarning, "operator Q without q inside a form, skipped");
        } else {
            --localDepth.back();
            if (draw && h->restoreGraphicState) h->restoreGraphicState(data);
        }
    } else if (op == "cm") {
        if (PdfNumbers(*this, op, 6, v) && draw && h->mulMatrix) h->mulMatrix(data, obj, v);
    } else if (op == "Do") {
        if (operands.empty() || !operands.back().isName())
            Report(kPdfErrContent, kPdfWarning, "operator Do without a name, skipped");
        else
            DrawForm(operands.back().getName());
    } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
        // Noted without looking at the operands or at the resources, so an empty string counts as
        // text too.
        result.textShown = true;
    }
    // Runs after unknown and skipped operators as well, so leftover operands never reach the next
    // one.
    operands.clear();
}

void PdfWalkState::DrawForm(const std::string& name) {
    // getKeyIfDict gives null for anything that is not a dictionary, so missing resources end in
    // the stream test below.
    QPDFObjectHandle xobj = resources.back().getKeyIfDict("/XObject").getKeyIfDict(name);
    if (!xobj.isStream()) {
        Report(kPdfErrContent, kPdfWarning, "operator Do: no XObject " + name + ", skipped");
        return;
    }
    QPDFObjectHandle dict = xobj.getDict();
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) return;  // images and others: not vectors
    // The object number identifies the form, not its name: a form that reaches itself under
    // another name or through a second form is still recognised.
    const QPDFObjGen id = xobj.getObjGen();
    if (formsOpen.count(id) != 0) {
        Report(kPdfErrContent, kPdfWarning, "form " + name + " draws itself, not entered again");
        return;
    }
    if (i32(formsOpen.size()) >= kPdfMaxFormDepth) {
        Report(kPdfErrLimit, kPdfWarning, "forms nested too deep, " + name + " skipped");
        return;
    }
    // Starts as the identity, and an entry that is not a number keeps its identity value: [2 0 0
    // /X 10 20] gives 2 0 0 1 10 20.
    double m[6] = {1, 0, 0, 1, 0, 0};
    QPDFObjectHandle mat = dict.getKey("/Matrix");
    if (mat.isArray() && mat.getArrayNItems() == 6) {
        for (int k = 0; k < 6; ++k) {
            QPDFObjectHandle e = mat.getArrayItem(k);
            if (e.isNumber()) m[k] = e.getNumericValue();
        }
    }
    QPDFObjectHandle res = dict.getKey("/Resources");
    // A form without its own resources looks names up in those of the content that draws it.
    if (!res.isDictionary()) res = resources.back();
    const bool draw = h != nullptr;
    // Saved before the matrix is applied, so that the restore at the end removes the matrix too.
    // This save is not counted in localDepth, which keeps it out of reach of the form's own Q.
    if (draw && h->saveGraphicState) h->saveGraphicState(data);
    if (draw && h->mulMatrix) h->mulMatrix(data, obj, m);
    formsOpen.insert(id);
    // The operands of the calling content are kept apart from the form's.
    std::vector<QPDFObjectHandle> outer;
    outer.swap(operands);
    Walk(xobj, res);
    // Reached also when a limit ended the inner walk, so the handlers still get the restore that
    // matches the save above.
    operands.swap(outer);
    formsOpen.erase(id);
    if (draw && h->restoreGraphicState) h->restoreGraphicState(data);
}

void PdfOperatorSink::handleObject(QPDFObjectHandle o) {
    if (s_.stop) {
        Stop();
        return;
    }
    // The tokeniser's own complaints are collected by the document; hand
    // them on now and then so that they never pile up.
    if (++s_.objects % 4096 == 0) s_.DrainWarnings();
    if (o.isOperator()) {
        s_.Operator(o.getOperatorValue());
        if (s_.stop) Stop();
        return;
    }
    if (o.isInlineImage()) {
        s_.operands.clear();
        return;
    }
    // Drops the oldest operand: after 20 numbers in a row the last 16 remain, more than the six
    // that the longest operator here takes. An array counts as one operand.
    if (s_.operands.size() >= kPdfOperandKeep) s_.operands.erase(s_.operands.begin());
    s_.operands.push_back(o);
}

// ---- content streams ----

// Decodes one stream or the streams of an array into text, within the limits.
bool PdfDecodeContent(PdfWalkState& s, QPDFObjectHandle content, std::string& text) {
    std::vector<QPDFObjectHandle> parts;
    if (content.isArray())
        parts = content.getArrayAsVector();
    else
        parts.push_back(content);
    for (QPDFObjectHandle& p : parts) {
        // Array entries that are not streams are passed over without a report.
        if (!p.isStream()) continue;
        // The library catches what the sink throws; the sink's flag tells.
        PdfLimitedSink sink(text, kPdfMaxStreamBytes);
        bool decoded = false;
        try {
            decoded = p.pipeStreamData(&sink, 0, qpdf_dl_generalized, true);
        } catch (const std::exception& e) {
            if (!sink.overflow) s.Report(kPdfErrRepair, kPdfWarning, std::string("content stream: ") + e.what());
        }
        if (sink.overflow) {
            // Reading the list empties it, so the stop is reported once, as the limit error below.
            s.qpdf.getWarnings();  // the library's own note of the stopped decoding
            s.Report(kPdfErrLimit, kPdfError, "content stream larger than 64 MB, page not read further");
            return false;
        }
        if (!decoded) s.Report(kPdfErrRepair, kPdfWarning, "a content stream cannot be decoded, skipped");
        text.push_back('\n');  // streams of an array are joined at a token boundary
    }
    return true;
}

// The two limit checks return before anything is pushed, so the caller's resources and depth stay
// as they were. Later failures are caught and reported, and the cleanup at the end still runs.
void PdfWalkState::Walk(QPDFObjectHandle content, QPDFObjectHandle res) {
    std::string text;
    if (!PdfDecodeContent(*this, content, text)) {
        stop = true;
        result.completed = false;
        return;
    }
    walked += i64(text.size());
    if (walked > kPdfMaxWalkBytes) {
        Report(kPdfErrLimit, kPdfError, "page content larger than 256 MB in all, page not read further");
        stop = true;
        result.completed = false;
        return;
    }
    resources.push_back(res);
    localDepth.push_back(0);
    const std::size_t level = localDepth.size();
    try {
        // Levels grow one at a time, so at most one stream is missing. Each level has its own
        // because a form is walked while the content that draws it is still being parsed; later
        // forms at the same level take over the stream.
        if (scratch.size() < level) scratch.push_back(qpdf.newStream());
        QPDFObjectHandle stream = scratch[level - 1];
        stream.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        // Swapping with an empty string gives the memory back now; otherwise every open level
        // would hold its decoded text while its forms are walked.
        std::string().swap(text);
        PdfOperatorSink sink(*this);
        QPDFObjectHandle::parseContentStream(stream, &sink);
    } catch (const std::exception& e) {
        Report(kPdfErrRepair, kPdfWarning, std::string("content: ") + e.what());
    }
    DrainWarnings();
    // A form restores what it saved and left unrestored.
    if (level > 1 && localDepth.size() == level) {
        // A form with q q Q ends at depth 1 and gets one restore here; the state saved by DrawForm
        // is restored there afterwards.
        for (i32 k = 0; k < localDepth.back(); ++k)
            if (h && h->restoreGraphicState) h->restoreGraphicState(data);
    }
    localDepth.resize(level - 1);
    resources.pop_back();
}

}  // namespace

TPdfWalkResult WalkPdfPageContent(QPDF& qpdf, QPDFObjectHandle page, const TPdfParseInterface* handlers, void* data,
                                  void* obj, const std::function<void(i32, i32, const std::string&)>& report) {
    PdfWalkState s{qpdf, handlers, data, obj, report, {}, 0, {}, {}, {}, {}, {}, 0, false};
    QPDFPageObjectHelper helper(page);
    // Resources may be inherited from a parent in the page tree, which getAttribute looks up;
    // false asks for no private copy of a shared value.
    QPDFObjectHandle res = helper.getAttribute("/Resources", false);
    if (!res.isDictionary()) res = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle contents = page.getKeyIfDict("/Contents");
    // A page without content is no error: the result stays at its defaults, complete and without
    // text.
    if (contents.isStream() || contents.isArray()) s.Walk(contents, res);
    return s.result;
}

}  // namespace quor
