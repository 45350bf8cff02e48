#include "platform/host/database/selection_set.h"

#include <cwctype>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/upper_case.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/symbol_tables.h"

namespace {

// Selection-set names carry this tag in place of a database, so they never pass for entities.
const std::int64_t kSetTag = 0x5353;

// A set's entities in their order, and how often each is in it, so that asking whether an
// entity is in a set of many thousands takes constant time.
struct SelectionSet {
  explicit SelectionSet(ZcDbObjectIdArray list = {}) : ids(std::move(list)) {
    for (const ZcDbObjectId& id : ids) ++counts[id.stub()];
  }
  bool has(ZcDbObjectId id) const { return counts.contains(id.stub()); }
  void add(ZcDbObjectId id) {
    ids.append(id);
    ++counts[id.stub()];
  }
  bool remove(ZcDbObjectId id) {
    if (!ids.remove(id)) return false;
    if (--counts[id.stub()] == 0) counts.erase(id.stub());
    return true;
  }
  ZcDbObjectIdArray ids;
  std::unordered_map<const ZcDbStub*, std::size_t> counts;
};

struct SetTable {
  std::map<std::int64_t, SelectionSet> sets;
  std::int64_t next = 1;
  std::int64_t pickFirst = 0;
  InteractiveSelection interactive = nullptr;
};

SetTable& Sets() {
  static SetTable table;
  return table;
}

SelectionSet* SetOf(const zds_name name) {
  if (!name || name[1] != kSetTag) return nullptr;
  auto it = Sets().sets.find(name[0]);
  return it == Sets().sets.end() ? nullptr : &it->second;
}

void NameSet(zds_name name, std::int64_t number) {
  name[0] = number;
  name[1] = number ? kSetTag : 0;
}

std::int64_t NewSet(ZcDbObjectIdArray ids) {
  std::int64_t number = Sets().next++;
  Sets().sets.insert_or_assign(number, SelectionSet(std::move(ids)));
  return number;
}

using jovhost::Upper;

// One wildcard alternative against the text: * any run, ? any character, # a digit, @ a
// letter, . a character that is neither, ` takes the next character literally.
bool MatchOne(const std::wstring& pattern, const std::wstring& text) {
  std::size_t p = 0, t = 0, starP = std::wstring::npos, starT = 0;
  auto matches = [&](std::size_t pi, wchar_t c, std::size_t& width) {
    width = 1;
    wchar_t q = pattern[pi];
    if (q == L'`' && pi + 1 < pattern.size()) {
      width = 2;
      return Upper(pattern[pi + 1]) == Upper(c);
    }
    if (q == L'?') return true;
    if (q == L'#') return std::iswdigit(wint_t(c)) != 0;
    if (q == L'@') return std::iswalpha(wint_t(c)) != 0;
    if (q == L'.') return !std::iswalnum(wint_t(c));
    return Upper(q) == Upper(c);
  };
  while (t < text.size()) {
    std::size_t width = 1;
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = ++p;
      starT = t;
    } else if (p < pattern.size() && matches(p, text[t], width)) {
      p += width;
      ++t;
    } else if (starP != std::wstring::npos) {
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

bool WildMatch(const std::wstring& pattern, const std::wstring& text) {
  bool negate = !pattern.empty() && pattern[0] == L'~';
  std::wstring alternatives = negate ? pattern.substr(1) : pattern;
  std::size_t start = 0;
  bool any = false;
  while (true) {
    std::size_t comma = start;
    while (comma < alternatives.size() && alternatives[comma] != L',') {
      if (alternatives[comma] == L'`') ++comma;
      ++comma;
    }
    if (MatchOne(alternatives.substr(start, comma - start), text)) any = true;
    if (comma >= alternatives.size()) break;
    start = comma + 1;
  }
  return negate ? !any : any;
}

bool CompareNumbers(double value, double wanted, const std::wstring& op) {
  if (op == L"=" ) return value == wanted;
  if (op == L"!=" || op == L"/=" || op == L"<>") return value != wanted;
  if (op == L"<") return value < wanted;
  if (op == L"<=") return value <= wanted;
  if (op == L">") return value > wanted;
  if (op == L">=") return value >= wanted;
  return op == L"*";
}

double NumberOf(const DxfGroup& g) {
  return g.kind() == ResbufValueKind::kReal ? g.real : double(g.integer);
}

bool Compare(const DxfGroup& value, const DxfGroup& wanted, const std::wstring& op) {
  switch (wanted.kind()) {
    case ResbufValueKind::kString:
      if (op == L"*") return true;
      if (op == L"!=" || op == L"/=" || op == L"<>") return !WildMatch(wanted.text, value.text);
      return WildMatch(wanted.text, value.text);
    case ResbufValueKind::kPoint: {
      // "op" for every coordinate, or "op,op,op" one per coordinate.
      std::vector<std::wstring> ops;
      std::size_t start = 0;
      for (std::size_t i = 0; i <= op.size(); ++i)
        if (i == op.size() || op[i] == L',') {
          ops.push_back(op.substr(start, i - start));
          start = i + 1;
        }
      for (int k = 0; k < 3; ++k)
        if (!CompareNumbers(value.point[k], wanted.point[k], ops.size() == 3 ? ops[std::size_t(k)] : ops[0]))
          return false;
      return true;
    }
    case ResbufValueKind::kName:
      return op == L"*" || ((op == L"=") == (value.id == wanted.id));
    case ResbufValueKind::kBinary: return value.bytes == wanted.bytes;
    default: return CompareNumbers(NumberOf(value), NumberOf(wanted), op);
  }
}

// The groups an entity list leaves out when they hold their defaults.
DxfGroup DefaultOf(int code) {
  switch (code) {
    case 62: return DxfInt(62, 256);
    case 6: return DxfText(6, L"BYLAYER");
    case 60: return DxfInt(60, 0);
    case 48: return DxfReal(48, 1.0);
    default: return DxfGroup();
  }
}

class FilterEvaluator {
 public:
  FilterEvaluator(const DxfGroupList& filter, const DxfGroupList& entity)
      : filter_(filter), entity_(entity) {}

  bool all() {
    bool result = true;
    while (ok_ && index_ < filter_.size()) result = item() && result;
    return ok_ && result;
  }

 private:
  bool test(const DxfGroup& wanted, const std::wstring& op) {
    if (wanted.code < 0) return true;  // application and other special filters: not narrowing
    bool present = false;
    for (const DxfGroup& g : entity_) {
      if (g.code != wanted.code) continue;
      present = true;
      if (Compare(g, wanted, op)) return true;
    }
    if (present) return false;
    DxfGroup fallback = DefaultOf(wanted.code);
    return fallback.code == wanted.code && Compare(fallback, wanted, op);
  }

  bool item() {
    const DxfGroup& g = filter_[index_++];
    if (g.code != -4) return test(g, L"=");
    std::wstring op = Upper(g.text);
    if (op == L"<AND" || op == L"<OR" || op == L"<XOR" || op == L"<NOT") {
      std::wstring closing = op.substr(1) + L">";
      std::vector<bool> results;
      while (ok_ && index_ < filter_.size() &&
             !(filter_[index_].code == -4 && Upper(filter_[index_].text) == closing))
        results.push_back(item());
      if (!ok_ || index_ >= filter_.size()) return ok_ = false;
      ++index_;
      std::size_t count = 0;
      for (bool r : results) count += r ? 1 : 0;
      if (op == L"<AND") return !results.empty() && count == results.size();
      if (op == L"<OR") return count > 0;
      if (op == L"<XOR") {
        if (results.size() != 2) return ok_ = false;
        return count == 1;
      }
      if (results.size() != 1) return ok_ = false;
      return count == 0;
    }
    if (index_ >= filter_.size()) return ok_ = false;
    return test(filter_[index_++], op);
  }

  const DxfGroupList& filter_;
  const DxfGroupList& entity_;
  std::size_t index_ = 0;
  bool ok_ = true;
};

// The entities of the working drawing (model space, then paper space) that pass the filter.
ZcDbObjectIdArray Filtered(const ZcDbObjectIdArray& ids, const resbuf* filter) {
  ZcDbObjectIdArray chosen;
  for (const ZcDbObjectId& id : ids) {
    if (id.isErased()) continue;
    zds_name name;
    zcdbGetZdsName(name, id);
    resbuf* list = zcdbEntGet(name);
    if (list && EntityMatchesFilter(list, filter)) chosen.append(id);
    zcutRelRb(list);
  }
  return chosen;
}

}  // namespace

bool EntityMatchesFilter(const resbuf* entityList, const resbuf* filter) {
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  DxfGroupList entity, wanted;
  if (!ResbufsToDxfGroups(entityList, db, entity, nullptr) ||
      !ResbufsToDxfGroups(filter, db, wanted, nullptr))
    return false;
  return FilterEvaluator(wanted, entity).all();
}

void SetInteractiveSelection(InteractiveSelection selection) { Sets().interactive = selection; }

int zcedSSGet(const ZCHAR* mode, const void* point1, const void* point2, const resbuf* filter,
              zds_name set) {
  NameSet(set, 0);
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  if (!db) return RTERROR;
  std::wstring m = mode ? Upper(mode) : std::wstring();
  if (!m.empty() && m[0] == L'_') m.erase(0, 1);
  ZcDbObjectIdArray candidates;
  if (m == L"X") {
    // Attributes and sequence ends come with their block reference, never on their own.
    for (const ZcDbObjectId& id : MainEntityIds(db))
      if (!IsSubentityKind(id.stub()->object->dxfName())) candidates.append(id);
  } else if (m == L"I") {
    auto it = Sets().sets.find(Sets().pickFirst);
    if (it == Sets().sets.end()) return RTERROR;
    candidates = it->second.ids;
  } else {
    if (!Sets().interactive) return RTERROR;
    int status = Sets().interactive(mode, point1, point2, candidates);
    if (status != RTNORM) return status;
  }
  ZcDbObjectIdArray chosen = Filtered(candidates, filter);
  if (chosen.empty()) return RTERROR;
  NameSet(set, NewSet(std::move(chosen)));
  return RTNORM;
}

int zcedSSSetFirst(const zds_name set, const zds_name) {
  if (!set || (set[0] == 0 && set[1] == 0)) {
    Sets().pickFirst = 0;
    return RTNORM;
  }
  const SelectionSet* chosen = SetOf(set);
  if (!chosen) return RTERROR;
  Sets().pickFirst = NewSet(chosen->ids);
  return RTNORM;
}

int zcedSSLength(const zds_name set, std::int32_t* length) {
  const SelectionSet* chosen = SetOf(set);
  if (!chosen || !length) return RTERROR;
  *length = std::int32_t(chosen->ids.size());
  return RTNORM;
}

int zcedSSName(const zds_name set, std::int32_t index, zds_name entity) {
  const SelectionSet* chosen = SetOf(set);
  if (!chosen || index < 0 || index >= chosen->ids.length()) return RTERROR;
  zcdbGetZdsName(entity, chosen->ids.at(index));
  return RTNORM;
}

int zcedSSAdd(const zds_name entity, const zds_name set, zds_name result) {
  ZcDbObjectId id;
  bool hasEntity = entity && (entity[0] != 0 || entity[1] != 0);
  if (hasEntity && zcdbGetObjectId(id, entity) != Zcad::eOk) return RTERROR;
  if (!set || (set[0] == 0 && set[1] == 0)) {
    ZcDbObjectIdArray ids;
    if (hasEntity) ids.append(id);
    NameSet(result, NewSet(std::move(ids)));
    return RTNORM;
  }
  SelectionSet* chosen = SetOf(set);
  if (!chosen) return RTERROR;
  if (hasEntity && !chosen->has(id)) chosen->add(id);
  NameSet(result, set[0]);
  return RTNORM;
}

int zcedSSDel(const zds_name entity, const zds_name set) {
  SelectionSet* chosen = SetOf(set);
  ZcDbObjectId id;
  if (!chosen || zcdbGetObjectId(id, entity) != Zcad::eOk) return RTERROR;
  return chosen->remove(id) ? RTNORM : RTERROR;
}

int zcedSSMemb(const zds_name entity, const zds_name set) {
  const SelectionSet* chosen = SetOf(set);
  ZcDbObjectId id;
  if (!chosen || zcdbGetObjectId(id, entity) != Zcad::eOk) return RTERROR;
  return chosen->has(id) ? RTNORM : RTERROR;
}

int zcedSSFree(const zds_name set) {
  if (!set || set[1] != kSetTag) return RTERROR;
  return Sets().sets.erase(set[0]) ? RTNORM : RTERROR;
}
