/*
 * Tests opening, saving, training and reviewing ICR font files through the icr calls and
 * textTrainFonts. The helpers build files byte by byte, a 20-byte header followed by records of
 * 416 bytes, and read the ids back from what was saved. Open sets live in a list shared by the
 * whole process, so the fixture notes each number it opened and closes it afterwards, and gives
 * every test a folder of its own. Targets are created before saving, since a save to a path that
 * does not exist is refused.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster/textrec/icr_font_sets.h"

namespace textrec_icr_font_file_test {

namespace fs = std::filesystem;

namespace {

// What varies between test records: the id, of which at most 8 bytes are stored, and a size that
// must fit one byte.
struct Record {
  std::string id;
  int size;
};

// Numbers stand high byte first. Byte 3 is the version that the bad file test changes, and bytes
// 12 to 19 are filler that a save need not bring back.
std::vector<unsigned char> Header(std::uint16_t magic = 0x4000) {
  return {std::uint8_t(magic >> 8),
          std::uint8_t(magic),
          0,
          2,
          0,
          0,
          0,
          1,
          0,
          20,
          0,
          20,
          1,
          2,
          3,
          4,
          5,
          6,
          7,
          8};
}

// Sixteen bytes of head, with the id in the first eight, and then 400 cells. The cell values wrap
// at 256 and are shifted by the size, so records of different sizes differ in every cell and a
// mix-up shows in a byte comparison.
std::vector<unsigned char> RecordBytes(const Record& r) {
  std::vector<unsigned char> b(416, 0);
  std::memcpy(b.data(), r.id.data(), std::min<std::size_t>(r.id.size(), 8));
  b[11] = std::uint8_t(r.size);
  b[15] = std::uint8_t(r.size);
  for (int i = 0; i < 400; ++i) b[16 + std::size_t(i)] = std::uint8_t(i * 7 + r.size);
  return b;
}

// The temporary stream closes at the end of the statement, so the file is complete on return.
// Empty bytes create an empty file or truncate an existing one.
void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<unsigned char> FontFile(const std::vector<Record>& records) {
  std::vector<unsigned char> bytes = Header();
  for (const Record& r : records) {
    const auto b = RecordBytes(r);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

std::vector<std::string> IdsInFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> ids;
  // Steps over the header and then record by record; a tail shorter than 416 bytes is ignored. An
  // id of eight characters has no terminator, hence the bounded length.
  for (std::size_t at = 20; at + 416 <= bytes.size(); at += 416) {
    ids.emplace_back(bytes.data() + at, strnlen(bytes.data() + at, 8));
  }
  return ids;
}

class IcrFontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name keep tests run in parallel out of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("icr_font_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A set left open would stay in the shared list and break later tests that expect no sets or
    // count file numbers from 1.
    for (int id : opened_) icrClose(&id);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  // Returns the file number, which is positive, or the negated error, so an answer of 19 reads as
  // -19. The character count and the detail are handed out on failure too.
  int Open(const fs::path& path, int* chars = nullptr, int* detail = nullptr) {
    int id = 0, n = 0, d = 0;
    const int answer = icrOpen(path.c_str(), &id, &n, &d);
    if (chars != nullptr) *chars = n;
    if (detail != nullptr) *detail = d;
    if (answer == 0) opened_.push_back(id);
    return answer == 0 ? id : -answer;
  }
  void Close(int id) {
    icrClose(&id);
    std::erase(opened_, id == -1 ? 0 : id);
  }
  fs::path dir_;
  std::vector<int> opened_;
};

TEST_F(IcrFontFileTest, ReadAndSaveReverseTheOrderAndTwiceRestoreIt) {
  const fs::path first = dir_ / "a.icr", second = dir_ / "b.icr", third = dir_ / "c.icr";
  WriteFile(first, FontFile({{"A", 10}, {"B", 11}, {"C", 12}}));
  WriteFile(second, {});
  WriteFile(third, {});
  int chars = 0;
  const int id = Open(first, &chars);
  ASSERT_GT(id, 0);
  EXPECT_EQ(chars, 3);
  int written = 0;
  ASSERT_EQ(icrSave(second.c_str(), id, &written), 0);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(IdsInFile(second), (std::vector<std::string>{"C", "B", "A"}));
  const int again = Open(second);
  ASSERT_EQ(icrSave(third.c_str(), again, &written), 0);
  EXPECT_EQ(IdsInFile(third), (std::vector<std::string>{"A", "B", "C"}));
  // Everything but the filler words comes back byte for byte.
  std::ifstream a(first, std::ios::binary), c(third, std::ios::binary);
  std::vector<char> ba((std::istreambuf_iterator<char>(a)), {}),
      bc((std::istreambuf_iterator<char>(c)), {});
  // Must stop the test on a mismatch, since the comparisons below take the second file's length
  // from the first.
  ASSERT_EQ(ba.size(), bc.size());
  EXPECT_TRUE(std::equal(ba.begin() + 20, ba.end(), bc.begin() + 20));
  EXPECT_TRUE(std::equal(ba.begin(), ba.begin() + 12, bc.begin()));
}

TEST_F(IcrFontFileTest, EmptyFileAndHeaderOnlyOpenWithoutPatterns) {
  const fs::path empty = dir_ / "empty.icr", header = dir_ / "header.icr";
  WriteFile(empty, {});
  WriteFile(header, Header());
  int chars = -1;
  const int id = Open(empty, &chars);
  ASSERT_GT(id, 0);
  EXPECT_EQ(chars, 0);
  EXPECT_EQ(icrTrain(id, 1), 1);
  int written = -1;
  // A set without patterns saves as an empty file, without even a header.
  EXPECT_EQ(icrSave(empty.c_str(), id, &written), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(fs::file_size(empty), 0u);
  EXPECT_GT(Open(header, &chars), 0);
  EXPECT_EQ(chars, 0);
}

TEST_F(IcrFontFileTest, BadFilesAnswerTheirDetailAndLeaveNoSet) {
  auto full = FontFile({{"A", 10}, {"B", 11}});
  auto shortRecord = full;
  // Cuts 852 bytes to 752: the first record stays whole and the second keeps 316 of its 416 bytes,
  // so the failure comes after a pattern could already be read.
  shortRecord.resize(full.size() - 100);
  const auto header = Header();
  auto badVersion = full;
  badVersion[3] = 3;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int detail;
  } cases[] = {
      {"little-endian magic", FontFile({{"A", 10}}), 64},
      {"last record 100 bytes short", shortRecord, 32},
      {"header cut short", std::vector<unsigned char>(header.begin(), header.begin() + 7), 64},
      {"wrong version", badVersion, 64}};
  // Swaps the two magic bytes of an otherwise good file, 0x40 0x00 becoming 0x00 0x40.
  cases[0].bytes[0] = 0x00;
  cases[0].bytes[1] = 0x40;
  for (const Case& c : cases) {
    const fs::path path = dir_ / "bad.icr";
    WriteFile(path, c.bytes);
    int chars = -1, detail = 0;
    EXPECT_EQ(Open(path, &chars, &detail), -19) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    EXPECT_EQ(chars, 0) << c.name;
    // A null list shows that a failed open leaves nothing behind, not even a set holding the
    // records read before the fault.
    EXPECT_EQ(icrFontSets(), nullptr) << c.name;
  }
  int detail = 0;
  EXPECT_EQ(Open(dir_ / "missing.icr", nullptr, &detail), -19);
  EXPECT_EQ(detail, 16);
  int id = 0, n = 0;
  EXPECT_EQ(icrOpen("", &id, &n, &detail), 19);
  EXPECT_EQ(detail, 16);
}

TEST_F(IcrFontFileTest, FileNumbersReuseTheSmallestFreeOne) {
  const fs::path path = dir_ / "n.icr";
  WriteFile(path, {});
  EXPECT_EQ(Open(path), 1);
  EXPECT_EQ(Open(path), 2);
  EXPECT_EQ(Open(path), 3);
  int two = 2;
  EXPECT_EQ(icrClose(&two), 1);
  EXPECT_EQ(two, -1);
  // The number was closed without the fixture's help, so it is taken off the list here; otherwise
  // 2 would be listed twice after the next open.
  std::erase(opened_, 2);
  EXPECT_EQ(Open(path), 2);
  int unknown = 99;
  EXPECT_EQ(icrClose(&unknown), 0);
  // Marking set 2 after set 1 leaves only set 2 marked.
  icrTrain(1, 1);
  icrTrain(2, 1);
  ASSERT_NE(icrTrainingSet(), nullptr);
  EXPECT_EQ(icrTrainingSet()->fileID, 2);
  int marked = 0;
  for (const IcrFontSet* s = icrFontSets(); s != nullptr; s = s->next) marked += s->training;
  EXPECT_EQ(marked, 1);
}

// True for a folder holding exactly the named file; an empty folder fails as well, so a lost
// target is noticed like a leftover temporary file.
bool OnlyFile(const fs::path& dir, const fs::path& name) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    ++count;
    if (entry.path().filename() != name) return false;
  }
  return count == 1;
}

TEST_F(IcrFontFileTest, FailedSavesLeaveTheTargetAndNoTemporaryFile) {
  const fs::path source = dir_ / "src.icr";
  WriteFile(source, FontFile({{"A", 10}, {"B", 11}, {"C", 12}}));
  const int id = Open(source);
  // The patterns are held in memory, so the source can go. This leaves the target as the sole
  // file, which OnlyFile checks after each failed save.
  fs::remove(source);
  const fs::path target = dir_ / "target.icr";
  const auto old = FontFile({{"Z", 9}});
  WriteFile(target, old);

  // A regular file where the target's folder was: nothing can be made beside the target
  // (permissions would not stop the superuser).
  {
    const fs::path away = dir_.string() + ".away";
    fs::rename(dir_, away);
    std::ofstream(dir_) << "in the way";
    int written = -1;
    EXPECT_EQ(icrSave(target.c_str(), id, &written), 19);
    fs::remove(dir_);
    fs::rename(away, dir_);
    EXPECT_EQ(IdsInFile(target), std::vector<std::string>{"Z"});
    EXPECT_TRUE(OnlyFile(dir_, "target.icr"));
  }

  // A file size limit makes the writes fail part way.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Crossing the limit raises a signal that ends the process by default; ignored, it lets the
  // write fail with an error instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The file needs 20 + 3 * 416 = 1268 bytes, so the limit falls inside the second record, which
  // ends at 852. Lowering just the soft limit allows it to be raised again.
  small.rlim_cur = 500;
  setrlimit(RLIMIT_FSIZE, &small);
  int written = -1;
  const int answer = icrSave(target.c_str(), id, &written);
  // The limit and the signal handler are put back before any check, so a failing check can still
  // write its report.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(answer, 6);
  EXPECT_EQ(IdsInFile(target), std::vector<std::string>{"Z"});
  EXPECT_TRUE(OnlyFile(dir_, "target.icr"));
  // The set is unchanged and saves once writing works again.
  EXPECT_EQ(icrSave(target.c_str(), id, &written), 0);
  EXPECT_EQ(IdsInFile(target), (std::vector<std::string>{"C", "B", "A"}));
  // A target that does not exist is refused.
  EXPECT_EQ(icrSave((dir_ / "none.icr").c_str(), id, &written), 19);
}

int reviewed = 0;
// Answers by id: B is deleted with -1, C cancels the review with 0, and any other id is accepted
// with 1 after its name, size and orientation are changed.
int Review(int mode, char* id, int, double* size, double* orient, int confidence, TextCanvasDraw,
           TextCanvasDraw pattern, int*) {
  ++reviewed;
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(confidence, 100);
  int runs = 0;
  static int* counter = nullptr;
  // The lambda captures nothing, so it reaches this call's count through a static pointer that is
  // set anew each time.
  counter = &runs;
  pattern(200, 200, [](int, int, int) { ++*counter; });
  EXPECT_GT(runs, 0);
  if (id[0] == 'B') return -1;
  if (id[0] == 'C') return 0;
  id[0] = 'a';
  *size = 33.9;
  *orient = 90;
  return 1;
}

TEST_F(IcrFontFileTest, ReviewRenamesDeletesAndStopsAsTheVerifierAnswers) {
  const fs::path path = dir_ / "review.icr";
  WriteFile(path, FontFile({{"C", 10}, {"B", 11}, {"A", 12}, {"D", 13}}));
  const int id = Open(path);
  icrTrain(id, 1);
  // Only the listed ids are shown; the list ends at its first empty entry.
  char a[] = "A", b[] = "B", c[] = "C", empty[] = "", d[] = "D";
  // The count passed is 5, but the empty fourth entry ends the list, so D behind it is not shown.
  char* only[] = {a, b, c, empty, d};
  reviewed = 0;
  EXPECT_EQ(textTrainFonts(0, nullptr, 5, only, Review), 1);
  EXPECT_EQ(reviewed, 3);  // D (not listed) passed over, A renamed, B deleted, C cancels
  int written = 0;
  ASSERT_EQ(icrSave(path.c_str(), id, &written), 0);
  // The set holds the patterns in reverse file order, D, A, B, C, and saves them in that order. C
  // stays because cancelling deletes nothing, and the changes made before it are kept.
  EXPECT_EQ(IdsInFile(path), (std::vector<std::string>{"D", "a", "C"}));
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // The renamed pattern is the second record, so its bytes start after the header and one whole
  // record, at 436.
  EXPECT_EQ(bytes[20 + 416 + 9], 90);   // orient of the renamed pattern
  EXPECT_EQ(bytes[20 + 416 + 11], 33);  // its size, truncated
}

}  // namespace

}  // namespace textrec_icr_font_file_test
