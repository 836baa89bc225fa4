/*
 * Checks the text reader and its path helpers against files that the tests write themselves: line
 * ends, piece lengths, long lines, paths that must be refused and names given in another case. The
 * TextFile fixture supplies a folder, and its pieces helper reads one file until no piece is left
 * and expects the reader to be at the end. Expected results are written out by hand, except for
 * the long mixed text, where model_pieces works them out one character at a time without a buffer.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class TextFile : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    return folder.write(name, bytes);
  }
  std::vector<std::string> pieces(const std::string& path, size_t max) {
    text_reader in;
    EXPECT_TRUE(in.open(path));
    std::vector<std::string> out;
    std::string piece;
    while (in.read_piece(piece, max)) out.push_back(piece);
    EXPECT_TRUE(in.at_end());
    return out;
  }
  temp_dir folder;
  // Bound from folder, so folder has to be declared first: members are initialised in the order of
  // their declaration.
  const fs::path& dir_ = folder.dir();
};

using pieces_t = std::vector<std::string>;

TEST_F(TextFile, DropsACarriageReturnBeforeALineFeedOnly) {
  EXPECT_EQ(pieces(write("a.txt", "one\r\ntwo\rthree\r\n\r\nlast"), 50),
            (pieces_t{"one\n", "two\rthree\n", "\n", "last"}));
}

TEST_F(TextFile, ReadsPiecesOfAtMostTheGivenLength) {
  EXPECT_EQ(pieces(write("b.txt", "abcdefg\nhi\n"), 3), (pieces_t{"abc", "def", "g\n", "hi\n"}));
}

TEST_F(TextFile, ACrLfSplitAcrossTheReadBufferIsStillOneLineEnd) {
  // With a read buffer of 8192 bytes the carriage return is its last byte, at offset 8191, and the
  // line feed is the first byte of the next fill. The limit of 10000 is longer than the line, so
  // the line end alone cuts the pieces.
  std::string text(8191, 'x');
  text += "\r\nnext\n";
  pieces_t got = pieces(write("c.txt", text), 10000);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(8191, 'x') + "\n");
  EXPECT_EQ(got[1], "next\n");
}

// The pieces of text as a character-at-a-time reader gives them.
pieces_t model_pieces(const std::string& text, size_t max) {
  pieces_t out;
  size_t i = 0;
  while (i < text.size()) {
    std::string piece;
    while (piece.size() < max && i < text.size()) {
      char c = text[i++];
      // A carriage return goes only when a line feed follows directly, so "\r\r\n" gives "\r\n".
      // The dropped one does not count towards max.
      if (c == '\r' && i < text.size() && text[i] == '\n') c = text[i++];
      piece.push_back(c);
      if (c == '\n') break;
    }
    out.push_back(piece);
  }
  return out;
}

TEST_F(TextFile, PiecesOfLongMixedTextMatchACharacterAtATimeReading) {
  // Line ends of every kind at every offset of the read buffer, cut at piece
  // lengths that fall before, on and after them.
  std::string text;
  const char* parts[] = {"a", "bc", "\r", "\n", "\r\n", "1.5 2.25", "\r\r\n", "xyz\t"};
  // The term i / 5 shifts the order, so the parts do not simply repeat after eight steps: i from 0
  // to 6 picks 0, 7, 6, 5, 4, 4, 3.
  for (unsigned i = 0; text.size() < 3 * 8192 + 77; ++i) text += parts[(i * 7 + i / 5) % 8];
  std::string path = write("mixed.txt", text);
  for (size_t max : std::initializer_list<size_t>{1, 2, 3, 7, 199, 389, 8191, 8192, 9000})
    ASSERT_EQ(pieces(path, max), model_pieces(text, max)) << "pieces of at most " << max;
}

TEST_F(TextFile, ReadLineGivesWholeLinesOfAnyLength) {
  // Lines far longer than the read buffer, line ends of both kinds, an empty
  // line and a last line without its line end.
  std::string long_a(3 * 8192 + 5, 'a'), long_b(20000, 'b');
  std::string path = write("lines.txt", long_a + "\r\n\n" + long_b + "\nshort\n" + long_b);
  text_reader in;
  ASSERT_TRUE(in.open(path));
  pieces_t got;
  std::string line;
  while (in.read_line(line)) got.push_back(line);
  EXPECT_TRUE(in.at_end());
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(got, (pieces_t{long_a + "\n", "\n", long_b + "\n", "short\n", long_b}));
}

TEST_F(TextFile, ADirectoryOrAMissingFileDoesNotOpen) {
  text_reader in;
  EXPECT_FALSE(in.open(dir_.string()));
  EXPECT_EQ(in.error(), EISDIR);
  // The same reader is tried again, so a failed open has to leave it usable and the new error has
  // to replace the old one.
  EXPECT_FALSE(in.open((dir_ / "none.txt").string()));
  EXPECT_EQ(in.error(), ENOENT);
}

TEST_F(TextFile, ANameInAnotherCaseFindsTheFile) {
  write("Part.vux", "amove 1 1\n");
  EXPECT_EQ(resolve_name_case((dir_ / "PART.VUX").string()), (dir_ / "Part.vux").string());
  EXPECT_EQ(resolve_name_case((dir_ / "Part.vux").string()), (dir_ / "Part.vux").string());
  EXPECT_EQ(resolve_name_case((dir_ / "other.vux").string()), (dir_ / "other.vux").string());
  text_reader in;
  // The reader looks up the case itself; its caller passes the name as typed.
  EXPECT_TRUE(in.open((dir_ / "part.VUX").string()));
}

TEST_F(TextFile, ADeviceOrAFifoIsRefusedWithoutBeingRead) {
  std::string fifo = (dir_ / "pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading would wait here for a writer that never comes.
  for (const std::string& name : {std::string("/dev/zero"), std::string("/dev/null"), fifo}) {
    text_reader in;
    EXPECT_FALSE(in.open(name)) << name;
    EXPECT_EQ(in.error(), EINVAL) << name;
    int error = 0;
    EXPECT_FALSE(platform_regular_file(name, error)) << name;
    EXPECT_EQ(error, EINVAL) << name;
  }
  int error = 0;
  // A regular file is accepted, while a directory is refused with EISDIR and not with the EINVAL
  // of devices and FIFOs.
  EXPECT_TRUE(platform_regular_file(write("plain.txt", "x\n"), error));
  EXPECT_FALSE(platform_regular_file(dir_.string(), error));
  EXPECT_EQ(error, EISDIR);
}

TEST_F(TextFile, EveryFolderOfAPathIsFoundIgnoringCase) {
  std::filesystem::create_directories(dir_ / "Data" / "Run1");
  write("Data/Run1/Points.dat", "1 2\n");
  std::string real = (dir_ / "Data" / "Run1" / "Points.dat").string();
  EXPECT_EQ(resolve_name_case((dir_ / "DATA" / "run1" / "POINTS.DAT").string()), real);
  EXPECT_EQ(resolve_name_case((dir_ / "data" / "Run1" / "points.dat").string()), real);
  // A component that matches nothing leaves the whole path as it was.
  std::string missing = (dir_ / "DATA" / "run2" / "POINTS.DAT").string();
  EXPECT_EQ(resolve_name_case(missing), missing);
  text_reader in;
  EXPECT_TRUE(in.open((dir_ / "DATA" / "RUN1" / "points.DAT").string()));
}

TEST(StripLineEnd, RemovesOneLineFeed) {
  std::string a = "x\n\n", b = "y", c;
  // Only the last of two line feeds goes. Text without one, and empty text, stay as they are.
  strip_line_end(a);
  strip_line_end(b);
  strip_line_end(c);
  EXPECT_EQ(a, "x\n");
  EXPECT_EQ(b, "y");
  EXPECT_EQ(c, "");
}

}  // namespace
