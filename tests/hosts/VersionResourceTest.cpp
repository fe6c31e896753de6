// Reads the version resource back from the built Windows files, through the system's own
// version-information calls, as a file's properties page does.
// Usage: qc_version_resource_tests <file> [<file>...] [gtest flags]

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
// Filled by main from the command line before the tests run.
std::vector<std::wstring> files;

struct VersionResource
{
    std::vector<char> block;

    // Leaves block empty when the file has no version information or the read fails. The other
    // members test for that case.
    explicit VersionResource (const std::wstring& file)
    {
        DWORD ignored = 0;
        const auto size = GetFileVersionInfoSizeW (file.c_str(), &ignored);
        if (size == 0)
            return;
        block.resize (size);
        if (! GetFileVersionInfoW (file.c_str(), 0, size, block.data()))
            block.clear();
    }

    // The root query returns the fixed binary part. The result is null when there is no block, the
    // query fails, or the data is shorter than the structure.
    const VS_FIXEDFILEINFO* fixed() const
    {
        void* value = nullptr;
        UINT length = 0;
        if (block.empty() || ! VerQueryValueW (block.data(), L"\\", &value, &length) || length < sizeof (VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*> (value);
    }

    // A string from the first language the resource lists.
    std::wstring text (const wchar_t* name) const
    {
        // One entry of the Translation list, a language followed by a code page. Only the first
        // entry is read.
        struct Translation { WORD language, codePage; };
        void* value = nullptr;
        UINT length = 0;
        if (block.empty() || ! VerQueryValueW (block.data(), L"\\VarFileInfo\\Translation", &value, &length)
            || length < sizeof (Translation))
            return {};
        const auto* translation = static_cast<const Translation*> (value);
        wchar_t path[128];
        // The string-table key is the language and code page as eight hex digits, followed by the
        // value's name.
        swprintf (path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name);
        if (! VerQueryValueW (block.data(), path, &value, &length) || length == 0)
            return {};
        return std::wstring (static_cast<const wchar_t*> (value));
    }
};

// Copies each wide character into one char, so only ASCII text survives unchanged.
std::string narrow (const std::wstring& s) { return std::string (s.begin(), s.end()); }
} // namespace

TEST (VersionResource, NamesTheMakerTheProductAndTheFileVersion)
{
    ASSERT_FALSE (files.empty());
    for (const auto& file : files)
    {
        SCOPED_TRACE (narrow (file));
        const VersionResource resource (file);
        ASSERT_FALSE (resource.block.empty()) << "no version resource";

        EXPECT_EQ (narrow (resource.text (L"CompanyName")), "Quorvel Software Company");
        EXPECT_EQ (narrow (resource.text (L"ProductName")), "Quorvel Comb");
        EXPECT_EQ (narrow (resource.text (L"FileVersion")), "0.1.6");

        const auto* fixed = resource.fixed();
        ASSERT_NE (fixed, nullptr);
        EXPECT_EQ (fixed->dwSignature, 0xFEEF04BDu);
        // MAKELONG puts its first argument in the low word. The MS word holds the major number
        // high and the minor low, and the LS word holds the third number high and the fourth low.
        EXPECT_EQ (fixed->dwFileVersionMS, (DWORD) MAKELONG (1, 0)); // 0.1
        EXPECT_EQ (fixed->dwFileVersionLS, (DWORD) MAKELONG (0, 6)); // .6.0
    }
}

// InitGoogleTest strips its own flags from argv first, so every argument left over is taken as a
// file.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    for (int i = 1; i < argc; ++i)
        files.emplace_back (std::wstring (argv[i], argv[i] + std::char_traits<char>::length (argv[i])));
    return RUN_ALL_TESTS();
}
