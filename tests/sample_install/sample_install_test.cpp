#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "paradox/table.h"
#include "platform/environment.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/windows_paths.h"
#include "sample_install/sample_install.h"
#include "sample_install/small_fixture.h"
#include "wizard/wizard_state.h"

namespace nv::sample {
namespace {

namespace fs = std::filesystem;
using paradox::FieldType;
using paradox::FieldValue;
using paradox::Table;

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("nv_sample_install_" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> Column(Table& t, const char* field) {
  std::vector<std::string> values;
  for (; !t.Eof(); t.Next()) values.push_back(t.FieldByName(field).AsString());
  return values;
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct ExpectedTable {
  const char* file;  // opened in another letter case than written where it can
  size_t records;
  int keyFields;
  std::vector<std::pair<const char*, FieldType>> fields;  // what the import reads by name
};

TEST(SmallInstallation, TablesHaveTheFieldsKeysAndRecordsTheImportReads) {
  TempDir dir;
  const SampleReport report = WriteSmallInstallation(dir.path());
  const SmallFixture& f = Small();
  constexpr auto A = FieldType::Alpha;
  const std::vector<std::pair<const char*, FieldType>> address = {
      {"Nr", A}, {"Gruppe", A}, {"SEIT", FieldType::Date}, {"ANREDE", A}, {"NAME", A},
      {"VORNAME", A}, {"Name2", A}, {"Name3", A}, {"EMail", A}, {"Telefon1", A}, {"Bemerkung", FieldType::Memo}};
  auto customer = address;
  for (auto f2 : {std::pair{"VertreterNr", A}, {"NrZweitadresse", A}, {"ZahlBedingungen", A},
                  {"GeaendertAm", FieldType::Timestamp}, {"Bankeinzug", A}})
    customer.push_back(f2);
  const ExpectedTable expected[] = {
      {"MITARBEI.DB", f.Employees.size(), 1, address},
      {"KUNDEN.DB", f.Customers.size(), 1, customer},
      {"liefer.db", f.Suppliers.size(), 1, address},
      {"Ansprech.db", f.ContactPersons.size(), 3,
       {{"Art", A}, {"Nr", A}, {"Name", A}, {"Vorname", A}, {"Anrede", A}, {"Abteilung", A}, {"Position", A},
        {"Telefon", A}, {"Telefon2", A}, {"Fax", A}, {"EMail", A}, {"Briefanrede", A},
        {"Geburtstag", FieldType::Date}, {"FreiFeld01", A}, {"Serienbriefsperre", A}, {"SerienEMailsperre", A},
        {"Bemerkung", FieldType::Memo}}},
      {"Gruppen.db", f.Groups.size(), 1, {{"KurzBez", A}, {"Bezeichnung", A}}},
      {"GrZuord.DB", f.GroupAssignments.size(), 0, {{"Nr", A}, {"Gruppe", A}, {"Zuordnungsdatum", FieldType::Date}}},
      {"Kunlief.db", f.DeliveryLinks.size(), 0, {{"Kundennr", A}, {"NrZweitAdresse", A}}},
      {"Kontakte.db", f.Contacts.size(), 3,
       {{"Art", A}, {"Nr", A}, {"ID", FieldType::Long}, {"Datum", FieldType::Date}, {"Zeit", FieldType::Time},
        {"Name", A}, {"KontaktArt", A}}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.file);
    Table t(report.DataDirectory, e.file);
    EXPECT_EQ(t.RecordCount(), static_cast<int64_t>(e.records));
    EXPECT_EQ(t.Header().primaryKeyFields, e.keyFields);
    for (const auto& [name, type] : e.fields) {
      const auto* field = t.FindField(name);
      ASSERT_NE(field, nullptr) << name;
      EXPECT_EQ(field->Type(), type) << name;
    }
  }
  EXPECT_EQ(Table(report.DataDirectory, "Kontakte.db").FieldAt(0).Name(), "Art");  // the range of mode 16

  // The mail data directory holds the mail tables with their keys and the rows written for them.
  for (const char* name : {"MailEingang.DB", "MailGesendet.DB", "MailAusgang.DB"}) {
    Table mail(report.MailDataDirectory, name);
    EXPECT_EQ(mail.RecordCount(), report.RecordsOf(name));
    EXPECT_EQ(mail.FieldAt(0).Name(), "LfdNr");
    ASSERT_EQ(mail.SecondaryIndexes().size(), 1u);
    EXPECT_EQ(mail.SecondaryIndexes()[0].name, "SORTVON");
    EXPECT_TRUE(mail.SecondaryIndexes()[0].caseInsensitive);
  }
  EXPECT_EQ(report.RecordsOf("Kunden.db"), static_cast<int64_t>(f.Customers.size()));
}

TEST(SmallInstallation, KeySearchesGiveTheRecordsOfEachAddress) {
  TempDir dir;
  const SampleReport report = WriteSmallInstallation(dir.path());

  Table persons(report.DataDirectory, "Ansprech.db");
  struct Range {
    const char* art;
    const char* nr;
    std::vector<std::string> names;
  };
  const Range ranges[] = {
      {"K", "     101", {"M\xFCller", "Berger"}},
      {"K", "102", {"Gro\xDF"}},  // the customer is stored unaligned
      {"K", "     102", {"Lorenz"}},
      {"L", "     101", {"Schulze"}},  // the supplier with the customer's number
      {"M", "       1", {"Meier"}},
      {"K", "     105", {}},
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::string(r.art) + r.nr);
    persons.SetRange({FieldValue(r.art), FieldValue(r.nr)});
    EXPECT_EQ(Column(persons, "Name"), r.names);
  }

  Table groups(report.DataDirectory, "Gruppen.DB");
  ASSERT_TRUE(groups.FindKey({FieldValue("VIP")}));
  EXPECT_EQ(groups.FieldByName("Bezeichnung").AsString(), "Besonders wichtige Kunden");
  EXPECT_TRUE(groups.FindKey({FieldValue("H\xE4ndler")}));
  EXPECT_FALSE(groups.FindKey({FieldValue("kunden")}));  // exact match only
  EXPECT_FALSE(groups.FindKey({FieldValue("Messe 2009")}));

  Table contacts(report.DataDirectory, "Kontakte.db");
  contacts.SetRange({FieldValue("K")});
  EXPECT_EQ(contacts.RecordCount(), 6);
  std::set<std::string> arts;
  for (contacts.CancelRange(), contacts.First(); !contacts.Eof(); contacts.Next())
    arts.insert(contacts.FieldByName("Art").AsString());
  EXPECT_EQ(arts, (std::set<std::string>{"K", "L", "M", "X", "l"}));
}

TEST(SmallInstallation, TextsAreWindows1252AndDatesKeepOddValues) {
  TempDir dir;
  const SampleReport report = WriteSmallInstallation(dir.path());
  Table customers(report.DataDirectory, "Kunden.db");
  std::map<std::string, std::map<std::string, std::string>> byNr;
  std::map<std::string, bool> seitNull;
  for (; !customers.Eof(); customers.Next()) {
    const std::string nr = customers.FieldByName("Nr").AsString();
    for (const char* name : {"NAME", "Bemerkung", "SEIT", "GeaendertAm", "Gruppe", "Strasse"})
      byNr[nr][name] = customers.FieldByName(name).AsString();
    seitNull[nr] = customers.FieldByName("SEIT").IsNull();
  }
  ASSERT_EQ(byNr.size(), 13u);  // "" and "      " are two records
  const auto& mueller = byNr["     101"];
  EXPECT_EQ(mueller.at("NAME"), "M\xFCller");
  EXPECT_NE(mueller.at("Bemerkung").find("\r\nAnsprechpartner f\xFCr"), std::string::npos);
  EXPECT_NE(mueller.at("Bemerkung").find("25.000 \x80"), std::string::npos);
  EXPECT_GT(mueller.at("Bemerkung").size(), 40u);  // longer than the memo's leader
  EXPECT_EQ(mueller.at("Gruppe"), "Kunden;VIP; kunden");
  EXPECT_EQ(mueller.at("GeaendertAm"), "09.12.2009 14:30:00");
  EXPECT_EQ(byNr["102"].at("SEIT"), "31.12.1899");
  EXPECT_EQ(byNr["102"].at("GeaendertAm"), "01.01.1850");  // midnight shows the date alone
  EXPECT_EQ(byNr["     103"].at("SEIT"), "31.12.2999");
  EXPECT_TRUE(seitNull["     107"]);
  EXPECT_GT(byNr["     106"].at("Strasse").size(), 60u);
}

TEST(GeneratedInstallation, RecordCountsFollowTheOptions) {
  TempDir dir;
  SampleOptions o;
  o.Employees = 3;
  o.Customers = 50;
  o.Suppliers = 7;
  o.ContactPersonsPerAddress = 3;
  o.GroupsPerCustomer = 2;
  o.Groups = 10;
  o.GroupAssignmentsPerCustomer = 2;
  o.ContactsPerAddress = 2;
  o.DeliveryLinksPercent = 100;
  const SampleReport report = WriteSampleInstallation(dir.path(), o);
  const std::pair<const char*, int64_t> counts[] = {
      {"Mitarbei.db", 3}, {"Kunden.db", 50},  {"Liefer.db", 7},     {"Ansprech.db", 60 * 3},
      {"Gruppen.DB", 8},  {"GrZuord.DB", 100}, {"Kunlief.db", 50}, {"Kontakte.db", 57 * 2}};
  for (const auto& [file, n] : counts) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Table(report.DataDirectory, file).RecordCount(), n);
    EXPECT_EQ(report.RecordsOf(file), n);
  }

