/*
 * Tests the menu CSV format and its file handling. CsvText writes a device line, the column header
 * and one semicolon-separated row per item, each line ending in CR LF. ReadCsvText parses such
 * text back into an ItemList. LoadCsv and SaveCsv move the text to and from files, and CsvLoadJob
 * loads a file on a worker. MakeItem builds items as the program holds them, and Lines splits
 * output while checking line ends. The cases cover round trips of each type and format, rows
 * written by other programs, per-row error messages, progress and stopping, shared texts, and file
 * permissions and failures.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/menus/CsvFile.h"
#include "app/menus/CsvLoadJob.h"
#include "app/menus/CsvReader.h"
#include "app/menus/CsvWriter.h"
#include "app/menus/PrintFormat.h"
#include "app/menus/ValueText.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {
namespace {

// The column header line with its CR LF; it is the second line of every written file.
const std::string kHeaderLine = std::string(kCsvColumnHeader) + "\r\n";

struct ItemFields {
    std::uint8_t reg;
    std::uint8_t menuByte;
    DataType type;
    std::uint8_t rights;
    TaggedValue min, max, value;
    std::string printFormat;
};

// Every item belongs to device 5, named PUMP padded to eight characters. The menu byte splits into
// group (high nibble) and position (low nibble): 0x11 gives group 0x10, position 1. A group header
// gets the Group display kind; every other item derives its display from its print format, so the
// loaded displayKind can be compared with it.
std::unique_ptr<MenuItemType> MakeItem(const ItemFields& fields) {
    auto item = std::make_unique<MenuItemType>();
    item->deviceId = 5;
    item->deviceName = "PUMP    ";
    item->regId = fields.reg;
    item->menuGroup = fields.menuByte & 0xF0;
    item->menuPos = fields.menuByte & 0x0F;
    item->type = fields.type;
    item->rights = fields.rights;
    item->minValue = fields.min;
    item->maxValue = fields.max;
    item->shortName = "Short";
    item->printFormat = fields.printFormat;
    item->name = "Long name";
    item->SetValue(fields.value);
    if (item->IsGroupHeader()) {
        item->displayKind = DisplayKind::Group;
    } else {
        ParsePrintFormat(*item);
    }
    return item;
}

// Returns the lines without their CR LF. Text after the last CR LF is not returned and fails the
// expectation.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
}

// Gives an integer literal the type std::int64_t, the type the tests use for integer TaggedValues.
std::int64_t I(std::int64_t v) { return v; }

// Each item saved alone: its row as other programs read it, and what loading that
// row gives back.
TEST(Csv, RowsRoundTrip) {
    struct Case {
        const char* what;
        ItemFields fields;
        std::string row;
        TaggedValue loadedValue;
        std::uint8_t loadedRights;
    };
    // Widened to double, this is the float's exact value. Its row writes 0.1, and loading must
    // give back this widened value, not the double 0.1.
    const float single01 = 0.1f;
    // Each row holds: device name, ID and register in $-hex, menu byte, type, rights, a column
    // that is NV for rights 0x7F, min, max, short name, print format, long name, and the value as
    // the format shows it. A scaled format divides by a power of ten: 1234 at %.2f is 12.34. Hex
    // is upper case, and -1 shows as FFFFFFFF. Float limits keep 15 significant digits. An item
    // without display text writes no value and loads 0. The group header saved with rights 0x3F
    // loads with 0x2A.
    const Case cases[] = {
        {"group header", {255, 0x10, DataType::Menu, 0x3F, {}, {}, {}, ""},
         "PUMP    ;$5;$FF;$10;;;;;;Short;;Long name;", 0.0, 0x2A},
        {"rights 0x7F", {8, 0x11, DataType::U8, 0x7F, I(0), I(200), I(7), "%d rpm"},
         "PUMP    ;$5;$8;$11;u8;AUS;NV;0;200;Short;%d rpm;Long name;7", I(7), 0x7F},
        {"rights 0x2A", {9, 0x00, DataType::S16, 0x2A, I(-300), I(300), I(-5), "%d"},
         "PUMP    ;$5;$9;$0;s16;ArUrSr;;-300;300;Short;%d;Long name;-5", I(-5), 0x2A},
        {"scaled", {10, 0, DataType::U16, 0x3F, I(0), I(65535), I(1234), "%.2f V"},
         "PUMP    ;$5;$A;$0;u16;AUS;;0;65535;Short;%.2f V;Long name;12.34", I(1234), 0x3F},
        {"scaled through %e", {11, 0, DataType::S32, 0x3F, I(-2147483648LL), I(2147483647), I(-1234), "%.3e"},
         "PUMP    ;$5;$B;$0;s32;AUS;;-2147483648;2147483647;Short;%.3e;Long name;-1.234e+00", I(-1234), 0x3F},
        {"hex", {12, 0, DataType::U16, 0x3F, I(0), I(65535), I(255), "%x"},
         "PUMP    ;$5;$C;$0;u16;AUS;;0;65535;Short;%x;Long name;FF", I(255), 0x3F},
        {"hex with zero padding", {13, 0, DataType::U16, 0x3F, I(0), I(65535), I(255), "%04x"},
         "PUMP    ;$5;$D;$0;u16;AUS;;0;65535;Short;%04x;Long name;00FF", I(255), 0x3F},
        {"hex with a width", {14, 0, DataType::U32, 0x3F, I(0), I(4294967295LL), I(4294967295LL), "%9x"},
         "PUMP    ;$5;$E;$0;u32;AUS;;0;4294967295;Short;%9x;Long name; FFFFFFFF", I(4294967295LL), 0x3F},
        {"hex of a negative value", {21, 0, DataType::S16, 0x3F, I(-5), I(5), I(-1), "%x"},
         "PUMP    ;$5;$15;$0;s16;AUS;;-5;5;Short;%x;Long name;FFFFFFFF", I(-1), 0x3F},
        {"enumeration", {15, 0, DataType::U8, 0x3F, I(0), I(1), I(1), "[Off,On]"},
         "PUMP    ;$5;$F;$0;u8;AUS;;0;1;Short;[Off,On];Long name;On", I(1), 0x3F},
        {"a name inside an earlier name", {16, 0, DataType::U8, 0x3F, I(0), I(1), I(1), "[Very Low,Low]"},
         "PUMP    ;$5;$10;$0;u8;AUS;;0;1;Short;[Very Low,Low];Long name;Low", I(1), 0x3F},
        {"float limits", {17, 0, DataType::Float, 0x3F, double{-FLT_MAX}, double{FLT_MAX}, double{single01}, "%f"},
         "PUMP    ;$5;$11;$0;float;AUS;;-3.40282346638529e+38;3.40282346638529e+38;Short;%f;Long name;0.1",
         double{single01}, 0x3F},
        {"float value off its single", {18, 0, DataType::Float, 0x3F, -1.5, 2.5, 1.5, "%.2f"},
         "PUMP    ;$5;$12;$0;float;AUS;;-1.5;2.5;Short;%.2f;Long name;1.50", 1.5, 0x3F},
        {"str8", {19, 0, DataType::Str8, 0x3F, std::string(), std::string(), std::string("ABC"), "%s"},
         "PUMP    ;$5;$13;$0;str8;AUS;;0;0;Short;%s;Long name;ABC", std::string("ABC"), 0x3F},
        {"no display text", {20, 0, DataType::U8, 0x3F, I(0), I(9), I(3), ""},
         "PUMP    ;$5;$14;$0;u8;AUS;;0;9;Short;;Long name;", I(0), 0x3F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemList saved;
        saved.push_back(MakeItem(c.fields));
        const std::vector<std::string> lines = Lines(CsvText(saved, "12.12.2026"));
        // The device line, the header, and the one row.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2], c.row);

        ItemList loaded;
        // The text is written again rather than reused, so the load starts from freshly written
        // output.
        const CsvLoadResult result = ReadCsvText(CsvText(saved, "12.12.2026"), loaded);
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(loaded.size(), 1u);
        const MenuItemType& item = *loaded[0];
        EXPECT_EQ(item.Value(), c.loadedValue);
        EXPECT_EQ(item.rights, c.loadedRights);
        EXPECT_EQ(item.regId, c.fields.reg);
        EXPECT_EQ(item.menuGroup | item.menuPos, c.fields.menuByte);
        EXPECT_EQ(item.type, c.fields.type);
        EXPECT_EQ(item.displayKind, saved[0]->displayKind);
        EXPECT_EQ(item.deviceName, "PUMP    ");
        EXPECT_EQ(item.deviceId, 5);
        EXPECT_EQ(item.printFormat, c.fields.printFormat);
        // Min and max are compared only for floats; for the other types the test checks only the
        // row text.
        if (c.fields.type == DataType::Float) {
            EXPECT_EQ(item.minValue, c.fields.min);
            EXPECT_EQ(item.maxValue, c.fields.max);
        }
        // Saved again, the row is the same.
        EXPECT_EQ(Lines(CsvText(loaded, "12.12.2026"))[2], c.row);
    }
}

// The first line names the device of the items; with no items the name is left out. Both a text
// holding only the two header lines and an empty text load as zero rows and succeed.
TEST(Csv, HeaderLines) {
    ItemList items;
    items.push_back(MakeItem({8, 0, DataType::U8, 0x3F, I(0), I(1), I(1), "%d"}));
    const std::string text = CsvText(items, "12.12.2026");
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), "Device: PUMP        Date: 12.12.2026\r\n");
    EXPECT_EQ(Lines(text)[1] + "\r\n", kHeaderLine);

    const std::string empty = CsvText(ItemList{}, "12.12.2026");
    EXPECT_EQ(empty, "Device:     Date: 12.12.2026\r\n" + kHeaderLine);
    ItemList loaded;
    EXPECT_TRUE(ReadCsvText(empty, loaded).ok);
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(ReadCsvText("", loaded).ok);
    EXPECT_TRUE(loaded.empty());
}

// A register that never answered must not look like one that answered 0.
TEST(Csv, AValueThatNeverArrivedIsEmpty) {
    // The first item gets the empty TaggedValue, the second 0.
    ItemList items;
    items.push_back(MakeItem({8, 0, DataType::U16, 0x3F, I(0), I(3000), {}, "%d rpm"}));
    items.push_back(MakeItem({9, 0, DataType::U16, 0x3F, I(0), I(3000), I(0), "%d rpm"}));
    const auto lines = Lines(CsvText(items, "12.12.2026"));
    EXPECT_EQ(lines[2].substr(lines[2].rfind(';')), ";");
    EXPECT_EQ(lines[3].substr(lines[3].rfind(';')), ";0");
}

// The texts are held as UTF-8, but the file has one byte per character. Each two-byte sequence in
// the format and the name is written as a single byte, and reading turns it back. Loading also
// splits the unit off the print format. The value 215 at %.1f is written 21.5.
TEST(Csv, TextsAreSingleByteCharacters) {
    ItemList items;
    items.push_back(MakeItem({8, 0, DataType::S16, 0x3F, I(-500), I(500), I(215), "%.1f \xC2\xB0" "C"}));
    items[0]->name = "Temp\xC3\xA9rature";
    const std::string text = CsvText(items, "12.12.2026");
    EXPECT_NE(text.find(";%.1f \xB0" "C;Temp\xE9rature;21.5\r\n"), std::string::npos);

    ItemList loaded;
    ASSERT_TRUE(ReadCsvText(text, loaded).ok);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->unit, "\xC2\xB0" "C");
    EXPECT_EQ(loaded[0]->name, "Temp\xC3\xA9rature");
    EXPECT_EQ(loaded[0]->Value(), TaggedValue{I(215)});
}

// A device's texts may hold line breaks and other control characters; they are
// written as spaces, so the file has one line per row and loads again.
TEST(Csv, ControlCharactersAreWrittenAsSpaces) {
    // Each control character becomes one space. "a\rb\tc" is written "a b c", and "Long\r\nname"
    // keeps two spaces. The device line shows the cleaned name as well.
    ItemList items;
    items.push_back(MakeItem({8, 0, DataType::Str8, 0x3F, I(0), I(0), std::string("a\rb\tc"), "%s"}));
    items.push_back(MakeItem({9, 0, DataType::U16, 0x3F, I(0), I(3000), I(7), "%d\n rpm"}));
    for (auto& item : items) {
        item->deviceName = "PU\nMP\x7F   ";
        item->name = "Long\r\nname";
    }
    const std::string text = CsvText(items, "12.12.2026");
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Device: PU MP        Date: 12.12.2026");
    EXPECT_EQ(lines[2], "PU MP    ;$5;$8;$0;str8;AUS;;0;0;Short;%s;Long  name;a b c");

    ItemList loaded;
    const CsvLoadResult result = ReadCsvText(text, loaded);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]->name, "Long  name");
    EXPECT_EQ(loaded[1]->Value(), TaggedValue{I(7)});
}

// The text of a file with count rows of one register each.
std::string ManyRows(int count) {
    std::string text = "Device: PUMP        Date: 12.12.2026\r\n" + kHeaderLine;
    for (int i = 0; i < count; ++i) text += "PUMP    ;$5;" + std::to_string(i % 200) + ";$0;u16;AUS;;0;3000;S;%d rpm;Speed;7\r\n";
    return text;
}

// The reader tells how far it has come, to the whole text, and stops when told to.
TEST(Csv, ReadingReportsItsProgressAndCanBeStopped) {
    const std::string text = ManyRows(10000);
    ItemList loaded;
    std::vector<std::size_t> reports;
    // The callback receives the bytes read so far and the total text size. Returning true lets the
    // read go on.
    ASSERT_TRUE(ReadCsvText(text, loaded, [&](std::size_t done, std::size_t total) {
                    EXPECT_EQ(total, text.size());
                    reports.push_back(done);
                    return true;
                }).ok);
    EXPECT_EQ(loaded.size(), 10000u);
    // At least two reports, never decreasing, with the last one past half the text: progress comes
    // during the read, not only at its start.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GT(reports.back(), text.size() / 2);

    loaded.clear();
    int calls = 0;
    // Returning false on the second call stops the read part way. The result is not ok, but the
    // rows read before the stop stay in the list.
    const CsvLoadResult stopped = ReadCsvText(text, loaded, [&](std::size_t, std::size_t) { return ++calls < 2; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_GT(loaded.size(), 0u);
    EXPECT_LT(loaded.size(), 10000u);
}

// A file is read on the job's worker; its rows and outcome are taken once it ends,
// a conversion error included.
TEST(CsvLoadJob, ReadsTheFileOnItsWorker) {
    testing::TempWorkDir dir;
    const std::string good = (dir.path() / "good.csv").string();
    std::ofstream(good, std::ios::binary) << ManyRows(3000);
    const std::string bad = (dir.path() / "bad.csv").string();
    std::ofstream(bad, std::ios::binary) << ManyRows(2) << "PUMP    ;$5;$300;$0;u16;AUS;;0;3000;S;%d;Speed;7\r\n";
    struct Case {
        std::string path;
        std::size_t rows;
        std::string error;
    };
    for (const Case& c : {Case{good, 3000, ""}, Case{bad, 2, "Line 5, Reg ID"},
                          Case{(dir.path() / "missing.csv").string(), 0, kCsvReadErrorText}}) {
        // Constructing the job is all that is needed before waiting; the wait is bounded at 20
        // seconds.
        CsvLoadJob job(c.path);
        ASSERT_TRUE(job.WaitUntilFinished(std::chrono::seconds(20))) << c.path;
        // The job reaches 1000 per mille whether it succeeded or failed, and TakeRows hands over
        // the rows read before an error.
        EXPECT_EQ(job.PerMille(), 1000);
        ItemList loaded;
        const CsvLoadResult result = job.TakeRows(loaded);
        EXPECT_EQ(loaded.size(), c.rows) << c.path;
        EXPECT_EQ(result.ok, c.error.empty()) << c.path;
        // Only the start of the error text is compared.
        EXPECT_EQ(result.error.substr(0, c.error.size()), c.error) << result.error;
    }
}

// A million rows fit in memory because the rows of one file hold what they have in
// common once: the device name, the print format and what it derives.
TEST(Csv, RowsShareTheTextsTheyHaveInCommon) {
    ItemList items;
    // The first line holds only the device name; the reader does not depend on what the first two
    // lines say.
    ASSERT_TRUE(ReadCsvText("Device: PUMP\r\n" + kHeaderLine +
                                "PUMP    ;$5;$1;$0;u8;AUS;;0;2;Mode;[Off,On,Auto];Mode 1;On\r\n"
                                "PUMP    ;$5;$2;$0;u8;AUS;;0;2;Mode;[Off,On,Auto];Mode 2;Auto\r\n"
                                "PUMP    ;$5;$3;$0;u16;AUS;;0;2;Mode;[Off,On,Auto];Mode 3;On\r\n",
                            items)
                    .ok);
    ASSERT_EQ(items.size(), 3U);
    const MenuItemType& first = *items[0];
    const MenuItemType& second = *items[1];
    // str() and list() give the stored objects themselves. Equal addresses show that the first two
    // rows refer to one copy of each text and of the enumeration names.
    EXPECT_EQ(&first.deviceName.str(), &second.deviceName.str());
    EXPECT_EQ(&first.printFormat.str(), &second.printFormat.str());
    EXPECT_EQ(&first.shortName.str(), &second.shortName.str());
    EXPECT_EQ(&first.enumNames.list(), &second.enumNames.list());
    // On is index 1 and Auto index 2 of [Off,On,Auto].
    EXPECT_EQ(first.Value(), TaggedValue{I(1)});
    EXPECT_EQ(second.Value(), TaggedValue{I(2)});
    // Another type derives on its own, to the same names.
    EXPECT_EQ(items[2]->displayKind, DisplayKind::Enumeration);
    EXPECT_EQ(items[2]->enumNames, (std::vector<std::string>{"Off", "On", "Auto"}));
    EXPECT_EQ(items[2]->Value(), TaggedValue{I(1)});

    // What a record shares stays while any record holds it.
    items.erase(items.begin(), items.begin() + 2);
    // With the first two records erased, the third still reads the shared device name and turns
    // its value back into On.
    EXPECT_EQ(items[0]->deviceName, "PUMP    ");
    EXPECT_EQ(ValueText(*items[0], items[0]->Value()), "On");
}

// Rows as another program may have written them.
TEST(Csv, ReadsFieldsByTheirRules) {
    struct Case {
        const char* what;
        std::string row;
        DataType type;
        std::uint8_t deviceId, regId, rights;
        TaggedValue value;
        std::string deviceName = "D";
    };
    // Numbers without $ are decimal. A type name in upper case is unknown, so the row becomes Menu
    // with no value. Empty fields give ID 0, rights 0x2A and device name "0". An empty value is 0
    // for a number and an empty string for a str8. NV counts only in upper case: Ur with NV gives
    // 0x48.
    const Case cases[] = {
        {"decimal numbers", "D;62;8;0;u32;AUS;;0;9;s;%d;n;4", DataType::U32, 62, 8, 0x3F, I(4)},
        {"upper case type", "D;$3E;$8;$0;U32;AUS;;0;9;s;%d;n;4", DataType::Menu, 62, 8, 0x3F, TaggedValue{}},
        {"defaults", ";;;$0;;;;;;s;%d;n;", DataType::Menu, 0, 0, 0x2A, TaggedValue{}, "0"},
        {"empty value of a number", "D;1;2;0;u8;AUS;;;;s;%d;n;", DataType::U8, 1, 2, 0x3F, I(0)},
        {"empty value of a str8", "D;1;2;0;str8;AUS;;;;s;%s;n;", DataType::Str8, 1, 2, 0x3F, std::string()},
        {"NV only when exact", "D;1;2;0;u8;AUS;nv;0;9;s;%d;n;3", DataType::U8, 1, 2, 0x3F, I(3)},
        {"NV", "D;1;2;0;u8;Ur;NV;0;9;s;%d;n;3", DataType::U8, 1, 2, 0x48, I(3)},
        {"part of a name", "D;1;2;0;u8;AUS;;0;9;s;[Off,On,Auto];n;ut", DataType::U8, 1, 2, 0x3F, I(2)},
        {"no such name", "D;1;2;0;u8;AUS;;0;9;s;[Off,On];n;Auto", DataType::U8, 1, 2, 0x3F, I(0)},
        {"an empty name", "D;1;2;0;u8;AUS;;0;9;s;[Off,,On];n;", DataType::U8, 1, 2, 0x3F, I(1)},
        {"halves to even", "D;1;2;0;u16;AUS;;0;9;s;%.1f;n;0.25", DataType::U16, 1, 2, 0x3F, I(2)},
        {"a field after the value", "D;1;2;0;u8;AUS;;0;9;s;%d;n;7;extra", DataType::U8, 1, 2, 0x3F, I(7)},
        {"LF line end, blanks around", "D;1;2;0;s8;AUS;;-9;9;s;%4d;n;  -3\n", DataType::S8, 1, 2, 0x3F, I(-3)},
        {"float", "D;1;2;0;float;AUS;;-1.5;2.5;s;%f;n;0.5", DataType::Float, 1, 2, 0x3F, 0.5},
        {"the type's limits", "D;1;2;0;s8;AUS;;-128;127;s;%d;n;-128", DataType::S8, 1, 2, 0x3F, I(-128)},
    };
    // Each row follows two placeholder lines, because the reader skips the first two lines
    // whatever they hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemList loaded;
        const CsvLoadResult result = ReadCsvText("line 1\r\nline 2\r\n" + c.row, loaded);
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(loaded.size(), 1u);
        const MenuItemType& item = *loaded[0];
        EXPECT_EQ(item.type, c.type);
        EXPECT_EQ(item.deviceId, c.deviceId);
        EXPECT_EQ(item.regId, c.regId);
        EXPECT_EQ(item.rights, c.rights);
        EXPECT_EQ(item.deviceName, c.deviceName);
        EXPECT_EQ(item.Value(), c.value);
    }
}

TEST(Csv, AFieldThatIsNoNumberStopsLoadingAtItsRow) {
    const std::string good = "D;1;2;0;u8;AUS;;0;9;s;%d;n;3\r\n";
    const struct {
        std::string row;
        std::string error;
    } cases[] = {
        {"D;x;2;0;u8;AUS;;0;9;s;%d;n;3", "Line 4, ID: \"x\" is not a number from 0 to 255"},
        {"D;1;256;0;u8;AUS;;0;9;s;%d;n;3", "Line 4, Reg ID: \"256\" is not a number from 0 to 255"},
        {"D;1;2;;u8;AUS;;0;9;s;%d;n;3", "Line 4, Menu: \"\" is not a number from 0 to 255"},
        {"D;1;2;0;u8;AUS;;1.5;9;s;%d;n;3", "Line 4, Min value: \"1.5\" is not an integer"},
        {"D;1;2;0;float;AUS;;0;1e39;s;%f;n;3", "Line 4, Max value: \"1e39\" is not a float"},
        {"D;1;2;0;u8;AUS;;0;9;s;%d;n;abc", "Line 4, Value: \"abc\" is not a number"},
        {"D;1;2;0;u8;AUS;;0;9;s;%02x;n;0G", "Line 4, Value: \"0G\" is not a hexadecimal number"},
        {"D;1;2;0;float;AUS;;0;9;s;%f;n;x", "Line 4, Value: \"x\" is not a float"},
        // Numbers the register's type cannot hold, and numbers that are none.
        {"D;1;2;0;u8;AUS;;0;9;s;%d;n;99999999999999999999",
         "Line 4, Value: \"99999999999999999999\" is not a value of type u8 (0 to 255)"},
        {"D;1;2;0;u8;AUS;;0;9;s;%d;n;-1", "Line 4, Value: \"-1\" is not a value of type u8 (0 to 255)"},
        {"D;1;2;0;u16;AUS;;0;9;s;%.1f;n;6553.6", "Line 4, Value: \"6553.6\" is not a value of type u16 (0 to 65535)"},
        {"D;1;2;0;u8;AUS;;0;9;s;%x;n;1FF", "Line 4, Value: \"1FF\" is not a value of type u8 (0 to 255)"},
        {"D;1;2;0;s8;AUS;;-200;9;s;%d;n;3", "Line 4, Min value: \"-200\" is not a value of type s8 (-128 to 127)"},
        {"D;1;2;0;u32;AUS;;0;4294967296;s;%d;n;3",
         "Line 4, Max value: \"4294967296\" is not a value of type u32 (0 to 4294967295)"},
        {"D;1;2;0;float;AUS;;0;9;s;%f;n;nan", "Line 4, Value: \"nan\" is not a finite number"},
        {"D;1;2;0;float;AUS;;0;9;s;%f;n;-nan", "Line 4, Value: \"-nan\" is not a finite number"},
        {"D;1;2;0;float;AUS;;-inf;9;s;%f;n;3", "Line 4, Min value: \"-inf\" is not a finite number"},
        {"D", "Line 4, ID: \"\" is not a number from 0 to 255"},
        {"", "Line 4, ID: \"\" is not a number from 0 to 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ItemList loaded;
        // Loading stops at the faulty row, so the good row after it is never read.
        const CsvLoadResult result = ReadCsvText("line 1\r\nline 2\r\n" + good + c.row + "\r\n" + good, loaded);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(loaded.size(), 1u) << "the row before the faulty one stays";
    }
}

TEST(CsvFile, SavesAndLoadsFiles) {
    testing::TempWorkDir dir;
    const std::string path = (dir.path() / "bench.csv").string();
    ItemList items;
    items.push_back(MakeItem({255, 0x10, DataType::Menu, 0, {}, {}, {}, ""}));
    items.push_back(MakeItem({8, 0x11, DataType::U16, 0x3F, I(0), I(3000), I(1500), "%d rpm"}));

    // SaveCsv returns no message on success.
    ASSERT_EQ(SaveCsv(path, items, "12.12.2026"), std::nullopt);
    ItemList loaded;
    const CsvLoadResult result = LoadCsv(path, loaded);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]->Value(), TaggedValue{I(1500)});

    // A file that is replaced keeps its permissions, and no temporary file stays.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Only the group header is left for the second save.
    items.pop_back();
    ASSERT_EQ(SaveCsv(path, items, "13.12.2026"), std::nullopt);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // The replaced file holds exactly the text CsvText gives for the remaining item.
    EXPECT_EQ(text.str(), CsvText(items, "13.12.2026"));
    // One entry in the folder: the saved file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(CsvFile, FailuresAreReported) {
    testing::TempWorkDir dir;
    const std::string missingFolder = (dir.path() / "no such folder" / "x.csv").string();
    // The message names the path and the system's reason.
    const auto saved = SaveCsv(missingFolder, ItemList{}, "12.12.2026");
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find(missingFolder), std::string::npos);
    EXPECT_NE(saved->find("No such file or directory"), std::string::npos);

    // A save that cannot replace its target leaves it as it was and cleans up.
    const std::filesystem::path folder = dir.path() / "a folder.csv";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "inside") << "kept";
    // The target is a non-empty folder, so replacing it with a file must fail.
    EXPECT_TRUE(SaveCsv(folder.string(), ItemList{}, "12.12.2026").has_value());
    EXPECT_TRUE(std::filesystem::exists(folder / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file stays";

    // A FIFO or a device could block or never end: refused unread.
    const std::string fifo = (dir.path() / "pipe.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ItemList loaded;
    // A missing file, a directory, the FIFO and a character device all give the same read error
    // text.
    for (const std::string& unreadable :
         {(dir.path() / "missing.csv").string(), dir.path().string(), fifo, std::string("/dev/zero")}) {
        const CsvLoadResult result = LoadCsv(unreadable, loaded);
        EXPECT_FALSE(result.ok) << unreadable;
        EXPECT_EQ(result.error, kCsvReadErrorText);
    }
    // None of the refused loads added a row.
    EXPECT_TRUE(loaded.empty());
}

}  // namespace
}  // namespace tessaline
