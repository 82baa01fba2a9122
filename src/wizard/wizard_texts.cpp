#include "wizard/wizard_texts.h"

#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/delphi_format.h"
#include "wizard/import_mode.h"

namespace nv {

const char* const kApplicationTitle = "Import von TK7 + PK2";
const char* const kFormCaption = "Datenübernahme von Top-Kassero 7.0 und Norvane-Postkontor 2.0";
const char* const kTopInfoCaption =
    "<B>Norvane-Postkontor 3.0</B> und <B>Norvane-Kassero 8.0</B> verwenden eine gemeinsame Datenbank,\r\n"
    "so dass in beiden Programmen z. B. mit derselben Adressdatenbank gearbeitet wird.\r\n"
    " \r\n"
    "Wenn Sie bislang sowohl mit <B>Norvane-Postkontor 2.0</B> als auch mit <B>Top-Kassero 7.0</B> \r\n"
    "gearbeitet haben, können Sie über dieses Importprogramm die Daten aus beiden \r\n"
    "Programmen in die neuen Versionen 3.0 bzw. 8.0 übernehmen.\r\n"
    " \r\n"
    "<B><C:clMaroon>Legen Sie vor dem Import unbedingt eine Datensicherung an!</C></B>";
const char* const kImportGroupCaption = "Bitte wählen Sie, welche Daten Sie übernehmen möchten:";
const char* const kPkImportCaption = "Übernahme von Norvane-&Postkontor 2.0-Daten nach Norvane-Postkontor 3.0";
const char* const kNkImportCaption = "Übernahme von Top-&Kassero 7.0-Daten nach Norvane-Kassero 8.0";
const char* const kTkImportInfoCaption =
    "Wenn Sie bereits mit Norvane-Kassero 8.0 arbeiten und dort Daten\r\n"
    "importiert oder eingegeben haben, sollten Sie den Import von \r\n"
    "Top-Kassero 7.0 nicht durchführen!";
const char* const kDirChoiceCaption =
    "Bitte geben Sie die Verzeichnispfade Ihrer Top-Kassero 7.0-, bzw. Norvane Postkontor 2.0-\r\n"
    "Installation, sowie Servername und Datenbankdateiname von Norvane Kassero 8.0 bzw. \r\n"
    "Norvane Postkontor 3.0 ein.";

const char* const kNextCaption = "&Weiter";
const char* const kBackCaption = "&Zurück";
const char* const kCloseCaption = "S&chließen";
const char* const kImportCaption = "&Import starten";
const char* const kCacheCaption = "&Beschleunigung durch Speichercache";

namespace {

constexpr int kBuildYear = 2009, kBuildMonth = 12, kBuildDay = 9;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

}  // namespace

std::string BuildDateText() { return DateToStr(EncodeDate(kBuildYear, kBuildMonth, kBuildDay)); }

std::string FormCaptionWithBuildDate() {
  return std::string(kFormCaption) + " vom " + DateToStr(EncodeDate(kBuildYear, kBuildMonth, kBuildDay));
}

std::string RewriteVersionCaption(const std::string& caption, const TargetVersions& versions) {
  std::string text = ReplaceAll(caption, "3.0", versions.Postkontor.ToText());
  return ReplaceAll(text, "8.0", versions.Kassero.ToText());
}

std::optional<std::string> FirstHintText(int mode, const TargetVersions& versions) {
  std::string product;
  if (mode == kModeInvoicing)
    product = "Kassero " + versions.Kassero.ToText();
  else if (mode == kModeMail)
    product = "Postkontor " + versions.Postkontor.ToText();
  else
    return std::nullopt;
  return Format(
      "Es werden nur diejenigen Adressen übernommen, die noch nicht in\r\n<B>Norvane %0:s</B> eingelesen wurden.",
      {product});
}

SourceLayout SourceLayoutForMode(int mode) {
  SourceLayout layout;
  if (mode == kModeInvoicing) {
    layout.PathsCaption = "Quelle: Top-Kassero 7.0";
    layout.ProductText = "<B>Top-Kassero 7.0</B>";
  } else if (mode == kModeMail) {
    layout.PathsCaption = "Quelle: Postkontor 2.0";
    layout.ProductText = "<B>Norvane Postkontor 2.0</B>";
  } else {
    layout.PathsCaption = "Quelle: Top-Kassero 7.0 und Norvane Postkontor 2.0";
    layout.ProductText = "<B>Top-Kassero 7.0</B> bzw. <B>Norvane Postkontor 2.0</B>";
  }
  layout.MailDataRowVisible = MailMigrationChosen(mode);
  layout.ImportHint = Format(
      "Wenn beim Import Fehler auftreten, führen Sie bitte in %0:s\r\n"
      "eine Datenreorganisation durch (sofern Sie diese nicht schon direkt vor dem\r\n"
      "Import gemacht haben).",
      {layout.ProductText});
  return layout;
}

std::string PageThreeHeaderLeft(int mode) {
  return mode == kModeInvoicing ? "Datenübernahme von:  \r\nnach:  " : "Datenübernahme von:  \r\n\r\nnach:  ";
}

std::string PageThreeHeaderRight(int mode, const std::string& dataPath, const std::string& mailDataPath,
                                 const std::string& databasePath) {
  if (mode == kModeInvoicing)
    return Format("<C:clMaroon>%0:s</C>\r\n<C:clNavy>%1:s</C>.",
                  {Cp1252ToUtf8(dataPath), Cp1252ToUtf8(databasePath)});
  return Format("<C:clMaroon>%0:s</C>\r\n<C:clMaroon>%1:s</C>\r\n<C:clNavy>%2:s</C>.",
                {Cp1252ToUtf8(dataPath), Cp1252ToUtf8(mailDataPath), Cp1252ToUtf8(databasePath)});
}

}  // namespace nv
