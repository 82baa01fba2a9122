#pragma once
// Scratch target databases for the import benchmarks: the development schema
// on a fresh embedded database, and a provider set up on it as the wizard
// sets one up.
#include <filesystem>
#include <string>

#include "db/provider.h"

namespace nv::bench {

// The text of schema/target.sql.
std::string TargetSchema();
// A scratch database with the development schema in `folder`.
std::filesystem::path CreateScratchTarget(const std::filesystem::path& folder, const char* name);
// Opens `target` embedded with the wizard's connection parameters.
void OpenEmbeddedTarget(TRQDBDBXProvider& provider, const std::filesystem::path& target);

}  // namespace nv::bench
