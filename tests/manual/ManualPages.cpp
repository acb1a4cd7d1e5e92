/*
 * Turns the manual's HTML into what the drift tests compare, using regular expressions rather than
 * a parser: a reader's text, the inner HTML of named elements, and attribute values of opening
 * tags. Manual reads every .html page of one folder once and sorts the pages by path. It then
 * collects the <b> and <q> texts into a word set and joins every page's text into one string.
 */
#include "ManualPages.h"

#include <algorithm>
#include <regex>

#include "app/AtomicFile.h"

namespace tessaline::testing {

namespace {

namespace fs = std::filesystem;

std::string Decoded(std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : kEntities) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string_view(entity).size(), character);
    }
    return text;
}

void AddWithParts(std::set<std::string>& words, const std::string& text) {
    words.insert(text);
    constexpr std::string_view kSeparator = " / ";
    std::size_t begin = 0;
    for (std::size_t at = text.find(kSeparator); at != std::string::npos; at = text.find(kSeparator, begin)) {
        words.insert(text.substr(begin, at - begin));
        begin = at + kSeparator.size();
    }
    // Without a separator begin stays 0 and only the whole text is kept; "Data / Save to CSV" adds
    // itself, "Data" and "Save to CSV".
    if (begin > 0) words.insert(text.substr(begin));
}

}  // namespace

std::string HtmlText(std::string_view html) {
    static const std::regex kTag("<[^>]*>");
    static const std::regex kLineBreak("[ \t]*\n[ \t]*");
    // Tags go before entities are decoded, so an escaped "&lt;b&gt;" stays text instead of being
    // stripped as a tag.
    const std::string withoutTags = std::regex_replace(std::string(html), kTag, "");
    return Decoded(std::regex_replace(withoutTags, kLineBreak, " "));
}

std::vector<std::string> ElementContents(const std::string& html, std::string_view tag) {
    // The optional group needs whitespace or ">" right after the name, so "b" matches <b
    // class="x"> but not <br> or <body>; the lazy group 2 stops at the first closing tag.
    const std::regex element("<" + std::string(tag) + "(\\s[^>]*)?>([\\s\\S]*?)</" + std::string(tag) + ">");
    std::vector<std::string> contents;
    for (std::sregex_iterator it(html.begin(), html.end(), element), end; it != end; ++it) contents.push_back((*it)[2]);
    return contents;
}

std::vector<std::string> AttributeValues(const std::string& html, std::string_view tag, std::string_view attribute) {
    const std::regex openingTag("<" + std::string(tag) + "\\s[^>]*>");
    const std::regex value("\\s" + std::string(attribute) + "=\"([^\"]*)\"");
    std::vector<std::string> values;
    for (std::sregex_iterator it(html.begin(), html.end(), openingTag), end; it != end; ++it) {
        const std::string opening = it->str();
        std::smatch found;
        if (std::regex_search(opening, found, value)) values.push_back(found[1]);
    }
    return values;
}

Manual::Manual(const fs::path& folder) : folder_(folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".html") pages_.push_back({entry.path(), ReadWholeFile(entry.path()).value_or("")});
    }
    // Directory order is unspecified, so sorting by path keeps Pages() and Text() stable.
    std::sort(pages_.begin(), pages_.end(), [](const ManualPage& a, const ManualPage& b) { return a.file < b.file; });
    for (const ManualPage& page : pages_) {
        for (const char* tag : {"b", "q"}) {
            for (const std::string& content : ElementContents(page.html, tag)) AddWithParts(programWords_, HtmlText(content));
        }
        text_ += HtmlText(page.html) + "\n";
    }
}

}  // namespace tessaline::testing
