#pragma once
// Layouts of the old products' tables as the sample installation writes
// them: the fields the import reads by name with the types it reads them as,
// the keys and indexes it searches, and further fields an old installation
// holds (some copied into same-named target columns, some matching none).
#include "sample_install/table_output.h"

namespace nv::sample {

enum class AddressKind { Employee, Customer, Supplier };  // "M", "K", "L"

char ArtLetter(AddressKind kind);

// "Mitarbei.db", "Kunden.db", "Liefer.db", keyed by "Nr".
TableSchema AddressTableSchema(AddressKind kind);
// "Ansprech.db", keyed by (Art, Nr, LfdNr).
TableSchema ContactPersonSchema(bool optionalFields);
// "Gruppen.DB", keyed by the short name "KurzBez".
TableSchema GroupSchema();
// "GrZuord.DB", in assignment order (no key).
TableSchema GroupAssignmentSchema();
// "Kunlief.db", in entry order (no key).
TableSchema DeliveryLinkSchema();
// "Kontakte.db", keyed by (Art, Nr, ID); without optional fields "ID" is
// named "LfdNr" and "Zeit" is missing.
TableSchema ContactSchema(bool optionalFields);
// "ArtGrup.db", in entry order (no key).
TableSchema ArticleGroupSchema();
// "Artikel.db", keyed by "Artikelnr".
TableSchema ArticleSchema();
// "KunPreis.db", keyed by (Kundennr, Artikelnr, VKabMen), with the secondary
// index "KunPreisArt" on "Artikelnr".
TableSchema CustomerPriceSchema();
// "Artstlst.db", keyed by (OArtikelNr, LfdNr).
TableSchema BillOfMaterialsSchema();
// "Auftrag.db" (sales) or "Bestell.db" (purchases), keyed by "Auftragnr".
TableSchema DocumentSchema(bool purchases);
// "AtrPos.db" or "BestPos.db", keyed by (Auftragnr, LfdNr): the document
// number first, so that a range gives the positions of one document.
TableSchema PositionSchema(bool purchases);
// One of the mail tables ("MailEingang.DB", ...), keyed by "LfdNr", with
// the case-insensitive secondary index "SORTVON" (Ordner, Benutzer, Von).
TableSchema MailTableSchema(const std::string& fileName);

// The mail tables of the mail data directory, types 0 to 2.
inline const char* const kMailTables[] = {"MailGesendet.DB", "MailAusgang.DB", "MailEingang.DB"};

}  // namespace nv::sample
