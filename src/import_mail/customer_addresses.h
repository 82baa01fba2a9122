#pragma once
// The customer addresses of the target (ADRESSEN rows of ART "K") by their
// number as stored, for the rules, tasks and e-mails that name a customer.
//
// With the speed-up caches on, every customer is read once at the first
// lookup and kept for the run in a compact sorted table (the numbers one after
// the other in one text, 12 bytes per customer beside them), so a lookup costs
// no call to the database. With the caches off, each number is looked up by a
// keyed query through the number's index, and memory stays the same whatever
// the installation's size. Both answer alike: the rows of a number in the
// order of ORDER BY NR, the first whose number equals the one asked for byte
// for byte.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

class TdmMailImport;
class TRQDBQuery;

class CustomerAddresses {
 public:
  CustomerAddresses(TdmMailImport& module, bool keepAll);
  ~CustomerAddresses();

  // The customer's LFDNR, or 0; an empty number gives 0 without a lookup.
  int Find(const std::string& number);

 private:
  struct Entry {
    uint32_t at = 0;      // offset of the number in numbers_
    uint32_t length = 0;  // its length in bytes
    int32_t key = 0;
  };
  void LoadAll();
  int FindKept(const std::string& number);
  int FindByQuery(const std::string& number);
  std::string_view NumberOf(const Entry& e) const { return std::string_view(numbers_).substr(e.at, e.length); }

  TdmMailImport& module_;
  const bool keepAll_;
  bool loaded_ = false;
  std::string numbers_;
  std::vector<Entry> entries_;  // sorted by number, one per number
  std::unique_ptr<TRQDBQuery> byNumber_;
  // The last answer: a rule, task or e-mail asks for its number more than once.
  std::string lastNumber_;
  int lastKey_ = 0;
};

}  // namespace nv
