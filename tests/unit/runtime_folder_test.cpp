// The private folder for the session's small files: made only when
// XDG_RUNTIME_DIR names no usable folder, private to the user, announced to
// the process and its children, and removed with its contents, links left
// unfollowed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "app/RuntimeFolder.h"

namespace qinvara {
namespace {

namespace fs = std::filesystem;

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

// Runs each test with TMPDIR on a scratch folder of its own, so that what the
// class makes lands there, and puts both variables back afterwards.
class RuntimeFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "runtime-folder-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        temporary = scratch / "tmp";
        fs::create_directory(temporary);
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }
    void TearDown() override {
        SetVariable("XDG_RUNTIME_DIR", savedRuntime);
        SetVariable("TMPDIR", savedTemporary);
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // The folders the class made and left, as TMPDIR holds them.
    std::size_t FoldersInTemporary() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(temporary), {}));
    }

    const std::optional<std::string> savedRuntime = Variable("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedTemporary = Variable("TMPDIR");
    fs::path scratch;
    fs::path temporary;
};

// --- Which XDG_RUNTIME_DIR is kept ----------------------------------------------

enum class Exists { Nothing, Folder, File };

struct PlaceCase {
    const char* name;
    // XDG_RUNTIME_DIR, SCRATCH standing for the scratch folder; null: unset.
    const char* variable;
    // What stands at SCRATCH/place before the start.
    Exists place;
    bool keeps;
};
void PrintTo(const PlaceCase& row, std::ostream* out) { *out << row.name; }

class RuntimeFolderPlaceTest : public RuntimeFolderTest,
                               public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RuntimeFolderPlaceTest, KeepsAUsableFolderAndMakesAPrivateOneOtherwise) {
    const PlaceCase& row = GetParam();
    const fs::path place = scratch / "place";
    if (row.place == Exists::Folder) fs::create_directory(place);
    if (row.place == Exists::File) std::ofstream(place) << "x";
    std::optional<std::string> before;
    if (row.variable != nullptr) {
        before = row.variable;
        if (const std::size_t at = before->find("SCRATCH"); at != std::string::npos)
            before->replace(at, 7, scratch.string());
    }
    SetVariable("XDG_RUNTIME_DIR", before);

    std::string made;
    {
        const RuntimeFolder folder;
        made = folder.Made();
        if (row.keeps) {
            EXPECT_EQ(made, "");
            EXPECT_EQ(Variable("XDG_RUNTIME_DIR"), before);
            EXPECT_EQ(FoldersInTemporary(), 0u);
        } else {
            ASSERT_NE(made, "");
            EXPECT_EQ(Variable("XDG_RUNTIME_DIR"), made);
            // What the browser it starts is to get back.
            EXPECT_EQ(folder.Original(), before);
            EXPECT_EQ(fs::path(made).parent_path(), temporary);
            EXPECT_TRUE(IsUsableRuntimeFolder(made.c_str()));
            struct stat info {};
            ASSERT_EQ(stat(made.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u) << std::oct << info.st_mode;
            EXPECT_EQ(info.st_uid, geteuid());
        }
    }
    EXPECT_EQ(FoldersInTemporary(), 0u) << "left behind: " << made;
    // What stood there before is left as it was.
    EXPECT_EQ(fs::is_directory(place), row.place == Exists::Folder);
    EXPECT_EQ(fs::is_regular_file(place), row.place == Exists::File);
}

INSTANTIATE_TEST_SUITE_P(
    RuntimeFolder, RuntimeFolderPlaceTest,
    ::testing::Values(PlaceCase{"Unset", nullptr, Exists::Nothing, false},
                      // GLib takes an empty one for none.
                      PlaceCase{"Empty", "", Exists::Nothing, false},
                      PlaceCase{"UsableFolder", "SCRATCH/place", Exists::Folder, true},
                      // The first file kept there would make it, wherever it points.
                      PlaceCase{"Missing", "SCRATCH/place", Exists::Nothing, false},
                      PlaceCase{"File", "SCRATCH/place", Exists::File, false},
                      // The program runs from its own folder: a relative one would move.
                      PlaceCase{"Relative", "place", Exists::Nothing, false}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// --- Removal ------------------------------------------------------------------------

TEST_F(RuntimeFolderTest, RemovalTakesTheContentsAndLeavesWhatLinksLeadTo) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside / "kept");
    std::ofstream(outside / "kept" / "file") << "kept";

    RuntimeFolder folder;
    const fs::path made = folder.Made();
    ASSERT_FALSE(made.empty());
    // As the settings client and the engine's processes leave it.
    fs::create_directories(made / "dconf");
    std::ofstream(made / "dconf" / "user") << "\1";
    fs::create_directory_symlink(outside / "kept", made / "link-to-folder");
    fs::create_symlink(outside / "kept" / "file", made / "link-to-file");

    folder.Remove();
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    EXPECT_TRUE(fs::is_regular_file(outside / "kept" / "file"));

    // A removal again takes what came back since, and one of nothing is harmless.
    fs::create_directories(made / "dconf");
    folder.Remove();
    EXPECT_FALSE(fs::exists(made));
    folder.Remove();
    EXPECT_EQ(FoldersInTemporary(), 0u);
}

TEST_F(RuntimeFolderTest, ARelativeTemporaryFolderGivesWayToTmp) {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", "relative", 1);
    const RuntimeFolder folder;
    ASSERT_NE(folder.Made(), "");
    EXPECT_EQ(fs::path(folder.Made()).parent_path(), fs::path("/tmp"));
    EXPECT_TRUE(fs::is_directory(folder.Made()));
}

}  // namespace
}  // namespace qinvara
