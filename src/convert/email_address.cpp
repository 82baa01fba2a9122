#include "convert/email_address.h"

#include <algorithm>

#include "convert/encoded_word.h"
#include "convert/idna.h"

namespace nv {
namespace {

constexpr std::string_view kAtomChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!#$%&'*+-/=?_`{}|~";

bool IsBlankChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= 32 || b == 160;
}

std::string Trim(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && IsBlankChar(text[start])) ++start;
  while (end > start && IsBlankChar(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

std::string TrimLeft(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlankChar(text[start])) ++start;
  return std::string(text.substr(start));
}

bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsBlankChar); }

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::string out;
  size_t pos = 0;
  for (size_t at; (at = text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
    out.append(text, pos, at - pos);
    out.append(to);
  }
  out.append(text, pos);
  text = std::move(out);
}

// Replaces until no occurrence is left; each replacement shortens the text.
void ReplaceUntilGone(std::string& text, std::string_view from, std::string_view to) {
  while (text.find(from) != std::string::npos) ReplaceAll(text, from, to);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = static_cast<char>(b + 0x20);
  }
  return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Whether an unescaped '"' follows at or after `pos`.
bool ClosingQuoteFollows(std::string_view text, size_t pos) {
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return true;
    }
  }
  return false;
}

bool IsAtomChar(char c) { return c != '\0' && kAtomChars.find(c) != std::string_view::npos; }
bool IsNameChar(char c) { return c == ' ' || IsAtomChar(c); }

}  // namespace

// ---------------------------------------------------------------- item

void TosEMailAddressItem::SetText(std::string_view input) {
  Address.clear();
  AsciiAddress.clear();
  Name.clear();
  std::string text = Trim(input);
  if (text.empty()) return;

  std::string address, name;
  if (text.back() == '>') {
    const size_t p = text.rfind('<');
    if (p != std::string::npos) {
      address = Trim(std::string_view(text).substr(p + 1, text.size() - p - 2));
      name = Trim(std::string_view(text).substr(0, p));
    }
  } else if (text.back() == ')') {
    size_t p = text.rfind('(');
    if (p != std::string::npos && p > 0) {
      const size_t before = text.rfind('(', p - 1);
      if (before != std::string::npos) p = before;
    }
    if (p != std::string::npos) {
      name = Trim(std::string_view(text).substr(p + 1, text.size() - p - 2));
      address = Trim(std::string_view(text).substr(0, p));
    }
  } else {
    const size_t q1 = text.find('"');
    const size_t q2 = q1 == std::string::npos ? q1 : text.find('"', q1 + 1);
    if (q2 != std::string::npos && q2 + 1 < text.size() && text[q2 + 1] == '@') {
      address = text;  // a quoted local part such as "k,m"@x.de: no name
    } else if (q2 != std::string::npos) {
      name = text.substr(q1, q2 - q1 + 1);
      address = Trim(text.substr(0, q1) + text.substr(q2 + 1));
    } else {
      address = text;
    }
  }

  // Clean the name.
  while (name.size() > 1 && ((name.front() == '"' && name.back() == '"') ||
                             (name.front() == '\'' && name.back() == '\''))) {
    name = name.substr(1, name.size() - 2);
  }
  // The quote of a name whose closing quote is missing.
  if (std::count(name.begin(), name.end(), '"') == 1 && (name.front() == '"' || name.back() == '"')) {
    name.erase(name.front() == '"' ? 0 : name.size() - 1, 1);
  }
  name = Trim(name);
  if (!address.empty()) {
    ReplaceAll(name, address, "");  // never with an empty address: that would not end
    name = Trim(name);
  }
  std::string unescaped;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '\\') {
      unescaped += name[i];
    } else if (i + 1 < name.size() && name[i + 1] == '\\') {
      unescaped += '\\';
      ++i;
    }
  }
  name = Trim(unescaped);
  ReplaceUntilGone(name, "<>", "");
  ReplaceUntilGone(name, "()", "");
  name = Trim(name);
  if (!name.empty() && name.front() == '(') {
    name.erase(0, 1);
    if (!name.empty() && name.back() == ')') name.pop_back();
  }

  address.erase(std::remove_if(address.begin(), address.end(), [](char c) { return c == '<' || c == '>'; }),
                address.end());
  address = Trim(address);
  if (name.empty() && !address.empty() && address.find('@') == std::string::npos) {
    name = address;
    address.clear();
  }

  ReplaceAll(address, "\xDF", "ss");
  Name = DecodeEncodedWords(name);
  const size_t at = address.rfind('@');
  if (at == std::string::npos) {
    Address = AsciiAddress = address;
  } else {
    const std::string local = address.substr(0, at + 1);
    const std::string domain = address.substr(at + 1);
    Address = local + DomainToUnicode(domain);
    AsciiAddress = local + DomainToAscii(domain);
  }
}

