#include "convert/rtf_html_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "convert/rtf_errors.h"

namespace nv {
namespace {

constexpr size_t kLongPending = 100;

// Font names come from the document: inside the attribute they must neither
// end it nor look like a web address to the link conversion.
void AppendEscapedAttribute(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case ':': out += "&#58;"; break;
      default: out += c;
    }
  }
}

std::string EscapeAttribute(std::string_view text) {
  std::string out;
  AppendEscapedAttribute(text, out);
  return out;
}

std::string EscapeText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* SizeTag(int points) {
  return points == 12   ? "<FONT SIZE=+0>"
         : points <= 8  ? "<FONT SIZE=-2>"
         : points <= 11 ? "<FONT SIZE=-1>"
         : points <= 15 ? "<FONT SIZE=+1>"
         : points <= 20 ? "<FONT SIZE=+2>"
         : points <= 28 ? "<FONT SIZE=+3>"
                        : "<FONT SIZE=+4>";
}

std::string EntityText(std::string_view entity) {
  if (entity == "&pict;") return "<P>[*** picture ***]<P>";
  if (entity == "&tab;") return "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  if (entity == "&quote;") return "'";
  if (entity == "&dblquote;") return "\"";
  if (entity == "&emspace;") return "&nbsp;&nbsp;";
  if (entity == "&enspace;" || entity == "&nbsp;") return "&nbsp;";
  if (entity == "&emdash;") return "--";
  if (entity == "&endash;") return "-";
  return {};
}

// The patterns are ASCII, so lowering ASCII letters is all the comparison
// needs; it starts at the end, where most candidates differ.
bool EndsWithIgnoringCase(const std::string& text, const std::string& lowerPattern) {
  if (text.size() < lowerPattern.size()) return false;
  const size_t start = text.size() - lowerPattern.size();
  for (size_t i = lowerPattern.size(); i-- > 0;) {
    const char c = text[start + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lowerPattern[i]) return false;
  }
  return true;
}

