#pragma once
// Damage the table writer never makes, for fixtures: overwrites the stored
// bytes of one field of one record of an unencrypted table in place.
#include <filesystem>
#include <functional>
#include <string>

namespace nv::paradox::testing {

// The record is the first (in the table's block order) whose `keyField`
// reads as `keyText`; `patch` gets the field's stored bytes and their
// number. Fails the test (and changes nothing) when there is no such record.
void PatchStoredField(const std::filesystem::path& dir, const std::string& file, const std::string& keyField,
                      const std::string& keyText, const std::string& field,
                      const std::function<void(unsigned char* bytes, int size)>& patch);

}  // namespace nv::paradox::testing
