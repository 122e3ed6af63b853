// Fuzz support: standard output and standard error point at the null device
// while a scope lives, so the readers' "velto: " lines cost nothing and do
// not flood the fuzzer's own report (which it writes to the descriptors).
#pragma once

#include <cstdio>
#include <cstdlib>

class QuietOutput {
public:
    QuietOutput() : out_(stdout), err_(stderr) {
        static std::FILE* sink = std::fopen("/dev/null", "w");
        if (sink == nullptr) std::abort();
        stdout = sink;
        stderr = sink;
    }
    ~QuietOutput() {
        stdout = out_;
        stderr = err_;
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    std::FILE* out_;
    std::FILE* err_;
};
