#include "platform/host/editor/dcl_file.h"

#include <cctype>

namespace jovhost {

int DclDialog::find(std::wstring_view key) const {
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i].key == key) return static_cast<int>(i);
  return -1;
}

const DclDialog* DclFile::find(std::wstring_view name) const {
  for (const DclDialog& dialog : dialogs)
    if (dialog.name == name) return &dialog;
  return nullptr;
}

namespace {

// Deeper nesting than any real dialog needs; it bounds the reader's recursion.
constexpr int kMaxDepth = 32;

enum class TokenKind { kEnd, kWord, kString, kPunct };
struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::wstring text;
  int line = 1;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool readFile(DclFile& file, std::string& error) {
    if (!next()) return fail(error);
    while (token_.kind != TokenKind::kEnd) {
      // A top-level definition: name : kind { body }
      if (token_.kind != TokenKind::kWord) return fail(error, "a definition name expected");
      std::wstring name = token_.text;
      if (!next() || !expectPunct(L':') || !next()) return fail(error, "':' expected");
      if (token_.kind != TokenKind::kWord) return fail(error, "a tile kind expected");
      std::wstring kind = token_.text;
      if (!next() || !expectPunct(L'{')) return fail(error, "'{' expected");
      DclDialog dialog;
      dialog.name = name;
      if (!readBody(dialog, -1, 1)) return fail(error);
      if (kind == L"dialog") file.dialogs.push_back(std::move(dialog));
      if (!next()) return fail(error);
    }
    return true;
  }

 private:
  bool fail(std::string& error, const char* what = nullptr) {
    if (what != nullptr && message_.empty()) message_ = what;
    error = "line " + std::to_string(token_.line) + ": " + message_;
    return false;
  }
  bool setMessage(const char* what) {
    if (message_.empty()) message_ = what;
    return false;
  }
  bool expectPunct(wchar_t c) const {
    return token_.kind == TokenKind::kPunct && token_.text.size() == 1 && token_.text[0] == c;
  }

  // The body after '{' up to its '}'; attributes go to the tile `owner` (-1: the dialog's own,
  // which are not kept).
  bool readBody(DclDialog& dialog, int owner, int depth) {
    if (depth > kMaxDepth) return setMessage("tiles nested too deeply");
    for (;;) {
      if (!next()) return false;
      if (expectPunct(L'}')) return true;
      if (token_.kind == TokenKind::kEnd) return setMessage("'}' missing");
      std::wstring name;
      if (token_.kind == TokenKind::kWord) {
        name = token_.text;
        if (!next()) return false;
        if (expectPunct(L'=')) {
          if (!next()) return false;
          if (token_.kind != TokenKind::kWord && token_.kind != TokenKind::kString)
            return setMessage("a value expected");
          if (owner >= 0) dialog.tiles[owner].attributes[name] = token_.text;
          if (!next()) return false;
          if (!expectPunct(L';')) return setMessage("';' expected");
          continue;
        }
        if (expectPunct(L';')) {  // a reference to a predefined tile
          if (name == L"ok_cancel" || name == L"ok_only") {
            addTile(dialog, L"button", L"accept", owner);
            if (name == L"ok_cancel") addTile(dialog, L"button", L"cancel", owner);
          }
          continue;
        }
      }
      if (!expectPunct(L':')) return setMessage("an attribute or a tile expected");
      if (!next()) return false;
      if (token_.kind != TokenKind::kWord) return setMessage("a tile kind expected");
      std::wstring kind = token_.text;
      if (!next()) return false;
      if (!expectPunct(L'{')) return setMessage("'{' expected");
      int tile = addTile(dialog, kind, L"", owner);
      if (!readBody(dialog, tile, depth + 1)) return false;
      auto key = dialog.tiles[tile].attributes.find(L"key");
      if (key != dialog.tiles[tile].attributes.end()) dialog.tiles[tile].key = key->second;
    }
  }

  static int addTile(DclDialog& dialog, const std::wstring& kind, const std::wstring& key,
                     int parent) {
    DclTile tile;
    tile.kind = kind;
    tile.key = key;
    tile.parent = parent;
    dialog.tiles.push_back(std::move(tile));
    return static_cast<int>(dialog.tiles.size()) - 1;
  }

  // The next token into token_; false (with a message) on text that forms none.
  bool next() {
    skipBlanksAndComments();
    if (!message_.empty()) return false;
    token_.text.clear();
    token_.line = line_;
    if (at_ >= text_.size()) {
      token_.kind = TokenKind::kEnd;
      return true;
    }
    const unsigned char c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') return readString();
    if (std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '$') {
      token_.kind = TokenKind::kWord;
      while (at_ < text_.size()) {
        const unsigned char w = static_cast<unsigned char>(text_[at_]);
        if (!(std::isalnum(w) || w == '_' || w == '-' || w == '.' || w == '$')) break;
        token_.text += static_cast<wchar_t>(w);
        ++at_;
      }
      return true;
    }
    if (c == ':' || c == '{' || c == '}' || c == ';' || c == '=') {
      token_.kind = TokenKind::kPunct;
      token_.text = static_cast<wchar_t>(c);
      ++at_;
      return true;
    }
    return setMessage("a character that DCL does not use");
  }

  bool readString() {
    token_.kind = TokenKind::kString;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\n') return setMessage("a text runs past its line");
      if (c == '\\') {
        if (at_ >= text_.size()) break;
        c = text_[at_++];
        if (c == 'n') c = '\n';
        else if (c == 't') c = '\t';
      }
      token_.text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    if (at_ >= text_.size()) return setMessage("a text without its closing quote");
    ++at_;
    return true;
  }

  void skipBlanksAndComments() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (text_.substr(at_, 2) == "/*") {
        std::size_t end = text_.find("*/", at_ + 2);
        if (end == std::string_view::npos) {
          setMessage("a comment without its end");
          return;
        }
        for (std::size_t i = at_; i < end; ++i)
          if (text_[i] == '\n') ++line_;
        at_ = end + 2;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  Token token_;
  std::string message_;
};

}  // namespace

bool ParseDcl(std::string_view text, DclFile& file, std::string& error) {
  DclFile read;
  Reader reader(text);
  if (!reader.readFile(read, error)) return false;
  file = std::move(read);
  return true;
}

}  // namespace jovhost
