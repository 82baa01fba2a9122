// nv-sample-install: writes an old installation of "Top-Kassero 7.0" and
// "Norvane Postkontor 2.0" into a folder that stands for drive C:.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "platform/program_version.h"
#include "sample_install/sample_install.h"

namespace {

namespace fs = std::filesystem;
using nv::sample::SampleOptions;

void PrintHelp() {
  std::cout <<
      "nv-sample-install: schreibt eine Altinstallation von Top-Kassero 7.0 und Norvane Postkontor 2.0\n"
      "\n"
      "Aufruf: nv-sample-install [Optionen] ORDNER\n"
      "  ORDNER steht für Laufwerk C: und erhält TopKass7\\Daten (Datenverzeichnis), Postkontor2\\MailDaten\n"
      "  (Maildatenverzeichnis), TopKass7\\Topkass.ini, Postkontor2\\Postkontor.ini und Norvane.reg.\n"
      "\n"
      "  --small                          die kleine, von Hand prüfbare Installation der Tests\n"
      "  --seed N                         Startwert der Zufallsfolge (gleicher Wert, gleiche Dateien; 1)\n"
      "  --customers N                    Kunden (1000)\n"
      "  --suppliers N                    Lieferanten (100)\n"
      "  --employees N                    Mitarbeiter (10)\n"
      "  --contacts-per-address N         Ansprechpartner je Adresse in Ansprech.db (2)\n"
      "  --groups-per-customer N          Gruppen in der Gruppenliste jedes Kunden (2)\n"
      "  --groups N                       verschiedene Gruppennamen (30)\n"
      "  --group-assignments-per-customer N  Sätze je Kunde in GrZuord.DB (1)\n"
      "  --history-per-address N          Kontakte je Kunde und Lieferant in Kontakte.db (1)\n"
      "  --delivery-links-percent N       Anteil der Kunden mit Lieferadresse in Kunlief.db (10)\n"
      "  --unaligned-every N              jede N-te Adressnummer nicht rechtsbündig gespeichert (10; 0: keine)\n"
      "  --articles N                     Artikel in Artikel.db (200)\n"
      "  --article-groups N               Artikelgruppennamen, jeder vierte fehlt in ArtGrup.db (12)\n"
      "  --prices-per-article N           Kundenpreise je Artikel in KunPreis.db (1)\n"
      "  --bom-percent N                  Anteil der Artikel mit drei Stücklistenzeilen (5)\n"
      "  --orders N                       Verkaufsbelege in Auftrag.db (500)\n"
      "  --purchase-orders N              Einkaufsbelege in Bestell.db (100)\n"
      "  --positions-per-order N          Positionen je Beleg in AtrPos.db und BestPos.db (5)\n"
      "  --document-links-percent N       Anteil der Belege mit Ursprung und Fortführung (30)\n"
      "  --emails N                       E-Mails in den fünf Mailtabellen (20000)\n"
      "  --large-body-every N             jede N-te E-Mail mit über 1 MB Text (2000; 0: keine)\n"
      "  --mail-rules N                   Mailregeln in MailRegeln.DB (40)\n"
      "  --tasks N                        Aufgaben in Aufgaben.DB (2000)\n"
      "  --boilerplates N                 Textbausteine in Texte.DB (60)\n"
      "  --no-optional-fields             ohne die Felder, die der Import nur liest, wenn es sie gibt\n"
      "  --separate-mail-data             Postkontor 2.0 mit eigenem Datenverzeichnis (C:\\Postkontor2\\Daten)\n"
      "  --target-server NAME             Server der neuen Produkte in der Registry (localhost)\n"
      "  --target-db DATEI                Datenbankdatei der neuen Produkte in der Registry\n"
      "                                   (C:\\Norvane\\Daten\\NORVANE.FDB)\n"
      "  --help                           diese Hilfe\n"
      "  --version                        die Version des Programms\n"
      "\n"
      "Danach, mit ORDNER = /tmp/alt:\n"
      "  tk7import --registry /tmp/alt/Norvane.reg --drive C:=/tmp/alt --mode 17 --db-name /tmp/ziel.fdb\n"
      "  ImportTK2NK --registry /tmp/alt/Norvane.reg --drive C:=/tmp/alt\n"
      "Die Pfade der Registry und der Ini-Dateien sind Windows-Pfade auf C:, die --drive auf ORDNER abbildet.\n";
}

int Fail(const std::string& message) {
  std::cerr << "nv-sample-install: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SampleOptions o;
  bool small = false;
  std::string folder;
  const std::map<std::string, int*> counts = {
      {"--customers", &o.Customers},
      {"--suppliers", &o.Suppliers},
      {"--employees", &o.Employees},
      {"--contacts-per-address", &o.ContactPersonsPerAddress},
      {"--groups-per-customer", &o.GroupsPerCustomer},
      {"--groups", &o.Groups},
      {"--group-assignments-per-customer", &o.GroupAssignmentsPerCustomer},
      {"--history-per-address", &o.ContactsPerAddress},
      {"--delivery-links-percent", &o.DeliveryLinksPercent},
      {"--unaligned-every", &o.UnalignedEvery},
      {"--articles", &o.Articles},
      {"--article-groups", &o.ArticleGroups},
      {"--prices-per-article", &o.CustomerPricesPerArticle},
      {"--bom-percent", &o.BillOfMaterialsPercent},
      {"--orders", &o.SalesDocuments},
      {"--purchase-orders", &o.PurchaseDocuments},
      {"--positions-per-order", &o.PositionsPerDocument},
      {"--document-links-percent", &o.DocumentLinksPercent},
      {"--emails", &o.EMails},
      {"--large-body-every", &o.LargeBodyEvery},
      {"--mail-rules", &o.MailRules},
      {"--tasks", &o.Tasks},
      {"--boilerplates", &o.Boilerplates},
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      hasValue = true;
    }
    auto next = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= argc) throw std::runtime_error("Wert fehlt für " + arg);
      return argv[++i];
    };
    try {
      if (arg == "--help" || arg == "-h") {
        PrintHelp();
        return 0;
      } else if (arg == "--version") {
        std::cout << nv::VersionText("nv-sample-install");
        return 0;
      } else if (arg == "--small") {
        small = true;
      } else if (arg == "--no-optional-fields") {
        o.OptionalFields = false;
      } else if (arg == "--separate-mail-data") {
        o.SeparateMailDataDirectory = true;
      } else if (arg == "--seed") {
        o.Seed = std::stoull(next());
      } else if (arg == "--target-server") {
        o.TargetServer = next();
      } else if (arg == "--target-db") {
        o.TargetDatabase = next();
      } else if (auto it = counts.find(arg); it != counts.end()) {
        const std::string text = next();
        size_t used = 0;
        const int n = std::stoi(text, &used);
        if (used != text.size() || n < 0) throw std::runtime_error("ungültige Zahl für " + arg + ": " + text);
        *it->second = n;
      } else if (arg.rfind("--", 0) == 0) {
        return Fail("unbekannte Option " + arg + " (--help zeigt alle)");
      } else if (folder.empty()) {
        folder = arg;
      } else {
        return Fail("nur ein Ordner: " + arg);
      }
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
  }
  if (folder.empty()) {
    PrintHelp();
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const fs::path root = fs::absolute(folder);
    const auto report = small ? nv::sample::WriteSmallInstallation(root, o) : nv::sample::WriteSampleInstallation(root, o);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& t : report.Tables) {
      uintmax_t bytes = 0;
      for (const auto& e : fs::directory_iterator(t.Path.parent_path()))
        if (e.is_regular_file() && e.path().stem() == t.Path.stem()) bytes += e.file_size();
      std::cout << fs::relative(t.Path, root).string() << ": " << t.Records << " Sätze, " << (bytes + 512) / 1024
                << " KB\n";
    }
    std::cout << "Geschrieben in " << seconds << " s.\n\n" << nv::sample::UsageOn(root);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
