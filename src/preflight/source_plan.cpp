#include "preflight/source_plan.h"

#include <algorithm>

namespace nv::preflight {
namespace {

const std::vector<int> kInvoicing{1, 17};
const std::vector<int> kAll{1, 16, 17};
const std::vector<int> kMail{16, 17};

std::vector<SourceTable> AllTables() {
  const std::vector<std::string> address{"Nr", "Gruppe", "SEIT", "ANREDE", "NAME", "VORNAME", "Name2", "Name3"};
  auto with = [](std::vector<std::string> a, std::initializer_list<std::string> more) {
    a.insert(a.end(), more);
    return a;
  };
  const std::vector<std::string> header{"Auftragnr", "Datum", "UrsprungNr", "FortgefuehrtNr", "Kundennr", "Vertreternr"};
  return {
      {"Mitarbei.db", SourceDir::Data, "ImportKunLfrMab", kInvoicing, address, "ADRESSEN", "Nr"},
      {"Kunden.db", SourceDir::Data, "ImportKunLfrMab", kAll, with(address, {"VertreterNr", "NrZweitadresse"}),
       "ADRESSEN", "Nr"},
      {"Liefer.db", SourceDir::Data, "ImportKunLfrMab", kInvoicing, address, "ADRESSEN", "Nr"},
      {"Ansprech.db", SourceDir::Data, "ImportKunLfrMab", kAll,
       {"Art", "Nr", "Name", "Vorname", "Anrede", "Abteilung", "Position", "Telefon", "Fax", "Briefanrede",
        "Geburtstag", "Bemerkung"},
       "ANSPRECH", ""},
      {"Gruppen.DB", SourceDir::Data, "ImportKunGrZuord", kMail, {}, "GRUPPEN", ""},
      {"GrZuord.DB", SourceDir::Data, "ImportKunGrZuord", kMail, {"Nr", "Gruppe", "Zuordnungsdatum"}, "GRZUORD", ""},
      {"Kontakte.db", SourceDir::Data, "ImportKontakte", kAll, {"Nr", "Art", "Name", "Datum", "KontaktArt"},
       "KONTAKTE", ""},
      {"ArtGrup.db", SourceDir::Data, "ImportArtikelGruppen", kInvoicing, {"Gruppe"}, "ARTGRUP", "Gruppe"},
      {"Artikel.db", SourceDir::Data, "ImportArtikel", kInvoicing,
       {"Artikelnr", "Gruppe", "LieferantNr", "LetzteBestellungNr"}, "ARTIKEL", "Artikelnr"},
      {"KunPreis.db", SourceDir::Data, "ImportArtikel", kInvoicing, {"Kundennr", "VKabMen", "VK"}, "ARTIKELPREISE",
       ""},
      {"Artstlst.db", SourceDir::Data, "ImportArtstlst", kInvoicing, {"OArtikelNr", "ArtikelNr"}, "ARTSTLST", ""},
      {"Auftrag.db", SourceDir::Data, "ImportAuftraege", kInvoicing, with(header, {"NrZweitAdresse"}), "AUFTRAG",
       "Auftragnr"},
      {"Bestell.db", SourceDir::Data, "ImportAuftraege", kInvoicing, header, "AUFTRAG", "Auftragnr"},
      {"AtrPos.db", SourceDir::Data, "ImportAuftraege", kInvoicing, {"Pos", "Artikelnr", "Bezeichnung"}, "ATRPOS", ""},
      {"BestPos.db", SourceDir::Data, "ImportAuftraege", kInvoicing, {"Pos", "Artikelnr", "Bezeichnung"}, "ATRPOS",
       ""},
      {"Offpos.db", SourceDir::Data, "ImportOP", kInvoicing,
       {"Auftragnr", "Kundennr", "MahnDatum1", "MahnDatum2", "MahnDatum3", "MahnDatum4", "MahnDatum5"}, "OFFPOS", ""},
      {"OffPosBe.db", SourceDir::Data, "ImportOP", kInvoicing, {"Auftragnr", "Kundennr"}, "OFFPOS", ""},
      {"Kunlief.db", SourceDir::Data, "ImportKunLief", kInvoicing, {"Kundennr", "NrZweitAdresse"}, "KUNLIEF", ""},
      {"Umsatz.db", SourceDir::Data, "ImportUmsatz", kInvoicing, {"Auftragnr", "Kundennr"}, "UMSATZ", ""},
      {"UmsatzBe.db", SourceDir::Data, "ImportUmsatz", kInvoicing, {"Auftragnr", "Kundennr"}, "UMSATZ", ""},
      {"Fibu.db", SourceDir::Data, "ImportFibu", kInvoicing, {"Auftragnr"}, "FIBU", ""},
      {"Fibuarchiv.db", SourceDir::Data, "ImportFibu", kInvoicing, {"Auftragnr"}, "FIBUARCHIV", ""},
      {"StSatz.db", SourceDir::Data, "ImportStSatz", kInvoicing, {}, "STSATZ", ""},
      {"Formular.db", SourceDir::Data, "ImportFormulare", kAll, {}, "", ""},
      {"Setup.DB", SourceDir::Data, "ImportSetup", kInvoicing, {}, "", ""},
      {"Setup2.DB", SourceDir::Data, "ImportSetup", kInvoicing, {}, "", ""},
      {"NV-Benutzer.DB", SourceDir::Data, "ImportUsers", kMail, {"Kuerzel", "Nr", "Name"}, "", "Kuerzel"},
      {"MailKonten", SourceDir::MailData, "ImportAccounts", kMail, {}, "", ""},
      {"MailRegeln.DB", SourceDir::MailData, "ImportMailRules", kMail, {}, "", ""},
      {"Aufgaben.DB", SourceDir::Data, "ImportTasks", kMail, {}, "", ""},
      {"MailGesendet.DB", SourceDir::MailData, "ImportMails", kMail, {"LfdNr"}, "", "LfdNr", true},
      {"MailAusgang.DB", SourceDir::MailData, "ImportMails", kMail, {"LfdNr"}, "", "LfdNr", true},
      {"MailEingang.DB", SourceDir::MailData, "ImportMails", kMail, {"LfdNr"}, "", "LfdNr"},
      {"MailGesendetArchiv.DB", SourceDir::MailData, "ImportMails", kMail, {"LfdNr"}, "", "LfdNr", true},
      {"MailEingangArchiv.DB", SourceDir::MailData, "ImportMails", kMail, {"LfdNr"}, "", "LfdNr", true},
      {"Texte.DB", SourceDir::MailData, "ImportBoilerplates", kMail, {}, "", ""},
      {"BrAnrede.DB", SourceDir::Data, "ImportSalutations", kMail, {}, "", ""},
  };
}

std::vector<SourceReference> AllReferences() {
  return {
      {"Kunden.db", "VertreterNr", "Mitarbei.db", "Nr", 8},
      {"Kunden.db", "NrZweitadresse", "Kunden.db", "Nr", 8},
      {"GrZuord.DB", "Nr", "Kunden.db", "Nr", 8},
      {"Kunlief.db", "Kundennr", "Kunden.db", "Nr", 8},
      {"Kunlief.db", "NrZweitAdresse", "Kunden.db", "Nr", 8},
      {"KunPreis.db", "Kundennr", "Kunden.db", "Nr", 8},
      {"Artikel.db", "LieferantNr", "Liefer.db", "Nr", 8},
      {"Artstlst.db", "OArtikelNr", "Artikel.db", "Artikelnr"},
      {"Artstlst.db", "ArtikelNr", "Artikel.db", "Artikelnr"},
      {"Auftrag.db", "Kundennr", "Kunden.db", "Nr", 8},
      {"Auftrag.db", "Vertreternr", "Mitarbei.db", "Nr", 8},
      {"Bestell.db", "Kundennr", "Liefer.db", "Nr", 8},
      {"AtrPos.db", "Artikelnr", "Artikel.db", "Artikelnr"},
      {"BestPos.db", "Artikelnr", "Artikel.db", "Artikelnr"},
      {"Offpos.db", "Auftragnr", "Auftrag.db", "Auftragnr"},
      {"OffPosBe.db", "Auftragnr", "Bestell.db", "Auftragnr"},
      {"Umsatz.db", "Auftragnr", "Auftrag.db", "Auftragnr"},
      {"UmsatzBe.db", "Auftragnr", "Bestell.db", "Auftragnr"},
      {"Fibu.db", "Auftragnr", "Auftrag.db", "Auftragnr"},
  };
}

std::vector<SourceChild> AllChildren() {
  return {
      {"Ansprech.db",
       {"Art", "Nr"},
       {{"Mitarbei.db", "Nr", "M"}, {"Kunden.db", "Nr", "K"}, {"Liefer.db", "Nr", "L"}},
       {}},
      {"AtrPos.db", {"Auftragnr"}, {{"Auftrag.db", "Auftragnr", ""}}, {}},
      {"BestPos.db", {"Auftragnr"}, {{"Bestell.db", "Auftragnr", ""}}, {}},
      {"KunPreis.db", {"Artikelnr"}, {{"Artikel.db", "Artikelnr", ""}}, {}},
  };
}

bool Reads(const std::vector<int>& modes, int mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); }

}  // namespace

SourcePlan PlanFor(int mode, bool withFormFolder, bool withArchive) {
  SourcePlan plan;
  for (auto& t : AllTables()) {
    if (!Reads(t.modes, mode)) continue;
    if (t.file == "Formular.db" && !withFormFolder) continue;
    if (t.file.find("Archiv.DB") != std::string::npos && !withArchive) continue;
    plan.tables.push_back(std::move(t));
  }
  auto planned = [&plan](const std::string& file) {
    return std::any_of(plan.tables.begin(), plan.tables.end(), [&](const SourceTable& t) { return t.file == file; });
  };
  for (auto& r : AllReferences())
    if (planned(r.file) && planned(r.refFile)) plan.references.push_back(std::move(r));
  for (auto& c : AllChildren()) {
    if (!planned(c.file)) continue;
    std::vector<SourceChild::Parent> read;
    for (auto& p : c.parents) {
      if (planned(p.file))
        read.push_back(std::move(p));
      else if (!p.kind.empty())
        c.kindsNotRead.push_back(p.kind);
    }
    c.parents = std::move(read);
    plan.children.push_back(std::move(c));
  }
  return plan;
}

}  // namespace nv::preflight