  // Each customer: its contact persons through the range, two different groups in its list.
  Table customers(report.DataDirectory, "Kunden.db");
  Table persons(report.DataDirectory, "Ansprech.db");
  int unaligned = 0;
  for (; !customers.Eof(); customers.Next()) {
    const std::string nr = customers.FieldByName("Nr").AsString();
    unaligned += nr.size() < 8;
    persons.SetRange({FieldValue("K"), FieldValue(nr)});
    EXPECT_EQ(persons.RecordCount(), 3) << nr;
    std::set<std::string> names;
    std::string list = customers.FieldByName("Gruppe").AsString();
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(';', start), list.size());
      names.insert(FoldCase(Trim(list.substr(start, end - start))));
      start = end + 1;
    }
    EXPECT_EQ(names.size(), 2u) << list;
  }
  EXPECT_EQ(unaligned, 5);  // every tenth
}

TEST(GeneratedInstallation, SameSeedWritesTheSameFilesAndOptionalFieldsCanBeLeftOut) {
  TempDir a, b, c;
  SampleOptions o;
  o.Customers = 300;
  o.Seed = 7;
  const SampleReport ra = WriteSampleInstallation(a.path(), o);
  const SampleReport rb = WriteSampleInstallation(b.path(), o);
  for (const char* file : {"Kunden.db", "Kunden.MB", "Ansprech.db", "Kontakte.db", "GrZuord.DB"})
    EXPECT_EQ(FileBytes(ra.DataDirectory / file), FileBytes(rb.DataDirectory / file)) << file;

  o.Seed = 8;
  o.OptionalFields = false;
  const SampleReport rc = WriteSampleInstallation(c.path(), o);
  EXPECT_NE(FileBytes(ra.DataDirectory / "Kunden.db"), FileBytes(rc.DataDirectory / "Kunden.db"));
  Table persons(rc.DataDirectory, "Ansprech.db");
  for (const char* name : {"Telefon2", "EMail", "FreiFeld01", "FreiFeld1", "FreiFeld", "Serienbriefsperre"})
    EXPECT_EQ(persons.FindField(name), nullptr) << name;
  Table contacts(rc.DataDirectory, "Kontakte.db");
  EXPECT_EQ(contacts.FindField("Zeit"), nullptr);
  EXPECT_EQ(contacts.FindField("ID"), nullptr);
}

