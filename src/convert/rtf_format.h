#pragma once
// Character and paragraph format of the RTF to HTML converter. One current
// instance per group level, copied by value when a group opens.
#include <string>

namespace nv {

struct Tr2hFormat {
  bool Hidden = false;
  bool Caps = false;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Superscript = false;
  bool Subscript = false;
  bool Strike = false;
  int FontNumber = -1;          // number in the font table, -1 = none
  std::string Color = "none";   // "#RRGGBB" or "none"
  int FontSize = -1;            // whole points, -1 = none
  bool AlignRight = false;
  bool AlignCenter = false;
  // Characters after \uN that stand in for it (\ucN); kept by every reset.
  int UnicodeSkip = 1;
  // The font of the text for its code page, also under "noFonts"; -1 = the
  // default font. Reset with FontNumber; never a reason to reopen tags.
  int TextFont = -1;
};

// "text" resets the character attributes, "par" the alignment, "all" both.
enum class Tr2hReset { Text, Par, All };

void ResetFormat(Tr2hFormat& format, Tr2hReset scope);

// Every field but Caps takes part: a group that changes only Caps keeps that
// change after it closes, as the old converter did.
bool FormatsDiffer(const Tr2hFormat& a, const Tr2hFormat& b);

}  // namespace nv
