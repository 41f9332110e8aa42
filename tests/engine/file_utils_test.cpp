#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/scratch.h"

using engine::FileUtils;
using lmtest::LogCapture;
using lmtest::ScratchDir;

TEST(FileUtils, SearchPathsAreTriedInOrder) {
    ScratchDir dir;
    dir.put("patch/sound/touch.mp3", "patched");
    dir.put("base/sound/touch.mp3", "base");
    dir.put("base/menu/bg.png", "bg");
    FileUtils files;
    // The second path ends in a slash on purpose: the expected results contain no doubled slash.
    files.setSearchPaths({dir.file("patch"), dir.file("base") + "/"});
    EXPECT_EQ(files.fullPathForFilename("sound/touch.mp3"), dir.file("patch/sound/touch.mp3"));
    EXPECT_EQ(files.fullPathForFilename("menu/bg.png"), dir.file("base/menu/bg.png"));
    // `true` puts the path in front of the others, so base now wins for a file that both folders
    // hold.
    files.addSearchPath(dir.file("base"), true);
    EXPECT_EQ(files.fullPathForFilename("sound/touch.mp3"), dir.file("base/sound/touch.mp3"));
    // An absolute path is taken as it is; a folder is not a file.
    EXPECT_EQ(files.fullPathForFilename(dir.file("patch/sound/touch.mp3")),
              dir.file("patch/sound/touch.mp3"));
    EXPECT_TRUE(files.findFile("sound").empty());
    EXPECT_TRUE(files.isFileExist("menu/bg.png"));
    EXPECT_FALSE(files.isFileExist("menu/none.png"));
}

TEST(FileUtils, AMissingFileGivesAnEmptyResultAndOneWarningNamingIt) {
    ScratchDir dir;
    FileUtils files;
    files.setSearchPaths({dir.path()});
    LogCapture log;
    EXPECT_EQ(files.fullPathForFilename("gameplay/hijaiyah/29.png"), "");
    EXPECT_EQ(files.fullPathForFilename("gameplay/hijaiyah/29.png"), "");
    EXPECT_FALSE(files.getContents("gameplay/hijaiyah/29.png").has_value());
    EXPECT_FALSE(files.getContents("data.plist").has_value());
    EXPECT_TRUE(files.findFile("quiet.png").empty());  // the silent lookup stays silent
    // Four failing lookups of two names give two warnings: a name is reported once, whichever call
    // asks for it and however often.
    const auto w = log.warnings();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0].find("gameplay/hijaiyah/29.png"), std::string::npos) << w[0];
    EXPECT_NE(w[1].find("data.plist"), std::string::npos) << w[1];
}

TEST(FileUtils, ContentsAreReadWholeIncludingZeroBytes) {
    ScratchDir dir;
    std::string bytes(70000, '\0');
    // The cast keeps the low byte of i * 7, so all 256 byte values recur, with a zero at i = 0,
    // 256, 512 and so on. Reading that stopped at a zero would return an empty string.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(FileUtils::writeFileAtomically(dir.file("blob.bin"), bytes));
    FileUtils files;
    files.setSearchPaths({dir.path()});
    EXPECT_EQ(files.getContents("blob.bin"), bytes);
    EXPECT_EQ(FileUtils::readFile(dir.file("blob.bin")), bytes);
    EXPECT_FALSE(FileUtils::readFile(dir.path()).has_value());
    // A file whose size is not known beforehand (the kernel's own report 0) is read to its end.
    const auto status = FileUtils::readFile("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("Name:"), std::string::npos);
    // Appears well after "Name:" in the report, so finding it shows that reading went on past the
    // beginning.
    EXPECT_NE(status->find("VmRSS"), std::string::npos);
}

TEST(FileUtils, AtomicWriteReplacesTheOldFileAndLeavesNoTemporary) {
    ScratchDir dir;
    const std::string file = dir.file("out.plist");
    ASSERT_TRUE(FileUtils::writeFileAtomically(file, "a much longer first version"));
    // The second version is shorter, so any tail left over from the first would show.
    ASSERT_TRUE(FileUtils::writeFileAtomically(file, "v2"));
    EXPECT_EQ(FileUtils::readFile(file), "v2");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.plist"});
}

TEST(FileUtils, AFailedAtomicWriteReportsAndKeepsTheOldFile) {
    ScratchDir dir;
    LogCapture log;
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir.file("missing/folder/out.plist"), "x"));
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("missing/folder/out.plist"), std::string::npos);

    // The target is a folder: the rename fails, the folder and no temporary remain.
    dir.put("target/inside", "keep");
    // The old content here is a folder with a file in it, and both must survive the failed write.
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir.file("target"), "x"));
    EXPECT_EQ(FileUtils::readFile(dir.file("target/inside")), "keep");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"target"});
}

TEST(FileUtils, PathHelpersSplitFolders) {
    EXPECT_EQ(FileUtils::directoryOf("lagu/zarirur/subtitle.plist"), "lagu/zarirur");
    EXPECT_EQ(FileUtils::directoryOf("data.plist"), "");
    // The folder of a file directly under the root is "/", not the empty string that a bare name
    // gives.
    EXPECT_EQ(FileUtils::directoryOf("/settings.plist"), "/");
    ScratchDir dir;
    EXPECT_TRUE(FileUtils::createDirectories(dir.file("a/b/c")));
    // Folders that already exist count as success, so callers may repeat the call.
    EXPECT_TRUE(FileUtils::createDirectories(dir.file("a/b/c")));
    dir.put("file", "");
    // A plain file in the middle of the path cannot become a folder, so creation fails.
    EXPECT_FALSE(FileUtils::createDirectories(dir.file("file/sub")));
}

// A FIFO, a link or a folder where a resource should be: passed over in the
// search and named in one warning; a read of it by full path is refused
// with the reason, and nothing waits on the FIFO for a writer.
TEST(FileUtils, WhatIsNoRegularFileIsRefusedWithOneLineAndNeverWaitedOn) {
    ::alarm(20);  // a read that blocks ends the run instead of hanging it
    ScratchDir dir;
    const std::string real = dir.put("real.png", "picture");
    struct Case {
        const char* name;
        const char* kind;
    };
    const Case cases[] = {{"fifo.png", "a FIFO"}, {"link.png", "a symbolic link"}, {"folder.png", "a folder"}};
    ASSERT_EQ(::mkfifo(dir.file("fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(real.c_str(), dir.file("link.png").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.png").c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileUtils files;
        files.setSearchPaths({dir.path()});
        LogCapture log;
        EXPECT_EQ(files.fullPathForFilename(c.name), "");
        EXPECT_FALSE(files.getContents(c.name).has_value());
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_NE(log.warnings()[0].find(dir.file(c.name)), std::string::npos) << log.warnings()[0];
        EXPECT_NE(log.warnings()[0].find(c.kind), std::string::npos) << log.warnings()[0];
        std::string why;
        EXPECT_FALSE(FileUtils::readFile(dir.file(c.name), &why).has_value());
        EXPECT_NE(why.find(c.kind), std::string::npos) << why;
        EXPECT_EQ(FileUtils::openRegularStream(dir.file(c.name)), nullptr);
    }
    // The real file behind the link reads as ever.
    EXPECT_EQ(FileUtils::readFile(real), "picture");
    ::alarm(0);
}
