#include "import_invoicing/form_types.h"

#include <vector>

#include "platform/cp1252.h"

namespace nv {

const FormType kFormTypes[50] = {
    {"Ansprech-K", "Liste", "AnsprechK", 'L'},
    {"Ansprech-L", "Liste", "AnsprechL", 'L'},
    {"ArtKun", "Liste", "ArtKun", 'L'},
    {"ArtPreis", "Liste", "ArtPreis-K", 'L'},
    {"Kontakte-K", "Liste", "KontakteK", 'L'},
    {"Kontakte-L", "Liste", "KontakteL", 'L'},
    {"Kontakte-V", "Liste", "KontakteM", 'L'},
    {"KunArt", "Liste", "KunArt", 'L'},
    {"KunAtr", "Liste-Atr", "KunAtrAtr", 'L'},
    {"KunAtr", "Liste-Opo", "KunAtrOpo", 'L'},
    {"KunAtr", "Liste-Ums", "KunAtrUms", 'L'},
    {"KunPreis", "Liste", "KunPreis", 'L'},
    {"Lagerbew", "Liste", "Lagerbew", 'L'},
    {"Lagerbew", "Etikett", "Lagerbew", 'E'},
    {"LfrArt", "Liste", "LfrArt", 'L'},
    {"MabKun", "Liste", "MabKun", 'L'},
    {"Mahnung", "Mahnungen", "Mahnung", 'L'},
    {"Offene Posten", "Liste", "OpoLAtr", 'L'},
    {"OpoBList", "Liste", "OpoLBst", 'L'},
    {"Stückliste", "Liste", "Artstlst", 'L'},
    {"TKBestellform", "Bestellform", "Bestellformular", 'E'},
    {"Zahlungsausgang", "Liste", "Zahlungsausgang", 'L'},
    {"Zahlungseingang", "Liste", "Zahlungseingang", 'L'},
    {"Artikel", "Liste", "Art", 'L'},
    {"Artikel", "Etikett", "Art", 'E'},
    {"Kunden", "Liste", "Kun", 'L'},
    {"Kunden", "Etikett", "Kun", 'E'},
    {"Liefer", "Liste", "Lfr", 'L'},
    {"Liefer", "Etikett", "Lfr", 'E'},
    {"Mitarbei", "Liste", "Mab", 'L'},
    {"Mitarbei", "Etikett", "Mab", 'E'},
    {"Auftrag", "Angebot", "AtrLAN", 'L'},
    {"Auftrag", "Auftragsbest.", "AtrLAB", 'L'},
    {"Auftrag", "Lieferschein", "AtrLLS", 'L'},
    {"Auftrag", "Rechnung", "AtrLRG", 'L'},
    {"Auftrag", "Barrechnung", "AtrLRB", 'L'},
    {"Auftrag", "Gutschrift", "AtrLGS", 'L'},
    {"Auftrag", "Liste", "AtrLAL", 'L'},
    {"Auftrag", "Etikett", "AtrEAdr", 'E'},
    {"Auftrag", "EtikettArt", "AtrEArt", 'E'},
    {"Auftrag", "Sonstiges", "AtrESon", 'E'},
    {"Auftrag", "Provisionsliste", "AtrLPL", 'L'},
    {"Bestellung", "Anfrage", "BstLBA", 'L'},
    {"Bestellung", "Bestellung", "BstLBE", 'L'},
    {"Bestellung", "Stornierung", "BstLST", 'L'},
    {"Bestellung", "Sonstiges", "BstLSO", 'L'},
    {"Bestellung", "Liste", "BstLBL", 'L'},
    {"Bestellung", "Etikett", "BstEAdr", 'E'},
    {"Bestellung", "EtikettArt", "BstEArt", 'E'},
    {"Bestellung", "EtikettSon", "BstESon", 'E'},
};

const FormType* FindFormType(const std::string& modul, const std::string& typ) {
  // The old names in upper case and windows-1252, as the table's texts come.
  struct Upper {
    std::string modul, typ;
  };
  static const std::vector<Upper> upper = [] {
    std::vector<Upper> u;
    for (const FormType& t : kFormTypes) u.push_back({UpperIso8859_1(Utf8ToCp1252(t.oldModul)), UpperIso8859_1(Utf8ToCp1252(t.oldTyp))});
    return u;
  }();
  const std::string m = UpperIso8859_1(modul), t = UpperIso8859_1(typ);
  for (size_t i = 0; i < upper.size(); ++i)
    if (upper[i].modul == m && upper[i].typ == t) return &kFormTypes[i];
  return nullptr;
}

}  // namespace nv
