// "@dump entities": every live entity of the working drawing, one line each, with the groups that
// place it (end points, centre and radius, elevation, corners) and a text's string, so scripts can show what the
// editing commands changed.
#include <charconv>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

namespace {

// "%.6g" of the C locale: the listing reads the same whatever locale a module switched to.
std::wstring Number(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::wstring(text, written.ptr);
}

std::wstring Describe(const resbuf* list) {
  std::wstring line;
  for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
    if (rb->restype == RTDXF0) {
      line = (rb->resval.rstring != nullptr ? rb->resval.rstring : L"") + line;
    } else if (rb->restype == 5) {
      line += std::wstring(L" #") + (rb->resval.rstring != nullptr ? rb->resval.rstring : L"");
    } else if (rb->restype >= 10 && rb->restype <= 13) {
      line += L" " + std::to_wstring(rb->restype) + L"=" + Number(rb->resval.rpoint[0]) + L"," +
              Number(rb->resval.rpoint[1]) + L"," + Number(rb->resval.rpoint[2]);
    } else if (rb->restype == 1) {
      // The string a text shows, quoted so that blanks at its ends stay visible.
      line += std::wstring(L" 1=\"") + (rb->resval.rstring != nullptr ? rb->resval.rstring : L"") + L"\"";
    } else if (rb->restype == 38 || rb->restype == 40) {
      line += L" " + std::to_wstring(rb->restype) + L"=" + Number(rb->resval.rreal);
    }
  }
  return line;
}

bool DumpEntities(const std::vector<std::wstring>& words, std::string& error) {
  if (!jovhost::CheckArgumentCount(words, 0, 0, "@dump entities", error)) return false;
  ZcDbDatabase* database = zcdbHostApplicationServices()->workingDatabase();
  if (database == nullptr) return true;
  for (const ZcDbObjectId& id : MainEntityIds(database)) {
    zds_name name = {0, 0};
    if (zcdbGetZdsName(name, id) != Zcad::eOk) continue;
    resbuf* list = zcdbEntGet(name);
    jovhost::TranscriptNote(L"\n= " + Describe(list));
    zcutRelRb(list);
  }
  return true;
}

[[maybe_unused]] const bool registered = (jovhost::RegisterDumpTopic("entities", DumpEntities), true);

}  // namespace
