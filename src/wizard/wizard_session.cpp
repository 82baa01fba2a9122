#include "wizard/wizard_session.h"

#include <system_error>

#include "wizard/wizard_settings.h"

namespace nv {
namespace {

// The folder all users share for documents: the option's, else that of a
// Wine prefix whose registry is read, else "C:\Users\Public\Documents" of
// the mapped drive C: when it exists.
std::optional<std::filesystem::path> CommonDocumentsFolder(const WizardOptions& options, const PathMapper& paths,
                                                           const std::optional<std::filesystem::path>& winePrefix) {
  if (options.CommonDocuments) return std::filesystem::path(*options.CommonDocuments);
  std::optional<std::filesystem::path> folder;
  if (paths.DriveFolder("C:")) folder = paths.ToLocal("C:\\Users\\Public\\Documents");
  if (!folder && winePrefix) folder = *winePrefix / "drive_c" / "users" / "Public" / "Documents";
  std::error_code ec;
  if (folder && !std::filesystem::is_directory(*folder, ec)) folder.reset();
  return folder;
}

}  // namespace

WizardSession OpenWizardSession(const WizardOptions& options, std::unique_ptr<Environment> environment) {
  WizardSession session;
  session.options = options;

  std::optional<std::filesystem::path> winePrefix;
  for (const std::string& file : options.RegistryFiles) {
    std::filesystem::path path(file);
    session.registry.LoadFile(path);
    // A Wine prefix keeps system.reg beside its drive links.
    std::error_code ec;
    if (std::filesystem::is_directory(path.parent_path() / "dosdevices", ec)) {
      session.paths.AddWinePrefix(path.parent_path());
      winePrefix = path.parent_path();
    }
  }
  for (const DriveMapping& drive : options.Drives) session.paths.MapDrive(drive.Drive, drive.Folder);

  if (!environment) {
    SystemEnvironment::Options env;
    env.computerName = options.ComputerName;
    env.commonDocuments = CommonDocumentsFolder(options, session.paths, winePrefix);
    environment = std::make_unique<SystemEnvironment>(env);
  }
  session.environment = std::move(environment);

  const Environment& env = *session.environment;
  const std::string stem = env.ExecutableFile().stem().string();
  session.settingsFile = SettingsFilePath(env, options.SettingsFile);
  auto beside = [&](const std::string& name) {
    if (options.LogFolder) return std::filesystem::path(*options.LogFolder) / name;
    return FileBesideProgram(env, name);
  };
  session.debugLogFile = beside(stem + ".log");
  session.pkLogFile = beside("PkImport.log");
  session.logFolder = session.debugLogFile.parent_path();
  return session;
}

}  // namespace nv
