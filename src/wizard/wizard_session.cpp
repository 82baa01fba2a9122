#include "wizard/wizard_session.h"

#include <system_error>

#include "wizard/wizard_settings.h"

namespace nv {

WizardSession OpenWizardSession(const WizardOptions& options, std::unique_ptr<Environment> environment) {
  WizardSession session;
  if (!environment) {
    SystemEnvironment::Options env;
    env.computerName = options.ComputerName;
    environment = std::make_unique<SystemEnvironment>(env);
  }
  session.environment = std::move(environment);

  for (const std::string& file : options.RegistryFiles) {
    std::filesystem::path path(file);
    session.registry.LoadFile(path);
    // A Wine prefix keeps system.reg beside its drive links.
    std::error_code ec;
    if (std::filesystem::is_directory(path.parent_path() / "dosdevices", ec))
      session.paths.AddWinePrefix(path.parent_path());
  }
  for (const DriveMapping& drive : options.Drives) session.paths.MapDrive(drive.Drive, drive.Folder);

  const Environment& env = *session.environment;
  const std::string stem = env.ExecutableFile().stem().string();
  session.settingsFile = SettingsFilePath(env, options.SettingsFile);
  auto beside = [&](const std::string& name) {
    if (options.LogFolder) return std::filesystem::path(*options.LogFolder) / name;
    return FileBesideProgram(env, name);
  };
  session.debugLogFile = beside(stem + ".log");
  session.pkLogFile = beside("PkImport.log");
  return session;
}

}  // namespace nv
