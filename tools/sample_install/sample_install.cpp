#include "sample_install/sample_install.h"

#include <functional>

#include "sample_install/generated_data.h"
#include "sample_install/installation_files.h"
#include "sample_install/ledger_tables.h"
#include "sample_install/mail_base.h"
#include "sample_install/mail_messages.h"
#include "sample_install/small_fixture.h"
#include "sample_install/source_schemas.h"

namespace nv::sample {

namespace fs = std::filesystem;

int64_t SampleReport::RecordsOf(const std::string& fileName) const {
  for (const auto& t : Tables)
    if (t.Path.filename() == fileName) return t.Records;
  return -1;
}

namespace {

constexpr AddressKind kAddressOrder[] = {AddressKind::Employee, AddressKind::Customer, AddressKind::Supplier};

// Writes one table in a pass of its own; the writer keeps only what the
// Paradox file format needs until the table is closed.
void WriteTable(const fs::path& dir, const TableSchema& schema, SampleReport& report,
                const std::function<void(TableOutput&)>& fill) {
  TableOutput out(dir, schema);
  fill(out);
  out.Close();
  report.Tables.push_back({out.Path(), out.Records()});
}

// Folders, ini files, registry file and the empty mail tables.
SampleReport Prepare(const fs::path& root, const SampleOptions& options) {
  using P = InstallationPaths;
  SampleReport report;
  report.Root = root;
  report.DataDirectory = LocalOnDriveC(root, P::kDataDirectory);
  report.MailProductDataDirectory =
      options.SeparateMailDataDirectory ? LocalOnDriveC(root, P::kSeparateMailProductData) : report.DataDirectory;
  report.MailDataDirectory = LocalOnDriveC(root, P::kMailDataDirectory);
  report.FormDirectory = LocalOnDriveC(root, P::kFormDirectory);
  for (const auto& dir : {report.DataDirectory, report.MailProductDataDirectory, report.MailDataDirectory})
    fs::create_directories(dir);
  report.RegistryFile = WriteProductFiles(root, options);
  return report;
}

std::vector<fs::path> DataDirectories(const SampleReport& report) {
  std::vector<fs::path> dirs{report.DataDirectory};
  if (report.MailProductDataDirectory != report.DataDirectory) dirs.push_back(report.MailProductDataDirectory);
  return dirs;
}

template <class Record>
void WriteAll(const fs::path& dir, const TableSchema& schema, SampleReport& report, const std::vector<Record>& records) {
  WriteTable(dir, schema, report, [&](TableOutput& out) {
    for (const auto& r : records) Append(out, r);
  });
}

// The generated mail content of the users and accounts of the mail base.
MailContentGenerator MailGenerator(const SampleOptions& options, const Generator& g) {
  const MailBase& base = SmallMailBase();
  MailContentOptions o;
  o.Seed = options.Seed;
  o.Users = static_cast<int>(base.Users.size());
  o.EMails = options.EMails;
  o.LargeBodyEvery = options.LargeBodyEvery;
  o.Rules = options.MailRules;
  o.Tasks = options.Tasks;
  o.Boilerplates = options.Boilerplates;
  o.Customers = options.Customers;
  auto abbreviation = [&base](int nr) {
    for (const auto& u : base.Users)
      if (u.Nr == nr) return u.Kuerzel;
    return std::string("ZZ");
  };
  auto account = [&base](int nr) {
    for (const auto& a : base.Accounts)
      if (a.Benutzer == nr) return a.Kontoname;
    return std::string();  // a user without an account sends without naming one
  };
  auto customer = [&g](int i) {
    return g.Count(AddressKind::Customer) > 0 ? g.StoredNumber(AddressKind::Customer, (i - 1) % g.Count(AddressKind::Customer))
                                             : std::string();
  };
  return MailContentGenerator(o, abbreviation, account, customer);
}

}  // namespace

SampleReport WriteSampleInstallation(const fs::path& root, const SampleOptions& options) {
  SampleReport report = Prepare(root, options);
  const Generator g(options);
  for (const fs::path& dir : DataDirectories(report)) {
    for (AddressKind kind : kAddressOrder)
      WriteTable(dir, AddressTableSchema(kind), report, [&](TableOutput& out) {
        for (int i = 0; i < g.Count(kind); ++i) Append(out, g.Address(kind, i));
      });
    WriteTable(dir, ContactPersonSchema(options.OptionalFields), report, [&](TableOutput& out) {
      for (AddressKind kind : kAddressOrder)
        for (int i = 0; i < g.Count(kind); ++i)
          for (const auto& p : g.ContactPersons(kind, i)) Append(out, p);
    });
    WriteAll(dir, GroupSchema(), report, g.Groups());
    WriteTable(dir, GroupAssignmentSchema(), report, [&](TableOutput& out) {
      for (int i = 0; i < options.Customers; ++i)
        for (const auto& a : g.GroupAssignments(i)) Append(out, a);
    });
    WriteTable(dir, DeliveryLinkSchema(), report, [&](TableOutput& out) {
      for (int i = 0; i < options.Customers; ++i)
        for (const auto& l : g.DeliveryLinks(i)) Append(out, l);
    });
    WriteTable(dir, ContactSchema(options.OptionalFields), report, [&](TableOutput& out) {
      int nextId = 1;
      for (AddressKind kind : {AddressKind::Customer, AddressKind::Supplier})
        for (int i = 0; i < g.Count(kind); ++i)
          for (const auto& c : g.Contacts(kind, i, nextId)) Append(out, c);
    });
  }
  for (const fs::path& dir : DataDirectories(report)) {
    WriteTable(dir, ArticleGroupSchema(), report, [&](TableOutput& out) {
      for (const auto& r : g.ArticleGroupRecords()) Append(out, r);
    });
    WriteTable(dir, ArticleSchema(), report, [&](TableOutput& out) {
      for (int i = 0; i < options.Articles; ++i) Append(out, g.Article(i));
    });
    WriteTable(dir, CustomerPriceSchema(), report, [&](TableOutput& out) {
      for (int i = 0; i < options.Articles; ++i)
        for (const auto& p : g.CustomerPrices(i)) Append(out, p);
    });
    WriteTable(dir, BillOfMaterialsSchema(), report, [&](TableOutput& out) {
      for (int i = 0; i < options.Articles; ++i)
        for (const auto& b : g.BillOfMaterials(i)) Append(out, b);
    });
    for (bool purchases : {false, true}) {
      const int count = purchases ? options.PurchaseDocuments : options.SalesDocuments;
      WriteTable(dir, DocumentSchema(purchases), report, [&](TableOutput& out) {
        for (int i = 0; i < count; ++i) Append(out, g.Document(purchases, i));
      });
      WriteTable(dir, PositionSchema(purchases), report, [&](TableOutput& out) {
        for (int i = 0; i < count; ++i)
          for (const auto& p : g.Positions(purchases, i)) Append(out, p);
      });
    }
    WriteGeneratedLedgerTables(dir, report.FormDirectory, options, g, report);
  }
  WriteMailBase(report, DataDirectories(report), SmallMailBase());
  WriteGeneratedMailContent(MailGenerator(options, g), SmallMailBase(), DataDirectories(report),
                            report.MailDataDirectory, report);
  return report;
}

SampleReport WriteSmallInstallation(const fs::path& root, const SampleOptions& options) {
  SampleReport report = Prepare(root, options);
  const SmallFixture& f = Small();
  for (const fs::path& dir : DataDirectories(report)) {
    WriteAll(dir, AddressTableSchema(AddressKind::Employee), report, f.Employees);
    WriteAll(dir, AddressTableSchema(AddressKind::Customer), report, f.Customers);
    WriteAll(dir, AddressTableSchema(AddressKind::Supplier), report, f.Suppliers);
    WriteAll(dir, ContactPersonSchema(options.OptionalFields), report, f.ContactPersons);
    WriteAll(dir, GroupSchema(), report, f.Groups);
    WriteAll(dir, GroupAssignmentSchema(), report, f.GroupAssignments);
    WriteAll(dir, DeliveryLinkSchema(), report, f.DeliveryLinks);
    WriteAll(dir, ContactSchema(options.OptionalFields), report, f.Contacts);
  }
  for (const fs::path& data : DataDirectories(report)) {
    WriteAll(data, ArticleGroupSchema(), report, f.ArticleGroups);
    WriteAll(data, ArticleSchema(), report, f.Articles);
    WriteAll(data, CustomerPriceSchema(), report, f.CustomerPrices);
    WriteAll(data, BillOfMaterialsSchema(), report, f.BillsOfMaterials);
    WriteAll(data, DocumentSchema(false), report, f.SalesDocuments);
    WriteAll(data, PositionSchema(false), report, f.SalesPositions);
    WriteAll(data, DocumentSchema(true), report, f.PurchaseDocuments);
    WriteAll(data, PositionSchema(true), report, f.PurchasePositions);
    WriteSmallLedgerTables(data, report.FormDirectory, report);
  }
  WriteMailBase(report, DataDirectories(report), SmallMailBase());
  WriteSmallMailExtras(DataDirectories(report), report.MailDataDirectory, report);
  return report;
}

std::string UsageOn(const fs::path& root) {
  const std::string r = root.string();
  const std::string reg = (root / InstallationPaths::kRegistryFile).string();
  return "Die Altinstallation liegt in " + r + " (steht für Laufwerk C:).\n"
         "  Datenverzeichnis:     C:\\TopKass7\\Daten     = " + r + "/TopKass7/Daten\n"
         "  Maildatenverzeichnis: C:\\Postkontor2\\MailDaten = " + r + "/Postkontor2/MailDaten\n"
         "  Registry:             " + reg + "\n"
         "\n"
         "Import ohne Fenster (Modus 1, 16 oder 17):\n"
         "  tk7import --registry " + reg + " --drive C:=" + r + " --mode 17 --db-name /pfad/ziel.fdb\n"
         "Assistent mit Fenster:\n"
         "  ImportTK2NK --registry " + reg + " --drive C:=" + r + "\n"
         "Beide schlagen die Verzeichnisse aus der Registry und den Ini-Dateien vor (Seite 2).\n";
}

}  // namespace nv::sample
