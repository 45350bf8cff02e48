#include <cstdio>
#include <cstring>
#include <string>

#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_trace_records.h"

namespace {

std::string Yes(std::int32_t flag) { return flag != 0 ? "TRUE" : "FALSE"; }

std::string Pointer(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

// The plain member syntax of these records: "<variable>.<member>".
std::string Member(const char* variable, const char* member) {
  return std::string(variable) + "." + member;
}

void TextConvert(TraceWriter& w, const reditTextConvert& r) {
  const char* v = "aHandleTextConvert";
  w.Real(Member(v, "char_alignment"), r.char_alignment);
  w.Real(Member(v, "spacesize"), r.spacesize);
  w.Real(Member(v, "recogthresh"), r.recogthresh);
  w.Int(Member(v, "numAmbiguous"), r.numAmbiguous);
  w.Assign(Member(v, "ambiguous"), "ambiguous");
  // The ambiguous characters stand as given, without escaping.
  for (int i = 0; r.ambiguous != nullptr && i < r.numAmbiguous; ++i) {
    const char* text = r.ambiguous[i] != nullptr ? r.ambiguous[i] : "";
    w.Line("    strcpy (aHandleTextConvert.ambiguous[" + std::to_string(i) + "], \"" + text +
           "\");\n");
  }
  w.Assign(Member(v, "ambiguous"), "&aHandleTextConvert.ambiguous[0]");
  w.Assign(Member(v, "callback"), r.callback != nullptr ? "callbackTextString" : "NULL");
  w.Int(Member(v, "icrflag"), r.icrflag);
  w.Assign(Member(v, "delraster"), "0");
  w.Int(Member(v, "maxSpaces"), r.maxSpaces);
  w.Int(Member(v, "minCharSize"), r.minCharSize);
  w.Int(Member(v, "maxCharSize"), r.maxCharSize);
  w.Assign(Member(v, "ptrVerifyFunction"), "NULL");
  w.Int(Member(v, "wordflag"), r.wordflag);
  w.Int(Member(v, "wordlowsim"), r.wordlowsim);
  w.Int(Member(v, "wordhighsim"), r.wordhighsim);
  w.Assign(Member(v, "ptrWordVerifyFunction"), "NULL");
  w.Int(Member(v, "touchflag"), r.touchflag);
}

void TextTrain(TraceWriter& w, const reditTextTrain& r) {
  const char* v = "aHandleTextTrain";
  w.Int(Member(v, "numOrients"), r.numOrients);
  w.Assign(Member(v, "SearchOrientations"), Pointer(r.SearchOrientations));
  w.Int(Member(v, "numChars"), r.numChars);
  w.Assign(Member(v, "SearchChars"), Pointer(r.SearchChars));
  w.Assign(Member(v, "ptrVerifyFunction"), Pointer(reinterpret_cast<void*>(r.ptrVerifyFunction)));
}

void IcrInit(TraceWriter& w, const reditICRInit& r) {
  w.Int("aHandleICRInit.numOfOrients", r.numOfOrients);
  for (int i = 0; r.orientations != nullptr && i < r.numOfOrients; ++i)
    w.Int("orientations[" + std::to_string(i) + "]", r.orientations[i]);
  w.Assign("aHandleICRInit.orientations", "&orientations[0]");
}

void WordInit(TraceWriter& w, const reditTextWordInit& r) {
  const char* v = "aHandleTextWordInit";
  w.Int(Member(v, "dictCount"), r.dictCount);
  w.Line(
      "    \t aHandleTextWordInit.dictNameList = (char **)calloc(aHandleTextWordInit.dictCount, "
      "sizeof(char *));\n");
  w.Line(
      "    \t aHandleTextWordInit.errorFlagList = (int *)calloc(aHandleTextWordInit.dictCount, "
      "sizeof(int));\n");
  for (int i = 0; r.dictNameList != nullptr && i < r.dictCount; ++i)
    w.Assign(Member(v, "dictNameList[") + std::to_string(i) + "]",
             QuotedFileName(r.dictNameList[i]));
  for (int i = 0; r.errorFlagList != nullptr && i < r.dictCount; ++i)
    w.Int(Member(v, "errorFlagList[") + std::to_string(i) + "]", r.errorFlagList[i]);
  w.Int(Member(v, "trainIndex"), r.trainIndex);
  if (r.simFileName == nullptr) {
    w.Assign(Member(v, "simFileName"), "NULL");
    return;
  }
  w.Line("\t  aHandleTextWordInit.simFileName = malloc(" +
         std::to_string(std::strlen(r.simFileName) + 1) + ");\n");
  w.Assign(Member(v, "simFileName"), QuotedFileName(r.simFileName));
}

std::string QuotedOrNull(const char* name) {
  return name != nullptr ? QuotedFileName(name) : "\"NULL\"";
}

}  // namespace

const char* WriteRecognitionFields(TraceWriter& w, int code, const void* h) {
  switch (code) {
    case REDIT_CONVERT_TEXT:
      TextConvert(w, *static_cast<const reditTextConvert*>(h));
      return "aHandleTextConvert";
    case REDIT_TRAIN_TEXT:
      TextTrain(w, *static_cast<const reditTextTrain*>(h));
      return "aHandleTextTrain";
    case REDIT_TEXT_ICR_INIT:
      IcrInit(w, *static_cast<const reditICRInit*>(h));
      return "aHandleICRInit";
    case REDIT_TEXT_ICR_OPEN: {
      const auto& r = *static_cast<const reditICROpen*>(h);
      w.Assign("aHandleICROpen.loadAnyFile", Yes(r.loadAnyFile));
      w.Assign("aHandleICROpen.fileName", QuotedFileName(r.fileName));
      w.Int("aHandleICROpen.fileID", r.fileID);
      w.Int("aHandleICROpen.numOfChars", r.numOfChars);
      return "aHandleICROpen";
    }
    case REDIT_TEXT_ICR_TRAIN: {
      const auto& r = *static_cast<const reditICRTrain*>(h);
      w.Int("aHandleICRTrain.fileID", r.fileID);
      w.Assign("aHandleICRTrain.trainOn", Yes(r.trainOn));
      return "aHandleICRTrain";
    }
    case REDIT_TEXT_ICR_SAVE: {
      const auto& r = *static_cast<const reditICRSave*>(h);
      w.Assign("aHandleICRSave.fileName", QuotedFileName(r.fileName));
      w.Int("aHandleICRSave.fileID", r.fileID);
      w.Int("aHandleICRSave.numOfChars", r.numOfChars);
      return "aHandleICRSave";
    }
    case REDIT_TEXT_ICR_CLOSE:
      w.Int("aHandleICRClose.fileID", static_cast<const reditICRClose*>(h)->fileID);
      return "aHandleICRClose";
    case REDIT_TEXT_WORD_INIT:
      WordInit(w, *static_cast<const reditTextWordInit*>(h));
      return "aHandleTextWordInit";
    case REDIT_TEXT_WORD_SAVE:
      w.Int("aHandleTextWordSave.numOfWords", static_cast<const reditTextWordSave*>(h)->numOfWords);
      return "aHandleTextWordSave";
    case REDIT_TEXT_TOUCH_INIT: {
      const auto& r = *static_cast<const reditTextTouchInit*>(h);
      w.Assign("aHandleTextTouchInit.cfgFileName", QuotedOrNull(r.cfgFileName));
      w.Assign("aHandleTextTouchInit.refFileName", QuotedOrNull(r.refFileName));
      return "aHandleTextTouchInit";
    }
    default:
      return nullptr;
  }
}

void WriteWarpFields(TraceWriter& w, const reditWarp& warp) {
  w.Int("REDIT_WARP_NUMBER_OF_POINTS((reditWarp *) &aHandleWarp)", warp.numberOfPoints);
  if (warp.sourcePoints == nullptr || warp.destPoints == nullptr) return;
  const std::string source = "( REDIT_WARP_SOURCE_POINT((reditWarp *) &aHandleWarp, cVerts) )";
  const std::string dest = "( REDIT_WARP_DEST_POINT((reditWarp *) &aHandleWarp, cVerts) )";
  for (int i = 0; i < warp.numberOfPoints; ++i) {
    w.Real("G_XPOINT" + source, warp.sourcePoints[i].x);
    w.Real("G_YPOINT" + source, warp.sourcePoints[i].y);
    w.Real("G_XPOINT" + dest, warp.destPoints[i].x);
    w.Real("G_YPOINT" + dest, warp.destPoints[i].y);
  }
}
