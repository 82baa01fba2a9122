// Windows profile files: the wizard's settings file, the old products' ini
// files and the per-user store. Whatever a file holds, every section and key
// it lists is found again by its name, and writing the file out and reading
// it back gives the same sections, keys and values; a value written is read
// back as written. No input may crash, hang or read out of bounds.
#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz_files.h"
#include "platform/ini_file.h"
#include "wizard/location_history.h"
#include "wizard/wizard_settings.h"

namespace {

using nv::IniFile;

// Sections, keys and values as the readers see them.
std::vector<std::string> Content(const IniFile& ini) {
  std::vector<std::string> out;
  for (const std::string& section : ini.ReadSections()) {
    if (!ini.SectionExists(section)) nv::fuzz::Fail("a listed section is not found by its name");
    out.push_back("[" + section + "]");
    for (const std::string& key : ini.ReadSection(section)) {
      if (!ini.ValueExists(section, key)) nv::fuzz::Fail("a listed key is not found by its name");
      out.push_back(key + "=" + ini.ReadString(section, key));
      (void)ini.ReadInteger(section, key, -1);
      (void)ini.ReadBool(section, key, true);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniFile ini = IniFile::FromText(bytes);
  const std::vector<std::string> content = Content(ini);
  if (content.size() > 5000) return 0;
  const std::string written = ini.ToBytes();
  if (Content(IniFile::FromText(written)) != content) nv::fuzz::Fail("writing the file changed what it says");
  IniFile::FromText(written).ToBytes() == written ? void() : nv::fuzz::Fail("a second write differs from the first");

  // The wizard's own settings, read and saved back.
  nv::WizardSettings settings = nv::LoadWizardSettings(ini);
  std::array<std::string, 6> texts;
  texts[static_cast<size_t>(size % 6)] = std::string(bytes.substr(size / 2, 20));
  {
    IniFile copy = IniFile::FromText(bytes);
    nv::SaveWizardSettings(copy, settings.UseCache, settings.Histories, texts);
    (void)nv::LoadWizardSettings(copy);
  }

  // One value changed the way the per-user store changes them.
  const std::vector<std::string> sections = ini.ReadSections();
  const std::string section = sections.empty() ? std::string("Main") : sections.front();
  const std::vector<std::string> keys = ini.ReadSection(section);
  const std::string key = keys.empty() ? std::string("UseCache") : keys.back();
  const std::string value(bytes.substr(0, std::min<size_t>(size, 12)));
  const bool plain = value.find_first_of("\r\n") == std::string::npos && value == std::string(value.c_str()) &&
                     (value.empty() || (value.front() != ' ' && value.front() != '\t' && value.back() != ' ' &&
                                        value.back() != '\t' && value.front() != '"' && value.front() != '\''));
  ini.WriteString(section, key, value);
  if (ini.ReadString(section, key) != value) nv::fuzz::Fail("a value written is not read back");
  if (plain && IniFile::FromText(ini.ToBytes()).ReadString(section, key) != value)
    nv::fuzz::Fail("a value written to the file is not read back from it");
  ini.DeleteKey(section, key);
  ini.EraseSection(section);
  if (ini.SectionExists(section)) nv::fuzz::Fail("an erased section is still there");
  return 0;
}
