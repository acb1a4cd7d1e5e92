// A text that any number of records may share, read as the std::string it holds:
// a copy shares the one block, and the block goes with the last holder. A record
// pays a pointer for it, so a device name or print format repeated over a million
// records of a CSV file is held once (TextPool below finds the earlier copy).
//
//   SharedText a("PUMP"); SharedText b = a;   // one block, two holders
//   std::string label = a + ":12";            // "PUMP:12"
//   a == "PUMP", a.str().size() == 4, SharedText().empty()
//
// The block's text never changes, so holders on any thread read it without a lock;
// only the count of holders is atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaline {

class SharedText {
public:
    SharedText() noexcept = default;
    SharedText(std::string text);  // NOLINT: a record's text is given as any string
    SharedText(std::string_view text) : SharedText(std::string(text)) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}
    SharedText(const SharedText& other) noexcept;
    SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedText& operator=(SharedText other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedText();

    const std::string& str() const noexcept;
    operator const std::string&() const noexcept { return str(); }  // NOLINT: reads as a string
    operator std::string_view() const noexcept { return str(); }    // NOLINT
    bool empty() const noexcept { return str().empty(); }
    std::size_t size() const noexcept { return str().size(); }
    const char* c_str() const noexcept { return str().c_str(); }
    const char* data() const noexcept { return str().data(); }
    char back() const { return str().back(); }
    void clear() noexcept { *this = SharedText(); }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const SharedText& b) { return a.block_ == b.block_ || a.str() == b.str(); }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend std::string operator+(const SharedText& a, const SharedText& b) { return a.str() + b.str(); }
    friend std::string operator+(const SharedText& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const SharedText& a, std::string_view b) { return a.str() + std::string(b); }
    friend std::string operator+(const SharedText& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const SharedText& a, char b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const SharedText& b) { return a + b.str(); }
    friend std::string operator+(std::string_view a, const SharedText& b) { return std::string(a) + b.str(); }
    friend std::string operator+(const char* a, const SharedText& b) { return a + b.str(); }
    friend std::string operator+(char a, const SharedText& b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text);

private:
    struct Block {
        std::atomic<std::size_t> holders{1};
        std::string text;
    };
    Block* block_ = nullptr;  // none for the empty text
};

// A list of texts that records share the same way, read like a vector.
class SharedTextList {
public:
    using List = std::vector<std::string>;
    using value_type = std::string;
    using const_iterator = List::const_iterator;
    using iterator = const_iterator;

    SharedTextList() = default;
    SharedTextList(List texts)  // NOLINT: given as the list it holds
        : list_(texts.empty() ? nullptr : std::make_shared<const List>(std::move(texts))) {}

    const List& list() const noexcept;
    std::size_t size() const noexcept { return list().size(); }
    bool empty() const noexcept { return list().empty(); }
    const std::string& operator[](std::size_t index) const { return list()[index]; }
    const_iterator begin() const noexcept { return list().begin(); }
    const_iterator end() const noexcept { return list().end(); }
    void clear() noexcept { list_.reset(); }

    friend bool operator==(const SharedTextList& a, const List& b) { return a.list() == b; }

private:
    std::shared_ptr<const List> list_;  // none for the empty list
};

// Gives the same SharedText for equal texts while it lives: one loader's pool, so
// the records it makes share every text they have in common.
class TextPool {
public:
    SharedText Share(std::string_view text);

private:
    // Keys view the texts the SharedText values hold.
    std::unordered_map<std::string_view, SharedText> texts_;
};

}  // namespace tessaline
