// JTEXT, JCTEXT and JHTEXT on the editing fixture image, with the generated SHX fonts: the text
// typed in the scripted editor is burnt, the raster under a picked box or an edited text is
// replaced, hybrid mode keeps the MTEXT, a declined editor leaves nothing, a rotated image is
// refused first, and a burn that fails half way leaves the image bit for bit as it was and no
// temporary entity in the drawing.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "image/ism_state.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/runtime/editor_reactor.h"
#include "rasterize/shx_font.h"
#include "rasterize/text_commands.h"
#include "tests/rasterize/burn_fixture.h"

namespace text_commands_text_commands_test {

namespace {

constexpr double kPi = std::numbers::pi;
std::string FontDir() { return std::string(JOV_TEST_DATA_DIR) + "/shx"; }
std::string NarrowPrompt(int n) {
  const std::wstring text = PromptText(n);
  return std::string(text.begin(), text.end());
}

// The rotation of the MTEXT the editor is opened on, read as the host's editor command starts.
class EditorWatch : public ZcEditorReactor {
 public:
  void commandWillStart(const ZCHAR* name) override {
    if (std::wstring(name).find(L"MTEDIT") == std::wstring::npos) return;
    zds_name last = {0, 0};
    ZcDbObjectId id;
    ZcDbMText* mtext = nullptr;
    if (zcdbEntLast(last) != RTNORM || zcdbGetObjectId(id, last) != Zcad::eOk ||
        zcdbOpenObject(mtext, id, ZcDb::kForRead) != Zcad::eOk)
      return;
    rotations.push_back(mtext->rotation());
    mtext->close();
  }
  std::vector<double> rotations;
};

class TextCommandTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    jovhost::AddSupportFolder(FontDir());
    for (int slot = 0; slot < 6; ++slot) FreeShxFont(CachedShxFont(slot));
    jovhost::ClearAnswers();
    CurrentImageRecord->hybridMode = 0;
    simplex_ = AddStyle(L"STROKES", L"simplex.shx");
    // A font whose 'S' calls itself: a text "?S" draws its '?' and then fails.
    broken_ = AddStyle(L"BROKEN", L"broken.shx");
    UseStyle(simplex_);
    image_ = LastEntity();
    zcedEditor()->addReactor(&watch);
    transcript.take();
  }
  void TearDown() override {
    zcedEditor()->removeReactor(&watch);
    jovhost::ClearAnswers();
    for (int slot = 0; slot < 6; ++slot) FreeShxFont(CachedShxFont(slot));
    BurnTest::TearDown();
  }

  static ZcDbObjectId AddStyle(const wchar_t* name, const wchar_t* file) {
    ZcDbTextStyleTable* table = nullptr;
    EXPECT_EQ(zcdbHostApplicationServices()->workingDatabase()->getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
    auto* record = new ZcDbTextStyleTableRecord();
    record->setName(name);
    record->setFileName(file);
    ZcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Zcad::eOk);
    record->close();
    table->close();
    return id;
  }
  static void UseStyle(ZcDbObjectId style) {
    zcdbHostApplicationServices()->workingDatabase()->setTextstyle(style);
  }

  // The drawing's last entity not erased (null when none).
  static ZcDbObjectId LastEntity() {
    zds_name last = {0, 0};
    ZcDbObjectId id;
    if (zcdbEntLast(last) == RTNORM) zcdbGetObjectId(id, last);
    return id;
  }

  ZcDbObjectId AddText(const wchar_t* string, ZcDbObjectId style, double x, double y, double height) {
    auto* text = new ZcDbText;
    text->setDatabaseDefaults(zcdbHostApplicationServices()->workingDatabase());
    text->setPosition({x, y, 0});
    text->setHeight(height);
    text->setTextString(string);
    text->setTextStyle(style);
    ZcDbObjectId id;
    EXPECT_EQ(AppendToModelSpace(id, text), 0);
    text->close();
    return id;
  }

