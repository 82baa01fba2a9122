#include "sample_install/generated_data.h"

#include <algorithm>
#include <cctype>

namespace nv::sample {

namespace {

// Word lists (UTF-8). Umlauts, ß and a few other windows-1252 letters on purpose.
const char* const kMaleFirst[] = {"Hans", "Klaus", "Jürgen", "Peter", "Michael", "Thomas", "Stefan", "Andreas",
                                  "Jörg", "Uwe", "Günter", "Björn", "Sören", "Frank", "Matthias", "René",
                                  "Wolfgang", "Dieter", "Karl-Heinz", "Lukas", "Jonas", "Mehmet", "François"};
const char* const kFemaleFirst[] = {"Anna", "Sabine", "Ute", "Petra", "Jutta", "Claudia", "Andrea", "Julia",
                                    "Käthe", "Bärbel", "Ines", "Renée", "Zoë", "Monika", "Gabriele",
                                    "Sophie", "Marie", "Hannelore", "Lea", "Jasmin", "Chloé"};
const char* const kLastNames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
                                  "Becker", "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter",
                                  "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun",
                                  "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Krause",
                                  "Köhler", "Groß", "Weiß", "Jäger", "Bäumer", "Öztürk", "Lößner", "Dürr"};
const char* const kCompanyStems[] = {"Bäckerei", "Metallbau", "Elektro", "Sanitär", "Autohaus", "Gärtnerei",
                                     "Druckerei", "Schreinerei", "Steuerbüro", "Apotheke", "Brauerei",
                                     "Reisebüro", "Ingenieurbüro", "Praxis", "Möbelhaus", "Feinkost"};
const char* const kCompanySuffix[] = {"GmbH", "GmbH & Co. KG", "KG", "e.K.", "OHG", "AG", "", "& Söhne"};
const char* const kStreets[] = {"Hauptstraße", "Bahnhofstraße", "Schulstraße", "Gartenstraße", "Dorfstraße",
                                "Am Mühlbach", "Königsallee", "Lindenweg", "Kirchplatz", "Friedrich-Ebert-Straße",
                                "Goethestraße", "Schillerplatz", "Industriestraße", "Marktplatz", "Rosenstraße",
                                "Zur Mühle", "Blumenstraße", "Weißdornweg", "Äußere Weberstraße", "Am Ölberg"};
struct Town {
  const char* Plz;
  const char* Ort;
  const char* Vorwahl;  // without the leading 0
};
const Town kTowns[] = {{"80331", "München", "89"},          {"50667", "Köln", "221"},
                       {"20095", "Hamburg", "40"},          {"10115", "Berlin", "30"},
                       {"70173", "Stuttgart", "711"},       {"90402", "Nürnberg", "911"},
                       {"01067", "Dresden", "351"},         {"04109", "Leipzig", "341"},
                       {"28195", "Bremen", "421"},          {"97070", "Würzburg", "931"},
                       {"33602", "Bielefeld", "521"},       {"79098", "Freiburg im Breisgau", "761"},
                       {"66111", "Saarbrücken", "681"},     {"48143", "Münster", "251"},
                       {"89073", "Ulm", "731"},             {"74613", "Öhringen", "7941"},
                       {"88045", "Friedrichshafen", "7541"}, {"06108", "Halle (Saale)", "345"}};
const char* const kTerms[] = {"14 Tage 2 % Skonto, 30 Tage netto", "30 Tage netto", "Sofort ohne Abzug",
                              "Lastschrift 5 Tage nach Rechnungsdatum", "Per Lastschrift", "Vorkasse",
                              "Barzahlung bei Lieferung", "Zahlung per Überweisung innerhalb 30 Tagen",
                              "8 Tage 3 % Skonto", ""};
const char* const kDepartments[] = {"Einkauf", "Verkauf", "Buchhaltung", "Geschäftsleitung", "Lager",
                                    "Technik", "Personal", "Marketing", "Qualitätssicherung", ""};
const char* const kPositions[] = {"Leiter", "Leiterin", "Sachbearbeiter", "Sachbearbeiterin", "Inhaber",
                                  "Geschäftsführer", "Assistentin", "Prokurist", "Meister", ""};
const char* const kContactKinds[] = {"Telefonat", "Besuch", "E-Mail", "Brief", "Fax", "Besprechung"};
const char* const kSubjects[] = {"Rückfrage zum Angebot", "Reklamation Lieferung", "Terminabsprache",
                                 "Preisanfrage", "Auftragsbestätigung", "Mahnung besprochen",
                                 "Neue Öffnungszeiten", "Katalog zugeschickt", "Messeeinladung"};
const char* const kGroupBase[] = {"Kunden", "VIP", "Händler", "Newsletter", "Großkunden", "Messe",
                                  "Weihnachtskarte", "Presse", "Behörden", "Schulen", "Ärzte", "Handwerk",
                                  "Gastronomie", "Export", "Stammkunden", "Interessenten", "Altkunden",
                                  "Region Nord", "Region Süd", "Region West", "Region Ost", "Vereine",
                                  "Lieferanten", "Außendienst"};
const char* const kShortNotes[] = {"Rückruf erbeten", "Nur vormittags", "Kein Werbematerial",
                                   "Lieferung über Hintereingang", "Skonto ausgenommen", "Zahlt pünktlich"};

enum TableTag {
  kTagAddress = 1, kTagContactPerson, kTagGroupAssignment, kTagDelivery, kTagContact, kTagGroups,
  kTagArticle, kTagCustomerPrice, kTagBillOfMaterials, kTagSalesDocument, kTagPurchaseDocument, kTagSalesPositions,
  kTagPurchasePositions
};

const char* const kArticleGroupBase[] = {"Werkzeug", "Elektro", "Büro", "Kabel", "Sanitär", "Garten",
                                         "Farben", "Schrauben", "Beleuchtung", "Heizung", "Lüftung", "Sicherheit"};
const char* const kArticleWords[] = {"Hammer", "Zange", "Schraubendreher", "Bohrmaschine", "Kabeltrommel",
                                     "Dübel", "Schraube", "Leuchte", "Steckdose", "Ordner", "Papier", "Farbe",
                                     "Pinsel", "Säge", "Gießkanne", "Rohrzange", "Thermostat", "Lüfter"};
const char* const kArticleSizes[] = {"klein", "groß", "500 g", "25 m", "6 x 60", "weiß", "A4", "10 l", "Größe 3"};
const char* const kUnits[] = {"Stk", "Pck", "m", "kg", "l", "Satz"};

std::string Digits(Random& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r.Below(10));
  if (!s.empty() && s[0] == '0') s[0] = '1';
  return s;
}

