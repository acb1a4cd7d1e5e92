// The user manual's HTML pages as the drift tests read them. The manual marks the
// program's own words: <b> for commands (menus, buttons, check boxes), <q> for what
// the program shows (window titles, labels, messages); a menu path is written
// "Data / Save to CSV". Commands typed in a shell are in <code> and <pre>.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::testing {

struct ManualPage {
    std::filesystem::path file;
    std::string html;
};

// An element's text as a reader sees it, spaces kept: tags dropped, the common
// entities decoded, and each line break with its indentation made one space.
std::string HtmlText(std::string_view html);

// The HTML inside every <tag>...</tag> of html, in order.
std::vector<std::string> ElementContents(const std::string& html, std::string_view tag);

// Every value of attribute in the opening tags named tag.
std::vector<std::string> AttributeValues(const std::string& html, std::string_view tag, std::string_view attribute);

class Manual {
public:
    // Every .html file of folder.
    explicit Manual(const std::filesystem::path& folder);

    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<ManualPage>& Pages() const { return pages_; }
    // The texts of <b> and <q>, menu paths also split into their parts.
    const std::set<std::string>& ProgramWords() const { return programWords_; }
    // Every page's text, one after the other.
    const std::string& Text() const { return text_; }

private:
    std::filesystem::path folder_;
    std::vector<ManualPage> pages_;
    std::set<std::string> programWords_;
    std::string text_;
};

}  // namespace tessaline::testing