  // The picture's pixels inside the block's square that were black and are white now.
  int ErasedInBlock() const {
    const BitPicture now = EnginePixels();
    int count = 0;
    for (int r = kBlockTop; r < kBlockTop + kBlockSize; ++r)
      for (int c = kBlockLeft; c < kBlockLeft + kBlockSize; ++c) count += original.at(c, r) && !now.at(c, r);
    return count;
  }
  // No pixel outside the rows from `top` to `bottom` (grid rows) changed.
  ::testing::AssertionResult UnchangedOutsideRows(int top, int bottom) const {
    const BitPicture now = EnginePixels();
    int count = 0, first = kHeight, last = -1;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (now.at(c, r) != original.at(c, r)) {
          first = std::min(first, r);
          last = std::max(last, r);
          count += r < top || r > bottom;
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels changed outside; changes in rows " << first << ".." << last;
  }

  // Answers for JCTEXT: a box around the random block whose first edge points at `degrees`,
  // Enter to end the selection, a text height of 20.
  static std::vector<std::wstring> BoxAt(double degrees) {
    const double a = degrees * kPi / 180;
    // The box is 40 along its first edge and 36 across, from a corner chosen so that it holds the
    // block (grid columns 40..63, rows 30..53) for directions from 0 to 90 degrees.
    const double x0 = degrees > 45 ? 70 : 35, y0 = 100;
    auto point = [](double x, double y) { return std::to_wstring(x) + L"," + std::to_wstring(y); };
    return {point(x0, y0), point(x0 + 40 * std::cos(a), y0 + 40 * std::sin(a)),
            point(x0 - 36 * std::sin(a), y0 + 36 * std::cos(a)), L"", L"20"};
  }

  EditorWatch watch;
  ZcDbObjectId simplex_, broken_;
  ZcDbObjectId image_;
};

TEST_F(TextCommandTest, JtextBurnsTheTypedTextAndKeepsTheMTextOnlyInHybridMode) {
  for (int hybrid : {0, 1}) {
    SCOPED_TRACE(hybrid);
    CurrentImageRecord->hybridMode = hybrid;
    jovhost::QueueAnswer("mtedit", L"AB");
    {
      jovhost::ScopedAnswers answers({L"100,60", L"20", L""});
      EXPECT_EQ(CmdJTEXT(), 1) << transcript.take();
    }
    EXPECT_GT(BurntCount(), 20);
    // The burnt text stands on its start point (drawing y 60, grid row 100), one text height
    // high, give or take the pen and the glyphs reaching past the height.
    EXPECT_TRUE(UnchangedOutsideRows(100 - 20 - 4, 101));
    const ZcDbObjectId last = LastEntity();
    if (hybrid == 0) {
      EXPECT_EQ(last, image_) << "no entity stays";
    } else {
      ZcDbMText* mtext = nullptr;
      ASSERT_EQ(zcdbOpenObject(mtext, last, ZcDb::kForRead), Zcad::eOk) << "the MTEXT stays in hybrid mode";
      EXPECT_EQ(mtext->contents(), L"AB");
      EXPECT_DOUBLE_EQ(mtext->textHeight(), 20);
      mtext->close();
    }
    Reactivate();
    image_ = LastEntity();
    transcript.take();
  }
}

// A new drawing's standard text style names the host's standard font, which the host ships on
// its support path: a typed text burns out of the box, Western accented letters included. The
// strokes are those of the font's drawing: capitals 6 units high on a grid of 4 wide.
TEST_F(TextCommandTest, JtextBurnsInTheStandardStyleWithTheShippedFont) {
  const std::vector<std::string> searched = jovhost::SupportPath();
  jovhost::AddSupportFolder(JOV_SUPPORT_DIR);
  ZcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getTextStyleTable(table, ZcDb::kForRead), Zcad::eOk);
  ZcDbObjectId standard;
  EXPECT_EQ(table->getAt(L"Standard", standard), Zcad::eOk);
  table->close();
  UseStyle(standard);
  jovhost::QueueAnswer("mtedit", L"L\u00c9");
  {
    jovhost::ScopedAnswers answers({L"100,60", L"18", L""});
    EXPECT_EQ(CmdJTEXT(), 1) << transcript.take();
  }
  EXPECT_EQ(transcript.take().find("Cannot find font file"), std::string::npos);
  // 3 pixels a unit from the start point, grid row 100; the second letter 6 units on.
  auto at = [](double x, double y) { return GridPoint{100 + 3 * x, 100 - 3 * y}; };
  StrokeFigure figure;
  figure.Segment(at(0, 6), at(0, 0)).Segment(at(0, 0), at(4, 0));                      // L
  figure.Segment(at(10, 0), at(6, 0)).Segment(at(6, 0), at(6, 6)).Segment(at(6, 6), at(10, 6));
  figure.Segment(at(6, 3), at(9, 3)).Segment(at(8, 7), at(9, 8));                      // E, acute
  EXPECT_TRUE(Covers(figure, 1));
  jovhost::SetSupportPath(searched);
}

