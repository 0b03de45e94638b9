// Feeds every file of the given folders (or the given files) through the fuzz entry
// point: the corpus becomes a regression test of the normal and sanitizer builds.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size);

int main(int Count, char **Arguments) {
  std::vector<std::filesystem::path> Files;
  for (int Index = 1; Index < Count; ++Index) {
    const std::filesystem::path Path(Arguments[Index]);
    if (std::filesystem::is_directory(Path)) {
      for (const auto &Entry : std::filesystem::recursive_directory_iterator(Path))
        if (Entry.is_regular_file())
          Files.push_back(Entry.path());
    } else {
      Files.push_back(Path);
    }
  }
  if (Files.empty()) {
    std::fprintf(stderr, "no corpus files\n");
    return 1;
  }
  for (const auto &File : Files) {
    std::ifstream Stream(File, std::ios::binary);
    std::string Bytes(static_cast<std::size_t>(std::filesystem::file_size(File)), '\0');
    Stream.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(Bytes.data()), Bytes.size());
  }
  std::printf("replayed %zu files\n", Files.size());
  return 0;
}
