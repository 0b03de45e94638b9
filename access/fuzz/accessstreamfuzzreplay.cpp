// Feeds every file of the given folders (or the given files) through the fuzz entry
// point: the corpus becomes a regression test of the normal and sanitizer builds.
//   -v   prints for each file whether the stream was accepted or how it was refused
#include "access/fuzz/accessstreamexercise.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    bool verbose = false;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        } else if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files\n");
        return 1;
    }
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(std::size_t(std::filesystem::file_size(file)), '\0');
        if (!in.read(bytes.data(), std::streamsize(bytes.size()))) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        setAccessStreamInputName(file.c_str());
        const QString refused = exerciseAccessStream(bytes);
        if (verbose)
            std::printf("%s: %s\n", file.c_str(), refused.isEmpty() ? "accepted" : refused.toUtf8().constData());
    }
    std::printf("replayed %zu files\n", files.size());
    return 0;
}
