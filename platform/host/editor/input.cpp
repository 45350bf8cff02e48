#include "platform/host/editor/input.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <numbers>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/input_point.h"
#include "platform/numbers/classic_numbers.h"

namespace {

struct Keyword {
  std::wstring local;
  std::wstring global;
};

struct InputRules {
  int flags = 0;
  std::vector<Keyword> keywords;
};

InputRules pendingRules;
std::wstring lastKeywordInput;

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::vector<std::wstring> Words(const ZCHAR* text) {
  std::vector<std::wstring> words;
  std::wstring word;
  for (const ZCHAR* p = text; p != nullptr && *p != 0; ++p) {
    if (std::iswspace(*p) || *p == L',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// "Local1 Local2 _Global1 Global2": the locals, then an underscore, then as many globals.
std::vector<Keyword> ParseKeywords(const ZCHAR* list) {
  std::vector<std::wstring> words = Words(list);
  std::vector<Keyword> keywords;
  std::size_t split = words.size();
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i][0] == L'_') {
      split = i;
      break;
    }
  for (std::size_t i = 0; i < split; ++i) keywords.push_back(Keyword{words[i], L""});
  for (std::size_t i = split; i < words.size(); ++i) {
    std::wstring global = i == split ? words[i].substr(1) : words[i];
    std::size_t index = i - split;
    if (index < keywords.size())
      keywords[index].global = global;
    else
      keywords.push_back(Keyword{global, global});
  }
  return keywords;
}

// The capitals of a keyword are its shortest form; a keyword without capitals is typed whole.
bool Abbreviates(const std::wstring& typed, const std::wstring& keyword) {
  if (typed.empty() || keyword.empty()) return false;
  std::wstring capitals;
  std::size_t leading = 0;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (std::iswupper(keyword[i])) {
      capitals += keyword[i];
      if (leading == i) leading = i + 1;
    }
  }
  std::wstring lowTyped = Lower(typed);
  std::wstring lowKeyword = Lower(keyword);
  if (lowTyped == lowKeyword) return true;
  if (!capitals.empty() && lowTyped == Lower(capitals)) return true;
  if (leading == 0) return false;
  return lowTyped.size() >= leading && lowTyped.size() <= lowKeyword.size() &&
         lowKeyword.compare(0, lowTyped.size(), lowTyped) == 0;
}

// The keyword typed, as the caller listed it (its global name when it has one); empty if none.
std::wstring MatchKeyword(const InputRules& rules, const std::wstring& typed) {
  bool global = !typed.empty() && typed[0] == L'_';
  std::wstring text = global ? typed.substr(1) : typed;
  for (const Keyword& keyword : rules.keywords) {
    const std::wstring& candidate =
        global && !keyword.global.empty() ? keyword.global : keyword.local;
    if (Abbreviates(text, candidate))
      return keyword.global.empty() ? keyword.local : keyword.global;
  }
  return {};
}

bool SplitNumbers(const std::wstring& text, wchar_t separator, std::vector<double>& values) {
  values.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t next = text.find(separator, start);
    double value = 0;
    if (!ReadNumber(text.substr(start, next - start), value)) return false;
    values.push_back(value);
    if (next == std::wstring::npos) return true;
    start = next + 1;
  }
}

// "x,y[,z]", "@dx,dy[,dz]" from the last point, "@distance<degrees".
bool ParsePoint(const std::wstring& text, zds_point point) {
  double origin[3] = {0, 0, 0};
  std::wstring body = text;
  if (!body.empty() && body[0] == L'@') {
    jovhost::SysVarPoint(L"LASTPOINT", origin);
    body.erase(0, 1);
    if (body.empty()) {
      for (int i = 0; i < 3; ++i) point[i] = origin[i];
      return true;
    }
    std::vector<double> polar;
    if (body.find(L'<') != std::wstring::npos) {
      if (!SplitNumbers(body, L'<', polar) || polar.size() != 2) return false;
      double angle = polar[1] * std::numbers::pi / 180.0;
      point[0] = origin[0] + polar[0] * std::cos(angle);
      point[1] = origin[1] + polar[0] * std::sin(angle);
      point[2] = origin[2];
      return true;
    }
  }
  std::vector<double> values;
  if (!SplitNumbers(body, L',', values) || values.size() < 2 || values.size() > 3) return false;
  for (int i = 0; i < 3; ++i)
    point[i] = origin[i] + (i < static_cast<int>(values.size()) ? values[i] : 0.0);
  return true;
}

