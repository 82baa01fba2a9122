#include "import_mail/mail_hand_over.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "db/fb_client.h"
#include "import_invoicing/invoicing_import.h"
#include "platform/ini_file.h"
#include "platform/windows_paths.h"
#include "wizard/db_connect.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_state.h"

namespace nv {
namespace {

std::optional<Panel> ProgressPanel(TImportCounter c) {
  switch (c) {
    case TImportCounter::imcUser: return Panel::panUser;
    case TImportCounter::imcUserRight: return Panel::panUserRights;
    case TImportCounter::imcMailTree: return Panel::panMailFolder;
    case TImportCounter::imcMailAccounts: return Panel::panAccounts;
    case TImportCounter::imcMailRules: return Panel::panMailRules;
    case TImportCounter::imcEMail:
    case TImportCounter::imcEMail2: return Panel::panEMails;
    case TImportCounter::imcBoilerplate: return Panel::panBoilerplates;
    case TImportCounter::imcSalut: return Panel::panSalut;
    case TImportCounter::imcTask: return Panel::panTask;
  }
  return std::nullopt;
}

std::optional<Panel> TotalPanel(TImportCounter c) {
  switch (c) {
    case TImportCounter::imcUser: return Panel::panUserTotal;
    case TImportCounter::imcMailAccounts: return Panel::panAccountsTotal;
    case TImportCounter::imcMailRules: return Panel::panMailRulesTotal;
    case TImportCounter::imcEMail: return Panel::panEMailsTotal;
    case TImportCounter::imcBoilerplate: return Panel::panBoilerplatesTotal;
    case TImportCounter::imcSalut: return Panel::panSalutTotal;
    case TImportCounter::imcTask: return Panel::panTaskTotal;
    default: return std::nullopt;  // rights, folders and the second pass have no total
  }
}

// The counter line a total panel belongs to.
Panel LineOfTotal(Panel total) {
  switch (total) {
    case Panel::panUserTotal: return Panel::panUser;
    case Panel::panAccountsTotal: return Panel::panAccounts;
    case Panel::panMailRulesTotal: return Panel::panMailRules;
    case Panel::panEMailsTotal: return Panel::panEMails;
    case Panel::panBoilerplatesTotal: return Panel::panBoilerplates;
    case Panel::panSalutTotal: return Panel::panSalut;
    case Panel::panTaskTotal: return Panel::panTask;
    default: return total;
  }
}

const char* const kMailSettingsSection = "Postkontor";
const char* const kTablePasswordKey = "Tabellenpasswort";

// Every this many values the window handles its pending events.
constexpr int kPumpEvery = 50;

}  // namespace

MailCounterLine& MailProgressPanels::LineOf(Panel panel) {
  for (auto& l : lines_)
    if (l.panel == panel) return l;
  // A line begins at "0", as the invoicing lines do, so that every face
  // sees where one line ends and the next begins. Rights and folders are
  // written in between the rows of other lines (a user's rights after the
  // user, an account's inbox folder with the account) and only count along.
  if (panel != Panel::panUserRights && panel != Panel::panMailFolder) ui_.SetPanelText(panel, "0");
  lines_.push_back({panel});
  return lines_.back();
}

void MailProgressPanels::Progress(TImportCounter counter, int value) {
  const auto panel = ProgressPanel(counter);
  if (!panel) return;
  const bool secondPass = counter == TImportCounter::imcEMail2;
  if (secondPass) {
    ui_.ShowPassLabel(PassLabel::lblEMail2ndRun);
  } else {
    EndSecondPass();
  }
  MailCounterLine& line = LineOf(*panel);
  ui_.SetPanelText(*panel, WithThousands(value));
  // The second pass counts references on the e-mails' panel while it runs;
  // the line itself stays the number of e-mails imported.
  if (secondPass) {
    secondPassShown_ = true;
  } else {
    line.processed = value;
  }
  const auto now = std::chrono::steady_clock::now();
  line.seconds += std::chrono::duration<double>(now - lastTick_).count();
  fb::AttributeServerCalls(static_cast<int>(line.panel));
  lastTick_ = now;
  if (value % kPumpEvery == 0) ui_.ProcessMessages();
}

void MailProgressPanels::MaxProgress(TImportCounter counter, int total) {
  const auto panel = TotalPanel(counter);
  if (!panel) return;
  EndSecondPass();
  MailCounterLine& line = LineOf(LineOfTotal(*panel));
  ui_.SetPanelText(*panel, WithThousands(total));
  line.total = total;
}

void MailProgressPanels::EndSecondPass() {
  if (!secondPassShown_) return;
  secondPassShown_ = false;
  for (const auto& l : lines_)
    if (l.panel == Panel::panEMails) ui_.SetPanelText(Panel::panEMails, WithThousands(l.processed));
}

std::vector<MailCounterLine> MailProgressPanels::Lines() const {
  std::vector<MailCounterLine> out = lines_;
  std::stable_sort(out.begin(), out.end(),
                   [](const MailCounterLine& a, const MailCounterLine& b) { return a.panel < b.panel; });
  return out;
}

std::filesystem::path LinkLogFileOf(const WizardSession& session, bool debugPkImport) {
  return debugPkImport ? session.pkLogFile : session.debugLogFile.parent_path() / "Log.txt";
}

MailHandOver HandOverFromWizard(const WizardState& state, const WizardSession& session) {
  MailHandOver h;
  h.importMode = state.ImportMode();
  const LocationTexts& loc = state.Locations();
  h.dataDir = state.LocalPath(loc.DataPath).string();
  h.mailDir = state.LocalPath(loc.MailDataPath).string();
  h.userDir = Trim(loc.UserPath).empty() ? std::string() : state.LocalPath(loc.UserPath).string();
  h.server = Trim(loc.DBServer);
  if (NamesEqualIgnoringCase(h.server, kEmbeddedServer)) h.server.clear();
  h.databaseName = Trim(loc.DBName);
  h.useCache = state.UseCache;
  h.readAhead = state.ReadAhead;
  h.logfileName = LinkLogFileOf(session, false);
  h.secrets.connectionPassword = state.DBConnect().LoginPassword;
  // The old tables' password as the settings keep it (scrambled); without
  // the entry the old products' own password is used.
  std::error_code ec;
  if (!session.settingsFile.empty() && std::filesystem::exists(session.settingsFile, ec)) {
    const IniFile ini(session.settingsFile);
    h.secrets.scrambledTablePassword = ini.ReadString(kMailSettingsSection, kTablePasswordKey, "");
  }
  return h;
}

std::filesystem::path DeleteMailLogFile(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(file, ec) && !fs::remove(file, ec)) {
    // A read-only file: make it writable and try once more.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(file, ec);
  }
  return file;
}

