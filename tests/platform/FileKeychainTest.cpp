// The desktop keychain tightens the rights of its own file and folder only.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "platform/Keychain.h"
#include "tests/support/TempDir.h"

namespace mw {
namespace {

mode_t rightsOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A symbolic link in the place of its file or folder leads elsewhere: what it
// leads to keeps its rights, however wide.
TEST(FileKeychain, ALinkInThePlaceOfItsFileOrFolderLeavesWhatItLeadsToAsItWas)
{
    struct Case {
        const char* name;
        const char* link;   // below the scratch folder
        const char* target; // below the scratch folder
        bool folder;        // the target is a folder (else a file)
        mode_t rights;
    };
    const std::vector<Case> cases = {
        {"a link in the file's place", "Keychain/keychain.plist", "elsewhere/notes.txt", false, 0644},
        {"a link in the folder's place", "Keychain", "elsewhere/shared", true, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string target = dir.file(c.target);
        if (c.folder) {
            std::filesystem::create_directories(target);
        } else {
            dir.write(c.target, "someone's notes");
        }
        ASSERT_EQ(::chmod(target.c_str(), c.rights), 0);
        std::filesystem::create_directories(std::filesystem::path(dir.file(c.link)).parent_path());
        std::filesystem::create_symlink(target, dir.file(c.link));

        ScopedLogCapture log;
        FileKeychain keychain(dir.file("Keychain"));
        Keychain::Bytes value;
        (void)keychain.search({"player", "gameconfig", std::nullopt}, value);
        EXPECT_EQ(rightsOf(target), c.rights);
    }
}

} // namespace
} // namespace mw
