#include "db/generator.h"

#include <cstdint>
#include <limits>

#include "db/provider.h"
#include "db/query.h"
#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {

TSQLGenerator::TSQLGenerator(std::string name, TRQDBProvider* provider)
    : name_(UpperIso8859_1(name)), provider_(provider) {}

TSQLGenerator::~TSQLGenerator() = default;

void TSQLGenerator::DropQuery() { query_.reset(); }

void TSQLGenerator::SetGeneratorname(const std::string& name) {
  name_ = UpperIso8859_1(name);
  DropQuery();
}

void TSQLGenerator::SetRQDBProvider(TRQDBProvider* provider) {
  DropQuery();
  provider_ = provider;
}

int TSQLGenerator::NextValue() { return GeneratorKey(name_, DrawFromGenerator(provider_, name_, 1, query_)); }

void TSQLGenerator::SetNextValue(int n) {
  if (!provider_) throw Error("Generator " + name_ + ": keine Datenbankverbindung zugewiesen");
  const std::string sql = "set generator " + name_ + " to " + std::to_string(static_cast<int64_t>(n) - 1);
  provider_->InOwnTransaction([&](Firebird::ITransaction* tra) { provider_->Attachment().ExecuteImmediate(tra, sql); });
}

int64_t DrawFromGenerator(TRQDBProvider* provider, const std::string& name, int64_t increment,
                          std::unique_ptr<TRQDBQuery>& query) {
  if (!provider) throw Error("Generator " + name + ": keine Datenbankverbindung zugewiesen");
  if (!query) {
    query = provider->CreateQuery("select gen_id(" + name + "," + std::to_string(increment) + ") ID from RDB$DATABASE",
                                  false);
    query->SetPrepared(true);
    query->SetSingleRow(true);
  }
  DataSet& ds = query->GetDataSet();
  int64_t value = 0;
  try {
    ds.Open();
    value = ds.Field(0).AsInteger();
  } catch (...) {
    ds.Close();
    throw;
  }
  ds.Close();
  return value;
}

int GeneratorKey(const std::string& name, int64_t value) {
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    throw Error("Der Generator " + name + " hat den Wert " + std::to_string(value) +
                " erreicht; er passt nicht in einen 32-Bit-Schlüssel.");
  return static_cast<int>(value);
}

int QuarterOf(TDateTime date) { return (DecodeDateTime(date).month - 1) / 3 + 1; }

}  // namespace nv