// The first "<P>" and the first "<BR>" from `from` on, in one pass over
// the tags.
void FindCuts(const std::string& text, size_t from, size_t& pPos, size_t& brPos) {
  for (size_t at = text.find('<', from); at != std::string::npos && (pPos == std::string::npos || brPos == std::string::npos);
       at = text.find('<', at + 1)) {
    const std::string_view tag = std::string_view(text).substr(at + 1, 3);
    if (pPos == std::string::npos && tag.size() >= 2 && tag[0] == 'P' && tag[1] == '>') {
      pPos = at;
    } else if (brPos == std::string::npos && tag.size() == 3 && tag[0] == 'B' && tag[1] == 'R' && tag[2] == '>') {
      brPos = at;
    }
  }
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string HexTokenText(std::string_view code, bool caps) {
  std::string out;
  AppendHexTokenText(code, caps, out);
  return out;
}

void AppendHexTokenText(std::string_view code, bool caps, std::string& out) {
  if (code == "c4") { out += "&Auml;"; return; }
  if (code == "d6") { out += "&Ouml;"; return; }
  if (code == "dc") { out += "&Uuml;"; return; }
  if (code == "e4") { out += caps ? "&Auml;" : "&auml;"; return; }
  if (code == "f6") { out += caps ? "&Ouml;" : "&ouml;"; return; }
  if (code == "fc") { out += caps ? "&Uuml;" : "&uuml;"; return; }
  if (code == "df") { out += "&szlig;"; return; }
  if (code == "b7") { out += "&middot;"; return; }
  const int high = code.size() == 2 ? HexDigit(code[0]) : -1;
  const int low = code.size() == 2 ? HexDigit(code[1]) : -1;
  if (high < 0 || low < 0) {
    throw ERtfConvertError("Ungültiges RTF: \"\\'" + std::string(code) +
                           "\" ist kein gültiger Hexadezimalwert.");
  }
  const char c = static_cast<char>(high * 16 + low);
  switch (c) {
    case '\0': break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
  }
}

Tr2hWriter::Tr2hWriter(Tr2hState& state, RtfLineSink& sink) : state_(state), sink_(sink) {
  fixed_ = {"<ul></ul>", "</ul><ul>"};
  for (const std::string& p : fixed_) NotePattern(p);
}

void Tr2hWriter::RegisterPattern(std::string pattern) {
  registered_.push_back(Lower(pattern));
  NotePattern(registered_.back());
}

void Tr2hWriter::NotePattern(const std::string& lowerPattern) {
  if (lowerPattern.size() < 2) return;
  const auto c = static_cast<unsigned char>(lowerPattern[lowerPattern.size() - 2]);
  beforeCloseOfPattern_[c] = true;
  if (c >= 'a' && c <= 'z') beforeCloseOfPattern_[c - 32] = true;
}

void Tr2hWriter::PrepareCleaning() {
  if (!state_.options.optimize) return;
  fixed_.clear();
  for (const char* p : {"<B></B>", "<I></I>", "<U></U>", "</B><B>", "</I><I>", "</U><U>",
                        "<SUP></SUP>", "<SUB></SUB>", "<S></S>", "</SUP><SUP>", "</SUB><SUB>",
                        "</S><S>", "<CENTER></CENTER>", "</CENTER><CENTER>",
                        "<DIV ALIGN=right></DIV>", "</DIV><DIV ALIGN=right>", "<UL></UL>",
                        "</UL><UL>"}) {
    fixed_.push_back(Lower(p));
    NotePattern(fixed_.back());
  }
  registered_.clear();
  for (const char* step : {"-2", "-1", "+0", "+1", "+2", "+3", "+4"}) {
    RegisterPattern(std::string("<FONT SIZE=") + step + "></FONT>");
  }
}

void Tr2hWriter::RegisterColorPattern(const std::string& color) {
  if (!state_.options.optimize) return;
  RegisterPattern("<FONT COLOR=\"" + color + "\"></FONT>");
}

void Tr2hWriter::RegisterFontPattern(const std::string& name) {
  if (!state_.options.optimize) return;
  const std::string face = "<FONT FACE=\"" + EscapeAttribute(name) + "\">";
  RegisterPattern(face + "</FONT>");
  if (!state_.options.onlyDefiniteOpt) RegisterPattern("</FONT>" + face);
}

const std::string& Tr2hWriter::FontName(int number) const {
  for (int i = 0; i < Tr2hState::kFontSlots - 1; ++i) {
    if (state_.FontTable[i].number == number) return state_.FontTable[i].name;
  }
  return state_.FontTable[Tr2hState::kFontSlots - 1].name;
}

void Tr2hWriter::OpeningTags(const Tr2hFormat& f, std::string& out) {
  auto open = [&](const char* opening, const char* closing) {
    out += opening;
    tagStack_.push_back(closing);
  };
  if (f.Bold) open("<B>", "</B>");
  if (f.Italic) open("<I>", "</I>");
  if (f.Underline) open("<U>", "</U>");
  if (f.Subscript) open("<SUB>", "</SUB>");
  if (f.Superscript) open("<SUP>", "</SUP>");
  if (f.Strike) open("<S>", "</S>");
  if (f.Color != "none") {
    out += "<FONT COLOR=\"";
    out += f.Color;
    open("\">", "</FONT>");
  }
  if (f.FontNumber >= 0) {
    // The font table only grows: its size tells whether the tag made for
    // the same number still holds.
    if (f.FontNumber != faceFont_ || state_.FontCount != faceFontCount_) {
      faceTag_ = "<FONT FACE=\"";
      AppendEscapedAttribute(FontName(f.FontNumber), faceTag_);
      faceTag_ += "\">";
      faceFont_ = f.FontNumber;
      faceFontCount_ = state_.FontCount;
    }
    open(faceTag_.c_str(), "</FONT>");
  }
  if (f.FontSize >= 0) open(SizeTag(f.FontSize), "</FONT>");
}

std::string Tr2hWriter::CloseAllTags() {
  std::string out;
  CloseAllTagsTo(out);
  return out;
}

std::string Tr2hWriter::CloseAlignment() { return std::exchange(openAlignment_, std::string()); }

std::string Tr2hWriter::WriteToken(Tr2hToken token, const Tr2hFormat& f) {
  std::string out;
  WriteTokenTo(token, f, out);
  return out;
}

void Tr2hWriter::CloseAllTagsTo(std::string& out) {
  for (auto it = tagStack_.rbegin(); it != tagStack_.rend(); ++it) out += *it;
  tagStack_.clear();
}

void Tr2hWriter::WriteTokenTo(Tr2hToken token, const Tr2hFormat& f, std::string& out) {
  Tr2hState& s = state_;
  if (s.FormatChanged) CloseAllTagsTo(out);
  if (s.NewParagraph && (f.AlignCenter || f.AlignRight)) {
    // An alignment tag is closed by the paragraph's end; one still open here
    // is closed first so that the tags stay nested.
    if (!openAlignment_.empty()) {
      CloseAllTagsTo(out);
      out += CloseAlignment();
    }
    out += f.AlignCenter ? "<CENTER>" : "<DIV ALIGN=right>";
    openAlignment_ = f.AlignCenter ? "</CENTER>" : "</DIV>";
  }
  if (s.FormatChanged || s.NewParagraph) OpeningTags(f, out);
  s.FormatChanged = false;
  s.NewParagraph = false;
  if (s.TocEntry && s.TocLinkPending && s.TocLevel >= 1 && s.TocLevel <= 9) {
    s.TocLinkOpen = true;
    s.TocLinkPending = false;
    ++s.TocCounters[s.TocLevel];
    out += "<A HREF=\"#" + std::to_string(s.TocLevel) + "-" + std::to_string(s.TocCounters[s.TocLevel]) + "\">";
  }
  if (s.HeadingAnchorPending && s.HeadingLevel >= 1 && s.HeadingLevel <= 9) {
    ++s.HeadingCounters[s.HeadingLevel];
    out += "<A NAME=\"" + std::to_string(s.HeadingLevel) + "-" +
           std::to_string(s.HeadingCounters[s.HeadingLevel]) + "\">";
  }
  if (!f.Hidden) {
    switch (token.kind) {
      case Tr2hToken::Char: {
        const char c = token.text.empty() ? '\0' : token.text[0];
        if (c == '<') {
          out += "&lt;";
        } else if (c == '>') {
          out += "&gt;";
        } else if (c == '&') {
          out += "&amp;";
        } else if (c >= 'a' && c <= 'z' && f.Caps) {
          out += static_cast<char>(c - 'a' + 'A');
        } else {
          out += c;
        }
        break;
      }
      case Tr2hToken::Hex: AppendHexTokenText(token.text, f.Caps, out); break;
      case Tr2hToken::Entity: out += EntityText(token.text); break;
      case Tr2hToken::Literal: out += EscapeText(token.text); break;
      case Tr2hToken::Html: out += token.text; break;
    }
  }
  if (s.HeadingAnchorPending) {
    out += "</A>";
    s.HeadingAnchorPending = false;
  }
}

void Tr2hWriter::AppendCleaned(std::string_view text, size_t firstClose) {
  minLength_ = pending_.size();
  // Mostly no ">" of the text follows a character that ends a pattern
  // before its ">": nothing can be cleaned, and the text goes on at once.
  bool mayClean = false;
  for (size_t at = firstClose; at != std::string_view::npos && !mayClean; at = text.find('>', at + 1)) {
    const auto before = static_cast<unsigned char>(at > 0 ? text[at - 1] : pending_.empty() ? 0 : pending_.back());
    mayClean = before && beforeCloseOfPattern_[before];
  }
  if (!mayClean) {
    pending_.append(text);
    return;
  }
  size_t close = firstClose;
  for (bool first = true; !text.empty(); first = false) {
    // Up to and with the next ">" at once: only there can a pattern end.
    if (!first) close = text.find('>');
    const size_t n = close == std::string_view::npos ? text.size() : close + 1;
    pending_.append(text.data(), n);
    text.remove_prefix(n);
    if (close == std::string_view::npos) break;
    // Every pattern ends with ">", and the text before was clean, so a
    // pattern can only end here; removing it leaves a clean text again.
    // Fixed patterns in their order, then the registered ones newest first.
    // A pattern can only end here when the character before the ">" is the
    // one before the ">" of some pattern: mostly it is not.
    const unsigned char beforeClose = static_cast<unsigned char>(pending_.size() >= 2 ? pending_[pending_.size() - 2] : 0);
    if (!beforeClose || !beforeCloseOfPattern_[beforeClose]) continue;
    auto removeOne = [&](const std::string& p) {
      if (!EndsWithIgnoringCase(pending_, p)) return false;
      pending_.resize(pending_.size() - p.size());
      ++removals_;
      minLength_ = std::min(minLength_, pending_.size());
      RewindScan();
      return true;
    };
    bool removed = false;
    for (const std::string& p : fixed_) {
      if ((removed = removeOne(p))) break;
    }
    if (removed) continue;
    for (auto it = registered_.rbegin(); it != registered_.rend(); ++it) {
      if (removeOne(*it)) break;
    }
  }
}

void Tr2hWriter::Append(std::string_view text) {
  if (text.empty()) return;
  // Cleaning and cuts both end at a ">": text without one only grows the
  // pending text, whose earlier part then is still the text before.
  const size_t firstClose = text.find('>');
  const bool mayCut = firstClose != std::string_view::npos;
  const bool keepBefore = mayCut && (!rawValid_ || rawSame_) && pending_.size() <= 2 * kLongPending;
  if (keepBefore) before_.assign(pending_);

  const size_t removals = removals_;
  AppendCleaned(text, firstClose);
  const size_t from = minLength_ >= 3 ? minLength_ - 3 : 0;
  size_t pPos = std::string::npos;
  size_t brPos = std::string::npos;
  if (mayCut) FindCuts(pending_, from, pPos, brPos);
  if (pPos == std::string::npos && brPos == std::string::npos && pending_.size() <= kLongPending) {
    // Short and without a cut: the line waits; the uncleaned text is what the
    // tail would write if nothing follows.
    // Until cleaning removes something, the uncleaned text is the pending
    // text itself and is not kept twice.
    if (removals_ == removals && (!rawValid_ || rawSame_)) {
      rawValid_ = rawSame_ = true;
      return;
    }
    if (!rawValid_ || rawSame_) {
      if (keepBefore) raw_.assign(before_);
      else raw_.assign(pending_, 0, minLength_);
    }
    raw_ += text;
    rawValid_ = true;
    rawSame_ = false;
    return;
  }
  rawValid_ = false;
  rawSame_ = false;
  raw_.clear();

  size_t start = 0;
  for (;;) {
    size_t cut;
    if (pPos != std::string::npos) {
      cut = pPos + 3;
    } else if (brPos != std::string::npos) {
      cut = brPos + 4;
    } else {
      break;
    }
    WriteLineWithLinks(std::string_view(pending_).substr(start, cut - start));
    start = cut;
    if (pPos != std::string::npos && pPos < start) pPos = pending_.find("<P>", start);
    if (brPos != std::string::npos && brPos < start) brPos = pending_.find("<BR>", start);
  }
  pending_.erase(0, start);
  scanned_ = scanned_ > start ? scanned_ - start : 0;
  if (scanned_ == 0) inTag_ = false;  // every cut follows a tag's ">"
  lastBlank_ = lastBlank_ != std::string::npos && lastBlank_ >= start ? lastBlank_ - start : std::string::npos;
  if (pending_.size() <= kLongPending) return;
  // A long line is cut only at a blank outside tags, where a line end shows
  // the same in a browser: never inside a word or a tag.
  ScanForBlanks();
  if (lastBlank_ == std::string::npos) return;
  WriteLineWithLinks(std::string_view(pending_).substr(0, lastBlank_));
  pending_.erase(0, lastBlank_ + 1);
  scanned_ -= lastBlank_ + 1;
  lastBlank_ = std::string::npos;
}

// Cleaning removed scanned text: the scan goes back to the last tag bracket
// of what is left, a point whose state is known.
void Tr2hWriter::RewindScan() {
  if (scanned_ <= pending_.size()) return;
  const size_t bracket = pending_.find_last_of("<>");
  scanned_ = bracket == std::string::npos ? 0 : pending_[bracket] == '<' ? bracket : bracket + 1;
  inTag_ = false;
  if (lastBlank_ != std::string::npos && lastBlank_ >= scanned_) lastBlank_ = std::string::npos;
}

// Tag brackets and blanks are looked for with the library's searches: inside
// a tag only its ">" matters, outside only the next "<" and the last blank
// before it.
void Tr2hWriter::ScanForBlanks() {
  const std::string_view text(pending_);
  while (scanned_ < text.size()) {
    if (inTag_) {
      const size_t close = text.find('>', scanned_);
      if (close == std::string_view::npos) {
        scanned_ = text.size();
        break;
      }
      inTag_ = false;
      scanned_ = close + 1;
    } else {
      const size_t open = text.find('<', scanned_);
      const size_t end = open == std::string_view::npos ? text.size() : open;
      const void* blank = end > scanned_ ? memrchr(text.data() + scanned_, ' ', end - scanned_) : nullptr;
      if (blank) lastBlank_ = static_cast<size_t>(static_cast<const char*>(blank) - text.data());
      scanned_ = end;
      if (open == std::string_view::npos) break;
      inTag_ = true;
      ++scanned_;
    }
  }
}

void Tr2hWriter::AppendPlain(std::string_view run) {
  // Plain characters hold neither a cut nor a cleaning pattern, so only the
  // moment the pending text grows past the line length matters: the run is
  // appended in pieces that end there.
  while (!run.empty()) {
    // Past the line length a line is cut at the first blank that comes, so
    // the piece goes up to and with it.
    size_t room = kLongPending + 1 - std::min(pending_.size(), kLongPending);
    if (pending_.size() > kLongPending) {
      const size_t blank = run.find(' ');
      room = blank == std::string_view::npos ? run.size() : blank + 1;
    }
    const size_t n = std::min(room, run.size());
    Append(run.substr(0, n));
    run.remove_prefix(n);
  }
}

void Tr2hWriter::WriteLineWithLinks(std::string_view line) {
  static constexpr std::string_view kScheme = "http://";
  size_t pos = line.find(kScheme);
  if (pos == std::string_view::npos) {
    sink_.WriteLine(line);
    return;
  }
  std::string out;
  size_t done = 0;
  while (pos != std::string_view::npos) {
    out.append(line.substr(done, pos - done));
    size_t end = line.find_first_of("< ,", pos + kScheme.size());
    if (end == std::string_view::npos) end = line.size();
    const std::string_view address = line.substr(pos, end - pos);
    std::string target;
    for (char c : address) {
      if (c == '"') {
        target += "&quot;";
      } else {
        target += c;
      }
    }
    out += "<A HREF=\"" + target + "\">";
    out.append(address);
    out += "</A>";
    done = end;
    pos = line.find(kScheme, end);
  }
  out.append(line.substr(done));
  sink_.WriteLine(out);
}

void Tr2hWriter::WriteHead() {
  sink_.WriteLine("<HTML>");
  sink_.WriteLine("<HEAD>");
  sink_.WriteLine("</HEAD>");
  sink_.WriteLine(
      "<BODY TEXT=\"#000000\" BGCOLOR=\"#FFFFFF\" LINK=\"#3333FF\" VLINK=\"#999999\" ALINK=\"#FF0000\">");
}

void Tr2hWriter::WriteTail(const Tr2hFormat& topLevel) {
  FinishBody(topLevel);
  WriteFrameEnd();
}

void Tr2hWriter::FinishBody(const Tr2hFormat& /*topLevel*/) {
  Append(CloseAllTags() + CloseAlignment());

  std::string lists;
  if (state_.BulletList && !state_.ListItemPending) lists += "</LI>";
  for (int i = 0; i < state_.ListDepth; ++i) lists += "</UL>";
  state_.ListDepth = 0;
  Append(lists);

  sink_.WriteLine(rawValid_ && !rawSame_ ? raw_ : pending_);
  pending_.clear();
  raw_.clear();
  rawValid_ = false;
  rawSame_ = false;
  scanned_ = 0;
  inTag_ = false;
  lastBlank_ = std::string::npos;
}

void Tr2hWriter::WriteFrameEnd() {
  sink_.WriteLine("</BODY>");
  sink_.WriteLine("</HTML>");
}

}  // namespace nv
