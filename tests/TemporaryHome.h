#pragma once

// A fresh temporary folder as HOME for the life of a test program, so that no test touches
// the real user folders (the framework derives them from HOME on Linux). Windows takes its
// user folders from the shell instead: there the test run gives the programs a Wine prefix
// of their own in a temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
 #include <random>
#endif

class TemporaryHome
{
public:
    explicit TemporaryHome (const char* name)
    {
#if defined(_WIN32)
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt)
        {
            const auto candidate = std::filesystem::temp_directory_path() / (std::string (name) + "-" + std::to_string (random()));
            std::error_code error;
            if (std::filesystem::create_directory (candidate, error))
                path = candidate.string();
        }
        if (! path.empty())
            _putenv_s ("HOME", path.c_str());
#else
        std::string pattern = "/tmp/" + std::string (name) + "-XXXXXX";
        if (mkdtemp (pattern.data()) != nullptr)
            path = pattern;
        if (! path.empty())
            setenv ("HOME", path.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
#endif
    }

    ~TemporaryHome()
    {
        std::error_code error;
        if (! path.empty())
            std::filesystem::remove_all (path, error);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    bool exists() const { return ! path.empty(); }

    std::string path;
};
