#pragma once
// The target connection of the invoicing import: the dbExpress-style
// provider of the database layer, configured from page 2.
#include "wizard/target_connection.h"

namespace nv {

class TRQDBDBXProvider;

class DbxTargetConnection : public TargetConnection {
 public:
  explicit DbxTargetConnection(TRQDBDBXProvider& provider) : provider_(provider) {}
  void Configure(const TargetConnectionSettings& settings) override;
  TRQDBDBXProvider& Provider() { return provider_; }

 private:
  TRQDBDBXProvider& provider_;
};

}  // namespace nv
