#pragma once
// Internationalised domain names for e-mail addresses: Punycode (RFC 3492)
// and the label conversions ToASCII/ToUnicode, on windows-1252 text.
#include <string>
#include <string_view>

namespace nv {

// Punycode of code points; false when the result would overflow.
bool PunycodeEncode(std::u32string_view input, std::string& output);
// Code points of Punycode text (without "xn--"); false for malformed text.
bool PunycodeDecode(std::string_view input, std::u32string& output);

// A domain in transport form: when it holds characters outside ASCII, each
// label is lower-cased, "ß" becomes "ss", and labels outside ASCII become
// "xn--" + Punycode. A domain in plain ASCII is returned unchanged.
std::string DomainToAscii(std::string_view domain);

// A domain in display form: each label starting "xn--" (in any case) is
// decoded when it decodes cleanly, encodes back to the same label and every
// character has a windows-1252 byte; other labels stay as they are.
std::string DomainToUnicode(std::string_view domain);

}  // namespace nv
