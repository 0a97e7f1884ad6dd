// The tie list of the radius correction's searches: of the entries a search
// offers, those within a window of the nearest offered so far, nearest
// first, with entries at the same distance in the order they were offered,
// and at most a given number of them. The list does not depend on the order
// of the offers beyond that: a nearer entry moves the window, and what then
// lies beyond it goes.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/Pascal.h"
#include "toolpath/CorrectionPrep.h"

namespace quor {

struct CorrTie {
    i32 entry;
    f64 dist;
    CorrPoint x;
};

// Offers are appended and the list is put in order once, when it is read.
// Kept sorted on every offer, each entry nearer than the rest moved the whole
// list, which made a search with many ties quadratic in their number. The
// entries read are the same either way: an entry dropped by a moving window
// or by the bound is never one of the nearest that stay.
class CorrTieList {
public:
    CorrTieList(f64 window, i32 capacity) : window_(window), capacity_(capacity) {}

    void Reset() {
        items_.clear();
        best_ = 0.0;
        settled_ = true;
    }

    void Offer(i32 entry, f64 dist, CorrPoint x) {
        if (!items_.empty() && dist > best_ + window_) return;
        if (items_.empty() || dist < best_) best_ = dist;
        items_.push_back({entry, dist, x});
        settled_ = false;
    }

    bool Empty() const { return items_.empty(); }

    // The list, nearest first.
    const std::vector<CorrTie>& Entries() {
        if (!settled_) Settle();
        return items_;
    }

    void Release() {
        std::vector<CorrTie>().swap(items_);
        Reset();
    }

private:
    void Settle() {
        const f64 limit = best_ + window_;
        items_.erase(std::remove_if(items_.begin(), items_.end(), [limit](const CorrTie& t) { return t.dist > limit; }),
                     items_.end());
        std::stable_sort(items_.begin(), items_.end(), [](const CorrTie& a, const CorrTie& b) { return a.dist < b.dist; });
        if (items_.size() > std::size_t(capacity_)) items_.resize(std::size_t(capacity_));
        settled_ = true;
    }

    f64 window_;
    i32 capacity_;
    std::vector<CorrTie> items_;
    f64 best_ = 0.0;
    bool settled_ = true;
};

}  // namespace quor
