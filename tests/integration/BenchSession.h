// The virtual bench running on a pseudo-terminal, with CORVANE.INI and SLCAN.INI
// pointing at it in a scratch folder that is the current directory while the session lasts, as the
// program's own folder is when it runs, and HALVEND_SERIAL_LINE naming it for the
// USB driver. Shared by the integration tests and the transfer benchmark.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "BenchFile.h"
#include "BenchRuntime.h"
#include "corvane_ini_file.h"
#include "ftdi_port_choice.h"

namespace tessaline::testing {

class BenchSession {
public:
    // baud: pacing of the serial line both ways, 0 for none.
    explicit BenchSession(unsigned baud = 0, bench::LinkProtocol protocol = bench::LinkProtocol::Packets)
        : baud_(baud), protocol_(protocol) {}
    ~BenchSession() {
        if (runtime_) runtime_->Stop();
        unsetenv(halvend::kSerialLineVariable);
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;

    // Loads the bench file and starts it; the error text on failure.
    std::optional<std::string> Start(const std::string& benchFile) {
        auto loaded = bench::LoadBenchFile(benchFile);
        if (!loaded.bench) return loaded.error;
        description_ = *loaded.bench;
        bench::RuntimeOptions options;
        options.baud = baud_;
        options.protocol = protocol_;
        runtime_ = std::make_unique<bench::BenchRuntime>(description_, options);
        if (auto error = runtime_->Open()) return error;
        runtime_->Start();

        char folder[] = "/tmp/tessaline-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) return std::string("cannot make a scratch folder");
        folder_ = folder;
        if (!corvane::WriteCorvaneIni(folder_, runtime_->SlavePath())) return std::string("cannot write CORVANE.INI");
        if (!corvane::WriteAdapterIni(folder_ / "SLCAN.INI", "port", runtime_->SlavePath()))
            return std::string("cannot write SLCAN.INI");
        setenv(halvend::kSerialLineVariable, runtime_->SlavePath().c_str(), 1);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        return std::nullopt;
    }

    // Changes the simulated bus under its lock.
    template <typename F>
    auto OnBus(F&& f) {
        return runtime_->WithBus([&](bench::VirtualBus& bus, bench::BenchTime) { return f(bus); });
    }

    const bench::BenchDescription& Description() const { return description_; }
    const std::string& PortPath() const { return runtime_->SlavePath(); }
    const bench::BenchRuntime& Runtime() const { return *runtime_; }

private:
    unsigned baud_;
    bench::LinkProtocol protocol_;
    bench::BenchDescription description_;
    std::unique_ptr<bench::BenchRuntime> runtime_;
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace tessaline::testing
