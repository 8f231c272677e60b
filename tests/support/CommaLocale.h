#pragma once
// A process locale whose decimal separator is a comma, for tests that prove
// figures do not depend on it. It uses de_DE.UTF-8 where the system has it;
// otherwise it compiles that locale with localedef (from the `locales`
// package) into a private folder and points LOCPATH there, which needs no
// root. Only LC_NUMERIC changes, for the guard's life. A test that cannot
// get the locale fails: ok() is false and error() says why.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace QuorvelTest {

class CommaLocale {
public:
    CommaLocale() {
        if (const char* now = std::setlocale(LC_NUMERIC, nullptr)) previous_ = now;
        if (const char* path = std::getenv("LOCPATH")) previousPath_ = std::string(path);
        if (use()) return;
        char folder[] = "/tmp/quorvel-locale.XXXXXX";
        if (!::mkdtemp(folder)) {
            error_ = "cannot make a folder for the locale";
            return;
        }
        folder_ = folder;
        const std::string out = folder_ + "/" + kName;
        const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            error_ = "localedef is missing (package libc-bin)";
            return;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::setenv("LOCPATH", folder_.c_str(), 1);
        if (!use())
            error_ = "localedef could not build de_DE.UTF-8 (is the package `locales` installed?), status " +
                     std::to_string(status);
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        if (previousPath_)
            ::setenv("LOCPATH", previousPath_->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    static constexpr const char* kName = "de_DE.UTF-8";

    bool use() {
        if (!std::setlocale(LC_NUMERIC, kName)) return false;
        const std::lconv* conv = std::localeconv();
        if (conv && std::strcmp(conv->decimal_point, ",") == 0) {
            error_.clear();
            return true;
        }
        std::setlocale(LC_NUMERIC, previous_.c_str());
        return false;
    }

    std::string previous_ = "C";
    std::optional<std::string> previousPath_;
    std::string folder_;
    std::string error_;
};

} // namespace QuorvelTest
