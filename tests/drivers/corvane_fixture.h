// The real libcorvane.so, loaded from the test program's folder, talking to a
// pseudo-terminal whose other end the test plays as the adapter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/buslink/DriverLibrary.h"
#include "event_log.h"
#include "frame_literal.h"
#include "pty_adapter.h"
#include "TempWorkDir.h"
#include "ucan.h"

namespace tessaline::testing {

class CorvaneTest : public ::testing::Test {
protected:
    static const DriverEntryPoints& Corvane();

    void SetUp() override;
    void TearDown() override;

    // CORVANE.INI naming the pseudo-terminal, plus further lines.
    void WriteIni(const std::string& moreLines = "");
    // Opens the hardware through CORVANE.INI and starts CAN; the adapter has seen
    // exactly the opening END.
    void Connect(const std::string& moreIniLines = "");

    TempWorkDir dir;
    PtyAdapter adapter;
    const DriverEntryPoints& driver = Corvane();
};

}  // namespace tessaline::testing
