// The user manual and the manual pages against what the programs offer: every link
// and picture of the manual resolves, every page and picture is reached, every
// command and option that tessaline-cli's help lists is documented in its manual
// page and in the manual, and the manual pages' FILES sections name every settings
// file and folder the programs use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "ManualPages.h"
#include "app/AtomicFile.h"
#include "app/settings/SettingsLocation.h"
#include "corvane_settings.h"
#include "slcan_settings.h"
#include "sockcan_settings.h"

namespace tessaline::testing {
namespace {

namespace fs = std::filesystem;

const Manual& TheManual() {
    // Built on first use and shared by every test, so the folder is read once per run.
    static const Manual manual(MANUAL_DIR);
    return manual;
}

bool IsExternal(const std::string& target) {
    return target.starts_with("http:") || target.starts_with("https:") || target.starts_with("mailto:");
}

std::set<std::string> IdsOf(const std::string& html) {
    // The leading whitespace keeps attributes such as data-id from counting as ids.
    static const std::regex kId("\\sid=\"([^\"]+)\"");
    std::set<std::string> ids;
    for (std::sregex_iterator it(html.begin(), html.end(), kId), end; it != end; ++it) ids.insert((*it)[1]);
    return ids;
}

TEST(Manual, EveryLinkAndPictureResolves) {
    const Manual& manual = TheManual();
    // An empty manual folder fails here rather than passing with nothing checked.
    ASSERT_FALSE(manual.Pages().empty()) << MANUAL_DIR;
    for (const ManualPage& page : manual.Pages()) {
        const std::string name = page.file.filename().string();
        std::vector<std::string> targets = AttributeValues(page.html, "a", "href");
        for (const std::string& sheet : AttributeValues(page.html, "link", "href")) targets.push_back(sheet);
        for (const std::string& target : targets) {
            if (IsExternal(target)) continue;
            const auto hash = target.find('#');
            const std::string file = target.substr(0, hash);
            // "#top" has an empty file part and is looked up in the page itself; "cli.html#get"
            // resolves to cli.html in the manual folder and then needs the id "get" there.
            const fs::path resolved = file.empty() ? page.file : manual.Folder() / file;
            if (!fs::is_regular_file(resolved)) {
                ADD_FAILURE() << name << " links to " << target << ", which is not there";
                continue;
            }
            if (hash == std::string::npos) continue;
            const std::string fragment = target.substr(hash + 1);
            // Ids are read from the file on disk, so a fragment into any file of the folder is
            // checked, not only one into a manual page.
            if (!IdsOf(ReadWholeFile(resolved).value_or("")).contains(fragment))
                ADD_FAILURE() << name << " links to " << target << ", but " << resolved.filename() << " has no id "
                              << fragment;
        }
        static const std::regex kImage("<img\\s[^>]*>");
        static const std::regex kAlt("\\salt=\"([^\"]*)\"");
        for (std::sregex_iterator it(page.html.begin(), page.html.end(), kImage), end; it != end; ++it) {
            const std::string tag = it->str();
            std::smatch alt;
            // A missing alt attribute and an empty alt="" both fail.
            if (!std::regex_search(tag, alt, kAlt) || alt[1].str().empty())
                ADD_FAILURE() << name << ": a picture without alt text: " << tag;
        }
        for (const std::string& picture : AttributeValues(page.html, "img", "src")) {
            // src is taken relative to the manual folder, not to the page.
            if (!fs::is_regular_file(manual.Folder() / picture))
                ADD_FAILURE() << name << " shows " << picture << ", which is not there";
        }
    }
}

// One page per task, every one linked from the contents page; no picture lies
// unused beside them.
TEST(Manual, EveryPageIsInTheContentsAndEveryPictureIsShown) {
    const Manual& manual = TheManual();
    const auto index = std::find_if(manual.Pages().begin(), manual.Pages().end(),
                                    [](const ManualPage& page) { return page.file.filename() == "index.html"; });
    ASSERT_NE(index, manual.Pages().end()) << "no contents page";
    const std::vector<std::string> contents = AttributeValues(index->html, "a", "href");
    std::set<std::string> shown;
    for (const ManualPage& page : manual.Pages()) {
        const std::string name = page.file.filename().string();
        // Hrefs are compared whole, so a lone link "cli.html#get" does not count as listing
        // cli.html; the contents page itself is exempt.
        if (name != "index.html" && std::find(contents.begin(), contents.end(), name) == contents.end())
            ADD_FAILURE() << name << " is not linked from the contents page";
        for (const std::string& picture : AttributeValues(page.html, "img", "src")) shown.insert(picture);
    }
    for (const auto& entry : fs::directory_iterator(manual.Folder() / "images")) {
        const std::string picture = "images/" + entry.path().filename().string();
        if (!shown.contains(picture)) ADD_FAILURE() << picture << " is shown on no page";
    }
}

// --- tessaline-cli

std::string Output(const std::string& arguments) {
    // The program path is single-quoted for the shell, and stderr is merged into the output. The
    // exit status is ignored, and a failed popen yields an empty string that later makes the
    // help-reading assertions fail.
    const std::string command = std::string("'") + CLI_PROGRAM + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string output;
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    pclose(pipe);
    return output;
}

struct HelpListing {
    std::vector<std::string> options;      // "--json", "-h", ...
    std::vector<std::string> subcommands;  // "scan", ...
};

// The options and subcommands of a CLI11 help text: the first word of each entry of
// its "Options:" and "Subcommands:" sections.
HelpListing ReadHelp(const std::string& help) {
    HelpListing listing;
    std::istringstream lines(help);
    std::string line;
    std::vector<std::string>* section = nullptr;
    while (std::getline(lines, line)) {
        // Lines not starting with a space are section headings; any heading other than these two
        // closes the section, so its lines are ignored.
        if (line.empty() || line[0] != ' ') {
            section = line.starts_with("Options:")       ? &listing.options
                      : line.starts_with("Subcommands:") ? &listing.subcommands
                                                         : nullptr;
            continue;
        }
        const auto first = line.find_first_not_of(' ');
        // An entry starts two spaces in; deeper lines continue the description.
        if (section == nullptr || first != 2) continue;
        // The word ends at the first space, or at the line's end when there is none; an entry "
        // --port TEXT  ..." gives "--port".
        const std::string word = line.substr(first, line.find(' ', first) - first);
        if (section == &listing.subcommands) {
            section->push_back(word);
            continue;
        }
        // Aliases are comma-joined: "-h,--help" yields "-h" and "--help"; parts without a leading
        // dash, such as a positional name, are dropped.
        std::istringstream names(word);
        for (std::string name; std::getline(names, name, ',');) {
            if (name.starts_with("-")) section->push_back(name);
        }
    }
    return listing;
}

// A manual page's text with the font escapes gone and "\-" made "-".
std::string ManPageText(const fs::path& page) {
    std::string text = ReadWholeFile(page).value_or("");
    text = std::regex_replace(text, std::regex("\\\\f[BIRP]"), "");
    text = std::regex_replace(text, std::regex("\\\\-"), "-");
    // \fB, \fI, \fR and \fP are removed, and the quote escapes \(lq and \(rq become plain double
    // quotes so that quoted text matches.
    return std::regex_replace(text, std::regex("\\\\\\(lq|\\\\\\(rq"), "\"");
}

bool HasOption(const std::string& text, const std::string& option) {
    // The neighbours may not be letters, digits or dashes, so "--json" is not found inside
    // "--json-lines" and "-h" is not found inside "--help".
    const std::regex word("(^|[^A-Za-z0-9-])" + option + "($|[^A-Za-z0-9-])");
    return std::regex_search(text, word);
}

// The commands a manual page describes: the first word of its bold item lines.
std::set<std::string> ManPageCommands(const std::string& text) {
    // The alternation backtracks, so .BI and .BR lines match too. A line .B "get DEVICE" gives
    // "get", and only words starting with a lowercase letter count, so an item .B -h is skipped.
    static const std::regex kItem("^\\.(B|BI|BR) +\"?([a-z][a-z-]*)", std::regex::multiline);
    std::set<std::string> commands;
    for (std::sregex_iterator it(text.begin(), text.end(), kItem), end; it != end; ++it) commands.insert((*it)[2]);
    return commands;
}

// Each command has a section of its own, headed by its usage: <h3><code>get DEVICE ...
bool ManualHasSectionFor(const Manual& manual, const std::string& command) {
    for (const ManualPage& page : manual.Pages()) {
        for (const std::string& heading : ElementContents(page.html, "h3")) {
            for (const std::string& code : ElementContents(heading, "code")) {
                const std::string usage = HtmlText(code);
                // The space rule makes "get" match a heading "get DEVICE ..." but not one for
                // another command such as "getall".
                if (usage == command || usage.starts_with(command + " ")) return true;
            }
        }
    }
    return false;
}

TEST(CommandLine, EveryCommandAndOptionIsInTheManPageAndTheManual) {
    const std::string manPage = ManPageText(fs::path(SOURCE_DIR) / "tools/cli/tessaline-cli.1");
    ASSERT_FALSE(manPage.empty());
    // Top-level help must list at least one subcommand and one option, which also fails the test
    // when the program could not be run.
    const HelpListing top = ReadHelp(Output("--help"));
    ASSERT_FALSE(top.subcommands.empty()) << "no subcommands read from tessaline-cli --help";
    ASSERT_FALSE(top.options.empty()) << "no options read from tessaline-cli --help";

    // Each option keeps the help text it came from, so a failure names the listing it belongs to.
    std::vector<std::pair<std::string, std::string>> options;  // where listed, option
    for (const std::string& option : top.options) options.emplace_back("tessaline-cli --help", option);
    // Its own page, so that an option of the window or the bench of the same name does not count.
    const std::string cliPage = HtmlText(ReadWholeFile(TheManual().Folder() / "cli.html").value_or(""));
    ASSERT_FALSE(cliPage.empty());
    const std::set<std::string> manCommands = ManPageCommands(manPage);
    for (const std::string& command : top.subcommands) {
        EXPECT_TRUE(manCommands.contains(command)) << "tessaline-cli.1 does not describe " << command;
        // The man page is checked through its item lines, the manual through the h3 headings of
        // any page.
        EXPECT_TRUE(ManualHasSectionFor(TheManual(), command)) << "the manual has no section on " << command;
        // Each subcommand's own help is read separately, adding its options to those of the top
        // level.
        for (const std::string& option : ReadHelp(Output(command + " --help")).options)
            options.emplace_back("tessaline-cli " + command + " --help", option);
    }
    for (const auto& [listing, option] : options) {
        EXPECT_TRUE(HasOption(manPage, option)) << "tessaline-cli.1 lacks " << option << " of " << listing;
        EXPECT_TRUE(HasOption(cliPage, option)) << "cli.html lacks " << option << " of " << listing;
    }
}

// --- the settings files

std::string FilesSection(const std::string& manPage) {
    const auto begin = manPage.find(".SH FILES");
    if (begin == std::string::npos) return {};
    // The section runs from its heading to the next ".SH " or to the end; searching from begin + 1
    // keeps the heading from matching itself.
    return manPage.substr(begin, manPage.find(".SH ", begin + 1) - begin);
}

TEST(ManPages, FilesSectionsNameEverySettingsFileAndFolder) {
    // ChooseSettingsFolder is given the placeholder roots "/xdg" and "/home", one at a time. Each
    // placeholder is then rewritten as the man pages write it, "$XDG_CONFIG_HOME" or "~", so the
    // expected path follows the function.
    const std::string xdgFolder =
        std::regex_replace(ChooseSettingsFolder("/program", false, {"/xdg", std::nullopt}).string(),
                           std::regex("^/xdg"), "$XDG_CONFIG_HOME");
    const std::string homeFolder =
        std::regex_replace(ChooseSettingsFolder("/program", false, {std::nullopt, "/home"}).string(),
                           std::regex("^/home"), "~");
    // Each name is looked for as a plain substring of the FILES section.
    const std::vector<std::string> names = {kSettingsFileName, corvane::kSettingsFile, slcan::kSettingsFile,
                                            sockcan::kSettingsFile, xdgFolder, homeFolder};
    for (const char* page : {"app/tessaline.1", "tools/cli/tessaline-cli.1"}) {
        const std::string files = FilesSection(ManPageText(fs::path(SOURCE_DIR) / page));
        ASSERT_FALSE(files.empty()) << page << " has no FILES section";
        for (const std::string& name : names) EXPECT_NE(files.find(name), std::string::npos) << page << " lacks " << name;
    }
    const std::string tessalineFiles = FilesSection(ManPageText(fs::path(SOURCE_DIR) / "app/tessaline.1"));
    // Only tessaline.1 must name the installed marker; the CLI page and the manual are not checked
    // for it.
    EXPECT_NE(tessalineFiles.find(kInstalledMarkerName), std::string::npos) << "tessaline.1 lacks the installed mark";
    for (const std::string& name : names)
        EXPECT_NE(TheManual().Text().find(name), std::string::npos) << "the manual lacks " << name;
}

}  // namespace
}  // namespace tessaline::testing
