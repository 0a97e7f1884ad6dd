// Small helpers of the shell's own dialogs: message texts cut to a width,
// typed access to parameter-record bytes, and a builder of the generic
// parameter dialog's fields.
#pragma once

#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"
#include "ui/ParamDialog.h"

namespace quor {

// Message text n trimmed on the right and cut to len characters.
std::string MsgCut(i16 n, i32 len);

// Typed bytes of a parameter record in the loaded block (zero / nothing
// without a block).
template <typename T>
T ParamGet(int record, int at) {
    T v{};
    if (ParamBlock) std::memcpy(&v, ParamBlock + ParamRecordOffset(TParamRecord(record)) + at, sizeof v);
    return v;
}
template <typename T>
void ParamPut(int record, int at, T v) {
    if (ParamBlock) std::memcpy(ParamBlock + ParamRecordOffset(TParamRecord(record)) + at, &v, sizeof v);
}

// Fields of one dialog; labels are message texts cut to 29 characters.
// Lists are made afresh (the dialog frees them).
class DialogFields {
public:
    DialogFields() { fields_.fill(TParamField{}); }
    int Int(i16 label, i32 value, u8 width, f32 lo, f32 hi);
    int Real(i16 label, f32 value, f32 lo, f32 hi, u8 decimals = 3);
    int Check(i16 label, bool on);
    int List(i16 label, int choice, std::initializer_list<std::string> entries);
    int List(const std::string& label, int choice, std::initializer_list<std::string> entries);
    std::span<TParamField> All() { return fields_; }
    int Count() const { return n_; }
    f32 Value(int k) const { return fields_[std::size_t(k)].Value; }
    i32 IntValue(int k) const { return Round(Value(k)); }
    bool Ticked(int k) const { return Value(k) == 1.0f; }

private:
    int Add(const std::string& label, char kind, f32 value, u8 width, f32 lo, f32 hi);
    std::array<TParamField, kParamOutputRecord> fields_;
    int n_ = 0;
};

}  // namespace quor
