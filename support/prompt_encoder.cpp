// Encodes a prompt source (lines of number<TAB>text, numbered from 0 without gaps; '#' lines are
// comments) into a prompt file: a '$' header line, then each text between bars, every byte
// stored complemented except a text byte 0xE5, which is stored as it is. Texts are UTF-8 in the
// source and Windows-1252 in the prompt file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "frame/ansi_text.h"

namespace {

constexpr std::size_t kEntryMaxBytes = 1024;
constexpr unsigned char kStoredSelf = 0xE5;

struct Failure {
  std::string reason;
};

// UTF-8 to wide characters; false for a malformed sequence.
bool DecodeUtf8(const std::string& text, std::wstring& wide) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
    unsigned long code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    wide.push_back(static_cast<wchar_t>(code));
    i += extra + 1;
  }
  return true;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The text as prompt-file bytes; a failure names what cannot be stored.
std::string EncodeText(const std::string& utf8) {
  std::wstring wide;
  if (!DecodeUtf8(utf8, wide)) throw Failure{"text is not UTF-8"};
  const std::string ansi = WideToAnsi(wide);
  if (AnsiToWide(ansi) != wide) throw Failure{"text has characters outside Windows-1252"};
  if (ansi.size() > kEntryMaxBytes) throw Failure{"text is longer than 1024 bytes"};
  std::string stored;
  for (char character : ansi) {
    const unsigned char byte = static_cast<unsigned char>(character);
    if (byte == '|') throw Failure{"text holds a '|', which ends an entry"};
    if (byte == 0) throw Failure{"text holds a zero byte"};
    // 0x1A would be stored as 0xE5, which reads back as itself.
    if (byte == 0x1A) throw Failure{"text holds the byte 0x1A, which a prompt file cannot store"};
    stored.push_back(static_cast<char>(byte == kStoredSelf ? byte : 255 - byte));
  }
  return stored;
}

std::string Complemented(const std::string& text) {
  std::string stored;
  for (char character : text) stored.push_back(static_cast<char>(255 - static_cast<unsigned char>(character)));
  return stored;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " SOURCE.tsv OUTPUT.pmt\n";
    return 2;
  }
  const std::string source = argv[1];
  const std::filesystem::path output = argv[2];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << source << ": cannot be read\n";
    return 1;
  }
  std::string body = Complemented("$ Prompt texts, made from " +
                                  std::filesystem::path(source).filename().string() + "\n");
  std::string line;
  int lineNumber = 0;
  int expected = 0;
  try {
    while (std::getline(in, line)) {
      ++lineNumber;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) throw Failure{"no TAB after the number"};
      const std::string number = line.substr(0, tab);
      if (number != std::to_string(expected)) {
        throw Failure{"number " + number + " where " + std::to_string(expected) + " is due"};
      }
      body += Complemented(number + "|") + EncodeText(Unescape(line.substr(tab + 1))) +
              Complemented("|\n");
      ++expected;
    }
  } catch (const Failure& failure) {
    std::cerr << source << ":" << lineNumber << ": " << failure.reason << "\n";
    return 1;
  }
  // Written beside the target, then put in its place.
  const std::filesystem::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    if (!out.flush()) {
      std::cerr << temporary.string() << ": cannot be written\n";
      std::filesystem::remove(temporary);
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, output, error);
  if (error) {
    std::cerr << output.string() << ": " << error.message() << "\n";
    std::filesystem::remove(temporary);
    return 1;
  }
  return 0;
}