// A picked point goes through the registered point filter of the current document; the point
// before it is the last point. A glyph the filter asks for shows as its tooltip on the command
// line. Text typed into the command line is keyboard input, which no filter sees.
void FilterPoint(zds_point point) {
  if (jovhost::AnswerWasTyped()) return;
  ZcApDocument* document = zcDocManagerPtr()->curDocument();
  if (document == nullptr) return;
  ZcEdInputPointFilter* filter = document->inputPointManager()->currentPointFilter();
  if (filter == nullptr) return;
  zds_point last = {0, 0, 0};
  jovhost::SysVarPoint(L"LASTPOINT", last);
  ZcEdInputPointFilterResult result;
  if (filter->processInputPoint(ZcEdInputPoint(point, last, true), result) != Zcad::eOk) return;
  if (result.displayOsnapGlyph()) jovhost::TranscriptNote(L"\n[snap: " + result.tooltip() + L"]");
  if (result.changed())
    for (int i = 0; i < 3; ++i) point[i] = result.newPoint()[i];
}

// Input-context reactors of the current document hear of every point input.
template <typename Call>
void TellInputContext(Call call) {
  ZcApDocument* document = zcDocManagerPtr()->curDocument();
  if (document == nullptr) return;
  std::vector<ZcEdInputContextReactor*> reactors =
      document->inputPointManager()->inputContextReactors();
  for (ZcEdInputContextReactor* reactor : reactors) call(reactor);
}

enum class Want { kPoint, kCorner, kPick, kDistance, kAngle, kReal, kInteger, kKeyword };

// What the host says when a typed answer is not what the prompt wants, in the order of Want.
constexpr const wchar_t* kRefusals[] = {
    L"Invalid point.",
    L"Invalid point.",
    L"Requires a point or an entity handle #HEX.",
    L"Requires a distance or a second point.",
    L"Requires an angle or a second point.",
    L"Requires a number.",
    L"Requires an integer.",
    L"Invalid option keyword.",
};

struct Reply {
  int status = RTNORM;
  double number = 0;
  zds_point point = {0, 0, 0};
  std::wstring text;
};

void Refuse(const wchar_t* why) { jovhost::TranscriptNote(std::wstring(L"\n") + why); }

// One answer from the script for a prompt; RTCAN after Escape or the end of the input. Where
// text is asked, a leading apostrophe is text too, never a transparent command.
int ReadLine(const ZCHAR* prompt, std::wstring& text, bool transparentCommands = true) {
  for (;;) {
    if (prompt != nullptr) jovhost::TranscriptWrite(prompt);
    unsigned long written = jovhost::TranscriptWriteCount();
    jovhost::Answer answer = jovhost::NextAnswer();
    // Directives on the way printed lines of their own: show the prompt again for the answer.
    if (prompt != nullptr && jovhost::TranscriptWriteCount() != written)
      jovhost::TranscriptWrite(prompt);
    if (answer.kind != jovhost::Answer::kText) {
      jovhost::TranscriptEcho(L"*Cancel*");
      jovhost::NoteInputCancelled();
      if (answer.kind == jovhost::Answer::kEnd)
        jovhost::UnansweredQuestion(prompt != nullptr ? prompt : L"");
      return RTCAN;
    }
    jovhost::TranscriptEcho(answer.text);
    if (transparentCommands && jovhost::TryTransparentCommand(answer.text)) continue;
    text = answer.text;
    return RTNORM;
  }
}

bool CheckSign(const InputRules& rules, double value) {
  if ((rules.flags & RSG_NOZERO) && value == 0) {
    Refuse(L"Value must not be zero.");
    return false;
  }
  if ((rules.flags & RSG_NONEG) && value < 0) {
    Refuse(L"Value must be positive.");
    return false;
  }
  return true;
}

