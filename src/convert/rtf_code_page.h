#pragma once
// Code pages of RTF text. An escape \'xx is a byte in the code page of the
// font in use (\fcharsetN, \cpgN) or of the document (\ansicpgN); the
// converter's output is windows-1252 with numeric entities for characters
// that windows-1252 lacks, so every byte is decoded to its character first.
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace nv {

constexpr int kCodePageAnsi = 1252;

// The code page of a character set number (\fcharsetN); 0 for "the
// document's" (1, "default") and for unknown numbers.
int CharsetCodePage(int charset);

// The code page given by a font entry's control words: \cpgN, else that of
// \fcharsetN; 0 when neither names one.
int FontWordsCodePage(std::string_view words);

// Decodes bytes of any code page the system library knows; a code page it
// does not know is read as windows-1252. Double-byte code pages (932, 936,
// 949, 950) take a lead byte first and give the character with the next.
class CodePageDecoder {
 public:
  // The character of `byte` in `codePage`; 0 while a lead byte waits for its
  // second byte; U+FFFD for a byte or pair the code page does not define.
  char32_t Decode(int codePage, unsigned char byte);
  // Forgets a waiting lead byte (a group or paragraph ended).
  void Reset() { lead_ = -1; }

 private:
  struct Table {
    bool known = false;
    std::string name;                // the library's name of the code page
    std::array<char32_t, 256> single{};  // 0 for a lead byte
  };
  const Table& TableOf(int codePage);
  char32_t DecodePair(const Table& table, unsigned char lead, unsigned char trail);

  std::map<int, Table> tables_;
  int lead_ = -1;
  int leadCodePage_ = 0;
};

}  // namespace nv
