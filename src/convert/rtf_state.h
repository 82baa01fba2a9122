#pragma once
// Conversion state shared by the RTF reader and the HTML writer. One instance
// per conversion; it starts with the values below.
#include <array>
#include <string>
#include <vector>

namespace nv {

struct Tr2hOptions {
  bool noFonts = false;          // font table read but not used: no font faces
  bool optimize = false;         // clean empty and redundant tag pairs
  bool onlyDefiniteOpt = false;  // with optimize: never join runs of different fonts
};

// Reads "noFonts", "optimize" and "onlyDefiniteOpt" (exact, case-sensitive);
// other texts are ignored.
Tr2hOptions ParseRtfOptions(const std::vector<std::string>& options);

struct Tr2hFont {
  std::string name;
  int number = -1;
};

struct Tr2hStyle {
  std::string name;
  std::string words;  // the style's control words, "\fs24\b", without blanks
};

struct Tr2hState {
  static constexpr int kFontSlots = 201;
  static constexpr int kMaxStyle = 300;
  static constexpr int kIndentStep = 285;  // twips per list level
  static constexpr int kMaxIndentLists = 21;

  Tr2hOptions options;

  std::array<Tr2hFont, kFontSlots> FontTable;
  int FontCount = 0;
  std::vector<std::string> ColorTable;
  // Styles by number, 0 to kMaxStyle; the table is made when a document
  // defines its first style, as most bodies define none.
  std::vector<Tr2hStyle> StyleTable;
  const std::string& StyleWords(int number) const {
    static const std::string kNone;
    return number >= 0 && static_cast<size_t>(number) < StyleTable.size() ? StyleTable[number].words : kNone;
  }
  void SetStyle(int number, Tr2hStyle style) {
    if (StyleTable.empty()) StyleTable.resize(kMaxStyle + 1);
    StyleTable.at(static_cast<size_t>(number)) = std::move(style);
  }
  // Index 1 to 9 are the levels; index 0 is unused.
  std::array<int, 10> TocStyles{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int, 10> HeadingStyles{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int, 10> TocCounters{};
  std::array<int, 10> HeadingCounters{};

  int ListDepth = 0;
  int IndentTotal = 0;
  bool IndentOpen = true;

  bool BulletList = false;
  bool ListItemPending = false;

  bool NumberedList = false;
  bool NumberStyleSet = false;
  int NumberCounter = -1;
  std::string NumberBefore;
  std::string NumberAfter;
  std::string NumberText;

  bool BookmarkMarked = false;

  bool TocEntry = false;
  bool TocLinkPending = false;
  bool TocLinkOpen = false;
  int TocLevel = 0;

  bool HeadingAnchorPending = false;
  int HeadingLevel = 0;

  bool FormatChanged = false;
  bool NewParagraph = true;
};

}  // namespace nv