// The ways old data writes a German telephone number.
std::string Phone(Random& r, const Town& t) {
  const std::string n = Digits(r, 6 + r.Below(2));
  const std::string a = t.Vorwahl;
  switch (r.Below(6)) {
    case 0: return "+49 (0)" + a + " / " + n.substr(0, 3) + " " + n.substr(3) + "-0";
    case 1: return "0" + a + "/" + n;
    case 2: return "(0" + a + ") " + n.substr(0, 2) + " " + n.substr(2, 2) + " " + n.substr(4);
    case 3: return "+49 " + a + " " + n;
    case 4: return "0" + a + " - " + n;
    default: return "0" + std::string(r.Percent(50) ? "171" : "160") + " " + Digits(r, 7);
  }
}

std::string MailLocal(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xC3 && i + 1 < utf8.size()) {  // the umlauts of the word lists
      switch (static_cast<unsigned char>(utf8[++i])) {
        case 0xA4: out += "ae"; break;
        case 0xB6: out += "oe"; break;
        case 0xBC: out += "ue"; break;
        case 0x84: out += "Ae"; break;
        case 0x96: out += "Oe"; break;
        case 0x9C: out += "Ue"; break;
        case 0x9F: out += "ss"; break;
        default: out += 'e';
      }
    } else if (c >= 0x80) {
      out += 'x';
    } else if (std::isalnum(c) || c == '-' || c == '.') {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The first letter of a UTF-8 word, whole even when it is an umlaut.
std::string Initial(const std::string& word) {
  size_t n = word.empty() ? 0 : 1;
  while (n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) ++n;
  return word.substr(0, n);
}

std::string Memo(Random& r) {
  const int kind = r.Below(100);
  if (kind < 60) return "";
  if (kind < 97) return r.Pick(kShortNotes);
  // A few longer notes with several lines, umlauts and the euro sign; they go to the blob file.
  std::string m = "Gesprächsnotiz vom " + std::to_string(1 + r.Below(28)) + "." + std::to_string(1 + r.Below(12)) +
                  ".2009:\r\n";
  m += std::string(r.Pick(kShortNotes)) + ".\r\nUmsatz im Vorjahr ca. " + std::to_string(1000 + r.Below(90000)) +
       " €, Zahlungsmoral gut.\r\nÄnderungswünsche bitte schriftlich.";
  return m;
}

}  // namespace

uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Random::Below(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(Next() % static_cast<uint64_t>(n));
}

Generator::Generator(const SampleOptions& options) : options_(options) {
  const int count = std::max(1, options.Groups);
  for (int i = 0; i < count; ++i) {
    const size_t base = std::size(kGroupBase);
    groupNames_.push_back(static_cast<size_t>(i) < base ? std::string(kGroupBase[i])
                                                        : "Gruppe " + std::to_string(i + 1));
  }
}

Random Generator::For(int table, int index) const {
  Random r(options_.Seed * 0x100000001B3ull + static_cast<uint64_t>(table) * 0x1000000ull +
           static_cast<uint64_t>(index));
  r.Next();
  return r;
}

int Generator::Count(AddressKind kind) const {
  switch (kind) {
    case AddressKind::Employee: return options_.Employees;
    case AddressKind::Customer: return options_.Customers;
    case AddressKind::Supplier: return options_.Suppliers;
  }
  return 0;
}

int Generator::Number(AddressKind kind, int index) const {
  return kind == AddressKind::Customer ? 10001 + index : 1 + index;
}

std::string Generator::StoredNumber(AddressKind kind, int index) const {
  const std::string n = std::to_string(Number(kind, index));
  const bool unaligned = options_.UnalignedEvery > 0 && (index + 1) % options_.UnalignedEvery == 0;
  return unaligned || n.size() >= 8 ? n : std::string(8 - n.size(), ' ') + n;
}

std::string Generator::ReferenceTo(AddressKind kind, int index, Random& r) const {
  if (r.Percent(70)) return StoredNumber(kind, index);
  const std::string n = std::to_string(Number(kind, index));
  return r.Percent(50) ? n : std::string(8 - std::min<size_t>(8, n.size()), ' ') + n;
}

