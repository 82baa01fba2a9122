#include "db/block_generator.h"

#include <algorithm>
#include <limits>

#include "db/provider.h"
#include "db/query.h"
#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {

TBlockGenerator::TBlockGenerator(std::string name, TRQDBProvider* provider, int blockSize)
    : name_(UpperIso8859_1(name)), provider_(provider), blockSize_(std::clamp(blockSize, 1, kMaxBlock)) {}

TBlockGenerator::~TBlockGenerator() = default;

int TBlockGenerator::NextValue() {
  if (next_ > last_) {
    if (!provider_) throw Error("Generator " + name_ + ": keine Datenbankverbindung zugewiesen");
    if (!query_) {
      query_ = provider_->CreateQuery(
          "select gen_id(" + name_ + "," + std::to_string(blockSize_) + ") ID from RDB$DATABASE", false);
      query_->SetPrepared(true);
    }
    DataSet& ds = query_->GetDataSet();
    int64_t value = 0;
    try {
      ds.Open();
      value = ds.Field(0).AsInteger();
    } catch (...) {
      ds.Close();
      throw;
    }
    ds.Close();
    last_ = value;
    next_ = value - blockSize_ + 1;
  }
  const int64_t key = next_;
  if (key > std::numeric_limits<int32_t>::max() || key < std::numeric_limits<int32_t>::min())
    throw Error("Der Generator " + name_ + " hat den Wert " + std::to_string(key) +
                " erreicht; er passt nicht in einen 32-Bit-Schlüssel.");
  ++next_;
  return static_cast<int>(key);
}

}  // namespace nv
