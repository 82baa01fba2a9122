#include "preflight/preflight_check.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "db/provider.h"
#include "db/query.h"
#include "db/sql_params.h"
#include "import_common/target_backup.h"
#include "import_invoicing/earlier_import.h"
#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/delphi_format.h"
#include "platform/file_names.h"
#include "preflight/source_plan.h"

namespace nv::preflight {
namespace {

using Level = ReportFinding::Level;

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  auto blank = [](unsigned char c) { return c <= ' ' || c == 160; };
  while (b < e && blank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && blank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string RightTrimmed(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(0, e);
}

// A number of digits right-aligned to `width`, as the lookups compare it.
std::string Aligned(const std::string& trimmed, int width) {
  if (trimmed.empty() || static_cast<int>(trimmed.size()) >= width) return trimmed;
  for (char c : trimmed)
    if (c < '0' || c > '9') return trimmed;
  return std::string(static_cast<size_t>(width) - trimmed.size(), ' ') + trimmed;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Thousands(int64_t n) {
  std::string d = std::to_string(n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(d[i]);
  }
  return out;
}

std::string ProductVersion(int version) {
  if (version <= 3) return "3.0";
  if (version == 4) return "3.5";
  if (version <= 9) return "4.0";
  if (version <= 11) return "5.0";
  return "7.0";
}

const std::filesystem::path& DirOf(const PreflightInput& in, SourceDir dir) {
  switch (dir) {
    case SourceDir::MailData: return in.mailDataDir;
    case SourceDir::Forms: return in.formDir;
    case SourceDir::Data: break;
  }
  return in.dataDir;
}

bool Exists(const std::filesystem::path& dir, const std::string& file) {
  if (dir.empty()) return false;
  if (FindFileIgnoringCase(dir, file)) return true;
  return file.find('.') == std::string::npos && FindFileIgnoringCase(dir, file + ".DB");
}

// Declared character widths of a target table's text columns.
std::map<std::string, int> TextWidths(TRQDBProvider& db, const std::string& table) {
  std::map<std::string, int> widths;
  auto q = db.CreateQuery(
      "SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(F.RDB$CHARACTER_LENGTH, 0) FROM RDB$RELATION_FIELDS RF "
      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
      "WHERE RF.RDB$RELATION_NAME = :T AND F.RDB$FIELD_TYPE IN (14, 37)");
  q->Params().ParamByName("T").SetAsString(table);
  q->Open();
  auto& ds = q->GetDataSet();
  for (; !ds.Eof(); ds.Next()) widths[Trimmed(ds.Field(0).AsString())] = static_cast<int>(ds.Field(1).AsInteger());
  return widths;
}

bool TableExistsInTarget(TRQDBProvider& db, const std::string& table) {
  auto q = db.CreateQuery("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T");
  q->Params().ParamByName("T").SetAsString(table);
  q->Open();
  return q->GetDataSet().Field(0).AsInteger() > 0;
}

int64_t CountRows(TRQDBProvider& db, const std::string& table) {
  RequireSqlIdentifier(table);
  auto q = db.CreateQuery("SELECT COUNT(*) FROM " + table);
  q->Open();
  return q->GetDataSet().Field(0).AsInteger();
}

std::optional<int64_t> GeneratorValue(TRQDBProvider& db, const std::string& name) {
  auto exists = db.CreateQuery("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :G");
  exists->Params().ParamByName("G").SetAsString(name);
  exists->Open();
  if (exists->GetDataSet().Field(0).AsInteger() == 0) return std::nullopt;
  RequireSqlIdentifier(name);
  // GEN_ID with step 0 reads the value without changing it.
  auto q = db.CreateQuery("SELECT GEN_ID(" + name + ", 0) FROM RDB$DATABASE");
  q->Open();
  return q->GetDataSet().Field(0).AsInteger();
}

struct LengthSeen {
  int width = 0;
  int64_t over = 0;
  size_t longest = 0;
  std::string firstKey;
};

class Check {
 public:
  explicit Check(const PreflightInput& in) : in_(in) {}

  PreflightResult Run() {
    const auto started = std::chrono::steady_clock::now();
    PreflightResult result;
    auto& r = result.report;
    r.title = "Vorabprüfung";
    r.startedAt = FormatDateTime("dd.mm.yyyy hh:nn:ss", Now());
    r.mode = std::to_string(in_.mode);
    r.sources = in_.sourceTexts;
    r.target = in_.targetText;
    r.programVersion = in_.programVersion;

    const bool archive = Exists(in_.mailDataDir, "MailEingangArchiv.DB") ||
                         Exists(in_.mailDataDir, "MailGesendetArchiv.DB");
    plan_ = PlanFor(in_.mode, !in_.formDir.empty(), archive);
    for (const auto& r2 : plan_.references) {
      wantedKeys_[Key(r2.refFile, r2.refField)];
      if (r2.alignWidth > 0) wantedStoredKeys_[Key(r2.refFile, r2.refField)];
      wantedValues_[Key(r2.file, r2.field)];
    }
    for (const auto& t : plan_.tables) {
      StopIfRequested();
      ReadSource(t);
    }
    StopIfRequested();
    CheckReferences();
    CheckChildren();
    CheckTarget();

    r.findings = BySeverity(std::move(findings_));
    r.tables = std::move(targetRows_);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.verdict = Verdict::Ready;
    for (const auto& f : r.findings) {
      if (f.level == Level::Blocker) result.verdict = Verdict::Blocked;
      if (f.level == Level::Warning && result.verdict == Verdict::Ready) result.verdict = Verdict::Warnings;
    }
    r.verdict = VerdictText(result.verdict);
    r.outcome = r.verdict;
    return result;
  }

 private:
  static std::string Key(const std::string& file, const std::string& field) { return Upper(file) + "|" + Upper(field); }

  bool Stopping() const { return in_.stopRequested && in_.stopRequested(); }
  void StopIfRequested() const {
    if (Stopping()) throw ECheckStopped();
  }

  void Add(Level level, std::string where, std::string text, std::string action = {}) {
    findings_.push_back({level, std::move(where), std::move(text), std::move(action)});
  }

  void ReadSource(const SourceTable& t) {
    const auto& dir = DirOf(in_, t.dir);
    if (!Exists(dir, t.file)) {
      if (t.optional)
        Add(Level::Info, t.file, "nicht vorhanden; der Schritt " + t.step + " übergeht die Tabelle");
      else
        Add(Level::Blocker, t.file, "fehlt in " + dir.string() + " (gelesen von " + t.step + ")",
            "Den Ordner auf Seite 2 prüfen oder die Tabelle aus einer Datensicherung zurückholen");
      return;
    }
    std::unique_ptr<paradox::Table> table;
    try {
      table = std::make_unique<paradox::Table>(dir, t.file);
    } catch (const std::exception& e) {
      Add(Level::Blocker, t.file, e.what(),
          "Die Tabelle aus einer Datensicherung zurückholen oder mit einem Paradox-Werkzeug reparieren");
      return;
    }
    const auto& h = table->Header();
    const int64_t records = table->RecordCount();
    Add(Level::Info, t.file,
        "Paradox " + ProductVersion(h.version) + ", Codepage " + std::to_string(h.codePage) + ", " +
            Thousands(records) + " Datensätze");
    for (const auto& name : t.requiredFields)
      if (!table->FindField(name))
        Add(Level::Blocker, t.file, "Feld \"" + name + "\" fehlt; " + t.step + " braucht es",
            "Die Tabelle stammt nicht aus dieser Programmversion: den Datenordner der zuletzt benutzten Installation "
            "wählen");

    // Which fields reach a text column of the target by name, and how wide it is.
    std::vector<std::pair<int, LengthSeen>> lengths;
    if (in_.target && !t.target.empty()) {
      try {
        const auto widths = TextWidths(*in_.target, t.target);
        for (int i = 0; i < table->FieldCount(); ++i) {
          const auto it = widths.find(Upper(table->FieldAt(i).Name()));
          if (it != widths.end() && it->second > 0) lengths.push_back({i, LengthSeen{it->second}});
        }
      } catch (const std::exception&) {
        // The target's own findings name a missing table.
      }
    }
    paradox::Field* keyField = t.keyField.empty() ? nullptr : table->FindField(t.keyField);
    std::unordered_map<std::string, int> keys;
    std::vector<std::pair<paradox::Field*, std::unordered_set<std::string>*>> keySets;
    std::vector<std::pair<paradox::Field*, std::unordered_map<std::string, int64_t>*>> valueSets;
    std::vector<std::pair<paradox::Field*, std::unordered_set<std::string>*>> storedKeySets;
    for (int i = 0; i < table->FieldCount(); ++i) {
      auto& f = table->FieldAt(i);
      if (auto it = wantedKeys_.find(Key(t.file, f.Name())); it != wantedKeys_.end()) keySets.push_back({&f, &it->second});
      if (auto it = wantedStoredKeys_.find(Key(t.file, f.Name())); it != wantedStoredKeys_.end())
        storedKeySets.push_back({&f, &it->second});
      if (auto it = wantedValues_.find(Key(t.file, f.Name())); it != wantedValues_.end())
        valueSets.push_back({&f, &it->second});
    }

    std::vector<ParentSet> parentSets;
    std::vector<ChildSet> childSets;
    for (const auto& c : plan_.children) {
      for (const auto& p : c.parents)
        if (p.file == t.file)
          if (paradox::Field* f = table->FindField(p.field)) parentSets.push_back({f, p.kind, &parentKeys_[c.file]});
      if (c.file != t.file) continue;
      ChildSet set{&c, {}, &childKeys_[c.file]};
      for (const auto& name : c.fields)
        if (paradox::Field* f = table->FindField(name)) set.fields.push_back(f);
      if (set.fields.size() == c.fields.size()) childSets.push_back(std::move(set));
    }

    std::map<std::string, std::pair<int64_t, std::string>> unreadable;  // field -> count, first reason
    int64_t done = 0;
    try {
      for (table->First(); !table->Eof(); table->Next()) {
        ++done;
        if (done % 1000 == 0) {
          if (Stopping()) break;  // ends the check below, not as damage of the table
          if (in_.progress) in_.progress(t.file, done, records);
        }
        std::string key;
        if (keyField) {
          try {
            key = Trimmed(keyField->AsString());
          } catch (const std::exception&) {
          }
        }
        for (int i = 0; i < table->FieldCount(); ++i) {
          auto& f = table->FieldAt(i);
          try {
            (void)f.Value();
          } catch (const std::exception& e) {
            auto& u = unreadable[f.Name()];
            if (u.first++ == 0) u.second = e.what();
          }
        }
        for (auto& [i, seen] : lengths) {
          std::string text;
          try {
            text = table->FieldAt(i).AsString();
          } catch (const std::exception&) {
            continue;
          }
          // Trailing blanks are trimmed before texts are stored.
          const size_t len = Trimmed(text).size();
          if (len > static_cast<size_t>(seen.width)) {
            if (seen.over++ == 0) seen.firstKey = key;
            seen.longest = std::max(seen.longest, len);
          }
        }
        if (keyField && !key.empty()) ++keys[key];
        for (auto& [f, set] : keySets) {
          try {
            set->insert(Trimmed(f->AsString()));
          } catch (const std::exception&) {
          }
        }
        for (auto& [f, set] : storedKeySets) {
          try {
            set->insert(RightTrimmed(f->AsString()));
          } catch (const std::exception&) {
          }
        }
        for (auto& [f, values] : valueSets) {
          try {
            const std::string v = Trimmed(f->AsString());
            if (!v.empty()) ++(*values)[v];
          } catch (const std::exception&) {
          }
        }
        for (auto& p : parentSets) {
          try {
            // A parent without a number is skipped by its step: so are its children.
            const std::string v = p.field->AsString();
            if (!Trimmed(v).empty()) p.keys->insert(p.kind.empty() ? v : p.kind + kKeySeparator + v);
          } catch (const std::exception&) {
          }
        }
        for (auto& c : childSets) NoteChild(c);
      }
    } catch (const std::exception& e) {
      StopIfRequested();
      Add(Level::Blocker, t.file, std::string("beschädigt nach ") + Thousands(done) + " Datensätzen: " + e.what(),
          "Die Tabelle aus einer Datensicherung zurückholen oder reparieren; der Import bricht sonst hier ab");
    }
    StopIfRequested();
    if (in_.progress) in_.progress(t.file, done, records);

    for (const auto& [field, u] : unreadable)
      Add(Level::Warning, t.file,
          Thousands(u.first) + " Werte im Feld \"" + Cp1252ToUtf8(field) +
              "\" sind nicht lesbar und werden ausgelassen (zuerst: " + u.second + ")",
          "Nach dem Lauf stehen sie in \"Warnungen.log\"; wichtige Werte im neuen Programm nachtragen");
    for (const auto& [i, seen] : lengths)
      if (seen.over > 0)
        Add(Level::Warning, t.file + " → " + t.target,
            Thousands(seen.over) + " Texte im Feld \"" + Cp1252ToUtf8(table->FieldAt(i).Name()) + "\" sind länger als " +
                std::to_string(seen.width) + " Zeichen (längster " + std::to_string(seen.longest) +
                ") und werden gekürzt",
            "Nach dem Lauf stehen die vollen Texte in \"Gekürzte Texte.log\"");
    int64_t duplicates = 0;
    std::string example;
    for (const auto& [k, n] : keys)
      if (n > 1) {
        duplicates += n - 1;
        if (example.empty() || k < example) example = k;
      }
    if (duplicates > 0)
      Add(Level::Warning, t.file,
          Thousands(duplicates) + " doppelte Werte im Feld \"" + t.keyField + "\" (z. B. \"" + Cp1252ToUtf8(example) +
              "\")",
          "Die Nummern vor dem Import im alten Programm eindeutig machen; sonst nach dem Lauf \"Warnungen.log\" "
          "und \"Abgewiesene Zeilen.log\" lesen");
  }

  static constexpr char kKeySeparator = '\x1f';
  struct ParentSet {
    paradox::Field* field;
    std::string kind;
    std::unordered_set<std::string>* keys;
  };
  struct ChildSet {
    const SourceChild* child;
    std::vector<paradox::Field*> fields;
    std::unordered_map<std::string, int64_t>* keys;
  };

  static void NoteChild(ChildSet& c) {
    std::string key;
    try {
      for (size_t i = 0; i < c.fields.size(); ++i) {
        const std::string v = c.fields[i]->AsString();
        if (i == 0 && std::find(c.child->kindsNotRead.begin(), c.child->kindsNotRead.end(), v) !=
                          c.child->kindsNotRead.end())
          return;
        if (i > 0) key.push_back(kKeySeparator);
        key += v;
      }
    } catch (const std::exception&) {
      return;  // named among the unreadable values
    }
    ++(*c.keys)[key];
  }

  // Records read by ranges of their parents' keys that no parent's key
  // reaches: the run names each as unresolved.
  void CheckChildren() {
    for (const auto& c : plan_.children) {
      const auto& parents = parentKeys_[c.file];
      int64_t missing = 0;
      std::string example;
      for (const auto& [key, n] : childKeys_[c.file])
        if (!parents.count(key)) {
          missing += n;
          if (example.empty() || key < example) example = key;
        }
      if (missing == 0) continue;
      std::string parentFiles;
      for (const auto& p : c.parents) parentFiles += (parentFiles.empty() ? "" : ", ") + p.file;
      std::string shown;
      for (size_t b = 0; b <= example.size();) {
        size_t e = example.find(kKeySeparator, b);
        if (e == std::string::npos) e = example.size();
        shown += (shown.empty() ? "" : " ") + Trimmed(example.substr(b, e - b));
        b = e + 1;
      }
      Add(Level::Warning, c.file,
          Thousands(missing) + " Datensätze gehören zu keinem Datensatz von " +
              (parentFiles.empty() ? std::string("(nicht gelesen)") : parentFiles) +
              " und werden nicht importiert, nur protokolliert (z. B. \"" + Cp1252ToUtf8(shown) + "\")");
    }
  }

  void CheckReferences() {
    for (const auto& ref : plan_.references) {
      const auto& keys = ref.alignWidth > 0 ? wantedStoredKeys_[Key(ref.refFile, ref.refField)]
                                            : wantedKeys_[Key(ref.refFile, ref.refField)];
      const auto& values = wantedValues_[Key(ref.file, ref.field)];
      int64_t missing = 0;
      std::string example;
      for (const auto& [v, n] : values)
        if (!keys.count(ref.alignWidth > 0 ? Aligned(v, ref.alignWidth) : v)) {
          missing += n;
          if (example.empty() || v < example) example = v;
        }
      if (missing > 0)
        Add(Level::Warning, ref.file,
            Thousands(missing) + " Verweise im Feld \"" + ref.field + "\" finden nichts in " + ref.refFile + " (z. B. \"" +
                Cp1252ToUtf8(example) + "\")",
            "Nach dem Lauf stehen sie in \"Nicht zugeordnet.log\"; die Verknüpfung bei Bedarf im neuen Programm "
            "nachholen");
    }
  }

  void CheckTarget() {
    const std::string where = "Zieldatenbank";
    if (!in_.target) {
      Add(Level::Blocker, where, "nicht erreichbar: " + in_.targetError,
          "Server, Datenbank und Kennwort auf Seite 2 und in der Einstellungsdatei prüfen");
      return;
    }
    try {
      std::set<std::string> tables;
      for (const auto& t : plan_.tables)
        if (!t.target.empty()) tables.insert(t.target);
      if (in_.mode != 16)
        for (const char* t : {"SETUP", "MAHNPARA", "ARTBUCH", "LAGER", "DRUCKFORMULAR"}) tables.insert(t);
      if (in_.mode != 1)
        for (const char* t : {"BENUTZER", "BENRECHT", "MAILKONTEN", "MAILBAUM", "MAILREGELN", "MAILREGELFLT", "EMAILS",
                              "EVENTDETAILS", "EVENTITEMS", "TEXTE", "BRANREDE"})
          tables.insert(t);
      for (const auto& t : tables) {
        if (!TableExistsInTarget(*in_.target, t)) {
          Add(Level::Blocker, where, "Tabelle " + t + " fehlt",
              "Die Zieldatenbank mit der neuen Programmversion anlegen oder aktualisieren");
          continue;
        }
        const int64_t n = CountRows(*in_.target, t);
        ReportTable row{t};
        row.countBefore = n;
        targetRows_.push_back(row);
      }
      auto rowsOf = [this](const std::string& t) -> int64_t {
        for (const auto& r : targetRows_)
          if (r.name == t) return *r.countBefore;
        return 0;
      };
      const int64_t addresses = rowsOf("ADRESSEN");
      if (addresses > 6)
        Add(Level::Warning, where,
            Thousands(addresses) + " Adressen sind bereits gespeichert: der Lauf fragt, ob sie gelöscht werden",
            "Vor dem Start entscheiden, ob die Adressen der Zieldatenbank ersetzt werden sollen");
      else if (addresses > 0)
        Add(Level::Info, where, Thousands(addresses) + " vorhandene Adressen werden ohne Frage gelöscht");
      if (in_.mode != 16) {
        const int64_t orders = rowsOf("AUFTRAG");
        if (orders >= 11)
          Add(Level::Warning, where,
              Thousands(orders) + " Aufträge sind bereits angelegt: der Lauf fragt vor dem Start, ob er sie löscht",
              "Vor dem Start entscheiden, ob die Aufträge der Zieldatenbank ersetzt werden sollen");
        for (const char* t : {"ARTGRUP", "ARTIKEL", "ARTIKELPREISE", "ARTSTLST", "ATRPOS", "OFFPOS", "UMSATZ", "FIBU",
                              "FIBUARCHIV", "STSATZ", "MAHNPARA"})
          if (const int64_t n = rowsOf(t); n > 0)
            Add(Level::Info, where, "Tabelle " + std::string(t) + ": " + Thousands(n) + " Zeilen werden ersetzt");
      }
      for (const char* g : {"GEN_LFDNR", "GEN_KUNNR", "GEN_LFRNR", "GEN_MABNR", "GEN_ARTNR"}) {
        if (const auto v = GeneratorValue(*in_.target, g))
          Add(Level::Info, where, std::string("Generator ") + g + " steht auf " + std::to_string(*v));
        else
          Add(Level::Blocker, where, std::string("Generator ") + g + " fehlt",
              "Die Zieldatenbank mit der neuen Programmversion anlegen oder aktualisieren");
      }
      CheckBackupRoom(where);
      CheckEarlierImport(where);
    } catch (const std::exception& e) {
      Add(Level::Blocker, where, e.what(), "Die Zieldatenbank und die Rechte des Benutzers prüfen");
    }
  }

  // The backup a run makes before its first write: its size and the room
  // for it in the log folder.
  void CheckBackupRoom(const std::string& where) {
    if (!in_.backupFolder) return;
    const std::filesystem::path& folder = *in_.backupFolder;
    if (folder.empty()) {
      Add(Level::Warning, where, "wird vor dem Import nicht gesichert (abgeschaltet): es gibt keinen Weg zurück");
      return;
    }
    const int64_t expected = EstimateBackupBytes(*in_.target);
    const auto mb = [](int64_t bytes) { return Format("%.1f MB", {static_cast<double>(bytes) / 1e6}); };
    std::error_code ec;
    // A log folder the run will create: the room is that of its nearest existing parent.
    std::filesystem::path existing = folder;
    while (!existing.empty() && !std::filesystem::exists(existing, ec) && existing.has_parent_path() &&
           existing.parent_path() != existing)
      existing = existing.parent_path();
    const auto space = std::filesystem::space(existing, ec);
    if (ec) {
      Add(Level::Warning, where, "freier Platz im Protokollordner " + folder.string() + " unbekannt: " + ec.message());
      return;
    }
    const auto available = static_cast<int64_t>(space.available);
    if (available < expected)
      Add(Level::Blocker, where,
          "die Sicherung vor dem Import braucht etwa " + mb(expected) + ", im Protokollordner " +
              folder.string() + " sind nur " + mb(available) + " frei");
    else
      Add(Level::Info, where,
          "wird vor dem Import gesichert: etwa " + mb(expected) + " in " + folder.string() + " (frei: " +
              mb(available) + ")");
  }

  // Print forms and mail data are appended: a second run doubles them.
  void CheckEarlierImport(const std::string& where) {
    const EarlierImport earlier =
        FindEarlierImport(*in_.target, in_.formDir.empty() ? std::filesystem::path() : in_.dataDir,
                          in_.mode & 16 ? in_.mailDataDir : std::filesystem::path());
    if (earlier.Found())
      Add(Level::Warning, where,
          "enthält bereits " + earlier.Description() +
              " eines früheren Imports dieser Installation: der Lauf fragt, ob Druckformulare und Postkontor-Daten "
              "erneut importiert werden (sie wären dann doppelt)");
  }

  const PreflightInput& in_;
  SourcePlan plan_;
  std::vector<ReportFinding> findings_;
  std::vector<ReportTable> targetRows_;
  std::unordered_map<std::string, std::unordered_set<std::string>> wantedKeys_;
  // Keys as the old table stored them (right-trimmed only), for lookups that
  // align the number they look for.
  std::unordered_map<std::string, std::unordered_set<std::string>> wantedStoredKeys_;
  std::unordered_map<std::string, std::unordered_map<std::string, int64_t>> wantedValues_;
  // Per child table: the keys its parents have, and its own keys with their counts.
  std::unordered_map<std::string, std::unordered_set<std::string>> parentKeys_;
  std::unordered_map<std::string, std::unordered_map<std::string, int64_t>> childKeys_;
};

}  // namespace

int PreflightResult::ExitCode() const {
  switch (verdict) {
    case Verdict::Ready: return 0;
    case Verdict::Warnings: return 5;
    case Verdict::Blocked: return 6;
  }
  return 6;
}

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ready: return "Bereit";
    case Verdict::Warnings: return "Bereit mit Warnungen";
    case Verdict::Blocked: return "Blockiert";
  }
  return "";
}

PreflightResult RunPreflight(const PreflightInput& input) { return Check(input).Run(); }

}  // namespace nv::preflight
