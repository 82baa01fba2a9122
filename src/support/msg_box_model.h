#pragma once
// What a message box shows, computed without any widget: the meaning of the
// flag word, the buttons of each button set, the automatic headline of an HTML
// text, the dialog's geometry and the two clipboard texts. Texts are UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/markup.h"

namespace nv {

// Flag word, laid out like the Windows message-box flags.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_BUTTONMASK = 0xF;
inline constexpr uint32_t MB_ICONSTOP = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_HELP = 0x4000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;
inline constexpr uint32_t MB_HTML = 0x04000000;
inline constexpr uint32_t MB_NEVERSHOWAGAIN = 0xF0000000;

// Results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDYESTOALL = 10;
inline constexpr int IDNOTOALL = 11;

enum class MsgBoxIcon { None, Stop, Question, Warning, Information, Other };
MsgBoxIcon IconForFlags(uint32_t flags);

struct MsgBoxButton {
  std::string name;     // component name, "btnYes"
  std::string caption;  // "&Ja"
  int result = 0;
  bool operator==(const MsgBoxButton&) const = default;
};

struct MsgBoxButtons {
  std::vector<MsgBoxButton> buttons;  // left to right
  int defaultIndex = -1;  // the dialog's default button
  int focusIndex = -1;    // the button with the input focus: Enter answers it
  int escapeIndex = -1;   // the button Esc triggers; -1 when Esc does nothing
  // The result Enter and Esc give (0 when none).
  int EnterResult() const { return focusIndex < 0 ? 0 : buttons[focusIndex].result; }
  int EscapeResult() const { return escapeIndex < 0 ? 0 : buttons[escapeIndex].result; }
};

// The button set of bits 0..3; MB_DEFBUTTON2 moves the focus to the second.
MsgBoxButtons ButtonsForFlags(uint32_t flags);

inline constexpr const char* kNeverShowAgainCaption = "&Diesen Dialog zukünftig nicht mehr anzeigen";
inline bool ShowsNeverShowAgain(uint32_t flags) { return (flags & MB_NEVERSHOWAGAIN) == MB_NEVERSHOWAGAIN; }

// RGB(47, 55, 153) as 0x00BBGGRR: the headline colour of the modern style.
inline constexpr uint32_t kHeadlineColor = 0x0099372F;

struct HeadlineAndText {
  std::string headline;
  std::string text;
  bool operator==(const HeadlineAndText&) const = default;
};

// Headline and text as the dialog shows them. Without a given headline, an
// HTML text on the modern style that begins with "<b>" gets its bold start as
// headline (when "</b>\r\n\r\n" follows it) or coloured and followed by an
// empty line; otherwise both stay as given.
HeadlineAndText ApplyAutomaticHeadline(std::string_view headline, std::string_view text, uint32_t flags,
                                       bool modernStyle);

// The texts the clipboard receives. `text` is the message as given (HTML
// texts are copied in their plain-text form); captions keep their "&", which
// is removed here. Lines end in CR LF.
struct MsgBoxContent {
  std::string caption;
  std::string headline;
  std::string text;
  uint32_t flags = 0;
};
std::string MsgBoxClipboardText(const MsgBoxContent& content);  // Ctrl+C, Ctrl+Insert
std::string MsgBoxMessageText(const MsgBoxContent& content);    // Ctrl+T

// Geometry of the standard dialog from the measured sizes of its parts.
struct MsgBoxMeasures {
  markup::Size headline;  // 0×0 without headline
  markup::Size text;
  int buttonCount = 0;
  bool icon = false;
  bool checkBox = false;
  markup::Size checkBoxSize;
  // The width the title bar needs for the whole caption beside its buttons;
  // a short text must not cut the title.
  int captionWidth = 0;
};
struct MsgBoxGeometry {
  markup::Rect icon;  // 32×32 at 10,10 when there is one
  markup::Rect headline;
  markup::Rect text;
  std::vector<markup::Rect> buttons;  // 75×22, 6 apart, row centred
  markup::Rect checkBox;
  markup::Size client;  // client height at least 75
};
inline constexpr int kMsgBoxButtonWidth = 75;
inline constexpr int kMsgBoxButtonHeight = 22;
inline constexpr int kMsgBoxButtonGap = 6;
MsgBoxGeometry ComputeMsgBoxGeometry(const MsgBoxMeasures& measures);

// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(std::string_view text);

}  // namespace nv
