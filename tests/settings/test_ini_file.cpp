/*
 * Tests IniFile, which keeps the text it was given and edits only what is set. Text returns that
 * text unchanged. Get matches section and key names without regard to case. Set replaces a value
 * in place or appends it, using the file's own line ending.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/settings/IniFile.h"

namespace tessaline {
namespace {

TEST(IniFile, UntouchedFileIsWrittenBackByteForByte) {
    for (const std::string& text : {
             // CRLF endings, comments, escaped backslashes, a line with no '=' and empty text must
             // all come back unchanged.
             std::string("; written by hand\r\n[init]\r\nport=\\\\.\\COM3\r\n\r\n[other]\r\n  odd line\r\n"),
             std::string("top=1\n[Section]\nKey = spaced value \n"),
             std::string(""),
         }) {
        EXPECT_EQ(IniFile(text).Text(), text);
    }
}

TEST(IniFile, LooksUpNamesWithoutCaseAndKeepsValuesExactly) {
    // Spaces around a key are dropped, but the value after '=' is kept with its spaces. A line
    // starting with ';' is a comment, and of two equal keys the first is the one read.
    const IniFile ini("[WindowPosition]\n  Top =150\nLeft= 12 \n;Width=1\n[Permisions]\nCurrent=2\nCurrent=1\n");
    EXPECT_EQ(ini.Get("windowposition", "TOP"), "150");
    EXPECT_EQ(ini.Get("WindowPosition", "Left"), " 12 ");
    EXPECT_EQ(ini.Get("WindowPosition", "Width"), std::nullopt) << "a comment is no entry";
    EXPECT_EQ(ini.Get("Permisions", "Current"), "2") << "the first entry wins";
    EXPECT_EQ(ini.Get("Permissions", "Current"), std::nullopt);
    EXPECT_EQ(ini.Get("WindowPosition", "Current"), std::nullopt) << "keys belong to their section";
}

TEST(IniFile, SetReplacesInPlaceOrAddsToTheEndOfItsSection) {
    IniFile ini("[init]\r\nPORT=\\\\.\\COM3\r\nbaud=500000\r\n\r\n[Other]\r\nx=1\r\n");
    ini.Set("Init", "port", "/dev/ttyUSB0");
    ini.Set("init", "parity", "none");
    ini.Set("Password", "Permissions", "line\nbreak");
    // PORT keeps its spelling and place. parity goes after the last entry of init, ahead of the
    // blank line. The new section goes at the end with CRLF, and its line break becomes a space so
    // the value stays on one line.
    EXPECT_EQ(ini.Text(),
              "[init]\r\nPORT=/dev/ttyUSB0\r\nbaud=500000\r\nparity=none\r\n\r\n[Other]\r\nx=1\r\n"
              "[Password]\r\nPermissions=line break\r\n");
    EXPECT_EQ(IniFile(ini.Text()).Get("password", "permissions"), "line break");
}

TEST(IniFile, SetIntoAnEmptyFileStartsWithTheSection) {
    IniFile ini;
    ini.Set("LogToFile", "MaxRate", "0");
    ini.Set("Options", "Connection", "2");
    ini.Set("LogToFile", "Other", "x");
    // With no text to copy from, lines end in "\n". Other joins the existing LogToFile section
    // rather than starting a second one.
    EXPECT_EQ(ini.Text(), "[LogToFile]\nMaxRate=0\nOther=x\n[Options]\nConnection=2\n");
}

}  // namespace
}  // namespace tessaline
