/*
 * Implements the counted text block, with static defaults for the empty text and the empty list,
 * and the pool that deduplicates texts.
 */
#include "app/SharedText.h"

#include <ostream>

namespace tessaline {

SharedText::SharedText(std::string text) {
    if (!text.empty()) block_ = new Block{{1}, std::move(text)};
}

SharedText::SharedText(const SharedText& other) noexcept : block_(other.block_) {
    // A relaxed increment suffices, because the holder being copied keeps the block alive during
    // it.
    if (block_ != nullptr) block_->holders.fetch_add(1, std::memory_order_relaxed);
}

SharedText::~SharedText() {
    // The last holder sees every other holder's reads done before it deletes.
    if (block_ != nullptr && block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

const std::string& SharedText::str() const noexcept {
    static const std::string empty;
    return block_ != nullptr ? block_->text : empty;
}

const SharedTextList::List& SharedTextList::list() const noexcept {
    static const List empty;
    return list_ != nullptr ? *list_ : empty;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

SharedText TextPool::Share(std::string_view text) {
    if (const auto found = texts_.find(text); found != texts_.end()) return found->second;
    SharedText shared(text);
    // The key views the pooled SharedText's own string, whose block does not move when the
    // SharedText is moved into the map, so the key stays valid as long as the entry does.
    const std::string_view key = shared.str();
    return texts_.emplace(key, std::move(shared)).first->second;
}

}  // namespace tessaline
