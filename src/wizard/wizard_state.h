#pragma once
// The state behind the three pages of the wizard, shared by the window and
// the headless command line: the import mode, the locations of page 2 with
// their histories, the target settings and the page the user is on. The
// faces show what this computes and report the user's input to it.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "wizard/command_line.h"
#include "wizard/db_connect.h"
#include "wizard/location_check.h"
#include "wizard/wizard_settings.h"
#include "wizard/wizard_texts.h"

namespace nv {

class Registry;
class PathMapper;
class Environment;
class IniFile;
class TargetConnection;

enum class WizardPage { Start = 0, Locations = 1, Import = 2 };

class WizardState {
 public:
  // Everything outside is injected; `connection` may be null until the
  // database layer is wired (then leaving page 2 configures nothing).
  WizardState(const Registry& registry, const PathMapper& paths, const Environment& environment,
              TargetConnection* connection);

  // Start: detects the installed versions. Captions that name versions are
  // rewritten when they are not the defaults (see Caption).
  void Create();
  const TargetVersions& Versions() const { return versions_; }
  // A caption of the window with the installed versions filled in.
  std::string Caption(const char* defaultCaption) const;

  // Settings file: load at start, save at the start of a run.
  void LoadSettings(const IniFile& ini);
  void SaveSettings(IniFile& ini);
  const WizardSettings& Settings() const { return settings_; }
  bool UseCache = true;
  bool ReadAhead = true;

  // Locations given on the command line replace the detected defaults.
  void SetOverrides(const WizardOptions& options) { overrides_ = options; }

  // Page 1.
  void SetChecks(bool invoicingChecked, bool mailChecked);
  int ImportMode() const { return mode_; }
  bool NextEnabled() const { return NextButtonEnabled(mode_); }
  std::optional<std::string> FirstHint() const { return FirstHintText(mode_, versions_); }
  // Goes to page 2 and fills the defaults; false (and nothing else) without
  // a mode. Raises EUnknownProduct after the source defaults are filled.
  bool Next01();

  // Page 2.
  SourceLayout Layout() const { return SourceLayoutForMode(mode_); }
  LocationTexts& Locations() { return locations_; }
  const LocationTexts& Locations() const { return locations_; }
  const std::vector<std::string>& History(LocationField field) const;
  // The default filling (also done by Next01).
  void FillDefaults();
  // Runs the checks; on success takes the target, configures the connection,
  // sets the page 3 headers and goes to page 3.
  std::optional<LocationProblem> Next02();
  // Takes the target of page 2 and configures the connection, without the
  // checks of the sources (a restore needs only the target).
  void ConfigureTarget();
  // The page-2 checks on the given texts: true when Next02 would pass them.
  bool LocationsValid(LocationTexts texts) const;

  // Page 3.
  const std::string& HeaderLeft() const { return headerLeft_; }
  const std::string& HeaderRight() const { return headerRight_; }

  void Back();
  WizardPage Page() const { return page_; }

  TDBConnect& DBConnect() { return dbConnect_; }
  const TDBConnect& DBConnect() const { return dbConnect_; }

  // Local folders of the location texts (through the drive mappings).
  std::filesystem::path LocalPath(const std::string& location) const;

 private:
  void FillSourceDefaults();

  const Registry& registry_;
  const PathMapper& paths_;
  const Environment& environment_;
  TargetConnection* connection_;
  TDBConnect dbConnect_;
  TargetVersions versions_;
  WizardSettings settings_;
  WizardOptions overrides_;
  int mode_ = 0;
  WizardPage page_ = WizardPage::Start;
  LocationTexts locations_;
  std::string headerLeft_, headerRight_;
};

}  // namespace nv
