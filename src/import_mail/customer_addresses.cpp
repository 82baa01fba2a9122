#include "import_mail/customer_addresses.h"

#include <algorithm>

#include "db/query.h"
#include "import_mail/mail_import.h"

namespace nv {

namespace {

// An old alpha field holds at most 255 characters, so no number asked for is
// longer; the parameter is that wide whatever the column's width, and a number
// longer than the column simply finds nothing.
constexpr size_t kLongestNumber = 255;

}  // namespace

CustomerAddresses::CustomerAddresses(TdmMailImport& module, bool keepAll) : module_(module), keepAll_(keepAll) {}

CustomerAddresses::~CustomerAddresses() = default;

int CustomerAddresses::Find(const std::string& number) {
  if (number.empty()) return 0;
  if (!lastNumber_.empty() && number == lastNumber_) return lastKey_;
  const int key = keepAll_ ? FindKept(number) : FindByQuery(number);
  lastNumber_ = number;
  lastKey_ = key;
  return key;
}

void CustomerAddresses::LoadAll() {
  auto q = module_.CreateImportQuery("SELECT LFDNR, NR\r\n\tFROM ADRESSEN\r\n\tWHERE ART = 'K'\r\n\tORDER BY NR");
  for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next()) {
    DataSet& ds = q->GetDataSet();
    if (ds.Field(1).IsNull()) continue;
    const std::string nr = ds.Field(1).AsString();
    entries_.push_back({static_cast<uint32_t>(numbers_.size()), static_cast<uint32_t>(nr.size()),
                        static_cast<int32_t>(ds.Field(0).AsInteger())});
    numbers_ += nr;
  }
  // The first row of a number in the query's order answers for it.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const Entry& a, const Entry& b) { return NumberOf(a) < NumberOf(b); });
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [this](const Entry& a, const Entry& b) { return NumberOf(a) == NumberOf(b); }),
                 entries_.end());
  entries_.shrink_to_fit();
  numbers_.shrink_to_fit();
  loaded_ = true;
}

int CustomerAddresses::FindKept(const std::string& number) {
  if (!loaded_) LoadAll();
  auto it = std::lower_bound(entries_.begin(), entries_.end(), std::string_view(number),
                             [this](const Entry& e, std::string_view n) { return NumberOf(e) < n; });
  return it != entries_.end() && NumberOf(*it) == number ? it->key : 0;
}

int CustomerAddresses::FindByQuery(const std::string& number) {
  if (number.size() > kLongestNumber) return 0;
  if (!byNumber_) {
    byNumber_ = module_.CreateImportQuery(
        "SELECT LFDNR, NR\r\n\tFROM ADRESSEN\r\n\tWHERE ART = 'K' AND NR = CAST(:NR AS VARCHAR(" +
        std::to_string(kLongestNumber) + "))\r\n\tORDER BY NR");
    byNumber_->SetPrepared(true);
  }
  DataSet& ds = byNumber_->GetDataSet();
  if (ds.Active()) ds.Close();
  byNumber_->Params().ParamByName("NR").SetAsString(number);
  int key = 0;
  // The database compares without trailing blanks; the number must be the same bytes.
  for (byNumber_->Open(); !ds.Eof(); ds.Next()) {
    if (!ds.Field(1).IsNull() && ds.Field(1).AsString() == number) {
      key = static_cast<int>(ds.Field(0).AsInteger());
      break;
    }
  }
  ds.Close();
  return key;
}

}  // namespace nv
