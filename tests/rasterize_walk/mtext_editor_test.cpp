// The host's in-place text editor as modules run it ("_.MTEDIT" on one entity): the contents the
// script queued with "@mtedit" replace the MTEXT's, "^C" or nothing queued declines and changes
// nothing, and an entity that is not an MTEXT is refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/host_commands.h"
#include "platform/host/editor/script_answers.h"
#include "tests/host_database/model_space_entity.h"

namespace rasterize_walk_mtext_editor_test {

namespace {

class MTextEditorTest : public ::testing::Test {
 protected:
  // The previous working database is saved before db takes its place, so that TearDown can put it
  // back. Each test then starts with one MTEXT and one TEXT in model space.
  void SetUp() override {
    previous = zcdbHostApplicationServices()->workingDatabase();
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    mtext = Append(new ZcDbMText);
    text = Append(new ZcDbText);
  }
  void TearDown() override {
    // Queued answers live outside the fixture, so any that a test left untaken would otherwise
    // reach the next test.
    jovhost::ClearAnswers();
    // db is a member and is destroyed after this runs, so the host must stop pointing at it first.
    zcdbHostApplicationServices()->setWorkingDatabase(previous);
  }

  ZcDbObjectId Append(ZcDbEntity* entity) { return AppendToModelSpace(db, entity); }

  static int Edit(ZcDbObjectId id) {
    zds_name name = {0, 0};
    EXPECT_EQ(zcdbGetZdsName(name, id), Zcad::eOk);
    // RTNONE ends the argument list. The list belongs to this function, so the answer is kept in a
    // local and the list released before returning.
    resbuf* command = zcutBuildList(RTSTR, L"_.MTEDIT", RTENAME, name, RTNONE);
    const int answer = zcedCommandS(command);
    zcutRelRb(command);
    return answer;
  }

  std::wstring Contents() const {
    ZcDbMText* open = nullptr;
    EXPECT_EQ(zcdbOpenObject(open, mtext, ZcDb::kForRead), Zcad::eOk);
    // The text is copied into a string while the entity is still open, so the result does not
    // depend on it after close.
    const std::wstring contents = open->contents();
    open->close();
    return contents;
  }

  ZcDbDatabase db;
  ZcDbDatabase* previous = nullptr;
  ZcDbObjectId mtext, text;
};

TEST_F(MTextEditorTest, QueuedContentsAreTakenAndADeclinedEditorChangesNothing) {
  jovhost::QueueAnswer("mtedit", L"first\\Psecond");
  EXPECT_EQ(Edit(mtext), RTNORM);
  EXPECT_EQ(Contents(), L"first\\Psecond");
  jovhost::QueueAnswer("mtedit", L"^C");
  EXPECT_EQ(Edit(mtext), RTCAN);
  EXPECT_EQ(Contents(), L"first\\Psecond");
  // The "^C" was used up by the previous call, so this one finds an empty queue and still answers
  // RTCAN.
  EXPECT_EQ(Edit(mtext), RTCAN) << "nothing queued";
  EXPECT_EQ(Contents(), L"first\\Psecond");
  jovhost::QueueAnswer("mtedit", L"unused");
  EXPECT_EQ(Edit(text), RTERROR);
  // Taking the answer back proves that the refusal came before the queue was read.
  EXPECT_EQ(jovhost::TakeAnswer("mtedit"), std::optional<std::wstring>(L"unused")) << "a refused entity takes no answer";
}

}  // namespace

}  // namespace rasterize_walk_mtext_editor_test
