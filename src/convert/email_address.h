#pragma once
// E-mail address lists as the mail library keeps them: parsing of the free
// text of sender and recipient fields ("Meier, Karl" <k@x.de>, b@y.de; ...),
// one item per address with display name, display and transport form of the
// address, and writing the list back in one normalised text form. Text is
// windows-1252. Nothing here raises an error for malformed text: unusable
// parts end up as names, are dropped, or give empty values.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nv {

class TosEMailAddressItem {
 public:
  std::string Address;       // display form: domain labels decoded
  std::string AsciiAddress;  // transport form: domain labels encoded
  std::string Name;          // display name, empty when none
  bool LowerCaseKeys = true;
  bool NameFirst = false;

  // Splits one entry such as "Name <a@b.de>", "a@b.de (Name)" or "\"Name\" a@b.de".
  void SetText(std::string_view text);
  // "Name <address>", quoted where needed.
  std::string DisplayText() const;
  // Mode 1: "address (Name)", the bare address without name, "(Name)" without address.
  std::string FormatText(int mode) const;
  // The key under which the list indexes the item.
  std::string Key() const;
};

class TosEMailAddressList {
 public:
  explicit TosEMailAddressList(void* owner = nullptr);

  std::string Separator = "; ";
  std::string Enclosure;
  bool NameFirst = false;
  bool AllowDuplicates = true;
  // Called for the first member of an address group with the text collected
  // so far; answering true drops that text.
  std::function<bool(const std::string&)> OnGroup;

  bool LowerCaseKeys() const { return lowerCaseKeys_; }
  void SetLowerCaseKeys(bool value);

  // Replaces the content by the addresses found in `text`.
  void Parse(std::string_view text);
  // The items, each as its mode text, between `Separator` and in `Enclosure`.
  std::string Format(int mode) const;
  // A new item parsed from `text`, or nullptr when duplicates are not
  // allowed and the address is in the list already.
  TosEMailAddressItem* Add(std::string_view text);
  void Delete(int index);
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  const TosEMailAddressItem& Items(int index) const { return *items_[index]; }
  // Position of the item with this address (compared as the keys are), or -1.
  int IndexOf(std::string_view address) const;

 private:
  void RebuildIndex();
  std::string KeyOf(std::string_view asciiAddress) const;

  bool lowerCaseKeys_ = true;
  std::vector<std::unique_ptr<TosEMailAddressItem>> items_;
  std::unordered_multimap<std::string, int> index_;
};

}  // namespace nv