std::string TosEMailAddressItem::DisplayText() const {
  std::string part;
  if (Address.empty()) {
    if (!Name.empty()) part = "<>";
  } else {
    const size_t at = Address.rfind('@');
    const std::string local = at == std::string::npos ? Address : Address.substr(0, at);
    const std::string domain = at == std::string::npos ? std::string() : "@" + Address.substr(at + 1);
    const auto odd = std::find_if(local.begin(), local.end(), [](char c) { return !IsAtomChar(c); });
    const bool quoted = local.size() >= 2 && local.front() == '"' && local.back() == '"';
    if (quoted) {
      part = "<" + Address + ">";
    } else if (odd != local.end() && *odd != '.') {
      part = "<\"" + Escaped(local) + "\"" + domain + ">";
    } else {
      part = Name.empty() ? Address : "<" + Address + ">";
    }
  }
  if (Name.empty() || EqualIgnoringCase(Name, Address)) return part;
  if (std::all_of(Name.begin(), Name.end(), IsNameChar)) return Name + " " + part;
  return "\"" + Escaped(Name) + "\" " + part;
}

std::string TosEMailAddressItem::FormatText(int mode) const {
  if (mode != 1) return DisplayText();
  std::string text;
  if (Address == Name) {
    text = Address;
  } else if (Name.empty()) {
    text = Address;
  } else if (!Address.empty() || (Name.find('@') == std::string::npos && Name.front() != ':')) {
    text = Address + " (" + Name + ")";
  } else {
    text = Name;
  }
  return Trim(text);
}

std::string TosEMailAddressItem::Key() const { return LowerCaseKeys ? Lower(AsciiAddress) : AsciiAddress; }

// ---------------------------------------------------------------- list

TosEMailAddressList::TosEMailAddressList(void* /*owner*/) {}

void TosEMailAddressList::SetLowerCaseKeys(bool value) {
  lowerCaseKeys_ = value;
  for (auto& item : items_) item->LowerCaseKeys = value;
  RebuildIndex();
}

std::string TosEMailAddressList::KeyOf(std::string_view asciiAddress) const {
  return lowerCaseKeys_ ? Lower(asciiAddress) : std::string(asciiAddress);
}

void TosEMailAddressList::RebuildIndex() {
  index_.clear();
  for (int i = 0; i < Count(); ++i) index_.emplace(items_[i]->Key(), i);
}

int TosEMailAddressList::IndexOf(std::string_view address) const {
  TosEMailAddressItem probe;
  probe.LowerCaseKeys = lowerCaseKeys_;
  probe.SetText(address);
  const std::string key = probe.AsciiAddress.empty() ? KeyOf(address) : probe.Key();
  int found = -1;
  auto [from, to] = index_.equal_range(key);
  for (auto it = from; it != to; ++it) found = found < 0 ? it->second : std::min(found, it->second);
  return found;
}

void TosEMailAddressList::Clear() {
  items_.clear();
  index_.clear();
}

void TosEMailAddressList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  RebuildIndex();
}

