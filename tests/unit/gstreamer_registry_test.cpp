// GStreamer's registry in a private folder of the run: in the runtime folder
// (the temporary folder without a usable one), private to the user, named by
// GST_REGISTRY for the engine's processes, gone with its contents; a
// registry the user named is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/GStreamerRegistry.h"

namespace qinvara {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR", "TMPDIR", "GST_REGISTRY",
                                      "GST_REGISTRY_1_0"};

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

class GStreamerRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kVariables) saved.emplace_back(Variable(name));
        std::string pattern =
            (fs::temp_directory_path() / "gstreamer-registry-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        runtime = scratch / "runtime";
        temporary = scratch / "tmp";
        fs::create_directory(runtime);
        fs::create_directory(temporary);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("TMPDIR", temporary.c_str(), 1);
        ::unsetenv("GST_REGISTRY");
        ::unsetenv("GST_REGISTRY_1_0");
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kVariables); ++i)
            SetVariable(kVariables[i], saved[i]);
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    static std::size_t Entries(const fs::path& folder) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
    }

    std::vector<std::optional<std::string>> saved;
    fs::path scratch, runtime, temporary;
};

TEST_F(GStreamerRegistryTest, NamesAFileInAPrivateFolderOfTheRuntimeFolderAndRemovesIt) {
    std::string folder;
    {
        GStreamerRegistry registry;
        folder = registry.Folder();
        ASSERT_NE(folder, "");
        EXPECT_EQ(fs::path(folder).parent_path(), runtime);
        EXPECT_EQ(Variable("GST_REGISTRY"), (fs::path(folder) / "registry.bin").string());
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << std::oct << info.st_mode;
        // What GStreamer writes there goes with it.
        std::ofstream(fs::path(folder) / "registry.bin") << "registry";
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Entries(runtime), 0u);
}

TEST_F(GStreamerRegistryTest, WithoutAUsableRuntimeFolderItGoesToTheTemporaryFolder) {
    for (const std::optional<std::string>& unusable :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>((scratch / "missing").string())}) {
        SetVariable("XDG_RUNTIME_DIR", unusable);
        ::unsetenv("GST_REGISTRY");  // as the last round left it
        GStreamerRegistry registry;
        EXPECT_EQ(fs::path(registry.Folder()).parent_path(), temporary)
            << unusable.value_or("unset");
        registry.Remove();
        EXPECT_EQ(Entries(temporary), 0u);
        EXPECT_FALSE(fs::exists(scratch / "missing")) << "nothing is made where it pointed";
    }
}

TEST_F(GStreamerRegistryTest, ARegistryTheEnvironmentNamesIsLeftAlone) {
    for (const char* name : {"GST_REGISTRY", "GST_REGISTRY_1_0"}) {
        ::unsetenv("GST_REGISTRY");
        ::unsetenv("GST_REGISTRY_1_0");
        ::setenv(name, "/somewhere/the-users.bin", 1);
        {
            GStreamerRegistry registry;
            EXPECT_EQ(registry.Folder(), "") << name;
            EXPECT_EQ(Variable(name), "/somewhere/the-users.bin");
        }
        EXPECT_EQ(Entries(runtime), 0u) << name;
    }
    EXPECT_EQ(Variable("GST_REGISTRY"), std::nullopt) << "not set beside the newer name";
}

}  // namespace
}  // namespace qinvara