AddressRecord Generator::Address(AddressKind kind, int index) const {
  Random r = For(kTagAddress * 4 + static_cast<int>(kind), index);
  AddressRecord a;
  a.Nr = StoredNumber(kind, index);
  const Town& town = r.Pick(kTowns);
  const bool company = kind != AddressKind::Employee && r.Percent(kind == AddressKind::Supplier ? 80 : 30);
  if (company) {
    a.Anrede = r.Percent(60) ? "Firma" : "Fa.";
    a.Name = std::string(r.Pick(kCompanyStems)) + " " + r.Pick(kLastNames);
    if (const std::string suffix = r.Pick(kCompanySuffix); !suffix.empty()) a.Name += " " + suffix;
    if (r.Percent(20)) a.Name2 = "z. Hd. " + std::string(r.Pick(kDepartments));
    if (r.Percent(3)) a.Vorname = "Dr. " + std::string(r.Pick(kMaleFirst));
  } else {
    const bool female = r.Percent(50);
    a.Vorname = female ? r.Pick(kFemaleFirst) : r.Pick(kMaleFirst);
    a.Name = r.Pick(kLastNames);
    a.Anrede = female ? "Frau" : "Herr";
    const int t = r.Below(100);
    if (t < 4) a.Anrede += " Dr.";
    else if (t < 6) a.Vorname = "Prof. Dr. " + a.Vorname;
    else if (t < 10) a.Vorname = "Dr. " + a.Vorname;
    else if (t < 11) a.Vorname = "Prof. " + a.Vorname;
    else if (t < 13) a.Anrede = "Familie";
    else if (t < 14) a.Titel = "Dipl.-Ing.";
    a.Briefanrede = std::string(female ? "Sehr geehrte " : "Sehr geehrter ") + a.Anrede + " " + a.Name + ",";
  }
  a.Strasse = std::string(r.Pick(kStreets)) + " " + std::to_string(1 + r.Below(120));
  a.Land = r.Percent(97) ? "Deutschland" : "Österreich";
  a.Plz = town.Plz;
  a.Ort = town.Ort;
  a.Telefon1 = Phone(r, town);
  if (r.Percent(40)) a.Telefon2 = Phone(r, town);
  if (r.Percent(10)) a.Telefon3 = Phone(r, town);
  if (r.Percent(50)) a.Fax = Phone(r, town);
  if (r.Percent(70)) {
    const std::string local = company ? "info" : MailLocal(a.Vorname.substr(a.Vorname.rfind(' ') + 1)) + "." +
                                                     MailLocal(a.Name);
    std::string domain = MailLocal(company ? a.Name.substr(a.Name.find(' ') + 1) : a.Name);
    domain = domain.substr(0, domain.find('.'));
    a.EMail = local + "@" + (domain.empty() ? "example" : domain) + (r.Percent(20) ? ".DE" : ".de");
  }
  const int year = 1990 + r.Below(20);
  a.Seit = {year, 1 + r.Below(12), 1 + r.Below(28)};
  const int odd = r.Below(1000);
  if (odd < 20) a.Seit = {};
  else if (odd < 22) a.Seit = {1899, 12, 31};
  else if (odd < 24) a.Seit = {2999, 12, 31};
  a.Serienbriefsperre = r.Percent(10) ? "J" : r.Percent(50) ? "N" : "";
  a.SerienEMailsperre = r.Percent(10) ? "J" : r.Percent(5) ? "j" : "";
  a.Bemerkung = Memo(r);
  switch (kind) {
    case AddressKind::Employee:
      a.Kuerzel = Initial(a.Vorname.substr(a.Vorname.rfind(' ') + 1)) + Initial(a.Name) + std::to_string(index % 10);
      a.Provision = r.Below(50) / 10.0;
      a.Gruppe = r.Percent(50) ? "Außendienst" : "";
      break;
    case AddressKind::Customer: {
      std::vector<int> picked;
      const int wanted = std::min(options_.GroupsPerCustomer, static_cast<int>(groupNames_.size()));
      while (static_cast<int>(picked.size()) < wanted) {
        const int g = r.Below(static_cast<int>(groupNames_.size()));
        if (std::find(picked.begin(), picked.end(), g) == picked.end()) picked.push_back(g);
      }
      for (size_t i = 0; i < picked.size(); ++i) a.Gruppe += (i ? ";" : "") + GroupName(picked[i]);
      if (!picked.empty() && r.Percent(10)) {  // the first name again, in lower case, after a blank
        std::string again = GroupName(picked[0]);
        for (auto& c : again) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        a.Gruppe += "; " + again;
      }
      if (options_.Employees > 0 && r.Percent(60)) a.VertreterNr = ReferenceTo(AddressKind::Employee, r.Below(options_.Employees), r);
      if (options_.Customers > 1 && r.Percent(5)) a.NrZweitadresse = ReferenceTo(AddressKind::Customer, r.Below(options_.Customers), r);
      a.GeaendertAm = {{2005 + r.Below(5), 1 + r.Below(12), 1 + r.Below(28)}, r.Below(24), r.Below(60)};
      if (r.Percent(1)) a.GeaendertAm.Date.Year = 1850;
      [[fallthrough]];
    }
    case AddressKind::Supplier:
      if (kind == AddressKind::Supplier) {
        a.Gruppe = "Lieferanten";
        a.KundenNrBeiLfr = "K-" + std::to_string(1000 + r.Below(9000));
      }
      a.ZahlBedingungen = r.Pick(kTerms);
      a.Bankeinzug = a.ZahlBedingungen.find("Lastschrift") != std::string::npos ? "J" : "";
      a.Mahnsperre = r.Percent(3) ? "J" : "N";
      a.Auftragssperre = r.Percent(2) ? "J" : "";
      if (r.Percent(50)) {
        a.Bank = "Sparkasse " + std::string(town.Ort);
        a.Blz = std::to_string(10000000 + r.Below(89999999));
        a.KontoNr = Digits(r, 9);
      }
      if (company && r.Percent(50)) a.UStIdNr = "DE" + Digits(r, 9);
      if (r.Percent(20)) a.Rabatt = r.Below(15);
      if (r.Percent(30)) a.Kreditlimit = 1000.0 * (1 + r.Below(50));
      if (r.Percent(30)) a.FreiFeld1 = r.Pick(kShortNotes);
      break;
  }
  return a;
}

