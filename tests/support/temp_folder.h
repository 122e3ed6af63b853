// A fresh folder under /tmp that is the working directory while a test runs:
// tests of code that opens its files by bare name (group entries, loose
// files standing in for them, the demo file) write them there.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velto_test {

// A whole file's bytes ("" when it cannot be read), and a file made of them.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace velto_test

class TempWorkingFolder {
public:
    TempWorkingFolder() = default;
    ~TempWorkingFolder() { Leave(); }
    TempWorkingFolder(const TempWorkingFolder&) = delete;
    TempWorkingFolder& operator=(const TempWorkingFolder&) = delete;

    // Makes /tmp/<prefix>XXXXXX and changes into it; false when the folder
    // cannot be made (the working directory is then unchanged).
    bool Enter(const char* prefix);
    // Changes back to the working directory Enter found and removes the
    // folder with everything in it. Does nothing when not entered.
    void Leave();

    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_, oldCwd_;
};