TosEMailAddressItem* TosEMailAddressList::Add(std::string_view text) {
  auto item = std::make_unique<TosEMailAddressItem>();
  item->SetText(text);
  item->LowerCaseKeys = lowerCaseKeys_;
  item->NameFirst = NameFirst;
  const std::string key = item->Key();
  if (!AllowDuplicates && index_.count(key) > 0) return nullptr;
  index_.emplace(key, Count());
  items_.push_back(std::move(item));
  return items_.back().get();
}

void TosEMailAddressList::Parse(std::string_view input) {
  Clear();
  std::string text = Trim(input);
  if (text.empty()) return;
  if (text.back() != ';') text += ';';

  // Line ends to CR LF, then runs of blanks, line ends and separators to one.
  std::string normal;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      normal += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      normal += "\r\n";
    } else {
      normal += text[i];
    }
  }
  ReplaceUntilGone(normal, "  ", " ");
  ReplaceUntilGone(normal, "\r\n", ";");
  ReplaceUntilGone(normal, ";;", ";");
  text = std::move(normal);

  std::string a, groupName;
  bool quoted = false, group = false, groupSeen = false;
  size_t quoteStart = 0;  // where the open quote's text starts in `a`
  int depth = 0;
  size_t pos = 0;
  for (;;) {
    const char* stops = depth > 0 ? "()\\" : quoted ? "\"\\,;" : ":;(\", \t";
    const size_t stop = text.find_first_of(stops, pos);
    if (stop == std::string::npos) break;
    const std::string_view t = std::string_view(text).substr(pos, stop - pos);
    const char c = text[stop];
    pos = stop + 1;
    if (quoted && (c == ',' || c == ';')) {
      // A separator inside quotes belongs to the quoted text, unless the
      // quote already holds a whole address: then its closing quote is
      // missing, and the quote ends here.
      const std::string_view inQuote = std::string_view(a).substr(std::min(quoteStart, a.size()));
      const bool holdsAddress = (inQuote.find('@') != std::string_view::npos || t.find('@') != std::string_view::npos) &&
                                (inQuote.find('>') != std::string_view::npos || t.find('>') != std::string_view::npos);
      if (!holdsAddress) {
        a.append(t);
        a += c;
        continue;
      }
      quoted = false;
    }
    switch (c) {
      case ' ':
      case '\t':
      case '"':
      case '(':
      case ')':
        a.append(t);
        a += c;
        // A quote that is never closed ends at the next separator instead of
        // taking the rest of the list with it.
        if (c == '"') {
          quoted = !quoted && ClosingQuoteFollows(text, pos);
          quoteStart = a.size();
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        break;
      case '\\':
        a.append(t);
        a += '\\';
        if (pos < text.size()) a += text[pos++];
        break;
      case ':':
        groupName = a + std::string(t);
        a.clear();
        group = groupSeen = true;
        break;
      default:  // "," and ";"
        a.append(t);
        if (Trim(a) == "<>") a.clear();
        if (!IsBlank(a) && group) {
          if (OnGroup && OnGroup(a)) a.clear();
          group = false;
        }
        // An unquoted name with a comma grows on until its address follows.
        if (Trim(a).size() > 3 && a.find('@') != std::string::npos) {
          Add(TrimLeft(a));
          a.clear();
        }
    }
  }
  const std::string_view rest = std::string_view(text).substr(std::min(pos, text.size()));
  if (!IsBlank(a) || !IsBlank(rest)) {
    a.append(rest);
    if (const TosEMailAddressItem* item = Add(TrimLeft(a))) {
      const std::string shown = Trim(item->DisplayText());
      if (shown.empty() || shown == "<>") Delete(Count() - 1);
    }
  }
  if (groupSeen && items_.empty() && !IsBlank(groupName)) Add(groupName);
}

std::string TosEMailAddressList::Format(int mode) const {
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += Separator;
    out += Enclosure + items_[i]->FormatText(mode) + Enclosure;
  }
  return out;
}

}  // namespace nv