std::vector<ContactPersonRecord> Generator::ContactPersons(AddressKind kind, int index) const {
  Random r = For(kTagContactPerson * 4 + static_cast<int>(kind), index);
  std::vector<ContactPersonRecord> list;
  const std::string nr = StoredNumber(kind, index);
  const Town& town = r.Pick(kTowns);
  for (int i = 0; i < options_.ContactPersonsPerAddress; ++i) {
    ContactPersonRecord p;
    p.Art = std::string(1, ArtLetter(kind));
    p.Nr = nr;
    p.LfdNr = i + 1;
    const bool female = r.Percent(50);
    p.Anrede = female ? "Frau" : "Herr";
    p.Vorname = female ? r.Pick(kFemaleFirst) : r.Pick(kMaleFirst);
    p.Name = r.Pick(kLastNames);
    p.Abteilung = r.Pick(kDepartments);
    p.Position = r.Pick(kPositions);
    p.Telefon = Phone(r, town);
    if (r.Percent(30)) p.Telefon2 = Phone(r, town);
    if (r.Percent(20)) p.Fax = Phone(r, town);
    if (r.Percent(60)) p.EMail = MailLocal(p.Vorname) + "." + MailLocal(p.Name) + (r.Percent(20) ? "@Firma.DE" : "@firma.de");
    p.Briefanrede = std::string(female ? "Sehr geehrte Frau " : "Sehr geehrter Herr ") + p.Name + ",";
    if (r.Percent(40)) p.Geburtstag = {1940 + r.Below(60), 1 + r.Below(12), 1 + r.Below(28)};
    if (r.Percent(10)) p.FreiFeld01 = "Weihnachtskarte";
    p.Serienbriefsperre = r.Percent(10) ? "J" : "N";
    p.SerienEMailsperre = r.Percent(10) ? "J" : "N";
    p.Bemerkung = Memo(r);
    list.push_back(std::move(p));
  }
  return list;
}

std::vector<GroupRecord> Generator::Groups() const {
  Random r = For(kTagGroups, 0);
  std::vector<GroupRecord> list;
  for (size_t i = 0; i < groupNames_.size(); ++i) {
    if (i % 5 == 4) continue;  // every fifth name has no details: created with its short name only
    GroupRecord g;
    g.KurzBez = groupNames_[i];
    g.Bezeichnung = "Gruppe „" + groupNames_[i] + "“";
    if (r.Percent(30)) g.Bemerkung = Memo(r);
    list.push_back(std::move(g));
  }
  return list;
}

std::vector<GroupAssignmentRecord> Generator::GroupAssignments(int customer) const {
  Random r = For(kTagGroupAssignment, customer);
  std::vector<GroupAssignmentRecord> list;
  for (int i = 0; i < options_.GroupAssignmentsPerCustomer; ++i) {
    GroupAssignmentRecord g;
    g.Nr = ReferenceTo(AddressKind::Customer, customer, r);
    g.Gruppe = GroupName(r.Below(static_cast<int>(groupNames_.size())));
    if (r.Percent(90)) g.Zuordnungsdatum = {2000 + r.Below(10), 1 + r.Below(12), 1 + r.Below(28)};
    list.push_back(std::move(g));
  }
  return list;
}

std::vector<DeliveryLinkRecord> Generator::DeliveryLinks(int customer) const {
  Random r = For(kTagDelivery, customer);
  if (options_.Customers < 2 || !r.Percent(options_.DeliveryLinksPercent)) return {};
  int other = r.Below(options_.Customers - 1);
  if (other >= customer) ++other;
  return {{ReferenceTo(AddressKind::Customer, customer, r), ReferenceTo(AddressKind::Customer, other, r)}};
}

std::vector<ContactRecord> Generator::Contacts(AddressKind kind, int index, int& nextId) const {
  Random r = For(kTagContact * 4 + static_cast<int>(kind), index);
  std::vector<ContactRecord> list;
  if (options_.ContactsPerAddress <= 0) return list;
  const AddressRecord a = Address(kind, index);
  const std::string name = a.Vorname.empty() ? a.Name : a.Name + ", " + a.Vorname;
  for (int i = 0; i < options_.ContactsPerAddress; ++i) {
    ContactRecord c;
    c.Art = std::string(1, ArtLetter(kind));
    c.Nr = r.Percent(1) ? "" : ReferenceTo(kind, index, r);
    c.Id = nextId++;
    c.Datum = {2003 + r.Below(7), 1 + r.Below(12), 1 + r.Below(28)};
    if (r.Percent(80)) c.MinuteOfDay = 7 * 60 + r.Below(11 * 60);
    c.Name = name;
    c.KontaktArt = r.Pick(kContactKinds);
    c.Betreff = r.Pick(kSubjects);
    c.Erledigt = r.Percent(70) ? "J" : "N";
    c.Bemerkung = Memo(r);
    list.push_back(std::move(c));
  }
  return list;
}

