// Folders a chooser made as it showed go again when it is done, if empty;
// folders that were there before, or that hold something now, stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/FoldersLeftAsFound.h"

namespace qinvara {
namespace {

namespace fs = std::filesystem;

class FoldersLeftAsFoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "folders-left-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        root_ = name;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

struct Case {
    const char* name;
    std::vector<const char*> before;  // folders there before, under the root
    const char* watched;              // the folder the chooser would make
    std::vector<const char*> made;    // folders made while it showed
    std::optional<const char*> file;  // a file put there meanwhile
    std::vector<const char*> after;   // every folder there afterwards
};

TEST_F(FoldersLeftAsFoundTest, RemovesOnlyTheEmptyFoldersItDidNotFind) {
    const Case cases[] = {
        {"all missing, made empty",
         {},
         "home/.config/gtk-3.0",
         {"home/.config/gtk-3.0"},
         std::nullopt,
         {}},
        {"the parent was there",
         {"home/.config"},
         "home/.config/gtk-3.0",
         {"home/.config/gtk-3.0"},
         std::nullopt,
         {"home", "home/.config"}},
        {"all there before",
         {"home/.config/gtk-3.0"},
         "home/.config/gtk-3.0",
         {},
         std::nullopt,
         {"home", "home/.config", "home/.config/gtk-3.0"}},
        {"a file put in it meanwhile",
         {},
         "home/.config/gtk-3.0",
         {"home/.config/gtk-3.0"},
         "home/.config/gtk-3.0/servers",
         {"home", "home/.config", "home/.config/gtk-3.0"}},
        {"a sibling folder made meanwhile keeps the parent",
         {},
         "home/.config/gtk-3.0",
         {"home/.config/gtk-3.0", "home/.config/other"},
         std::nullopt,
         {"home", "home/.config", "home/.config/other"}},
        {"never made", {}, "home/.config/gtk-3.0", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* folder : c.before) fs::create_directories(root_ / folder);
        {
            FoldersLeftAsFound guard(root_ / c.watched);
            for (const char* folder : c.made) fs::create_directories(root_ / folder);
            if (c.file) std::ofstream(root_ / *c.file) << "x";
        }
        std::vector<std::string> there;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            if (entry.is_directory()) there.push_back(fs::relative(entry.path(), root_).string());
        }
        std::vector<std::string> expected(c.after.begin(), c.after.end());
        std::sort(there.begin(), there.end());
        EXPECT_EQ(there, expected);
        EXPECT_TRUE(fs::exists(root_)) << "the root, there before, stays";
    }
}

}  // namespace
}  // namespace qinvara
