#pragma once
// Writes an old installation of "Top-Kassero 7.0" and "Norvane Postkontor 2.0"
// into a folder that stands for drive C: the Paradox tables of the data
// directory and the mail data directory, "Topkass.ini", the old
// "Postkontor.ini" and a REGEDIT4 file with the registry keys of the old and
// the new products. Either a generated installation of a chosen size
// (deterministic for a seed) or the small hand-checked fixture of
// small_fixture.cpp.
//
//   nv::sample::SampleOptions o;
//   o.Customers = 100000;
//   auto report = nv::sample::WriteSampleInstallation("/tmp/c", o);
//   // tk7import --registry /tmp/c/Norvane.reg --drive C:=/tmp/c --mode 17 ...
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nv::sample {

struct SampleOptions {
  uint64_t Seed = 1;
  int Employees = 10;
  int Customers = 1000;
  int Suppliers = 100;
  int ContactPersonsPerAddress = 2;  // "Ansprech.db" rows of every address
  int GroupsPerCustomer = 2;         // names in the customer's "Gruppe" list
  int Groups = 30;                   // distinct group names
  int GroupAssignmentsPerCustomer = 1;  // "GrZuord.DB" rows per customer
  int ContactsPerAddress = 1;        // "Kontakte.db" rows per customer and supplier
  int DeliveryLinksPercent = 10;     // customers with a "Kunlief.db" link
  // Every n-th address number is stored as typed ("123") instead of
  // right-aligned to 8 characters ("     123"), as old data does; 0: none.
  int UnalignedEvery = 10;
  // Articles and documents ("Artikel.db", "KunPreis.db", "Artstlst.db",
  // "Auftrag.db", "AtrPos.db", "Bestell.db", "BestPos.db").
  int Articles = 200;
  int ArticleGroups = 12;             // names; every fourth is missing from "ArtGrup.db"
  int CustomerPricesPerArticle = 1;   // "KunPreis.db" rows of every article
  int BillOfMaterialsPercent = 5;     // articles that head three bill-of-materials lines
  int SalesDocuments = 500;
  int PurchaseDocuments = 100;
  int PositionsPerDocument = 5;       // of every sales and purchase document
  int DocumentLinksPercent = 30;      // documents naming an origin and a continuation
  // Open items ("Offpos.db", "OffPosBe.db") and payments ("Umsatz.db",
  // "UmsatzBe.db") for this share of the documents; bookkeeping rows
  // ("Fibu.db", "Fibuarchiv.db"), most of them naming a sales document.
  int OpenItemsPercent = 50;
  int PaymentsPercent = 40;
  int BookkeepingRecords = 1200;
  int ArchivedBookkeepingRecords = 300;
  // The mail product's content: e-mails over the five mail tables (bodies
  // from a few hundred bytes to over 1 MB, every `LargeBodyEvery`-th one
  // larger), mail rules, tasks and text modules.
  int EMails = 20000;
  int LargeBodyEvery = 2000;  // 0: none over 1 MB
  int MailRules = 40;
  int Tasks = 2000;
  int Boilerplates = 60;
  // The fields the import reads only when present ("Telefon2", "EMail",
  // "FreiFeld01", the two mailing blocks of "Ansprech.db"; "Zeit" and "ID"
  // of "Kontakte.db"). false leaves them out.
  bool OptionalFields = true;
  // The mail product keeps a data directory of its own instead of sharing
  // the invoicing product's: a whole one, as the programs of the product
  // family keep it (addresses, articles, documents, open items, bookkeeping,
  // settings, the print-form list, users, tasks, salutations), with the same
  // records. Modes 16 and 17 read it; the print-form files stay in the one
  // form folder both products name.
  bool SeparateMailDataDirectory = false;
  // Target database proposed by the new products' registry keys.
  std::string TargetServer = "localhost";
  std::string TargetDatabase = "C:\\Norvane\\Daten\\NORVANE.FDB";
};

// Windows paths of the installation (drive C: is the output folder).
struct InstallationPaths {
  static constexpr const char* kTopKassProgram = "C:\\TopKass7\\";
  static constexpr const char* kDataDirectory = "C:\\TopKass7\\Daten";
  static constexpr const char* kFormDirectory = "C:\\TopKass7\\Formulare";
  static constexpr const char* kPostkontorProgram = "C:\\Postkontor2\\";
  static constexpr const char* kMailDataDirectory = "C:\\Postkontor2\\MailDaten";
  static constexpr const char* kSeparateMailProductData = "C:\\Postkontor2\\Daten";
  static constexpr const char* kRegistryFile = "Norvane.reg";  // in the output folder
};

struct WrittenTable {
  std::filesystem::path Path;  // the .DB file
  int64_t Records = 0;
};

struct SampleReport {
  std::filesystem::path Root;          // stands for C:
  std::filesystem::path DataDirectory; // local folders
  std::filesystem::path MailProductDataDirectory;  // equals DataDirectory unless separate
  std::filesystem::path MailDataDirectory;
  std::filesystem::path FormDirectory;  // print-form files
  std::filesystem::path RegistryFile;
  std::vector<WrittenTable> Tables;

  int64_t RecordsOf(const std::string& fileName) const;  // first table of that name; -1 when none
};

// The generated installation. `root` is created when missing; existing files
// of the same names are replaced. Raises nv::Error (or ParadoxError) when a
// file cannot be written.
SampleReport WriteSampleInstallation(const std::filesystem::path& root, const SampleOptions& options);

// The small fixture. Only the location options of `options` are used
// (OptionalFields, SeparateMailDataDirectory, TargetServer, TargetDatabase).
SampleReport WriteSmallInstallation(const std::filesystem::path& root, const SampleOptions& options = {});

// How to run the wizard and the command line on an installation in `root`
// (German, UTF-8, several lines).
std::string UsageOn(const std::filesystem::path& root);

}  // namespace nv::sample
