#include "cli/cli_options.h"

namespace nv {
namespace {

bool YesNo(const std::string& option, const std::string& value) {
  if (value == "ja" || value == "yes" || value == "j" || value == "y" || value == "1") return true;
  if (value == "nein" || value == "no" || value == "n" || value == "0") return false;
  throw EWizardOptionError(option + " erwartet ja oder nein, nicht \"" + value + "\"");
}

}  // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
  CliOptions o;
  std::vector<std::string> rest;
  o.wizard = ParseWizardOptions(args, &rest);
  for (size_t i = 0; i < rest.size(); ++i) {
    std::string name = rest[i];
    std::optional<std::string> inlineValue;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= rest.size()) throw EWizardOptionError(name + " braucht einen Wert");
      return rest[++i];
    };
    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--check") {
      o.check = true;
    } else if (name == "--report-json") {
      o.reportJson = value();
    } else if (name == "--quiet") {
      o.quiet = true;
    } else if (name == "--mode") {
      const std::string v = value();
      if (v != "1" && v != "16" && v != "17") throw EWizardOptionError("--mode erwartet 1, 16 oder 17");
      o.mode = std::stoi(v);
    } else if (name == "--delete-addresses") {
      o.deleteAddresses = YesNo(name, value());
    } else if (name == "--delete-orders") {
      o.deleteOrders = YesNo(name, value());
    } else if (name == "--import-archive") {
      o.importArchive = YesNo(name, value());
    } else if (name == "--continue-forms") {
      o.continueForms = YesNo(name, value());
    } else if (name == "--cache") {
      o.useCache = YesNo(name, value());
    } else if (name == "--backup") {
      o.backup = YesNo(name, value());
    } else if (name == "--repeat-import") {
      o.repeatImport = YesNo(name, value());
    } else if (name == "--restore") {
      o.restoreFile = value();
    } else if (name == "--restore-confirm") {
      o.restoreConfirm = YesNo(name, value());
    } else if (name == "--read-ahead") {
      o.readAhead = YesNo(name, value());
    } else if (name == "--check-link-log") {
      o.checkLinkLog = true;
      if (inlineValue) o.linkLogFile = *inlineValue;
      else if (i + 1 < rest.size() && rest[i + 1].rfind("-", 0) != 0) o.linkLogFile = rest[++i];
    } else if (name == "--run") {
      const std::string v = value();
      if (v == "full") o.run = CliOptions::Run::Full;
      else if (v == "tail") o.run = CliOptions::Run::Tail;
      else if (v == "bom") o.run = CliOptions::Run::BillOfMaterials;
      else throw EWizardOptionError("--run erwartet full, tail oder bom");
    } else {
      throw EWizardOptionError("Unbekannte Option: " + name);
    }
  }
  return o;
}

std::string CliHelp() {
  return "tk7import: Import von TK7 + PK2 ohne Fenster\n"
         "\n"
         "Aufruf: tk7import --mode 1|16|17 [Optionen]\n"
         "        tk7import --restore DATEI [--restore-confirm ja] [Optionen]\n"
         "        tk7import --check-link-log [DATEI] [Optionen]\n"
         "\n"
         "  --mode N                1 Kassero, 16 Postkontor, 17 beide\n"
         "  --run full|tail|bom     ganzer Lauf (Vorgabe), nur die letzten vier Schritte,\n"
         "                          nur die Artikelstücklisten\n"
         "  --delete-addresses ja|nein  vorhandene Adressen in der Zieldatenbank löschen\n"
         "  --delete-orders ja|nein     trotz vorhandener Aufträge starten (sie werden gelöscht)\n"
         "  --import-archive ja|nein    archivierte E-Mails ebenfalls importieren\n"
         "  --continue-forms ja|nein    nach einem fehlerhaften Druckformular weitermachen\n"
         "                              (Vorgabe: ja, wie der Dialog)\n"
         "  --cache ja|nein         Beschleunigung durch Speichercache (Vorgabe: Einstellungsdatei)\n"
         "  --backup ja|nein        vor dem ersten Schreiben die Zieldatenbank in den Protokollordner\n"
         "                          sichern (Vorgabe: ja, oder die Einstellungsdatei)\n"
         "  --repeat-import ja|nein     Druckformulare und Postkontor-Daten erneut importieren, wenn ein\n"
         "                              früherer Lauf sie schon importiert hat (Vorgabe: nein)\n"
         "  --restore DATEI         nur die Sicherung DATEI über die Zieldatenbank zurückschreiben\n"
         "  --restore-confirm ja|nein   die Frage vor dem Zurückschreiben beantworten (Vorgabe: nein)\n"
         "  --read-ahead ja|nein    alte Tabellen auf zweitem Thread vorauslesen (Vorgabe: Einstellungsdatei)\n"
         "  --check                 Vorabprüfung: liest Quellen und Ziel, schreibt nichts;\n"
         "                          Rückgabewert 0 bereit, 5 bereit mit Warnungen, 6 blockiert\n"
         "  --report-json DATEI     die Zahlen des Berichts zusätzlich als JSON\n"
         "  --quiet                 keine Fortschrittsanzeige\n"
         "  --check-link-log [DATEI]  nur das Logfile des Postkontor-Imports prüfen (Vorgabe:\n"
         "                          PkImport.log bei DebugPkImport, sonst Log.txt)\n"
         "  --help                  diese Hilfe\n"
         "  --version               die Version des Programms\n"
         "\n"
         "Unbeantwortete Fragen nehmen die Vorgabe des Dialogs; gelöscht wird nur nach\n"
         "ausdrücklichem ja. Das Datenbankpasswort kommt aus der Umgebungsvariablen\n"
         "NV_DB_PASSWORD oder der Einstellungsdatei.\n"
         "\n" +
         WizardOptionsHelp() +
         "\n"
         "Rückgabewerte: 0 fertig, 1 Fehler, 2 Eingaben abgelehnt, 3 Frage verneint,\n"
         "4 fertig, aber Zeilen von der Datenbank abgewiesen, 130 durch ein Signal beendet\n"
         "(Strg+C, SIGTERM, SIGHUP; der Lauf endet beim nächsten Datensatz, Geschriebenes\n"
         "bleibt erhalten)\n";
}

}  // namespace nv