double PlanarDistance(const InputRules& rules, const zds_point a, const zds_point b) {
  double dx = b[0] - a[0], dy = b[1] - a[1], dz = (rules.flags & RSG_2D) ? 0 : b[2] - a[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A blank ends a keyword or a point as Enter does, so that one line can answer several prompts
// ("W 1,1 2,2": the window keyword, then its two corners); the rest answers the next prompt.
// Text that is whole as it stands (a keyword or a point with blanks) is left alone.
void SplitAtBlank(const InputRules& rules, Want want, std::wstring& text) {
  const std::size_t blank = text.find(L' ');
  if (blank == std::wstring::npos) return;
  const std::wstring first = text.substr(0, blank);
  zds_point point;
  const bool pointWanted = want == Want::kPoint || want == Want::kCorner || want == Want::kPick;
  const bool firstAnswers = !MatchKeyword(rules, first).empty() && MatchKeyword(rules, text).empty();
  const bool firstPoint = pointWanted && ParsePoint(first, point) && !ParsePoint(text, point);
  if (!firstAnswers && !firstPoint) return;
  const std::size_t rest = text.find_first_not_of(L' ', blank);
  if (rest != std::wstring::npos) jovhost::UnreadAnswer(text.substr(rest));
  text = first;
}

Reply Ask(Want want, const double* base, const ZCHAR* prompt) {
  InputRules rules = pendingRules;
  pendingRules = InputRules{};
  Reply reply;
  for (;;) {
    std::wstring text;
    if (ReadLine(prompt, text) == RTCAN) {
      reply.status = RTCAN;
      return reply;
    }
    if (text.empty()) {
      if (rules.flags & RSG_NONULL) {
        Refuse(L"A value is required.");
        continue;
      }
      reply.status = RTNONE;
      return reply;
    }
    SplitAtBlank(rules, want, text);
    switch (want) {
      case Want::kPick:
        if (text.size() > 1 && text[0] == L'#') {
          reply.text = text;
          return reply;
        }
        [[fallthrough]];
      case Want::kPoint:
      case Want::kCorner:
        if (ParsePoint(text, reply.point)) {
          FilterPoint(reply.point);
          jovhost::SetSysVarPoint(L"LASTPOINT", reply.point);
          return reply;
        }
        break;
      case Want::kDistance:
      case Want::kAngle: {
        if (ReadNumber(text, reply.number)) {
          if (want == Want::kAngle) {
            reply.number = std::fmod(reply.number, 360.0) * std::numbers::pi / 180.0;
            if (reply.number < 0) reply.number += 2 * std::numbers::pi;
            return reply;
          }
          if (!CheckSign(rules, reply.number)) continue;
          return reply;
        }
        zds_point first;
        if (!ParsePoint(text, first)) break;
        zds_point from = {0, 0, 0};
        zds_point to = {first[0], first[1], first[2]};
        if (base != nullptr) {
          for (int i = 0; i < 3; ++i) from[i] = base[i];
        } else {
          for (int i = 0; i < 3; ++i) from[i] = first[i];
          std::wstring second;
          if (ReadLine(L"\nSecond point: ", second) == RTCAN) {
            reply.status = RTCAN;
            return reply;
          }
          if (!ParsePoint(second, to)) {
            Refuse(L"Invalid point.");
            continue;
          }
        }
        reply.number = want == Want::kAngle ? zcutAngle(from, to) : PlanarDistance(rules, from, to);
        if (want == Want::kDistance && !CheckSign(rules, reply.number)) continue;
        return reply;
      }
      case Want::kReal:
        if (ReadNumber(text, reply.number)) {
          if (!CheckSign(rules, reply.number)) continue;
          return reply;
        }
        break;
      case Want::kInteger: {
        double value = 0;
        if (ReadNumber(text, value) && value == std::floor(value)) {
          if (value < -32768 || value > 32767) {
            Refuse(L"Requires an integer between -32768 and 32767.");
            continue;
          }
          if (!CheckSign(rules, value)) continue;
          reply.number = value;
          return reply;
        }
        break;
      }
      case Want::kKeyword:
        break;
    }
    std::wstring keyword = MatchKeyword(rules, text);
    if (!keyword.empty() || (rules.flags & RSG_OTHER)) {
      lastKeywordInput = keyword.empty() ? text : keyword;
      reply.text = lastKeywordInput;
      reply.status = RTKWORD;
      return reply;
    }
    Refuse(kRefusals[static_cast<int>(want)]);
  }
}

int CopyOut(const std::wstring& text, ZCHAR* result, std::size_t bufferLength) {
  if (result == nullptr || bufferLength == 0) return RTERROR;
  if (text.size() + 1 > bufferLength) {
    std::wmemcpy(result, text.c_str(), bufferLength - 1);
    result[bufferLength - 1] = 0;
    return RTINPUTTRUNCATED;
  }
  std::wmemcpy(result, text.c_str(), text.size() + 1);
  return RTNORM;
}

}  // namespace

int zcedInitGet(int flags, const ZCHAR* keywordList) {
  pendingRules.flags = flags;
  pendingRules.keywords = ParseKeywords(keywordList);
  return RTNORM;
}

namespace {
int AskPoint(bool corner, const zds_point base, const ZCHAR* prompt, zds_point result) {
  static const zds_point kNoBase = {0, 0, 0};
  TellInputContext([&](ZcEdInputContextReactor* r) {
    r->beginGetPoint(base != nullptr ? base : kNoBase, prompt);
  });
  Reply reply = Ask(corner ? Want::kCorner : Want::kPoint, base, prompt);
  if (reply.status == RTNORM && result != nullptr)
    for (int i = 0; i < 3; ++i) result[i] = reply.point[i];
  TellInputContext([&](ZcEdInputContextReactor* r) { r->endGetPoint(reply.status, reply.point); });
  return reply.status;
}
}  // namespace

int zcedGetPoint(const zds_point base, const ZCHAR* prompt, zds_point result) {
  return AskPoint(false, base, prompt, result);
}

int zcedGetCorner(const zds_point base, const ZCHAR* prompt, zds_point result) {
  return AskPoint(true, base, prompt, result);
}

namespace {
int AskNumber(Want want, const zds_point base, const ZCHAR* prompt, double* result) {
  Reply reply = Ask(want, base, prompt);
  if (reply.status == RTNORM && result != nullptr) *result = reply.number;
  return reply.status;
}
}  // namespace

int zcedGetDist(const zds_point base, const ZCHAR* prompt, double* result) {
  return AskNumber(Want::kDistance, base, prompt, result);
}

int zcedGetAngle(const zds_point base, const ZCHAR* prompt, double* result) {
  return AskNumber(Want::kAngle, base, prompt, result);
}

int zcedGetReal(const ZCHAR* prompt, double* result) {
  return AskNumber(Want::kReal, nullptr, prompt, result);
}

int zcedGetInt(const ZCHAR* prompt, int* result) {
  Reply reply = Ask(Want::kInteger, nullptr, prompt);
  if (reply.status == RTNORM && result != nullptr) *result = static_cast<int>(reply.number);
  return reply.status;
}

int zcedGetString(int cronly, const ZCHAR* prompt, ZCHAR* result, std::size_t bufferLength) {
  pendingRules = InputRules{};
  std::wstring text;
  if (ReadLine(prompt, text, false) == RTCAN) return RTCAN;
  if (!cronly) {
    // A blank ends the word, except inside double quotes: "my scan.tif" is one word (a file name
    // as script files write it), taken without its quotes.
    const bool quoted = !text.empty() && text[0] == L'"';
    const std::size_t close = quoted ? text.find(L'"', 1) : std::wstring::npos;
    std::size_t blank = text.find(L' ', quoted && close != std::wstring::npos ? close : 0);
    if (quoted && close == std::wstring::npos) blank = std::wstring::npos;
    if (blank != std::wstring::npos) {
      jovhost::UnreadAnswer(text.substr(blank + 1));
      text.erase(blank);
    }
    if (quoted) {
      text.erase(0, 1);
      if (close != std::wstring::npos) text.erase(close - 1, 1);
    }
  }
  return CopyOut(text, result, bufferLength);
}

int zcedGetKword(const ZCHAR* prompt, ZCHAR* result, std::size_t bufferLength) {
  Reply reply = Ask(Want::kKeyword, nullptr, prompt);
  if (reply.status == RTKWORD) return CopyOut(reply.text, result, bufferLength);
  if (reply.status == RTNONE && result != nullptr && bufferLength > 0) result[0] = 0;
  return reply.status;
}

int zcedGetInput(ZCHAR* result, std::size_t bufferLength) {
  return CopyOut(lastKeywordInput, result, bufferLength);
}

double zcutAngle(const zds_point from, const zds_point to) {
  double angle = std::atan2(to[1] - from[1], to[0] - from[0]);
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle >= 2 * std::numbers::pi ? 0.0 : angle;
}

double zcutDistance(const zds_point from, const zds_point to) {
  double dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void zcutPolar(const zds_point from, double angle, double distance, zds_point result) {
  result[0] = from[0] + distance * std::cos(angle);
  result[1] = from[1] + distance * std::sin(angle);
  result[2] = from[2];
}

namespace jovhost {

int AskPick(const ZCHAR* prompt, std::wstring& handle, zds_point point) {
  Reply reply = Ask(Want::kPick, nullptr, prompt);
  handle.clear();
  if (reply.status == RTNORM) {
    if (!reply.text.empty()) handle = reply.text;
    for (int i = 0; i < 3; ++i) point[i] = reply.point[i];
  }
  return reply.status;
}

bool ParseScriptPoint(const std::wstring& text, zds_point point) { return ParsePoint(text, point); }

}  // namespace jovhost
