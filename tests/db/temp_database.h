#pragma once
// A fresh embedded Firebird database for one test process: a file in a
// private temporary folder, removed again at the end. Tests that need the
// development schema of the target load it with LoadTargetSchema.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "db/provider.h"

namespace nv::testing {

class TempDatabase {
 public:
  // Creates the database file; `script` (DDL) is run on it when given.
  explicit TempDatabase(const std::string& script = {});
  ~TempDatabase();

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& folder() const { return folder_; }

  // A provider of either variant set up the way the wizard sets it up.
  std::unique_ptr<TRQDBDBXProvider> MakeDbxProvider() const;
  std::unique_ptr<TRQDBIBOProvider> MakeIboProvider() const;

  // The project's development schema (schema/target.sql).
  static std::string TargetSchema();

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// Per table of the database: its row count and a checksum of its rows (every
// column's value, rows in any order), to show a target equal to an earlier
// state of itself.
struct TableDigest {
  int64_t rows = 0;
  uint64_t checksum = 0;
  bool operator==(const TableDigest&) const = default;
};
std::map<std::string, TableDigest> TableDigests(TRQDBProvider& db);

// Sets up a dbExpress-style provider's connection as the wizard does.
void ConfigureDbx(TRQDBDBXProvider& p, const std::string& server, const std::string& database,
                  const std::string& user, const std::string& password);

}  // namespace nv::testing
