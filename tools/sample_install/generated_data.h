#pragma once
// Records of a generated installation. Every record is a pure function of the
// seed, its table and its index, so each table is written in a pass of its
// own, one record at a time, and a table that refers to another (contact
// persons, contacts) regenerates what it needs instead of keeping it.
#include <cstdint>
#include <string>
#include <vector>

#include "sample_install/sample_install.h"
#include "sample_install/source_records.h"
#include "sample_install/source_schemas.h"

namespace nv::sample {

// splitmix64: the same numbers on every platform and compiler, unlike the
// distributions of <random>.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  int Below(int n);  // 0 .. n-1; 0 when n <= 0
  bool Percent(int p) { return Below(100) < p; }
  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

class Generator {
 public:
  explicit Generator(const SampleOptions& options);

  int Count(AddressKind kind) const;
  // The number as the address table stores it (index from 0).
  std::string StoredNumber(AddressKind kind, int index) const;
  // How another table refers to it: stored form or the other form.
  std::string ReferenceTo(AddressKind kind, int index, Random& r) const;

  AddressRecord Address(AddressKind kind, int index) const;
  std::vector<ContactPersonRecord> ContactPersons(AddressKind kind, int index) const;
  std::vector<GroupRecord> Groups() const;  // "Gruppen.DB": most group names, with details
  std::vector<GroupAssignmentRecord> GroupAssignments(int customer) const;
  std::vector<DeliveryLinkRecord> DeliveryLinks(int customer) const;
  // Contacts of one customer or supplier; ids continue from `nextId`.
  std::vector<ContactRecord> Contacts(AddressKind kind, int index, int& nextId) const;

  // Articles and documents (index from 0).
  std::vector<ArticleGroupRecord> ArticleGroupRecords() const;
  std::string ArticleGroupName(int i) const;
  std::string ArticleNumber(int index) const;
  ArticleRecord Article(int index) const;
  std::vector<CustomerPriceRecord> CustomerPrices(int article) const;
  std::vector<BillOfMaterialsRecord> BillOfMaterials(int article) const;
  std::string DocumentNumber(bool purchases, int index) const;
  DocumentRecord Document(bool purchases, int index) const;
  std::vector<PositionRecord> Positions(bool purchases, int document) const;

  const std::string& GroupName(int i) const { return groupNames_[static_cast<size_t>(i)]; }

 private:
  Random For(int table, int index) const;
  int Number(AddressKind kind, int index) const;

  SampleOptions options_;
  std::vector<std::string> groupNames_;
};

}  // namespace nv::sample
