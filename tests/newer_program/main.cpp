// A stand-in for a newer build of the program: started without arguments, it writes its version
// into "version_answer.txt" beside itself and ends.

#include <filesystem>
#include <fstream>

int main() {
    std::error_code error;
    auto const self = std::filesystem::read_symlink("/proc/self/exe", error);
    auto const folder = error ? std::filesystem::path(".") : self.parent_path();
    std::ofstream(folder / "version_answer.txt") << ZV_NEWER_VERSION << '\n';
    return 0;
}
