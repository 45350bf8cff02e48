#include "platform/host/database/dxf_code_page.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <string_view>

namespace {

// The next line of the text from `at` (without its line end); false at the end.
bool NextLine(const std::string& text, std::size_t& at, std::string_view& line) {
  if (at >= text.size()) return false;
  std::size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  line = std::string_view(text).substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The values of $ACADVER and $DWGCODEPAGE in the header section (empty when not given).
void HeaderVariables(const std::string& dxf, std::string& version, std::string& codePage) {
  std::size_t at = 0;
  std::string_view code, value;
  std::string variable;
  while (NextLine(dxf, at, code) && NextLine(dxf, at, value)) {
    const std::string_view group = Trimmed(code);
    const std::string_view text = Trimmed(value);
    if (group == "0" && (text == "ENDSEC" || text == "EOF")) return;
    if (group == "9") {
      variable = text;
    } else if (variable == "$ACADVER" && group == "1") {
      version = text;
    } else if (variable == "$DWGCODEPAGE" && group == "3") {
      codePage = text;
    }
  }
}

// The name iconv knows the code page by: "ANSI_1252" is Windows code page 1252.
std::string IconvName(const std::string& codePage) {
  std::string upper;
  for (char c : codePage) upper += char(std::toupper(static_cast<unsigned char>(c)));
  if (upper.rfind("ANSI_", 0) == 0 && upper.size() > 5) return "CP" + upper.substr(5);
  if (upper.rfind("DOS", 0) == 0 && upper.size() > 3) return "CP" + upper.substr(3);
  return upper;
}

bool AllAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool DxfTextToUtf8(std::string& dxf, std::string& reason) {
  std::string version, codePage;
  HeaderVariables(dxf, version, codePage);
  // From the 2007 version on (AC1021) a DXF file is UTF-8 whatever its header says.
  if (version.size() == 6 && version.rfind("AC", 0) == 0 && version >= "AC1021") return true;
  if (AllAscii(dxf)) return true;
  if (codePage.empty()) codePage = "ANSI_1252";
  const std::string from = IconvName(codePage);
  iconv_t converter = iconv_open("UTF-8", from.c_str());
  if (converter == iconv_t(-1)) {
    reason = "the drawing's text is in code page " + codePage + ", which cannot be read";
    return false;
  }
  std::string out;
  out.reserve(dxf.size() + dxf.size() / 8);
  char* in = dxf.data();
  std::size_t left = dxf.size();
  char buffer[4096];
  while (left > 0) {
    char* next = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(converter, &in, &left, &next, &room);
    out.append(buffer, std::size_t(next - buffer));
    if (done != std::size_t(-1) || errno == E2BIG) continue;
    // A byte the code page leaves undefined, or a multibyte character cut short.
    out += "\xEF\xBF\xBD";
    ++in;
    --left;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(converter);
  dxf.swap(out);
  return true;
}
