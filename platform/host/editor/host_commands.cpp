#include "platform/host/editor/host_commands.h"

#include <charconv>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/host/database/selection_set.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/host_command_journal.h"
#include "platform/host/editor/script_session.h"

namespace {
// "%.17g" of the C locale: typed numbers keep their decimal point whatever locale a module switched to.
std::wstring Number(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return std::wstring(text, written.ptr);
}

std::wstring Handle(const zds_name entity) {
  wchar_t handle[32];
  std::swprintf(handle, 32, L"#%llX", static_cast<unsigned long long>(entity[0]));
  return handle;
}

// The arguments as the lines a user would type; false for a buffer type no command takes.
bool AsTypedLines(const resbuf* list, std::vector<std::wstring>& lines) {
  for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
    switch (rb->restype) {
      case RTSTR:
        lines.push_back(rb->resval.rstring != nullptr ? rb->resval.rstring : L"");
        break;
      case RTPOINT:
        lines.push_back(Number(rb->resval.rpoint[0]) + L"," + Number(rb->resval.rpoint[1]));
        break;
      case RT3DPOINT:
        lines.push_back(Number(rb->resval.rpoint[0]) + L"," + Number(rb->resval.rpoint[1]) + L"," +
                        Number(rb->resval.rpoint[2]));
        break;
      case RTREAL:
      case RTANG:
      case RTORINT:
        lines.push_back(Number(rb->resval.rreal));
        break;
      case RTSHORT:
        lines.push_back(std::to_wstring(rb->resval.rint));
        break;
      case RTLONG:
        lines.push_back(std::to_wstring(rb->resval.rlong));
        break;
      case RTNONE:
        lines.push_back(L"");
        break;
      case RTENAME:
        // An entity answers an object prompt by its handle, as a picked one would.
        lines.push_back(Handle(rb->resval.rlname));
        break;
      case RTPICKS: {
        // A selection set answers "Select objects" with its members, one handle a line.
        std::int32_t length = 0;
        if (zcedSSLength(rb->resval.rlname, &length) != RTNORM) return false;
        for (std::int32_t i = 0; i < length; ++i) {
          zds_name member = {0, 0};
          if (zcedSSName(rb->resval.rlname, i, member) == RTNORM) lines.push_back(Handle(member));
        }
        break;
      }
      case RTLB: {
        // A pick (entity, point) is typed as its point: the command picks there, as a user would.
        const resbuf* entity = rb->rbnext;
        const resbuf* point = entity != nullptr ? entity->rbnext : nullptr;
        if (point == nullptr || point->rbnext == nullptr || point->rbnext->restype != RTLE ||
            (point->restype != RTPOINT && point->restype != RT3DPOINT))
          return false;
        lines.push_back(Number(point->resval.rpoint[0]) + L"," + Number(point->resval.rpoint[1]));
        rb = point->rbnext;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}
}  // namespace

int zcedCommandS(const resbuf* arguments) {
  if (arguments == nullptr || arguments->restype != RTSTR || arguments->resval.rstring == nullptr)
    return RTERROR;
  std::vector<std::wstring> lines;
  if (!AsTypedLines(arguments->rbnext, lines)) return RTERROR;
  std::wstring name = arguments->resval.rstring;
  std::wstring shown = name;
  for (const std::wstring& line : lines)
    shown += L" " + (line.empty() ? std::wstring(L"<Enter>") : line);
  jovhost::TranscriptNote(L"\n[host command: " + shown + L"]");
  jovhost::JournalHostCommand(name, lines);
  jovhost::ScopedAnswers answers(std::move(lines));
  return jovhost::RunCommand(name, false);
}

int zcedCmdS(const resbuf* arguments) { return zcedCommandS(arguments); }
