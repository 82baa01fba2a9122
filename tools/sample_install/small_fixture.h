#pragma once
// The small hand-checked installation: a handful of records per table that
// cover the edge cases of the address, group, delivery-address, contact,
// article and document steps. The records are listed in small_fixture.cpp; the end-to-end tests of
// the import assert the rows they give.
#include <vector>

#include "sample_install/source_records.h"

namespace nv::sample {

struct SmallFixture {
  std::vector<AddressRecord> Employees;  // "Mitarbei.db"
  std::vector<AddressRecord> Customers;  // "Kunden.db"
  std::vector<AddressRecord> Suppliers;  // "Liefer.db"
  std::vector<ContactPersonRecord> ContactPersons;  // "Ansprech.db"
  std::vector<GroupRecord> Groups;                  // "Gruppen.DB"
  std::vector<GroupAssignmentRecord> GroupAssignments;  // "GrZuord.DB"
  std::vector<DeliveryLinkRecord> DeliveryLinks;        // "Kunlief.db"
  std::vector<ContactRecord> Contacts;                  // "Kontakte.db"
  std::vector<ArticleGroupRecord> ArticleGroups;        // "ArtGrup.db"
  std::vector<ArticleRecord> Articles;                  // "Artikel.db"
  std::vector<CustomerPriceRecord> CustomerPrices;      // "KunPreis.db"
  std::vector<BillOfMaterialsRecord> BillsOfMaterials;  // "Artstlst.db"
  std::vector<DocumentRecord> SalesDocuments;           // "Auftrag.db"
  std::vector<PositionRecord> SalesPositions;           // "AtrPos.db"
  std::vector<DocumentRecord> PurchaseDocuments;        // "Bestell.db"
  std::vector<PositionRecord> PurchasePositions;        // "BestPos.db"
};

const SmallFixture& Small();

}  // namespace nv::sample
