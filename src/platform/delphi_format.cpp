/*
 * Implements Delphi's Format over a list of typed arguments, plus German number grouping. Format
 * copies text up to each '%', then parses an optional index, left flag, width and precision. It
 * takes the argument at `next`, turns it into text by the type letter and pads it to the width.
 * FixedGerman and GroupThousands rewrite C formatting into German separators. AsInteger and
 * AsFloat raise FormatError when an argument has the wrong kind.
 */
#include "platform/delphi_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace nv {
namespace {

std::string GroupThousands(std::string digits) {
  // digits: optional '-' then decimal digits
  size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  std::string out = digits.substr(0, start);
  const size_t n = digits.size() - start;
  for (size_t i = 0; i < n; ++i) {
    // A dot goes before each digit that starts a group of three counted from the right: "-1234567"
    // gives "-1.234.567".
    if (i > 0 && (n - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[start + i]);
  }
  return out;
}

std::string FixedGerman(double value, int precision, bool thousands) {
  char buf[512];
  // C formatting rounds to the precision and its '.' is then replaced, so 1234.5 at precision 2
  // with grouping gives "1.234,50".
  std::snprintf(buf, sizeof buf, "%.*f", precision, value);
  std::string s(buf);
  const size_t dot = s.find('.');
  std::string whole = dot == std::string::npos ? s : s.substr(0, dot);
  std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (thousands) whole = GroupThousands(whole);
  return frac.empty() ? whole : whole + "," + frac;
}

int64_t AsInteger(const FormatArg& a, char type) {
  if (const auto* i = std::get_if<int64_t>(&a.value())) return *i;
  throw FormatError(std::string("Format: argument for %") + type + " is not an integer");
}

double AsFloat(const FormatArg& a, char type) {
  if (const auto* d = std::get_if<double>(&a.value())) return *d;
  // Integers are accepted where a float is wanted, but not the other way round.
  if (const auto* i = std::get_if<int64_t>(&a.value())) return static_cast<double>(*i);
  throw FormatError(std::string("Format: argument for %") + type + " is not a number");
}

}  // namespace

std::string FormatThousands(int64_t value) { return GroupThousands(std::to_string(value)); }

std::string Format(std::string_view format, std::initializer_list<FormatArg> argList) {
  const std::vector<FormatArg> args(argList);
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (++i >= format.size()) throw FormatError("Format: '%' at the end");
    if (format[i] == '%') {
      out.push_back('%');
      continue;
    }
    // [index:] [-] [width] [.prec] type
    auto readNumber = [&](int& value) {
      bool any = false;
      value = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        value = value * 10 + (format[i] - '0');
        // Caps every number so width and precision cannot ask for huge padding.
        if (value > 100000) throw FormatError("Format: number too large");
        ++i;
        any = true;
      }
      return any;
    };
    int number = 0;
    const size_t specStart = i;
    // Digits followed by ':' are an index that moves where argument selection goes on; otherwise
    // the digits are read again below as the width.
    if (readNumber(number) && i < format.size() && format[i] == ':') {
      next = static_cast<size_t>(number);
      ++i;
    } else {
      i = specStart;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    int width = 0;
    readNumber(width);
    // -1 means no precision was given; a '.' without digits gives 0.
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      readNumber(precision);
    }
    if (i >= format.size()) throw FormatError("Format: incomplete specifier");
    // Lower-cases the type letter so "%D" works like "%d"; error texts still show the letter as
    // written.
    const char type = static_cast<char>(format[i] | 0x20);
    if (next >= args.size()) throw FormatError("Format: too few arguments");
    const FormatArg& arg = args[next++];
    std::string text;
    switch (type) {
      case 'd': {
        const int64_t v = AsInteger(arg, type);
        // Zero-fills the magnitude to the precision before adding the sign: %.4d of -7 gives
        // "-0007".
        text = std::to_string(v < 0 ? -v : v);
        if (precision > 0 && text.size() < static_cast<size_t>(precision))
          text.insert(0, static_cast<size_t>(precision) - text.size(), '0');
        if (v < 0) text.insert(0, "-");
        break;
      }
      case 'u':
        // The value is reinterpreted as unsigned, so -1 prints as 18446744073709551615.
        text = std::to_string(static_cast<uint64_t>(AsInteger(arg, type)));
        break;
      case 'x': {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(AsInteger(arg, type)));
        text = buf;
        if (precision > 0 && text.size() < static_cast<size_t>(precision))
          text.insert(0, static_cast<size_t>(precision) - text.size(), '0');
        break;
      }
      case 'p': {
        const auto* p = std::get_if<const void*>(&arg.value());
        if (!p) throw FormatError("Format: argument for %p is not a pointer");
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(*p)));
        text = buf;
        break;
      }
      case 'f':
        // f and n default to 2 decimals; n also groups thousands.
        text = FixedGerman(AsFloat(arg, type), precision < 0 ? 2 : precision, false);
        break;
      case 'n':
        text = FixedGerman(AsFloat(arg, type), precision < 0 ? 2 : precision, true);
        break;
      case 'e':
      case 'g': {
        char buf[512];
        // Builds "%.*e" or "%.*g" from the lower-cased letter; the precision defaults to 15.
        const char fmt[] = {'%', '.', '*', type, 0};
        std::snprintf(buf, sizeof buf, fmt, precision < 0 ? 15 : precision, AsFloat(arg, type));
        text = buf;
        for (char& ch : text)
          if (ch == '.') ch = ',';
        break;
      }
      case 's': {
        const auto* s = std::get_if<std::string_view>(&arg.value());
        if (!s) throw FormatError("Format: argument for %s is not a text");
        text = std::string(*s);
        // A precision cuts the text to that many bytes.
        if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text.resize(precision);
        break;
      }
      default:
        throw FormatError(std::string("Format: unknown type '") + format[i] + "'");
    }
    // Width only pads with spaces, never truncates; '-' puts the padding on the right.
    if (text.size() < static_cast<size_t>(width)) {
      const std::string pad(static_cast<size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

}  // namespace nv
