// tests/fuzz/corpus_main.cpp — runs a fuzz target once on every file of its corpus folders, without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

int run_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::printf("Cannot read %s\n", path.c_str());
        return 0;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty vector may hand out a null pointer; libFuzzer never does.
    uint8_t empty = 0;
    const uint8_t *data = bytes.empty() ? &empty : reinterpret_cast<const uint8_t *>(bytes.data());
    LLVMFuzzerTestOneInput(data, bytes.size());
    return 1;
}

// Sorted, so a failure always shows up on the same input.
std::vector<std::filesystem::path> corpus_files(const std::filesystem::path &folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::printf("Usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    size_t run = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto &file : corpus_files(path)) {
                // Named before it runs: a crash then points at its input.
                std::fprintf(stderr, "Running %s\n", file.c_str());
                if (!run_file(file)) return 1;
                ++run;
            }
        } else {
            if (!run_file(path)) return 1;
            ++run;
        }
    }
    // An empty or mistyped corpus folder must not pass as a clean run.
    if (run == 0) {
        std::printf("No corpus inputs found\n");
        return 1;
    }
    std::printf("Ran %zu inputs\n", run);
    return 0;
}