// The ini and registry files lead the wizard's page 2 to the tables, and every
// check of that page passes, in each mode and with either layout.
TEST(SampleInstallationFiles, WizardFindsAndAcceptsTheLocationsInEveryMode) {
  for (bool separate : {false, true}) {
    TempDir dir;
    SampleOptions o;
    o.SeparateMailDataDirectory = separate;
    o.TargetDatabase = "C:\\Norvane\\Daten\\TEST.FDB";
    const SampleReport report = WriteSmallInstallation(dir.path(), o);

    IniFile topKass(dir.path() / "TopKass7" / "Topkass.ini");
    EXPECT_EQ(topKass.ReadString("Pfade", "PfadDaten"), "C:\\TopKass7\\Daten");
    IniFile postkontor(dir.path() / "Postkontor2" / "Postkontor.ini");
    EXPECT_EQ(postkontor.ReadString("AECPath", "Data"), "C:\\Postkontor2\\MailDaten");

    Registry registry;
    ASSERT_TRUE(registry.LoadFile(report.RegistryFile));
    EXPECT_EQ(registry.ReadString(RegistryRoot::LocalMachine, "Software\\Norvane\\TopKassero\\7.0", "Pfad"),
              "C:\\TopKass7\\");
    EXPECT_EQ(registry.ReadString(RegistryRoot::LocalMachine, "Software\\Norvane\\Kassero\\8.0", "DBName"),
              "C:\\Norvane\\Daten\\TEST.FDB");
    PathMapper paths;
    paths.MapDrive("C:", dir.path());
    FakeEnvironment env;
    env.executable = dir.path() / "bin" / "tk7import";

    for (int mode : {1, 16, 17}) {
      SCOPED_TRACE(std::to_string(mode) + (separate ? " separate" : " shared"));
      WizardState w(registry, paths, env, nullptr);
      w.Create();
      w.SetChecks(mode != 16, mode != 1);
      ASSERT_TRUE(w.Next01());
      const std::string data = separate && mode != 1 ? "C:\\Postkontor2\\Daten" : "C:\\TopKass7\\Daten";
      EXPECT_EQ(w.Locations().DataPath, data);
      EXPECT_EQ(w.Locations().MailDataPath, mode == 1 ? "" : "C:\\Postkontor2\\MailDaten");
      EXPECT_EQ(w.Locations().DBName, "C:\\Norvane\\Daten\\TEST.FDB");
      const auto problem = w.Next02();
      EXPECT_FALSE(problem.has_value()) << (problem ? problem->Message : "");
      EXPECT_EQ(w.Page(), WizardPage::Import);
      Table customers(w.LocalPath(data), "Kunden.db");
      EXPECT_EQ(customers.RecordCount(), static_cast<int64_t>(Small().Customers.size()));
    }
  }
}

}  // namespace
}  // namespace nv::sample

