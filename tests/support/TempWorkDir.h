// A fresh folder under the system's temporary folder, removed with everything in
// it when the object ends. Entered, it is also the process's working directory for
// the object's life: drivers and libraries read their files from there.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaline::testing {

class TempWorkDir {
public:
    enum class Mode { Enter, Stay };

    explicit TempWorkDir(Mode mode = Mode::Enter) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaline-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
        if (mode == Mode::Enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempWorkDir() {
        std::error_code ignored;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file of this folder, replacing it; bytes are written unchanged.
    void WriteFile(const std::string& name, std::string_view text) const {
        std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace tessaline::testing
