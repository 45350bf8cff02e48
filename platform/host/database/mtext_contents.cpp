// MTEXT contents as TEXT strings: the formatting codes of multi-line text translated into what a
// single-line text can show.
#include <cwctype>

#include "platform/host/database/database.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/symbol_tables.h"

namespace {

bool IsHex(wchar_t c) { return std::iswxdigit(static_cast<wint_t>(c)) != 0; }

// Codes whose argument runs to the next ';' and that only format.
bool IsFormattingWithArgument(wchar_t c) {
  switch (c) {
    case L'A': case L'C': case L'c': case L'F': case L'f': case L'H': case L'Q': case L'T':
    case L'W': case L'p':
      return true;
    default:
      return false;
  }
}

// Translates the contents; `breakAt` is called at every paragraph end (\P, \N), and when it is
// null the break becomes a blank.
template <class Break>
std::wstring Translate(const std::wstring& s, Break breakAt) {
  std::wstring out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (c == L'{' || c == L'}') continue;  // grouping only
    if (c != L'\\' || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    const wchar_t code = s[++i];
    switch (code) {
      case L'P':
      case L'N':
        if (!breakAt(out)) out += L' ';
        break;
      case L'X':
      case L'~':
        out += L' ';
        break;
      case L'L': case L'l': out += L"%%u"; break;
      case L'O': case L'o': out += L"%%o"; break;
      case L'K': case L'k': break;  // strike-through has no TEXT form
      case L'\\': case L'{': case L'}': out += code; break;
      case L'U':
      case L'M': {
        // \U+XXXX (and the bigfont form \M+NXXXX) name characters: kept for the text's font.
        out += L'\\';
        out += code;
        break;
      }
      case L'S': {
        // A stacked fraction shows its two parts; the stacking mark becomes a slash.
        std::size_t end = s.find(L';', i + 1);
        if (end == std::string::npos) end = s.size();
        for (std::size_t k = i + 1; k < end; ++k) {
          wchar_t part = s[k];
          if (part == L'\\' && k + 1 < end) part = s[++k];
          else if (part == L'^' || part == L'#') part = L'/';
          out += part;
        }
        i = end;
        break;
      }
      default:
        if (IsFormattingWithArgument(code)) {
          const std::size_t end = s.find(L';', i + 1);
          i = end == std::wstring::npos ? s.size() : end;
        } else {
          out += code;  // an unknown code shows its character
        }
        break;
    }
  }
  return out;
}

}  // namespace

std::wstring MTextToSingleLine(const std::wstring& contents) {
  return Translate(contents, [](std::wstring&) { return false; });
}

std::vector<std::wstring> MTextParagraphs(const std::wstring& contents) {
  std::vector<std::wstring> paragraphs;
  std::wstring last = Translate(contents, [&paragraphs](std::wstring& out) {
    paragraphs.push_back(out);
    out.clear();
    return true;
  });
  paragraphs.push_back(last);
  return paragraphs;
}

namespace {

// The characters a TEXT string shows: control codes %%u, %%o count nothing, other %% codes and
// \U+XXXX one character each.
std::size_t ShownCharacterCount(const std::wstring& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'%' && i + 2 < text.size() && text[i + 1] == L'%') {
      const wchar_t code = std::towlower(static_cast<wint_t>(text[i + 2]));
      i += 2;
      if (code == L'u' || code == L'o') continue;
      if (std::iswdigit(static_cast<wint_t>(code)))
        while (i + 1 < text.size() && std::iswdigit(static_cast<wint_t>(text[i + 1]))) ++i;
      ++count;
      continue;
    }
    if (text[i] == L'\\' && i + 6 < text.size() && text[i + 1] == L'U' && text[i + 2] == L'+' &&
        IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) && IsHex(text[i + 6]))
      i += 6;
    ++count;
  }
  return count;
}

TextLineMeasure& CurrentMeasure() {
  static TextLineMeasure measure;
  return measure;
}

}  // namespace

void SetTextLineMeasure(TextLineMeasure measure) { CurrentMeasure() = std::move(measure); }

double MeasureTextLine(const std::wstring& line, double height, ZcDbObjectId style) {
  return CurrentMeasure() ? CurrentMeasure()(line, height, style) : NominalTextLineWidth(line, height, style);
}

double NominalTextLineWidth(const std::wstring& line, double height, ZcDbObjectId style) {
  double widthFactor = 1;
  if (style.isValid())
    if (auto* record = dynamic_cast<ZcDbTextStyleTableRecord*>(style.stub()->object.get()))
      widthFactor = record->xScale();
  return height * widthFactor * double(ShownCharacterCount(line));
}
