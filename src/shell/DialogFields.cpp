#include "shell/DialogFields.h"

namespace quor {

namespace {
constexpr i32 kLabelLength = 29;
}

std::string MsgCut(i16 n, i32 len) {
    std::string s = MessageText(n, -kMessageTextLength);
    if (i32(s.size()) > len) s.resize(std::size_t(len));
    return s;
}

int DialogFields::Int(i16 label, i32 value, u8 width, f32 lo, f32 hi) {
    return Add(MsgCut(label, kLabelLength), 'I', f32(value), width, lo, hi);
}

int DialogFields::Real(i16 label, f32 value, f32 lo, f32 hi, u8 decimals) {
    const int k = Add(MsgCut(label, kLabelLength), 'S', value, 8, lo, hi);
    fields_[std::size_t(k)].Decimals = decimals;
    return k;
}

int DialogFields::Check(i16 label, bool on) { return Add(MsgCut(label, kLabelLength), 'B', on ? 1.0f : 0.0f, 5, 0, 1); }

int DialogFields::List(i16 label, int choice, std::initializer_list<std::string> entries) {
    return List(MsgCut(label, kLabelLength), choice, entries);
}

int DialogFields::List(const std::string& label, int choice, std::initializer_list<std::string> entries) {
    const int k = Add(label, 'A', f32(choice), 8, 1, f32(entries.size()));
    TParamField& f = fields_[std::size_t(k)];
    NewPopupList(f.List);
    int e = 0;
    for (const std::string& s : entries) f.List->Entries[std::size_t(e++)] = s;
    return k;
}

int DialogFields::Add(const std::string& label, char kind, f32 value, u8 width, f32 lo, f32 hi) {
    TParamField& f = fields_[std::size_t(n_)];
    f.Label = label;
    f.Kind = kind;
    f.Value = value;
    f.Width = width;
    f.Min = lo;
    f.Max = hi;
    return n_++;
}

}  // namespace quor
