// "ImportFormulare": the print forms listed in "Formular.db" with their two
// files (form and sketch) from the form folder into DRUCKFORMULAR. Forms of
// a module and type the new product does not know, and forms whose files are
// missing, stay behind. The table is not emptied: forms are added.
#include <fstream>
#include <iterator>

#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/form_types.h"
#include "import_invoicing/invoicing_import.h"
#include "import_invoicing/source_value.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "support/msg_box.h"

namespace nv {

namespace {

const char* const kAskGoOn =
    "Beim Einlesen ist ein Fehler aufgetreten: %s.\r\nSoll der Formularimport fortgeführt werden?";

// "RECHNG.LST" -> "RECHNG": the part from the last dot on goes.
std::string BaseName(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// The form folder's file of that bare name, found without regard to case. A
// name with a folder or drive part names no file of the form folder.
std::optional<std::filesystem::path> FormFile(const std::filesystem::path& dir, const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  return FindFileIgnoringCase(dir, Cp1252ToUtf8(name));
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw Error(Format("\"%s\" ist keine lesbare Formulardatei", {file.string()}));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error(Format("Die Formulardatei \"%s\" kann nicht geöffnet werden", {file.string()}));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error(Format("Die Formulardatei \"%s\" kann nicht gelesen werden", {file.string()}));
  return bytes;
}

}  // namespace

void InvoicingImport::ImportFormulare() {
  ActiveProcedure = "ImportFormulare";
  ImportKeyProgress("");
  const std::filesystem::path& dir = settings_.formDir;
  if (dir.empty()) return;

  auto target = OpenAppendTable("DRUCKFORMULAR");
  auto source = OpenTable(settings_.dataDir, "Formular.db");
  StartCounter(Panel::panFormulare, Panel::panFormulareAnz, source->RecordCount());
  paradox::Field& sortierung = source->FieldByName("Sortierung");
  paradox::Field& ausdrucke = source->FieldByName("Ausdrucke");
  paradox::Field& bemerkung = source->FieldByName("Bemerkung");
  paradox::Field& modulField = source->FieldByName("Modul");
  paradox::Field& typField = source->FieldByName("Typ");
  paradox::Field& bezeichnungField = source->FieldByName("Bezeichnung");
  paradox::Field& etikettListeField = source->FieldByName("EtikettListe");
  paradox::Field& dateiField = source->FieldByName("DateiErsteSeite");

  for (source->First(); !source->Eof(); source->Next()) {
    StepCounter();
    AppendWithLfdnr(*target);
    std::string key;
    try {
      const std::string modul = modulField.AsString(), typ = typField.AsString();
      const std::string bezeichnung = bezeichnungField.AsString(), ausgabe = etikettListeField.AsString();
      const std::string datei = dateiField.AsString();
      key = modul + "/" + typ + "/" + bezeichnung;
      {
        // A value that cannot be read (a remark in a damaged memo file)
        // costs that value, named with the form's key, not the form.
        LogKeyScope formKey(*this, key);
        for (auto [column, field] : {std::pair{"SORTIERUNG", &sortierung}, std::pair{"AUSDRUCKE", &ausdrucke},
                                     std::pair{"BEMERKUNG", &bemerkung}}) {
          DataField& f = target->FieldByName(column);
          f.SetValue(ReadValue(*source, *field, f.Type()));
        }
      }

      const FormType* type = FindFormType(modul, typ);
      const std::string base = BaseName(datei);
      const char* formExt = type && type->typ == 'E' ? ".lbl" : ".lst";
      const char* sketchExt = type && type->typ == 'E' ? ".lbv" : ".lsv";
      std::optional<std::filesystem::path> formFile, sketchFile;
      if (type && !datei.empty()) {
        formFile = FormFile(dir, base + formExt);
        sketchFile = FormFile(dir, base + sketchExt);
      }
      if (!type) {
        target->Cancel();
        Logs().Discarded("DRUCKFORMULAR", key, "Modul und Typ sind im neuen Programm unbekannt");
      } else if (!datei.empty() && (!formFile || !sketchFile)) {
        target->Cancel();
        const bool withFolder = datei.find_first_of("\\/:") != std::string::npos;
        Logs().Discarded("DRUCKFORMULAR", key,
                         withFolder ? "Dateiname mit Verzeichnis oder Laufwerk: " + Cp1252ToUtf8(datei)
                                    : "Datei fehlt: " + Cp1252ToUtf8(base) + (formFile ? sketchExt : formExt));
      } else {
        // Cut to the column. Every cut is named: the part cut off may be the
        // file reference that tells the user which old form this was.
        DataField& description = target->FieldByName("BEZEICHNUNG");
        std::string text = bezeichnung + Format(" (%s aus Vor-Version)", {base});
        const size_t width = description.Size() > 0 ? static_cast<size_t>(description.Size()) : text.size();
        if (text.size() > width) {
          Logs().Cut("DRUCKFORMULAR", key, "BEZEICHNUNG", text.size(), description.Size());
          text.resize(width);
        }
        description.SetAsString(text);
        target->FieldByName("AUSGABE").SetAsString(ausgabe == "B" || ausgabe.empty() ? "S" : ausgabe);
        target->FieldByName("MODUL").SetAsString(type->modul);
        target->FieldByName("TYP").SetAsString(std::string(1, type->typ));
        target->FieldByName("READONLY").SetAsString("N");
        target->FieldByName("EMAILANLAGENAME").SetAsString("Anlage.PDF");
        target->FieldByName("EMAILANLAGETYP").SetAsString("PDF");
        if (!base.empty()) {
          target->FieldByName("LLDATA").SetValue(Value::Bytes(ReadWhole(*formFile)));
          target->FieldByName("LLSKETCH").SetValue(Value::Bytes(ReadWhole(*sketchFile)));
        }
        target->Post();
      }
      ProcessMessages();
    } catch (const std::exception& e) {
      // The row that failed is left out; the rows before it stay pending.
      if (target->GetState() == DataSet::State::Insert) target->Cancel();
      Logs().Discarded("DRUCKFORMULAR", key, e.what());
      if (MsgBoxFmt(kAskGoOn, {std::string(e.what())}, MB_YESNO | MB_ICONSTOP) != IDYES) break;
    }
  }
  source.reset();
  target->ApplyUpdates();
}

}  // namespace nv
