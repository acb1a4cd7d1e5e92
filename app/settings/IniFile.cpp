/*
 * Keeps INI text as one record per line: its raw text, its section, and for an entry its trimmed
 * key and the offset where its value starts. Get can then read a value straight out of the raw
 * line, and Set rewrites or inserts only the line it touches. Text joins the raw lines with the
 * line end found at the first break. Names are compared ASCII case-insensitively.
 */
#include "app/settings/IniFile.h"

#include <algorithm>

namespace tessaline {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    // Example: "  a b \t" gives "a b". An all-blank text gives an empty view.
    return text.substr(first, last - first + 1);
}

// Only A to Z are folded, so names with other bytes match only byte for byte.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string WithoutLineBreaks(std::string_view value) {
    std::string text(value);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    const auto firstBreak = text.find('\n');
    // Only the first break decides. A file with CR LF there is written back wholly with CR LF,
    // even where later lines had LF alone.
    if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') lineEnd_ = "\r\n";

    std::string section;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // A last line without a break is taken whole. A trailing break adds no empty line, and
        // empty text gives no lines.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Dropping a lone trailing CR keeps it out of keys and values when lines end in CR LF.
        if (raw.ends_with('\r')) raw.remove_suffix(1);

        Line line{std::string(raw), section, {}, 0, false};
        const std::string_view trimmed = Trim(raw);
        const auto equals = raw.find('=');
        // A header needs '[' first after blanks and a ']' anywhere. Text after ']' is ignored, and
        // "[ Opts ]" names Opts.
        if (trimmed.starts_with('[') && trimmed.find(']') != std::string_view::npos) {
            section = std::string(Trim(trimmed.substr(1, trimmed.find(']') - 1)));
            line.section = section;
            line.header = true;
        } else if (equals != std::string_view::npos && !trimmed.starts_with(';') && !Trim(raw.substr(0, equals)).empty()) {
            line.key = std::string(Trim(raw.substr(0, equals)));
            // valueStart indexes the untrimmed raw line. For "Top = 5" the '=' is at 4, so the
            // value is " 5" with its leading blank.
            line.valueStart = equals + 1;
        }
        lines_.push_back(std::move(line));
    }
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    for (const Line& line : lines_) {
        // Headers and plain lines have empty keys and never match. Entries above the first header
        // belong to section "".
        if (!line.key.empty() && SameName(line.section, section) && SameName(line.key, key))
            return line.raw.substr(line.valueStart);
    }
    return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string clean = WithoutLineBreaks(value);
    auto insertAt = lines_.end();
    for (auto line = lines_.begin(); line != lines_.end(); ++line) {
        if (!SameName(line->section, section)) continue;
        if (!line->key.empty() && SameName(line->key, key)) {
            // The key keeps its file spelling but loses surrounding blanks and the old layout: "
            // TOP = 5" set to 7 becomes "TOP=7".
            line->raw = line->key + "=" + clean;
            line->valueStart = line->key.size() + 1;
            return;
        }
        // New entries go after the section's last entry, before blank lines that end it.
        if (line->header || !line->key.empty()) insertAt = std::next(line);
    }
    // With no header of that name anywhere, a header is appended and the entry goes after it. An
    // existing header that is the last line also leaves insertAt at end.
    if (insertAt == lines_.end() &&
        std::none_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.header && SameName(l.section, section); })) {
        lines_.push_back({"[" + std::string(section) + "]", std::string(section), {}, 0, true});
        // push_back may reallocate, so insertAt is taken again after it.
        insertAt = lines_.end();
    }
    // A new entry's key is written as the caller spelled it.
    Line entry{std::string(key) + "=" + clean, std::string(section), std::string(key), key.size() + 1, false};
    lines_.insert(insertAt, std::move(entry));
}

std::string IniFile::Text() const {
    std::string text;
    // Every line, the last one too, gets lineEnd_, so a file without a final break gains one.
    for (const Line& line : lines_) text += line.raw + lineEnd_;
    return text;
}

}  // namespace tessaline
