// Writes the host's standard stroke font, txt.shx, as a shapes file (version 1.0): every printable
// character of the Western code page (Latin-1), drawn as polylines on a small grid. Capitals are
// 6 units high, small letters 4, descenders reach 2 below the baseline; each character advances
// 6 units. The degree, plus-minus and diameter signs also stand under 127, 128 and 129, where
// text of a version 1.0 font looks for them.
// Usage: jov_stroke_font OUTPUT
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first two values are only written into the information record: the glyph coordinates and the
// tops 6 and 4 in AllGlyphs are separate numbers, so changing these does not resize anything. Some
// strokes go beyond them, as brackets reach 7 and the ring on a capital reaches 9. Glyphs span x 0
// to 4, so an advance of 6 leaves two units between characters.
constexpr int kAbove = 6;
constexpr int kBelow = 2;
constexpr int kAdvance = 6;

// Polylines "x,y x,y ...", separated by ';'.
const std::map<int, std::string>& BaseGlyphs() {
  // Coordinates count from the left end of the baseline, and y may be negative. An empty text is a
  // valid glyph that draws nothing and still advances, as for the space. The codes from 0xC0 up
  // that are absent here are supplied by kAccented.
  static const std::map<int, std::string> glyphs = {
      {' ', ""},
      {'!', "2,6 2,3;2,1 2,0"},
      {'"', "1,6 1,4;3,6 3,4"},
      {'#', "1,0 1,6;3,0 3,6;0,2 4,2;0,4 4,4"},
      {'$', "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1;2,7 2,-1"},
      {'%', "0,0 4,6;0,6 0,5 1,5 1,6 0,6;3,0 3,1 4,1 4,0 3,0"},
      {'&', "4,0 0,4 0,5 1,6 2,6 3,5 3,4 0,2 0,1 1,0 2,0 4,2"},
      {'\'', "2,6 2,4"},
      {'(', "3,7 2,6 1,4 1,2 2,0 3,-1"},
      {')', "1,7 2,6 3,4 3,2 2,0 1,-1"},
      {'*', "2,5 2,1;0,4 4,2;0,2 4,4"},
      {'+', "2,5 2,1;0,3 4,3"},
      {',', "2,1 2,0 1,-1"},
      {'-', "0,3 4,3"},
      {'.', "2,1 2,0"},
      {'/', "0,0 4,6"},
      {'0', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0;0,1 4,5"},
      {'1', "1,5 2,6 2,0;1,0 3,0"},
      {'2', "0,5 1,6 3,6 4,5 4,4 0,0 4,0"},
      {'3', "0,5 1,6 3,6 4,5 4,4 3,3 4,2 4,1 3,0 1,0 0,1;1,3 3,3"},
      {'4', "3,0 3,6 0,2 4,2"},
      {'5', "4,6 0,6 0,3 3,3 4,2 4,1 3,0 1,0 0,1"},
      {'6', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2 3,3 0,3"},
      {'7', "0,6 4,6 1,0"},
      {'8', "1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3 1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3"},
      {'9', "0,1 1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,4 1,3 4,3"},
      {':', "2,4 2,3;2,1 2,0"},
      {';', "2,4 2,3;2,1 2,0 1,-1"},
      {'<', "4,5 0,3 4,1"},
      {'=', "0,4 4,4;0,2 4,2"},
      {'>', "0,5 4,3 0,1"},
      {'?', "0,5 1,6 3,6 4,5 4,4 2,3 2,2;2,1 2,0"},
      {'@', "3,2 3,4 1,4 1,2 3,2 4,2 4,5 3,6 1,6 0,5 0,1 1,0 4,0"},
      {'A', "0,0 0,4 2,6 4,4 4,0;0,3 4,3"},
      {'B', "0,0 0,6 3,6 4,5 4,4 3,3 0,3;3,3 4,2 4,1 3,0 0,0"},
      {'C', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1"},
      {'D', "0,0 0,6 2,6 4,4 4,2 2,0 0,0"},
      {'E', "4,0 0,0 0,6 4,6;0,3 3,3"},
      {'F', "0,0 0,6 4,6;0,3 3,3"},
      {'G', "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,3 2,3"},
      {'H', "0,0 0,6;4,0 4,6;0,3 4,3"},
      {'I', "1,0 3,0;2,0 2,6;1,6 3,6"},
      {'J', "0,1 1,0 2,0 3,1 3,6;2,6 4,6"},
      {'K', "0,0 0,6;4,6 0,2;1,3 4,0"},
      {'L', "0,6 0,0 4,0"},
      {'M', "0,0 0,6 2,3 4,6 4,0"},
      {'N', "0,0 0,6 4,0 4,6"},
      {'O', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
      {'P', "0,0 0,6 3,6 4,5 4,4 3,3 0,3"},
      {'Q', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0;2,2 4,0"},
      {'R', "0,0 0,6 3,6 4,5 4,4 3,3 0,3;2,3 4,0"},
      {'S', "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1"},
      {'T', "0,6 4,6;2,6 2,0"},
      {'U', "0,6 0,1 1,0 3,0 4,1 4,6"},
      {'V', "0,6 2,0 4,6"},
      {'W', "0,6 1,0 2,4 3,0 4,6"},
      {'X', "0,0 4,6;0,6 4,0"},
      {'Y', "0,6 2,3 4,6;2,3 2,0"},
      {'Z', "0,6 4,6 0,0 4,0"},
      {'[', "3,7 1,7 1,-1 3,-1"},
      {'\\', "0,6 4,0"},
      {']', "1,7 3,7 3,-1 1,-1"},
      {'^', "0,4 2,6 4,4"},
      {'_', "0,-1 4,-1"},
      {'`', "1,7 2,6"},
      {'a', "4,4 4,0;4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"},
      {'b', "0,6 0,0;0,3 1,4 3,4 4,3 4,1 3,0 1,0 0,1"},
      {'c', "4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"},
      {'d', "4,6 4,0;4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"},
      {'e', "0,2 4,2 4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"},
      {'f', "1,0 1,5 2,6 3,6 4,5;0,4 3,4"},
      {'g', "4,4 4,-1 3,-2 1,-2 0,-1;4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"},
      {'h', "0,6 0,0;0,3 1,4 3,4 4,3 4,0"},
      {'i', "2,0 2,4;2,6 2,5"},
      {'j', "3,4 3,-1 2,-2 1,-2 0,-1;3,6 3,5"},
      {'k', "0,6 0,0;0,1 3,4;1,2 3,0"},
      {'l', "2,6 2,1 3,0"},
      {'m', "0,0 0,4;0,3 1,4 2,3 2,0;2,3 3,4 4,3 4,0"},
      {'n', "0,0 0,4;0,3 1,4 3,4 4,3 4,0"},
      {'o', "1,0 3,0 4,1 4,3 3,4 1,4 0,3 0,1 1,0"},
      {'p', "0,4 0,-2;0,3 1,4 3,4 4,3 4,1 3,0 1,0 0,1"},
      {'q', "4,4 4,-2;4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"},
      {'r', "0,0 0,4;0,2 2,4 4,4"},
      {'s', "4,3 3,4 1,4 0,3 1,2 3,2 4,1 3,0 1,0 0,1"},
      {'t', "1,6 1,1 2,0 3,0 4,1;0,4 3,4"},
      {'u', "0,4 0,1 1,0 3,0 4,1;4,4 4,0"},
      {'v', "0,4 2,0 4,4"},
      {'w', "0,4 1,0 2,3 3,0 4,4"},
      {'x', "0,0 4,4;0,4 4,0"},
      {'y', "0,4 2,0;4,4 1,-2 0,-2"},
      {'z', "0,4 4,4 0,0 4,0"},
      {'{', "3,7 2,6 2,4 1,3 2,2 2,0 3,-1"},
      {'|', "2,7 2,-1"},
      {'}', "1,7 2,6 2,4 3,3 2,2 2,0 1,-1"},
      {'~', "0,3 1,4 3,3 4,4"},
      {0xA0, ""},
      {0xA1, "2,5 2,4;2,3 2,-1"},
      {0xA2, "4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1;2,5 2,-1"},
      {0xA3, "4,5 3,6 2,6 1,5 1,0;0,0 4,0;0,3 3,3"},
      {0xA4, "1,1 3,1 3,3 1,3 1,1;0,0 1,1;4,0 3,1;0,4 1,3;4,4 3,3"},
      {0xA5, "0,6 2,3 4,6;2,3 2,0;0,2 4,2"},
      {0xA6, "2,7 2,4;2,2 2,-1"},
      {0xA7, "4,6 1,6 0,5 1,4 3,4 4,3 3,2 1,2;1,4 0,3 1,2;3,2 4,1 3,0 0,0"},
      {0xA8, "1,6 1,5;3,6 3,5"},
      {0xA9, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0;3,4 1,4 1,2 3,2"},
      {0xAA, "1,6 3,6 3,3 1,3 1,4 3,4;1,2 3,2"},
      {0xAB, "2,4 0,2 2,0;4,4 2,2 4,0"},
      {0xAC, "0,3 4,3 4,1"},
      {0xAD, "1,3 3,3"},
      {0xAE, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0;1,1 1,5 3,5 3,3 1,3;2,3 3,1"},
      {0xAF, "0,7 4,7"},
      {0xB0, "1,6 2,7 3,6 2,5 1,6"},
      {0xB1, "2,5 2,1;0,3 4,3;0,0 4,0"},
      {0xB2, "1,6 2,7 3,6 1,4 3,4"},
      {0xB3, "1,7 3,7 2,6 3,5 3,4 1,4"},
      {0xB4, "2,6 3,7"},
      {0xB5, "0,-2 0,4;0,1 1,0 3,0 4,1;4,4 4,0"},
      {0xB6, "2,0 2,6 4,6 4,0;2,6 1,6 0,5 0,4 1,3 2,3"},
      {0xB7, "2,3 2,2"},
      {0xB8, "2,0 2,-1 1,-2"},
      {0xB9, "1,6 2,7 2,4"},
      {0xBA, "1,6 3,6 3,4 1,4 1,6;1,2 3,2"},
      {0xBB, "0,4 2,2 0,0;2,4 4,2 2,0"},
      {0xBC, "0,5 1,6 1,3;4,6 0,0;3,0 3,3 2,1 4,1"},
      {0xBD, "0,5 1,6 1,3;4,6 0,0;2,3 4,3 4,2 2,1 2,0 4,0"},
      {0xBE, "0,6 1,6 0,5 1,4 0,3;4,6 0,0;3,0 3,3 2,1 4,1"},
      {0xBF, "4,1 3,0 1,0 0,1 0,2 2,3 2,4;2,5 2,6"},
      {0xC6, "0,0 2,6 4,6;1,3 3,3;2,6 2,0 4,0"},
      {0xD0, "1,0 1,6 2,6 4,4 4,2 2,0 1,0;0,3 2,3"},
      {0xD7, "0,1 4,5;0,5 4,1"},
      {0xD8, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0;0,0 4,6"},
      {0xDE, "0,0 0,6;0,5 3,5 4,4 4,3 3,2 0,2"},
      {0xDF, "0,0 0,5 1,6 3,6 4,5 3,4 4,3 4,1 3,0 2,0"},
      {0xE6, "0,3 1,4 2,3 2,1 1,0 0,1 1,2 2,2;2,2 4,2 4,3 3,4 2,3;2,1 3,0 4,0"},
      {0xF0, "1,0 3,0 4,1 4,3 3,4 1,4 0,3 0,1 1,0;4,3 4,5 3,6;2,5 4,6"},
      {0xF7, "0,3 4,3;2,5 2,4;2,2 2,1"},
      {0xF8, "1,0 3,0 4,1 4,3 3,4 1,4 0,3 0,1 1,0;0,0 4,4"},
      {0xFE, "0,6 0,-2;0,3 1,4 3,4 4,3 4,1 3,0 1,0 0,1"},
  };
  return glyphs;
}

// The marks above (or, for the cedilla, below) a letter whose top is at `top`.
std::string Mark(char mark, int top) {
  auto at = [top](int x, int dy) { return std::to_string(x) + "," + std::to_string(top + dy); };
  switch (mark) {
    case '`': return at(1, 2) + " " + at(2, 1);
    case '\'': return at(2, 1) + " " + at(3, 2);
    case '^': return at(1, 1) + " " + at(2, 2) + " " + at(3, 1);
    case '~': return at(0, 1) + " " + at(1, 2) + " " + at(3, 1) + " " + at(4, 2);
    // Two separate strokes, hence the ';' inside the mark.
    case ':': return at(1, 2) + " " + at(1, 1) + ";" + at(3, 2) + " " + at(3, 1);
    case 'o': return at(2, 1) + " " + at(1, 2) + " " + at(2, 3) + " " + at(3, 2) + " " + at(2, 1);
    // The cedilla hangs from the baseline, so it ignores `top`.
    case ',': return "2,0 2,-1 1,-2";
  }
  return "";
}

// The accented letters of the code page: a letter and its mark.
struct Accented {
  int code;
  // Must be a key of BaseGlyphs, except for 'i', whose stem AllGlyphs supplies itself; the lookup
  // throws for a missing letter.
  char letter;
  char mark;
};

const Accented kAccented[] = {
    {0xC0, 'A', '`'}, {0xC1, 'A', '\''}, {0xC2, 'A', '^'}, {0xC3, 'A', '~'}, {0xC4, 'A', ':'},
    {0xC5, 'A', 'o'}, {0xC7, 'C', ','},  {0xC8, 'E', '`'}, {0xC9, 'E', '\''}, {0xCA, 'E', '^'},
    {0xCB, 'E', ':'}, {0xCC, 'I', '`'}, {0xCD, 'I', '\''}, {0xCE, 'I', '^'}, {0xCF, 'I', ':'},
    {0xD1, 'N', '~'}, {0xD2, 'O', '`'}, {0xD3, 'O', '\''}, {0xD4, 'O', '^'}, {0xD5, 'O', '~'},
    {0xD6, 'O', ':'}, {0xD9, 'U', '`'}, {0xDA, 'U', '\''}, {0xDB, 'U', '^'}, {0xDC, 'U', ':'},
    {0xDD, 'Y', '\''}, {0xE0, 'a', '`'}, {0xE1, 'a', '\''}, {0xE2, 'a', '^'}, {0xE3, 'a', '~'},
    {0xE4, 'a', ':'}, {0xE5, 'a', 'o'}, {0xE7, 'c', ','},  {0xE8, 'e', '`'}, {0xE9, 'e', '\''},
    {0xEA, 'e', '^'}, {0xEB, 'e', ':'}, {0xEC, 'i', '`'}, {0xED, 'i', '\''}, {0xEE, 'i', '^'},
    {0xEF, 'i', ':'}, {0xF1, 'n', '~'}, {0xF2, 'o', '`'}, {0xF3, 'o', '\''}, {0xF4, 'o', '^'},
    {0xF5, 'o', '~'}, {0xF6, 'o', ':'}, {0xF9, 'u', '`'}, {0xFA, 'u', '\''}, {0xFB, 'u', '^'},
    {0xFC, 'u', ':'}, {0xFD, 'y', '\''}, {0xFF, 'y', ':'},
};

// Builds the full set from a copy of the base glyphs, so the shared static map stays unchanged.
// The map also sorts by code, which gives main its records in ascending order.
std::map<int, std::string> AllGlyphs() {
  std::map<int, std::string> glyphs = BaseGlyphs();
  for (const Accented& a : kAccented) {
    // The small i loses its dot under a mark.
    const std::string letter = a.letter == 'i' ? "2,0 2,4" : glyphs.at(a.letter);
    // Every small letter in kAccented is 4 units high. One with an ascender, such as 'd', would
    // have its mark drawn through the stem at this top.
    const int top = a.letter >= 'a' ? 4 : 6;
    glyphs[a.code] = letter + ";" + Mark(a.mark, top);
  }
  glyphs[127] = glyphs.at(0xB0);                                            // degree
  glyphs[128] = glyphs.at(0xB1);                                            // plus-minus
  glyphs[129] = "1,1 3,1 4,2 4,4 3,5 1,5 0,4 0,2 1,1;0,0 4,6";              // diameter
  return glyphs;
}

struct Point {
  int x, y;
};

// Splits first at ';' and then at white space, so "2,6 2,3;2,1 2,0" becomes two lines of two
// points. Parts without points are dropped, so each returned line has a first point, which
// ShapeBytes relies on. Text that is not a number makes std::stoi throw.
std::vector<std::vector<Point>> Polylines(const std::string& text) {
  std::vector<std::vector<Point>> lines;
  std::stringstream all(text);
  std::string part;
  while (std::getline(all, part, ';')) {
    std::vector<Point> line;
    std::stringstream points(part);
    std::string point;
    while (points >> point) {
      const std::size_t comma = point.find(',');
      line.push_back(Point{std::stoi(point.substr(0, comma)), std::stoi(point.substr(comma + 1))});
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The shape bytes: pen up, a move to each polyline's start, pen down, a displacement to each of
// its points; at the end the pen goes up to the next character's start.
std::string ShapeBytes(const std::string& glyph) {
  std::string bytes;
  Point pen{0, 0};
  // Code 8 takes two signed bytes, the step in x and in y from the current pen place, so `pen` has
  // to follow every move. A step must lie within -128 to 127, which the small grid keeps to.
  auto moveTo = [&](Point to) {
    bytes += char(8);
    bytes += char(std::int8_t(to.x - pen.x));
    bytes += char(std::int8_t(to.y - pen.y));
    pen = to;
  };
  for (const std::vector<Point>& line : Polylines(glyph)) {
    // Without lifting the pen first, the move would draw a line from the previous polyline to this
    // one.
    bytes += char(2);
    moveTo(line.front());
    bytes += char(1);
    // A polyline of one point is a dot: a displacement of nothing still draws it.
    if (line.size() == 1) moveTo(line.front());
    for (std::size_t i = 1; i < line.size(); ++i) moveTo(line[i]);
  }
  bytes += char(2);
  // The move is relative to wherever the last stroke ended, so each glyph finishes on the
  // baseline, 6 units from its origin.
  moveTo(Point{kAdvance, 0});
  // Zero ends the shape only where a code is expected; a zero step after code 8 is an operand and
  // does not end it.
  bytes += char(0);
  return bytes;
}

// Low byte first, whatever the machine's own order. Bits above the sixteenth are dropped, so codes
// and record lengths must stay below 65536.
void Put16(std::string& out, int value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jov_stroke_font OUTPUT\n");
    return 2;
  }
  std::vector<std::pair<int, std::string>> records;
  // The zero bytes are added as single characters because a C string literal would stop at the
  // first one. The record holds eight bytes: the three letters, 0, 6, 2, 0, 0.
  std::string information = std::string("TXT") + '\0' + char(kAbove) + char(kBelow) + char(0) + '\0';
  // Code 0 has to come first: the header takes the lowest and highest code from the two ends of
  // the list.
  records.emplace_back(0, information);
  for (const auto& [code, glyph] : AllGlyphs()) {
    char name[8];
    // Codes go up to 255, so a name such as "C065" is four characters and fits the buffer with its
    // end. The zero added after it divides the name from the shape bytes.
    std::snprintf(name, sizeof name, "C%03d", code);
    records.emplace_back(code, std::string(name) + '\0' + ShapeBytes(glyph));
  }
  std::string file = "AutoCAD-86 shapes 1.0\r\n\x1a";
  // Lowest code, highest code and number of records: 0, 255 and 195. The count includes the
  // information record and is less than the range, as the codes have gaps.
  Put16(file, records.front().first);
  Put16(file, records.back().first);
  Put16(file, int(records.size()));
  // The index gives only code and length, with no offsets. A record is found by adding up the
  // lengths before it, so the bodies must follow in the same order and without padding.
  for (const auto& [code, bytes] : records) {
    Put16(file, code);
    Put16(file, int(bytes.size()));
  }
  for (const auto& record : records) file += record.second;
  // Binary mode keeps the line end in the header and every byte of the shapes as built; a text
  // mode could change them and upset the lengths in the index.
  std::FILE* out = std::fopen(argv[1], "wb");
  // Closing is checked too, because buffered bytes may reach the disk only then and a full disk
  // would otherwise go unnoticed.
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "jov_stroke_font: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
