#include "paradox/code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/cp1252.h"

namespace nv::paradox {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (UpperIso8859_1(text[i]) != UpperIso8859_1(prefix[i])) return false;
  return true;
}

// The system's converter, from one code page to UTF-32 code points.
class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-32LE", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Code points of `text`; a byte that does not convert gives 0xFFFD.
  std::vector<char32_t> Convert(std::string_view text) {
    std::vector<char32_t> out;
    std::vector<char> buffer(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char* o = buffer.data();
      size_t oLeft = buffer.size();
      const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
      for (const char* p = buffer.data(); p + 4 <= o; p += 4) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        out.push_back(static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24));
      }
      if (r == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
        out.push_back(0xFFFD);
        ++in;
        --inLeft;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      } else if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        break;
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string CodePageName(int number, std::string_view sortOrder) {
  // Code page 0 stands for the sort order's own character set: HP Roman-8
  // for "BLROM800", windows-1252 for the Windows ("ANSI...") sort orders.
  if (number == 0) {
    if (StartsWithIgnoringCase(sortOrder, "BLROM8")) return "HP-ROMAN8";
    if (StartsWithIgnoringCase(sortOrder, "ANSI")) return "CP1252";
    return "";
  }
  if (number == 437 || number == 737 || number == 775 || (number >= 850 && number <= 869) || number == 874 ||
      number == 932 || number == 936 || number == 949 || number == 950 || (number >= 1250 && number <= 1258)) {
    const std::string name = "CP" + std::to_string(number);
    Converter probe(name);
    return probe.ok() ? name : "";
  }
  return "";
}

CodePage::CodePage(int number, std::string name) : number_(number), name_(std::move(name)) {
  identity_ = name_ == "CP1252";
  for (int i = 0; i < 128; ++i) toCp1252_[i] = -1;
  if (identity_) {
    for (int i = 0; i < 128; ++i) {
      high_[i] = Cp1252ToCodePoint(static_cast<unsigned char>(0x80 + i));
      toCp1252_[i] = 0x80 + i;
    }
    return;
  }
  if (name_.empty()) return;
  Converter conv(name_);
  if (!conv.ok()) {
    name_.clear();
    return;
  }
  multiByte_ = number_ == 932 || number_ == 936 || number_ == 949 || number_ == 950;
  for (int i = 0; i < 128; ++i) {
    const char byte = static_cast<char>(0x80 + i);
    const auto cps = conv.Convert(std::string_view(&byte, 1));
    if (cps.size() == 1 && cps[0] != 0xFFFD) {
      high_[i] = cps[0];
      toCp1252_[i] = CodePointToCp1252(cps[0]);
    }
  }
}

std::shared_ptr<const CodePage> CodePage::Of(int number, std::string_view sortOrder) {
  // The tables are built once per code page and never change afterwards.
  static std::mutex mutex;
  static std::map<std::pair<int, std::string>, std::shared_ptr<const CodePage>> made;
  // Only code page 0 depends on the sort order.
  const std::string family = number == 0 ? CodePageName(0, sortOrder) : std::string();
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = made[{number, family}];
  if (!slot) slot = std::make_shared<const CodePage>(number, CodePageName(number, sortOrder));
  return slot;
}

std::string CodePage::ToCp1252(std::string_view text, bool* lossy) const {
  std::string out(text);
  ConvertToCp1252(out, lossy);
  return out;
}

void CodePage::ConvertToCp1252(std::string& text, bool* lossy) const {
  if (identity_) return;
  if (multiByte_) {
    bool high = false;
    for (char c : text) high = high || static_cast<unsigned char>(c) >= 0x80;
    if (!high) return;
    Converter conv(name_);
    std::string out;
    for (char32_t cp : conv.Convert(text)) {
      const int b = CodePointToCp1252(cp);
      if (b < 0 || cp == 0xFFFD) {
        out += '?';
        if (lossy) *lossy = true;
      } else {
        out += static_cast<char>(b);
      }
    }
    text = std::move(out);
    return;
  }
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) continue;
    const int mapped = toCp1252_[b - 0x80];
    if (mapped < 0) {
      c = '?';
      if (lossy) *lossy = true;
    } else {
      c = static_cast<char>(mapped);
    }
  }
}

std::string CodePage::ToUtf8(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  if (multiByte_) {
    Converter conv(name_);
    for (char32_t cp : conv.Convert(text)) AppendUtf8(out, cp);
    return out;
  }
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      const char32_t cp = high_[b - 0x80];
      AppendUtf8(out, cp == 0 ? 0xFFFD : cp);
    }
  }
  return out;
}

std::string CodePage::FromCp1252(std::string_view text) const {
  std::string out(text);
  if (identity_) return out;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) continue;
    const char32_t cp = Cp1252ToCodePoint(b);
    char replacement = '?';
    if (!multiByte_)
      for (int i = 0; i < 128; ++i)
        if (high_[i] == cp) {
          replacement = static_cast<char>(0x80 + i);
          break;
        }
    c = replacement;
  }
  return out;
}

std::string ToCp1252(std::string_view text, int codePage) { return CodePage::Of(codePage)->ToCp1252(text); }
std::string FromCp1252(std::string_view text, int codePage) { return CodePage::Of(codePage)->FromCp1252(text); }

}  // namespace nv::paradox
