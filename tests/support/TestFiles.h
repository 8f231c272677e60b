#pragma once
// Reading and writing whole files in tests' temporary folders.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace TestFiles {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates missing parent folders.
inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace TestFiles