namespace nv::sample {
namespace {

// The tables of articles and documents: the index "KunPreisArt" and the
// document number leading the position keys give the ranges the import reads.
TEST(SmallInstallation, ArticleAndDocumentTablesGiveTheRangesTheImportReads) {
  TempDir dir;
  const SampleReport report = WriteSmallInstallation(dir.path());
  const SmallFixture& f = Small();
  EXPECT_EQ(report.RecordsOf("Artikel.db"), static_cast<int64_t>(f.Articles.size()));
  EXPECT_EQ(report.RecordsOf("AtrPos.db"), static_cast<int64_t>(f.SalesPositions.size()));

  paradox::Table prices(report.DataDirectory, "kunpreis.db");
  prices.SetIndexName("KunPreisArt");
  prices.SetRange({paradox::FieldValue("42")});
  std::vector<std::string> customers;
  for (; !prices.Eof(); prices.Next()) customers.push_back(prices.FieldByName("Kundennr").AsString());
  EXPECT_EQ(customers, (std::vector<std::string>{"     101", "     105", "     999"}));

  paradox::Table positions(report.DataDirectory, "AtrPos.db");
  positions.SetRange({paradox::FieldValue("10001")});
  EXPECT_EQ(positions.RecordCount(), 5);
  paradox::Table purchases(report.DataDirectory, "BestPos.db");
  purchases.SetRange({paradox::FieldValue("5001")});
  EXPECT_EQ(purchases.RecordCount(), 2);
  paradox::Table headers(report.DataDirectory, "Bestell.db");
  EXPECT_EQ(headers.FieldByName("Auftragnr").AsString(), "10002") << "keyed: in number order as text";
}

TEST(GeneratedInstallation, ArticleAndDocumentCountsFollowTheOptions) {
  TempDir dir;
  SampleOptions o;
  o.Customers = 20;
  o.Articles = 30;
  o.CustomerPricesPerArticle = 2;
  o.SalesDocuments = 40;
  o.PurchaseDocuments = 7;
  o.PositionsPerDocument = 3;
  const SampleReport report = WriteSampleInstallation(dir.path(), o);
  const std::pair<const char*, int64_t> counts[] = {{"Artikel.db", 30}, {"KunPreis.db", 60}, {"Auftrag.db", 40},
                                                    {"AtrPos.db", 120}, {"Bestell.db", 7},   {"BestPos.db", 21}};
  for (const auto& [file, n] : counts) {
    SCOPED_TRACE(file);
    EXPECT_EQ(paradox::Table(report.DataDirectory, file).RecordCount(), n);
    EXPECT_EQ(report.RecordsOf(file), n);
  }
  paradox::Table prices(report.DataDirectory, "KunPreis.db");
  prices.SetIndexName("KunPreisArt");
  paradox::Table articles(report.DataDirectory, "Artikel.db");
  for (; !articles.Eof(); articles.Next()) {
    prices.SetRange({paradox::FieldValue(articles.FieldByName("Artikelnr").AsString())});
    EXPECT_EQ(prices.RecordCount(), 2);
  }
}

}  // namespace
}  // namespace nv::sample
