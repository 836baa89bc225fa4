/*
 * Checks the life of a temporary folder and the byte-exact file helpers. Paths are copied out
 * before their owner goes away or is moved from, so the disk can still be asked about them
 * afterwards.
 */
#include "harness/temp_dir.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

namespace fs = std::filesystem;

TEST(TempDir, IsAFreshFolderUnderTheTemporaryFolderRemovedWithItsFiles) {
  fs::path made;
  {
    // The inner scope ends both objects before the last check looks for the folder.
    temp_dir a, b;
    made = a.dir();
    EXPECT_NE(a.dir(), b.dir());
    EXPECT_TRUE(fs::equivalent(made.parent_path(), fs::temp_directory_path()));
    ASSERT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(fs::is_empty(made));
    EXPECT_EQ(a.write("sub/deeper/f.txt", "text"), made / "sub/deeper/f.txt");
    EXPECT_EQ(read_file(a.path("sub/deeper/f.txt")), "text");
  }
  EXPECT_FALSE(fs::exists(made));
}

TEST(TempDir, AMovedFolderIsRemovedOnceByItsLastOwner) {
  temp_dir first;
  fs::path made = first.dir();
  temp_dir second = std::move(first);
  EXPECT_TRUE(first.dir().empty());
  EXPECT_EQ(second.dir(), made);
  temp_dir third;
  fs::path replaced = third.dir();
  // The assignment removes third's own folder first and then takes over the one made for first.
  third = std::move(second);
  EXPECT_FALSE(fs::exists(replaced));
  EXPECT_TRUE(fs::is_directory(made));
}

TEST(Files, WholeFilesAreWrittenAndReadAsBytes) {
  temp_dir folder;
  // The length is given because the text holds a NUL, at which a plain C string would end after
  // three bytes.
  const std::string bytes("a\r\n\0b", 5);
  write_file(folder.path("x.bin"), bytes);
  EXPECT_EQ(read_file(folder.path("x.bin")), bytes);
  EXPECT_EQ(read_file(folder.path("none")), "");
}

}  // namespace
