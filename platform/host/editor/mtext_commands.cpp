#include "platform/host/editor/mtext_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/entity_picking.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"

namespace {

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The editor: the MTEXT's new contents are what the script queued with "@mtedit TEXT"; "^C", or
// nothing queued, closes the editor without a change (declined, RTCAN).
int MTextEditCommand() {
  zds_name entity = {0, 0};
  zds_point point = {0, 0, 0};
  const int picked = zcedEntSel(L"\nSelect an MTEXT to edit: ", entity, point);
  if (picked == RTCAN) return RTCAN;
  ZcDbObjectId id;
  ZcDbMText* mtext = nullptr;
  if (picked != RTNORM || zcdbGetObjectId(id, entity) != Zcad::eOk ||
      zcdbOpenObject(mtext, id, ZcDb::kForRead) != Zcad::eOk) {
    jovhost::TranscriptNote(L"\n[mtext editor: not an MTEXT]");
    return RTERROR;
  }
  const std::wstring before = mtext->contents();
  mtext->close();
  std::optional<std::wstring> answer = jovhost::TakeAnswer("mtedit");
  if (!answer || *answer == L"^C") {
    jovhost::TranscriptNote(answer ? L"\n[mtext editor: " + Quoted(before) + L" declined]"
                                   : L"\n[mtext editor: " + Quoted(before) + L" declined: no @mtedit answer queued]");
    return RTCAN;
  }
  if (zcdbOpenObject(mtext, id, ZcDb::kForWrite) != Zcad::eOk) return RTERROR;
  const Zcad::ErrorStatus status = mtext->setContents(answer->c_str());
  mtext->close();
  if (status != Zcad::eOk) return RTERROR;
  jovhost::TranscriptNote(L"\n[mtext editor: " + Quoted(before) + L" -> " + Quoted(*answer) + L"]");
  return RTNORM;
}

bool QueueEditorAnswer(const std::vector<std::wstring>& words, std::string& error) {
  if (!jovhost::CheckArgumentCount(words, 1, 1, "@mtedit CONTENTS|^C", error)) return false;
  jovhost::QueueAnswer("mtedit", words[0]);
  return true;
}

const bool registered = [] {
  jovhost::RegisterHostCommand(L"MTEDIT", MTextEditCommand);
  jovhost::RegisterScriptDirective("mtedit", {QueueEditorAnswer, false, "@mtedit CONTENTS|^C"});
  return true;
}();

}  // namespace

bool ExplodeMText(ZcDbObjectId id) {
  ZcDbMText* mtext = nullptr;
  if (zcdbOpenObject(mtext, id, ZcDb::kForRead) != Zcad::eOk) return false;
  std::vector<std::unique_ptr<ZcDbText>> parts;
  const Zcad::ErrorStatus exploded = mtext->explode(parts);
  const ZcDbObjectId spaceId = mtext->ownerId();
  mtext->close();
  if (exploded != Zcad::eOk) return false;
  ZcDbBlockTableRecord* space = nullptr;
  if (zcdbOpenObject(space, spaceId, ZcDb::kForWrite) != Zcad::eOk) return false;
  for (std::unique_ptr<ZcDbText>& part : parts) {
    if (space->appendZcDbEntity(part.get()) != Zcad::eOk) continue;
    part.release()->close();
  }
  space->close();
  if (zcdbOpenObject(mtext, id, ZcDb::kForWrite) != Zcad::eOk) return false;
  mtext->erase();
  mtext->close();
  return true;
}
