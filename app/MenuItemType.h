// One register of one device, as its menu describes it, and the list that owns them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "annotated_mutex.h"
#include "app/DataType.h"
#include "app/SharedText.h"

namespace tessaline {

// A register value or limit, in raw register units: nothing yet, an integer, a
// float or a text.
using TaggedValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// How a value is shown, derived from the print format.
enum class DisplayKind : std::uint8_t {
    Integer,      // %d %u %x
    Scaled,       // %e %f %g on an integer type: the value over a power of ten
    Enumeration,  // [name,name,...]
    Float,        // %e %f %g on a float
    Text,         // %s
    Group,        // a group header: no value
    None = 255,   // the print format gave nothing to go by: the text is empty
};

inline constexpr std::uint8_t kGroupHeaderReg = 255;
inline constexpr std::size_t kEnumNameCount = 33;

// What a device's menu (or a CSV row) says of one register. The loader fills it
// before the record joins the ItemList; from then on nothing changes it, so every
// thread reads it without a lock. Its texts are SharedText, so records that a
// loader gave equal texts hold them once.
struct ItemDescription {
    std::uint8_t deviceId = 0;
    SharedText deviceName;
    std::uint8_t regId = 0;
    std::uint8_t menuGroup = 0;  // high nibble of the menu byte, kept in place
    std::uint8_t menuPos = 0;    // low nibble of the menu byte
    DataType type = DataType::U8;
    std::uint8_t rights = 0;
    TaggedValue minValue;
    TaggedValue maxValue;
    SharedText shortName;
    SharedText printFormat;
    SharedText name;
    // Derived from printFormat by ParsePrintFormat.
    SharedText formatPrefix;
    DisplayKind displayKind = DisplayKind::None;
    std::int32_t scale = 1;
    SharedText unit;
    // The names the print format gives, at most kEnumNameCount; a shared list, not
    // an array of them all, since a large CSV file holds a million records.
    SharedTextList enumNames;

    bool IsGroupHeader() const { return menuGroup != 0 && menuPos == 0; }
};

// How a watched record gets its values, and when it last did.
struct WatchFields {
    std::uint8_t mode = 0;
    double lastTime = 0.0;  // date-time in days: the last value or poll request
};

// One register of one loaded device: its description and what changes while the
// workbench runs, each part with its own guard:
// - the description: none, it is fixed (above);
// - the value: valueLock_, through Value and SetValue (the watch worker writes it
//   while the windows read it);
// - requestCount: an atomic, counted by the GUI thread and the watch worker;
// - the watch fields: the lock of the WatchList that holds the record, reached only
//   through it.
struct MenuItemType : ItemDescription {
    MenuItemType() = default;
    MenuItemType(const MenuItemType&) = delete;
    MenuItemType& operator=(const MenuItemType&) = delete;

    // Outstanding start-listening requests. A byte: it counts modulo 256.
    std::atomic<std::uint8_t> requestCount{0};

    TaggedValue Value() const EXCLUDES(valueLock_) {
        ucan::ByteMutexLock lock(valueLock_);
        return value_;
    }
    void SetValue(TaggedValue value) EXCLUDES(valueLock_) {
        ucan::ByteMutexLock lock(valueLock_);
        value_ = std::move(value);
    }

    // False until a value has arrived (or was given) since the item was loaded.
    bool ValueKnown() const EXCLUDES(valueLock_) {
        ucan::ByteMutexLock lock(valueLock_);
        return !std::holds_alternative<std::monostate>(value_);
    }

private:
    friend class WatchList;
    mutable ucan::ByteMutex valueLock_;
    TaggedValue value_ GUARDED_BY(valueLock_);
    WatchFields watch_;
};

// Owns every record of every loaded device, in load order.
using ItemList = std::vector<std::unique_ptr<MenuItemType>>;

}  // namespace tessaline
