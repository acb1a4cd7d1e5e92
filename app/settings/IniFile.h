// An INI file held as its lines: "[section]" headers and "key=value" entries. Lines
// that are neither (comments, blank lines) and every entry that is not changed are
// written back byte for byte, so a file written by another program keeps its shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    // Section and key names match regardless of ASCII case, as INI readers always
    // have; blanks around a key are ignored. The value is the rest of the line after
    // "=" exactly, blanks included. The first matching entry wins.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Replaces the first matching entry's value, keeping its key as spelled in the
    // file, or adds the entry at the end of the section (the section at the end of
    // the file when missing). Line breaks in a value would start new entries, so
    // each becomes a blank.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // The whole file; line ends as the text given had them (CR LF or LF).
    std::string Text() const;

private:
    struct Line {
        std::string raw;
        std::string section;  // the section the line belongs to, or names for a header
        std::string key;      // empty unless the line is an entry
        std::size_t valueStart = 0;
        bool header = false;
    };
    std::vector<Line> lines_;
    std::string lineEnd_ = "\n";
};

}  // namespace tessaline
