#include "support/msg_box_model.h"

#include <algorithm>
#include <cstdio>

namespace nv {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

size_t FindIgnoringCase(std::string_view text, std::string_view what, size_t from = 0) {
  if (what.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + what.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < what.size() && Lower(text[i + k]) == Lower(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

// Lines as a text list sees them: a last line break does not open a line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    if (end == text.size()) pos = end;
    else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') pos = end + 2;
    else pos = end + 1;
  }
  return lines;
}

std::string WithoutAmpersands(std::string_view caption) {
  std::string out;
  for (char c : caption) if (c != '&') out.push_back(c);
  return out;
}

const MsgBoxButton kOk{"btnOK", "&OK", IDOK};
const MsgBoxButton kCancel{"btnCancel", "&Abbrechen", IDCANCEL};
const MsgBoxButton kAbort{"btnAbort", "&Abbrechen", IDABORT};
const MsgBoxButton kRetry{"btnRetry", "&Wiederholen", IDRETRY};
const MsgBoxButton kIgnore{"btnIgnore", "&Ignorieren", IDIGNORE};
const MsgBoxButton kYes{"btnYes", "&Ja", IDYES};
const MsgBoxButton kNo{"btnNo", "&Nein", IDNO};
const MsgBoxButton kYesToAll{"btnYesToAll", "A&lle Ja", IDYESTOALL};
const MsgBoxButton kNoToAll{"btnNoToAll", "&Alle Nein", IDNOTOALL};

}  // namespace

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

MsgBoxIcon IconForFlags(uint32_t flags) {
  switch (flags & MB_ICONMASK) {
    case 0x00: return MsgBoxIcon::None;
    case MB_ICONSTOP: return MsgBoxIcon::Stop;
    case MB_ICONQUESTION: return MsgBoxIcon::Question;
    case MB_ICONWARNING: return MsgBoxIcon::Warning;
    case MB_ICONINFORMATION: return MsgBoxIcon::Information;
    default: return MsgBoxIcon::Other;
  }
}

MsgBoxButtons ButtonsForFlags(uint32_t flags) {
  MsgBoxButtons set;
  auto& b = set.buttons;
  int escape = -1;
  switch (flags & MB_BUTTONMASK) {
    case 0: b = {{"btnOK", "OK", IDOK}}; escape = 0; break;
    case 1: b = {kOk, kCancel}; escape = 1; break;
    case 2: b = {kAbort, kRetry, kIgnore}; escape = 2; break;
    case 3: b = {kYes, kNo, kCancel}; escape = 2; break;
    case 4: b = {kYes, kNo}; escape = 1; break;
    case 5: b = {kRetry, kCancel}; escape = 1; break;
    case 6: b = {kYes, kYesToAll, kNo, kNoToAll}; break;
    case 7: b = {kYes, kNo, kNoToAll}; break;
    case 8: b = {kYes, kYesToAll, kNoToAll}; break;
    case 9: b = {kYes, kYesToAll, kNo}; break;
    case 10: b = {kYes, kYesToAll, kNo, kNoToAll, kCancel}; break;
    case 11: b = {kYes, kNo, kNoToAll, kCancel}; break;
    case 12: b = {kYes, kYesToAll, kNoToAll, kCancel}; break;
    case 13: b = {kYes, {"btnYesAll", "A&lle Ja", IDYESTOALL}, kNo, kCancel}; break;
    case 14: b = {{"btnCancel", "Abbrechen", IDCANCEL}}; escape = 0; break;
    case 15: break;
  }
  if (escape < 0) {
    // The sets with "all" buttons: Esc cancels where there is Cancel, else answers No.
    for (int result : {IDCANCEL, IDNO}) {
      for (size_t i = 0; i < b.size() && escape < 0; ++i) {
        if (b[i].result == result) escape = static_cast<int>(i);
      }
    }
  }
  set.escapeIndex = escape;
  set.defaultIndex = b.empty() ? -1 : 0;
  set.focusIndex = ((flags & MB_DEFBUTTON2) && b.size() >= 2) ? 1 : set.defaultIndex;
  return set;
}

HeadlineAndText ApplyAutomaticHeadline(std::string_view headline, std::string_view text, uint32_t flags,
                                       bool modernStyle) {
  if (!headline.empty() || !(flags & MB_HTML) || !modernStyle || FindIgnoringCase(text.substr(0, 3), "<b>") != 0) {
    return {std::string(headline), std::string(text)};
  }
  const size_t split = FindIgnoringCase(text, "</b>\r\n\r\n");
  if (split != std::string_view::npos) {
    return {markup::PlainText(text.substr(3, split - 3)), std::string(text.substr(split + 8))};
  }
  char color[16];
  std::snprintf(color, sizeof color, "%06X", static_cast<unsigned>(kHeadlineColor));
  std::string out = "<c:$" + std::string(color) + "><b>" + std::string(text.substr(3));
  const size_t close = FindIgnoringCase(out, "</b>");
  if (close != std::string::npos) out.replace(close, 4, "</b></c>\r\n\r\n");
  return {std::string(), out};
}

std::string MsgBoxMessageText(const MsgBoxContent& content) {
  std::string text = (content.flags & MB_HTML) ? markup::PlainText(content.text) : content.text;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t')) {
    text.pop_back();
  }
  return text;
}