void ConfigureMailImport(TdmMailImport& mail, MailHandOver& h) {
  if (!h.logfileName.empty()) mail.LogfileName = h.logfileName;
  DeleteMailLogFile(mail.LogfileName);
  mail.ImportMode = h.importMode;
  mail.SetLogs(h.logs);

  TPdxConnectionProp& pdx = mail.Pdx();
  pdx.BeginUpdate();
  try {
    pdx.SetDataDir(h.dataDir);
    pdx.SetMailDir(h.mailDir);
    pdx.SetUserDir(h.userDir);
  } catch (...) {
    pdx.EndUpdate();
    throw;
  }
  pdx.EndUpdate();
  mail.ApplyConnection(pdx);

  TFbdConnectionProp& fbd = mail.Fbd();
  fbd.BeginUpdate();
  fbd.SetServer(h.server);
  fbd.SetDatabaseName(h.databaseName);
  fbd.SetForcedWrites(h.useCache ? 0 : 1);
  fbd.EndUpdate();
  mail.ApplyConnection(fbd);

  mail.SetLnkContacts(std::move(h.contactLinks));
  mail.ImportMailArchive = h.importMailArchive;
  mail.UseCache = h.useCache;
  mail.ReadAhead = h.readAhead;
}

std::vector<ReportStep> ReportStepsOf(const std::vector<MailCounterLine>& lines) {
  std::vector<ReportStep> steps;
  for (const auto& l : lines) steps.push_back({PanelCaption(l.panel), l.total, l.processed, l.seconds});
  return steps;
}

std::vector<MailCounterLine> RunMailImport(MailHandOver h, ImportUi& ui,
                                           const std::function<void(const std::string&)>& keyProgress) {
  if (keyProgress) keyProgress("");
  TdmMailImport mail(h.secrets);
  MailProgressPanels panels(ui);
  mail.OnProgress = [&panels, &h](TdmMailImport&, TImportCounter c, int v) {
    if (h.stopRequested && h.stopRequested()) throw EImportStopped();
    panels.Progress(c, v);
  };
  mail.OnMaxProgress = [&panels](TdmMailImport&, TImportCounter c, int v) { panels.MaxProgress(c, v); };
  mail.OnKeyProgress = [&keyProgress](TdmMailImport&, const std::string& key) {
    if (keyProgress) keyProgress(key);
  };
  ConfigureMailImport(mail, h);
  mail.RunImport();
  panels.EndSecondPass();
  return panels.Lines();
}

}  // namespace nv