TEST_F(TextCommandTest, JtextDeclinedOrFailedLeavesNothing) {
  CurrentImageRecord->hybridMode = 1;
  jovhost::QueueAnswer("mtedit", L"^C");
  {
    jovhost::ScopedAnswers answers({L"100,60", L"20", L""});
    EXPECT_EQ(CmdJTEXT(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_EQ(LastEntity(), image_);
  // The burn fails after the first character: the image is as before, and even in hybrid mode
  // the MTEXT goes.
  UseStyle(broken_);
  jovhost::QueueAnswer("mtedit", L"?S");
  {
    jovhost::ScopedAnswers answers({L"100,60", L"20", L""});
    EXPECT_EQ(CmdJTEXT(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_EQ(LastEntity(), image_);
  EXPECT_NE(transcript.take().find(NarrowPrompt(1177)), std::string::npos);
}

TEST_F(TextCommandTest, JctextSnapsTheBoxDirectionAndReplacesItsRaster) {
  // 1 degree drops to 0, 2 keeps 2, 4 rises to 5, 89 rises to 90.
  const struct {
    double degrees, snapped;
  } cases[] = {{1, 0}, {2, 2}, {4, 5}, {89, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    watch.rotations.clear();
    jovhost::QueueAnswer("mtedit", L"NEW");
    {
      jovhost::ScopedAnswers answers(BoxAt(c.degrees));
      EXPECT_EQ(CmdJCTEXT(), 1) << transcript.take();
    }
    ASSERT_EQ(watch.rotations.size(), 1u);
    // Typed corners carry six decimals: an angle kept as it was differs in its last digits.
    EXPECT_NEAR(watch.rotations[0], c.snapped * kPi / 180, c.degrees == c.snapped ? 1e-6 : 1e-12);
    EXPECT_GT(ErasedInBlock(), 100);
    EXPECT_GT(BurntCount(), 20);
    // The bar below the box is untouched.
    EXPECT_TRUE(UnchangedOutsideRows(0, 100));
    EXPECT_EQ(LastEntity(), image_) << "the MTEXT never stays";
    Reactivate();
    image_ = LastEntity();
    transcript.take();
  }
}

TEST_F(TextCommandTest, JctextDeclinedOrFailedLeavesTheImageAsItWas) {
  jovhost::QueueAnswer("mtedit", L"^C");
  {
    jovhost::ScopedAnswers answers(BoxAt(0));
    EXPECT_EQ(CmdJCTEXT(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
  EXPECT_EQ(LastEntity(), image_);
  // The raster in the box is erased and the text fails half way: everything comes back.
  UseStyle(broken_);
  jovhost::QueueAnswer("mtedit", L"?S");
  {
    jovhost::ScopedAnswers answers(BoxAt(0));
    EXPECT_EQ(CmdJCTEXT(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_EQ(LastEntity(), image_);
  EXPECT_NE(transcript.take().find(NarrowPrompt(1177)), std::string::npos);
  // An empty box selection: the box is asked again, Escape ends the command.
  {
    jovhost::ScopedAnswers answers({L"150,10", L"180,10", L"150,15", L"^C"});
    EXPECT_EQ(CmdJCTEXT(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
}

TEST_F(TextCommandTest, JhtextReplacesTheRasterUnderAnEditedText) {
  // A TEXT over the block (drawing y 106..126): its box selects the block's upper part.
  const ZcDbObjectId id = AddText(L"AB", simplex_, 40, 108, 20);
  jovhost::QueueAnswer("mtedit", L"ABCD");
  {
    jovhost::ScopedAnswers answers({L"45,115", L""});
    EXPECT_EQ(CmdJHTEXT(), 1) << transcript.take();
  }
  ZcDbText* text = nullptr;
  ASSERT_EQ(zcdbOpenObject(text, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_STREQ(text->textStringConst(), L"ABCD");
  EXPECT_EQ(text->visibility(), ZcDb::kVisible);
  text->close();
  EXPECT_EQ(LastEntity(), id) << "the edited text stays, its temporary MTEXT does not";
  EXPECT_GT(ErasedInBlock(), 50);
  EXPECT_TRUE(UnchangedOutsideRows(0, 100));
  // Only the raster in the old text's box (columns 40..80, grid rows 32..52) is erased, and the
  // longer string is burnt beyond it.
  const BitPicture now = EnginePixels();
  int erasedOutside = 0, burntBeyond = 0;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c) {
      const bool inOldBox = c >= 39 && c <= 81 && r >= 31 && r <= 53;
      if (original.at(c, r) && !now.at(c, r) && !inOldBox) ++erasedOutside;
      if (!original.at(c, r) && now.at(c, r) && c > 81) ++burntBeyond;
    }
  EXPECT_EQ(erasedOutside, 0);
  EXPECT_GT(burntBeyond, 20);
}

TEST_F(TextCommandTest, JhtextOnAnMText) {
  auto* mtext = new ZcDbMText;
  mtext->setDatabaseDefaults(zcdbHostApplicationServices()->workingDatabase());
  mtext->setTextHeight(20);
  mtext->setContents(L"AB");
  mtext->setAttachmentMovingLocation(ZcDbMText::kBottomLeft);
  mtext->setLocation({40, 108, 0});
  ZcDbObjectId id;
  ASSERT_EQ(AppendToModelSpace(id, mtext), 0);
  mtext->close();
  jovhost::QueueAnswer("mtedit", L"XY");
  {
    jovhost::ScopedAnswers answers({L"45,115", L""});
    EXPECT_EQ(CmdJHTEXT(), 1) << transcript.take();
  }
  ASSERT_EQ(zcdbOpenObject(mtext, id, ZcDb::kForRead), Zcad::eOk) << "the MTEXT stays";
  EXPECT_EQ(mtext->contents(), L"XY");
  mtext->close();
  EXPECT_GT(ErasedInBlock(), 50);
  EXPECT_GT(BurntCount(), 20);
}

TEST_F(TextCommandTest, JhtextWhoseBurnFailsKeepsTheEditAndTheImage) {
  const ZcDbObjectId id = AddText(L"AB", broken_, 40, 108, 20);
  jovhost::QueueAnswer("mtedit", L"?S");
  {
    jovhost::ScopedAnswers answers({L"45,115", L""});
    EXPECT_EQ(CmdJHTEXT(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original)) << transcript.take();
  ZcDbText* text = nullptr;
  ASSERT_EQ(zcdbOpenObject(text, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_STREQ(text->textStringConst(), L"?S");
  EXPECT_EQ(text->visibility(), ZcDb::kVisible);
  text->close();
  // Declined: nothing changes.
  jovhost::QueueAnswer("mtedit", L"^C");
  {
    jovhost::ScopedAnswers answers({L"45,115", L""});
    EXPECT_EQ(CmdJHTEXT(), 0);
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
  EXPECT_EQ(LastEntity(), id);
}

TEST_F(TextCommandTest, EveryCommandRefusesARotatedImageBeforeAskingAnything) {
  ZcDbRasterImage* image = nullptr;
  ASSERT_EQ(zcdbOpenObject(image, image_, ZcDb::kForWrite), Zcad::eOk);
  const double c = std::cos(0.5), s = std::sin(0.5);
  image->setOrientation(ZcGePoint3d(0, 0, 0), ZcGeVector3d(kWidth * c, kWidth * s, 0),
                        ZcGeVector3d(-kHeight * s, kHeight * c, 0));
  image->close();
  ASSERT_EQ(IsmUpdateTransform(), 1);
  ASSERT_EQ(IsmImageIsRotated(), 1);
  for (int (*command)() : {CmdJTEXT, CmdJCTEXT, CmdJHTEXT}) {
    jovhost::ScopedAnswers answers({});
    EXPECT_EQ(command(), 0);
    const std::string said = transcript.take();
    EXPECT_NE(said.find(NarrowPrompt(1189)), std::string::npos) << said;
    for (int prompt : {1170, 1182, 1178}) EXPECT_EQ(said.find(NarrowPrompt(prompt)), std::string::npos) << said;
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
}

}  // namespace

}  // namespace text_commands_text_commands_test