std::string MsgBoxClipboardText(const MsgBoxContent& content) {
  const std::string text = (content.flags & MB_HTML) ? markup::PlainText(content.text) : content.text;
  const auto headlineLines = SplitLines(content.headline);
  const auto textLines = SplitLines(text);
  std::string buttonLine;
  for (const auto& b : ButtonsForFlags(content.flags).buttons) {
    if (!buttonLine.empty()) buttonLine += "   ";
    buttonLine += "[" + WithoutAmpersands(b.caption) + "]";
  }
  const std::string checkBox = ShowsNeverShowAgain(content.flags) ? WithoutAmpersands(kNeverShowAgainCaption) : "";

  size_t width = std::max({Utf8Length(content.caption), Utf8Length(buttonLine), Utf8Length(checkBox)});
  for (const auto& l : headlineLines) width = std::max(width, Utf8Length(l));
  for (const auto& l : textLines) width = std::max(width, Utf8Length(l));

  const std::string crlf = "\r\n";
  std::string out = std::string(width, '=') + crlf + content.caption + crlf + std::string(width, '-') + crlf;
  for (const auto& l : headlineLines) out += l + crlf;
  for (const auto& l : textLines) out += l + crlf;
  out += crlf;
  out += std::string(width - Utf8Length(buttonLine), ' ') + buttonLine + crlf;
  if (!checkBox.empty()) out += checkBox + crlf;
  out += std::string(width, '=') + crlf;
  return out;
}

MsgBoxGeometry ComputeMsgBoxGeometry(const MsgBoxMeasures& m) {
  constexpr int kMargin = 10;        // icon and text start here
  constexpr int kRightMargin = 16;
  constexpr int kBottomMargin = 12;
  constexpr int kButtonGapAbove = 16;
  constexpr int kMinClientWidth = 180;
  MsgBoxGeometry g;
  const int textLeft = m.icon ? 55 : kMargin;
  if (m.icon) g.icon = {kMargin, kMargin, 32, 32};
  int y = kMargin;
  if (m.headline.width > 0 || m.headline.height > 0) {
    g.headline = {textLeft, y, m.headline.width, m.headline.height};
    y = g.headline.bottom() + 8;
  }
  g.text = {textLeft, y, m.text.width, m.text.height};
  int contentBottom = std::max(g.text.bottom(), m.icon ? g.icon.bottom() : 0);
  if (m.checkBox) {
    g.checkBox = {textLeft, contentBottom + 10, m.checkBoxSize.width, m.checkBoxSize.height};
    contentBottom = g.checkBox.bottom();
  }
  const int n = m.buttonCount;
  const int rowWidth = n > 0 ? n * kMsgBoxButtonWidth + (n - 1) * kMsgBoxButtonGap : 0;
  const int contentWidth = std::max({m.headline.width, m.text.width, m.checkBox ? m.checkBoxSize.width : 0});
  g.client.width = std::max(
      {textLeft + contentWidth + kRightMargin, rowWidth + 2 * kRightMargin, kMinClientWidth, m.captionWidth});
  const int buttonsTop = contentBottom + kButtonGapAbove;
  int x = (g.client.width - rowWidth) / 2;
  for (int i = 0; i < n; ++i) {
    g.buttons.push_back({x, buttonsTop, kMsgBoxButtonWidth, kMsgBoxButtonHeight});
    x += kMsgBoxButtonWidth + kMsgBoxButtonGap;
  }
  g.client.height = std::max(75, (n > 0 ? buttonsTop + kMsgBoxButtonHeight : contentBottom) + kBottomMargin);
  return g;
}

}  // namespace nv