std::vector<ArticleGroupRecord> Generator::ArticleGroupRecords() const {
  std::vector<ArticleGroupRecord> list;
  for (int i = 0; i < options_.ArticleGroups; ++i) {
    if (i % 4 == 3) continue;  // made by the article import from the article's "Gruppe"
    list.push_back({ArticleGroupName(i), "Warengruppe „" + ArticleGroupName(i) + "“"});
  }
  return list;
}

std::string Generator::ArticleGroupName(int i) const {
  return static_cast<size_t>(i) < std::size(kArticleGroupBase) ? std::string(kArticleGroupBase[i])
                                                               : "Warengruppe " + std::to_string(i + 1);
}

std::string Generator::ArticleNumber(int index) const {
  return index % 8 == 7 ? "A-" + std::to_string(100 + index) : std::to_string(10000 + index);
}

ArticleRecord Generator::Article(int index) const {
  Random r = For(kTagArticle, index);
  ArticleRecord a;
  a.Artikelnr = ArticleNumber(index);
  a.Bezeichnung = std::string(r.Pick(kArticleWords)) + " " + r.Pick(kArticleSizes);
  a.Einheit = r.Pick(kUnits);
  if (options_.ArticleGroups > 0 && r.Percent(95)) {
    a.Gruppe = ArticleGroupName(r.Below(options_.ArticleGroups));
    if (r.Percent(10))
      for (auto& c : a.Gruppe) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (options_.Suppliers > 0 && r.Percent(70))
    a.LieferantNr = ReferenceTo(AddressKind::Supplier, r.Below(options_.Suppliers), r);
  if (options_.PurchaseDocuments > 0 && r.Percent(30))
    a.LetzteBestellungNr = DocumentNumber(true, r.Below(options_.PurchaseDocuments));
  a.EKPreis = (100 + r.Below(50000)) / 100.0;
  a.VKPreis = *a.EKPreis * 1.6;
  a.Steuersatz = r.Percent(90) ? "1" : "2";
  a.Bestand = r.Below(220) - 20;
  a.Mindestbestand = r.Below(20);
  a.BestandFuehren = r.Percent(70) ? "J" : "N";
  a.PassiverArtikel = r.Percent(5) ? "J" : "N";
  a.UmsatzFuehren = r.Percent(90) ? "J" : "";
  a.Stueckliste = "N";
  a.StuecklisteUebernehmen = r.Percent(10) ? "J" : "N";
  a.HauptartikelPreiseUebern = r.Percent(50) ? "J" : "N";
  if (r.Percent(10)) a.Langtext = Memo(r);
  return a;
}

std::vector<CustomerPriceRecord> Generator::CustomerPrices(int article) const {
  Random r = For(kTagCustomerPrice, article);
  std::vector<CustomerPriceRecord> list;
  if (options_.Customers <= 0) return list;
  for (int k = 0; k < options_.CustomerPricesPerArticle; ++k) {
    CustomerPriceRecord p;
    p.Kundennr = ReferenceTo(AddressKind::Customer, r.Below(options_.Customers), r);
    p.Artikelnr = ArticleNumber(article);
    p.VKabMen = 1 + 10 * k;  // keeps the key unique
    p.VK = (100 + r.Below(40000)) / 100.0;
    if (r.Percent(20)) p.Rabatt = r.Below(10);
    p.ArtikelSperre = r.Percent(5) ? "J" : "N";
    list.push_back(std::move(p));
  }
  return list;
}

std::vector<BillOfMaterialsRecord> Generator::BillOfMaterials(int article) const {
  Random r = For(kTagBillOfMaterials, article);
  std::vector<BillOfMaterialsRecord> list;
  if (options_.Articles < 2 || !r.Percent(options_.BillOfMaterialsPercent)) return list;
  for (int k = 1; k <= 3; ++k) {
    int component = r.Below(options_.Articles - 1);
    if (component >= article) ++component;
    list.push_back({ArticleNumber(article), k, ArticleNumber(component), 1.0 + r.Below(5), k});
  }
  return list;
}

std::string Generator::DocumentNumber(bool purchases, int index) const {
  return std::to_string((purchases ? 500001 : 100001) + index);
}

DocumentRecord Generator::Document(bool purchases, int index) const {
  Random r = For(purchases ? kTagPurchaseDocument : kTagSalesDocument, index);
  const int count = purchases ? options_.PurchaseDocuments : options_.SalesDocuments;
  DocumentRecord d;
  d.Auftragnr = DocumentNumber(purchases, index);
  // Every fiftieth document on a New Year's Day, whose ISO week mostly belongs to the year before.
  d.Datum = index % 50 == 0 ? Day{2005 + index / 50 % 6, 1, 1}
                            : Day{2005 + r.Below(6), 1 + r.Below(12), 1 + r.Below(28)};
  if (purchases) {
    d.AuftragArt = 1 + r.Below(5);
  } else {
    d.AuftragArt = r.Below(7);
    if (*d.AuftragArt == 0)
      for (std::string* t : {&d.AtrTyp2, &d.AtrTyp3, &d.AtrTyp4, &d.AtrTyp5, &d.AtrTyp6})
        if (r.Percent(30)) *t = "J";
  }
  const AddressKind partner = purchases ? AddressKind::Supplier : AddressKind::Customer;
  if (Count(partner) > 0 && r.Percent(98)) d.Kundennr = ReferenceTo(partner, r.Below(Count(partner)), r);
  if (!purchases && options_.Customers > 0 && r.Percent(5))
    d.NrZweitAdresse = ReferenceTo(AddressKind::Customer, r.Below(options_.Customers), r);
  if (options_.Employees > 0 && r.Percent(50))
    d.Vertreternr = ReferenceTo(AddressKind::Employee, r.Below(options_.Employees), r);
  if (index > 0 && r.Percent(options_.DocumentLinksPercent))
    d.UrsprungNr = DocumentNumber(purchases, index - 1 - r.Below(std::min(index, 50)));
  else if (r.Percent(5))
    d.UrsprungNr = d.Auftragnr;
  if (index + 1 < count && r.Percent(options_.DocumentLinksPercent))
    d.FortgefuehrtNr = DocumentNumber(purchases, index + 1 + r.Below(std::min(count - index - 1, 50)));
  d.Anrede = r.Percent(50) ? "Herrn" : "Firma";
  d.Name = r.Pick(kLastNames);
  const Town& town = r.Pick(kTowns);
  d.Strasse = std::string(r.Pick(kStreets)) + " " + std::to_string(1 + r.Below(120));
  d.Land = "Deutschland";
  d.Plz = town.Plz;
  d.Ort = town.Ort;
  d.ZahlBedingungen = r.Pick(kTerms);
  d.Endbetrag = r.Below(500000) / 100.0;
  d.SammelRechnung = r.Percent(5) ? "J" : "N";
  d.OPAngelegt = r.Percent(60) ? "J" : "N";
  d.Gebucht = r.Percent(50) ? "J" : "";
  d.Erledigt = r.Percent(60) ? "1" : "0";
  d.AlsBezahltGebucht = r.Percent(40) ? "J" : "N";
  d.ProvisionFest = r.Percent(10) ? "J" : "N";
  d.ProvisionBezahlt = r.Percent(10) ? "J" : "N";
  if (r.Percent(10)) d.Bemerkung = Memo(r);
  return d;
}

std::vector<PositionRecord> Generator::Positions(bool purchases, int document) const {
  Random r = For(purchases ? kTagPurchasePositions : kTagSalesPositions, document);
  std::vector<PositionRecord> list;
  for (int k = 1; k <= options_.PositionsPerDocument; ++k) {
    PositionRecord p;
    p.Auftragnr = DocumentNumber(purchases, document);
    p.LfdNr = k;
    p.Pos = k;
    if (options_.Articles > 0 && r.Below(15) != 0) {
      p.Artikelnr = ArticleNumber(r.Below(options_.Articles));
      p.Bezeichnung = std::string(r.Pick(kArticleWords)) + " " + r.Pick(kArticleSizes);
      p.Menge = 1 + r.Below(20);
      p.Einheit = r.Pick(kUnits);
      p.Einzelpreis = (100 + r.Below(50000)) / 100.0;
      p.Gesamtpreis = *p.Menge * *p.Einzelpreis;
      p.Steuersatz = "1";
    } else {
      p.Bezeichnung = r.Percent(50) ? "#ZS" : "#ZWB";  // subtotal lines
    }
    list.push_back(std::move(p));
  }
  return list;
}

}  // namespace nv::sample
