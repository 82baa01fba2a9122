// Boilerplates and letter salutations. Text modules keep their formatted
// text as HTML in the new product: RTF is converted like an e-mail body,
// HTML is kept and plain text becomes a small page. Salutations are added
// where the target does not have them yet.
#include <set>

#include "convert/text_to_html.h"
#include "import_common/run_logs.h"
#include "import_mail/boilerplate_text.h"
#include "import_mail/mail_import.h"
#include "import_mail/mail_texts.h"
#include "import_mail/part_two_helpers.h"
#include "platform/cp1252.h"

namespace nv {

namespace {

constexpr int kFlushEvery = 250;

const std::vector<FieldSpec> kBoilerplateFields = {
    {"Bezeichnung"}, {"Ordner"},      {"Betreff"},  {"TextFormatiert"}, {"TextUnformatiert"}, {"Anlagen"},
    {"GeaendertAm"}, {"GeaendertVon"}, {"Benutzer"}, {"Oeffentlich"},    {"NurLesen"}};
const std::vector<FieldSpec> kSalutationFields = {{"Anrede"}, {"Briefanrede"}};

std::optional<std::string> TextOrNull(const BoundFields& f, const char* name) { return f.TextOrNull(name); }

}  // namespace

void TdmMailImport::ImportBoilerplates() {
  KeyProgress("");
  if (!TableExists("TEXTE")) {
    KeyProgress("Zieltabelle nicht gefunden!");
    return;
  }
  auto texts = OpenAppend("TEXTE");
  SourceTable src = OpenSource(pdx_->MailDir(), "Texte.DB", kBoilerplateFields);
  const BoundFields& f = src.fields;
  MaxProgress(TImportCounter::imcBoilerplate, src->RecordCount());
  for (src->First(); !src->Eof(); src->Next()) {
    const std::string user = f.Text("Benutzer");
    const std::string name = f.Text("Bezeichnung");
    if (LnkUserImport.IndexOfName(user) < 0) {
      ReportUnresolved("TEXTE", name, "Benutzer", user);
      continue;
    }
    KeyProgress(name);
    TRQClientDataSet& ds = *texts;
    AppendRow(ds);
    ds.FieldByName("BENUTZERLFDNR").SetAsInteger(LnkUserImport.GetIntValue(user));
    SetText(ds, "BEZEICHNUNG", TextOrNull(f, "Bezeichnung"));
    SetText(ds, "ORDNER", TextOrNull(f, "Ordner"));
    SetText(ds, "BETREFF", TextOrNull(f, "Betreff"));
    const std::string formatted = f.Text("TextFormatiert");
    switch (FormattedTextKindOf(formatted)) {
      case FormattedTextKind::Empty:
        break;
      case FormattedTextKind::Rtf:
        ds.FieldByName("TEXTFORMATIERT").SetAsString(RtfBodyToHtml(*this, formatted, "TEXTE", name, "TEXTFORMATIERT"));
        break;
      case FormattedTextKind::Html:
        ds.FieldByName("TEXTFORMATIERT").SetAsString(formatted);
        break;
      case FormattedTextKind::Plain:
        ds.FieldByName("TEXTFORMATIERT")
            .SetAsString(PlainTextToHtml(formatted, "Norvane Postkontor 3.0", 10, "Arial", "iso-8859-1"));
        break;
    }
    SetText(ds, "TEXTUNFORMATIERT", TextOrNull(f, "TextUnformatiert"));
    SetText(ds, "ANLAGEN", TextOrNull(f, "Anlagen"));
    ds.FieldByName("PRIVAT").SetAsString(f.Int("Oeffentlich") == 0 ? "J" : "N");
    SetText(ds, "NURLESEN", TextOrNull(f, "NurLesen"));
    ds.FieldByName("VERWENDET").SetAsInteger(0);
    ds.FieldByName("ANGELEGTVON").SetAsString(user);
    if (const std::optional<TDateTime> changed = f.DateTime("GeaendertAm")) {
      if (IsStorableDateTime(*changed))
        ds.FieldByName("GEAENDERTAM").SetAsDateTime(*changed);
      else if (Logs())
        Logs()->Warning("TEXTE", name, "GEAENDERTAM", "Datum außerhalb des speicherbaren Bereichs, ausgelassen");
    }
    SetText(ds, "GEAENDERTVON", TextOrNull(f, "GeaendertVon"));
    PostRow(ds, TImportCounter::imcBoilerplate);
  }
  FlushRows(*texts);
  KeyProgress("");
}

void TdmMailImport::ImportSalutations() {
  KeyProgress("");
  if (!TableExists("BRANREDE")) return;
  // The salutations the target has; none means every old one is written,
  // duplicates of the old table included.
  std::set<std::string> existing;
  {
    auto q = CreateImportQuery("SELECT *\nFROM BRANREDE\nORDER BY ANREDE");
    for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next())
      existing.insert(q->GetDataSet().FieldByName("ANREDE").AsString());
  }
  const bool targetWasEmpty = existing.empty();
  auto salutations = OpenAppend("BRANREDE");
  SourceTable src = OpenSource(pdx_->DataDir(), "BrAnrede.DB", kSalutationFields);
  const BoundFields& f = src.fields;
  MaxProgress(TImportCounter::imcSalut, src->RecordCount());
  for (src->First(); !src->Eof(); src->Next()) {
    const std::string salutation = f.Text("Anrede");
    if (!targetWasEmpty && existing.count(salutation)) {
      ReportDiscarded("BRANREDE", salutation, "Anrede schon in der Zieldatenbank");
      continue;
    }
    KeyProgress(salutation);
    AppendRow(*salutations);
    SetText(*salutations, "ANREDE", TextOrNull(f, "Anrede"));
    SetText(*salutations, "BRIEFANREDE", TextOrNull(f, "Briefanrede"));
    PostRow(*salutations, TImportCounter::imcSalut);
  }
  FlushRows(*salutations);
  KeyProgress("");
}

}  // namespace nv
