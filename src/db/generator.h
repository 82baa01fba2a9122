#pragma once
// Number generators of the target database, from which every new key is drawn.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/tdatetime.h"

namespace nv {

class TRQDBProvider;
class TRQDBQuery;

class TSQLGenerator {
 public:
  explicit TSQLGenerator(std::string name = {}, TRQDBProvider* provider = nullptr);
  ~TSQLGenerator();

  const std::string& Generatorname() const { return name_; }
  // Stored in upper case; drops the cached query.
  void SetGeneratorname(const std::string& name);
  TRQDBProvider* RQDBProvider() const { return provider_; }
  // Drops the cached query; the owner calls it with nullptr before the
  // provider goes away.
  void SetRQDBProvider(TRQDBProvider* provider);

  // Increments the generator on the server and returns the new value. The
  // value is read as 64 bits; one beyond the 32-bit range raises an error
  // instead of wrapping.
  int NextValue();
  // The next NextValue returns n. Takes effect at once (committed in a
  // transaction of its own, since Firebird applies it at commit).
  void SetNextValue(int n);

 private:
  void DropQuery();
  std::string name_;
  TRQDBProvider* provider_;
  std::unique_ptr<TRQDBQuery> query_;
};

// Adds `increment` to the generator `name` on the server and returns its new
// value; `query` keeps the prepared statement between calls.
int64_t DrawFromGenerator(TRQDBProvider* provider, const std::string& name, int64_t increment,
                          std::unique_ptr<TRQDBQuery>& query);
// A generator value as a 32-bit key; one beyond that range raises an error
// naming the generator instead of wrapping.
int GeneratorKey(const std::string& name, int64_t value);

// 1 for January to March, ..., 4 for October to December.
int QuarterOf(TDateTime date);

}  // namespace nv
