#include "platform/host/editor/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/input_point.h"
#include "tests/host/transcript_capture.h"

namespace host_input_test {

namespace {

struct KeywordCase {
  const wchar_t* list;
  std::vector<std::wstring> typed;  // refused answers first, the accepted one last
  int status;
  const wchar_t* answer;
};

TEST(HostInput, KeywordsByAbbreviationLocalAndGlobalName) {
  const KeywordCase cases[] = {
      {L"Yes No", {L"y"}, RTNORM, L"Yes"},
      {L"Yes No", {L"yess", L"N"}, RTNORM, L"No"},
      {L"Yes No", {L"YE"}, RTNORM, L"Yes"},
      {L"Undo eXit", {L"e", L"x"}, RTNORM, L"eXit"},
      {L"Undo eXit", {L"EXIT"}, RTNORM, L"eXit"},
      {L"LType LWeight", {L"l", L"lw"}, RTNORM, L"LWeight"},
      {L"Ja Nein _Yes No", {L"j"}, RTNORM, L"Yes"},
      {L"Ja Nein _Yes No", {L"_Ja", L"_n"}, RTNORM, L"No"},
      {L"Yes No", {L""}, RTNONE, L""},
      {L"Yes No", {L"^C"}, RTCAN, nullptr},
      {L"Yes No", {L"what"}, RTCAN, nullptr},  // refused, then the answers end
  };
  for (const KeywordCase& c : cases) {
    TranscriptCapture transcript;
    jovhost::ScopedAnswers answers(c.typed);
    ZCHAR result[32] = L"unset";
    zcedInitGet(0, c.list);
    EXPECT_EQ(zcedGetKword(L"\nOption: ", result, 32), c.status) << c.list << " " << c.typed.back();
    if (c.answer != nullptr) {
      EXPECT_STREQ(result, c.answer) << c.list;
    }
    EXPECT_EQ(answers.remaining(), 0u) << c.list;
  }
}

TEST(HostInput, InitGetRulesHoldForOneCallOnly) {
  TranscriptCapture transcript;
  jovhost::ScopedAnswers answers({L"", L"0", L"-1", L"2", L"", L"x", L"text"});
  double value = 0;
  zcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
  EXPECT_EQ(zcedGetReal(L"\nNumber: ", &value), RTNORM);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(zcedGetReal(L"\nNumber: ", &value), RTNONE);  // the rules are gone
  zcedInitGet(RSG_OTHER, nullptr);
  int integer = 5;
  EXPECT_EQ(zcedGetInt(L"\nInteger: ", &integer), RTKWORD);
  ZCHAR text[16];
  ASSERT_EQ(zcedGetInput(text, 16), RTNORM);
  EXPECT_STREQ(text, L"x");
  EXPECT_EQ(integer, 5);
  EXPECT_EQ(zcedGetInt(L"\nInteger: ", &integer), RTCAN);  // "text" refused, then no answers
  EXPECT_NE(transcript.text.find("Value must not be zero."), std::string::npos);
  EXPECT_NE(transcript.text.find("Value must be positive."), std::string::npos);
  EXPECT_NE(transcript.text.find("Number: 2\n"), std::string::npos) << transcript.text;
}

// A typed number is the whole answer and finite: each answer but the last is refused.
TEST(HostInput, NumbersAreWholeAndFinite) {
  TranscriptCapture transcript;
  jovhost::ScopedAnswers answers({L"2.5 ", L"2.5x", L"2,5", L"nan", L"inf", L"1e999", L"0.75"});
  double value = 0;
  EXPECT_EQ(zcedGetReal(L"\nNumber: ", &value), RTNORM);
  EXPECT_EQ(value, 0.75);
  std::size_t refusals = 0;
  for (std::size_t at = 0; (at = transcript.text.find("Requires a number.", at)) != std::string::npos; ++at)
    ++refusals;
  EXPECT_EQ(refusals, 6u) << transcript.text;
}

TEST(HostInput, PointsDistancesAndAngles) {
  TranscriptCapture transcript;
  jovhost::ScopedAnswers answers(
      {L"1,2", L"@3,4", L"@2<90", L"10,20,30", L"3", L"4,5", L"0,0", L"0,-1", L"180", L"1,1"});
  zds_point point;
  ASSERT_EQ(zcedGetPoint(nullptr, L"\nP: ", point), RTNORM);
  ASSERT_EQ(zcedGetPoint(nullptr, L"\nP: ", point), RTNORM);
  EXPECT_EQ(point[0], 4);
  EXPECT_EQ(point[1], 6);
  ASSERT_EQ(zcedGetCorner(point, L"\nP: ", point), RTNORM);
  EXPECT_NEAR(point[0], 4, 1e-12);
  EXPECT_NEAR(point[1], 8, 1e-12);
  ASSERT_EQ(zcedGetPoint(nullptr, L"\nP: ", point), RTNORM);
  EXPECT_EQ(point[2], 30);
  double value = 0;
  zds_point base = {1, 1, 0};
  ASSERT_EQ(zcedGetDist(base, L"\nD: ", &value), RTNORM);
  EXPECT_EQ(value, 3);
  ASSERT_EQ(zcedGetDist(base, L"\nD: ", &value), RTNORM);
  EXPECT_EQ(value, 5);
  ASSERT_EQ(zcedGetDist(nullptr, L"\nD: ", &value), RTNORM);  // two points without a base
  EXPECT_EQ(value, 1);
  ASSERT_EQ(zcedGetAngle(nullptr, L"\nA: ", &value), RTNORM);
  EXPECT_NEAR(value, M_PI, 1e-12);
  zds_point origin = {0, 0, 0};
  ASSERT_EQ(zcedGetAngle(origin, L"\nA: ", &value), RTNORM);
  EXPECT_NEAR(value, M_PI / 4, 1e-12);
  zds_point down = {0, -1, 0};
  EXPECT_NEAR(zcutAngle(origin, down), 3 * M_PI / 2, 1e-12);
}

class RoundingFilter : public ZcEdInputPointFilter, public ZcEdInputContextReactor {
 public:
  Zcad::ErrorStatus processInputPoint(const ZcEdInputPoint& input,
                                      ZcEdInputPointFilterResult& output) override {
    zds_point rounded = {std::round(input.rawPoint()[0]), std::round(input.rawPoint()[1]), 0};
    output.setNewPoint(rounded);
    return Zcad::eOk;
  }
  void beginGetPoint(const zds_point, const ZCHAR*) override { ++begun; }
  void endGetPoint(int status, const zds_point) override { last = status; }
  int begun = 0;
  int last = 0;
};

TEST(HostInput, PointFilterAndInputContextOfTheCurrentDocument) {
  TranscriptCapture transcript;
  ZcApDocument* document = zcDocManagerPtr()->createDocument(L"Filtered.dwg", nullptr);
  RoundingFilter filter;
  ZcEdInputPointManager* manager = document->inputPointManager();
  ASSERT_EQ(manager->registerPointFilter(&filter), Zcad::eOk);
  ASSERT_EQ(manager->addInputContextReactor(&filter), Zcad::eOk);
  RoundingFilter other;
  EXPECT_EQ(manager->registerPointFilter(&other), Zcad::eNotApplicable);  // one at a time
  jovhost::ScopedAnswers answers({L"1.4,2.6", L"^C"});
  zds_point point;
  ASSERT_EQ(zcedGetPoint(nullptr, L"\nP: ", point), RTNORM);
  EXPECT_EQ(point[0], 1);
  EXPECT_EQ(point[1], 3);
  EXPECT_EQ(zcedGetCorner(point, L"\nC: ", point), RTCAN);
  EXPECT_EQ(filter.begun, 2);
  EXPECT_EQ(filter.last, RTCAN);
  EXPECT_EQ(manager->revokePointFilter(&filter), Zcad::eOk);
  EXPECT_EQ(manager->removeInputContextReactor(&filter), Zcad::eOk);
  zcDocManagerPtr()->destroyDocument(document);
}

TEST(HostInput, StringsSplitAtBlanksAndReportTruncation) {
  TranscriptCapture transcript;
  jovhost::ScopedAnswers answers({L"one two", L"a long line", L"'quoted"});
  ZCHAR text[8];
  EXPECT_EQ(zcedGetString(0, L"\nWord: ", text, 8), RTNORM);
  EXPECT_STREQ(text, L"one");
  EXPECT_EQ(zcedGetString(0, L"\nWord: ", text, 8), RTNORM);  // the rest of the line
  EXPECT_STREQ(text, L"two");
  EXPECT_EQ(zcedGetString(1, L"\nLine: ", text, 8), RTINPUTTRUNCATED);
  EXPECT_STREQ(text, L"a long ");
  EXPECT_EQ(zcedGetString(1, L"\nLine: ", text, 8), RTNORM);  // text, not a transparent command
  EXPECT_STREQ(text, L"'quoted");
}

// A word that starts with a double quote runs to the closing quote, blanks and all, and is taken
// without its quotes; what follows the next blank answers the next input.
TEST(HostInput, QuotedWordsKeepTheirBlanks) {
  struct Case {
    const wchar_t* line;
    const wchar_t* word;
    const wchar_t* rest;  // null: nothing left of the line
  };
  const Case cases[] = {
      {L"\"my scan.png\"", L"my scan.png", nullptr},
      {L"\"dir with space/a b.tif\" next", L"dir with space/a b.tif", L"next"},
      {L"\"a b\"c d", L"a bc", L"d"},
      {L"\"unclosed name", L"unclosed name", nullptr},
      {L"\"\"", L"", nullptr},
      {L"plain \"not quoted\"", L"plain", L"\"not quoted\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(jovhost::WideToUtf8(c.line));
    TranscriptCapture transcript;
    jovhost::ScopedAnswers answers({c.line, L"^C"});
    ZCHAR text[64];
    ASSERT_EQ(zcedGetString(0, L"\nName: ", text, 64), RTNORM);
    EXPECT_STREQ(text, c.word);
    if (c.rest != nullptr) {
      ZCHAR rest[64];
      ASSERT_EQ(zcedGetString(1, L"\nLine: ", rest, 64), RTNORM);
      EXPECT_STREQ(rest, c.rest);
    }
  }
}

TEST(HostInput, TransBetweenWorldAndARotatedUserSystem) {
  std::string error;
  ASSERT_TRUE(jovhost::SetSysVarFromText(L"UCSORG", L"10,0,0", error));
  ASSERT_TRUE(jovhost::SetSysVarFromText(L"UCSXDIR", L"0,1,0", error));
  ASSERT_TRUE(jovhost::SetSysVarFromText(L"UCSYDIR", L"-1,0,0", error));
  resbuf world{nullptr, RTSHORT, {}};
  world.resval.rint = 0;
  resbuf user{nullptr, RTSHORT, {}};
  user.resval.rint = 1;
  zds_point in = {1, 0, 0}, out, back;
  ASSERT_EQ(zcedTrans(in, &user, &world, 0, out), RTNORM);
  EXPECT_NEAR(out[0], 10, 1e-12);
  EXPECT_NEAR(out[1], 1, 1e-12);
  ASSERT_EQ(zcedTrans(out, &world, &user, 0, back), RTNORM);
  EXPECT_NEAR(back[0], 1, 1e-12);
  EXPECT_NEAR(back[1], 0, 1e-12);
  ASSERT_EQ(zcedTrans(in, &user, &world, 1, out), RTNORM);  // a displacement ignores the origin
  EXPECT_NEAR(out[0], 0, 1e-12);
  EXPECT_NEAR(out[1], 1, 1e-12);
  resbuf bad{nullptr, RTSHORT, {}};
  bad.resval.rint = 7;
  EXPECT_EQ(zcedTrans(in, &bad, &world, 0, out), RTERROR);
  jovhost::ResetSysVars();
}

}  // namespace

}  // namespace host_input_test
