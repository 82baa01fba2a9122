#include "import_mail/rights_catalogue.h"

#include <algorithm>
#include <array>

namespace nv {
namespace {

struct Range {
  int first;
  int last;
};

// Identifiers by program, as ranges of consecutive identifiers.
constexpr Range kBoth[] = {{1, 3}, {6, 6}, {17, 19}, {23, 23}, {25, 25}, {29, 29}, {33, 33}, {35, 37},
                           {56, 59}, {4096, 4099}, {4102, 4102}, {4112, 4114}, {8192, 8195}, {8198, 8198},
                           {8206, 8207}, {12288, 12291}, {12294, 12294}, {12299, 12300}, {20498, 20498},
                           {24576, 24578}, {24582, 24582}, {28672, 28675}, {28678, 28678}, {40960, 40962},
                           {40966, 40967}};
constexpr Range kInvoicing[] = {{20, 22}, {24, 24}, {49, 50}, {52, 52}, {54, 55}, {4103, 4111}, {8199, 8205},
                                {12295, 12298}, {20480, 20483}, {20486, 20488}, {20490, 20497}, {45056, 45058},
                                {45062, 45063}, {49152, 49155}, {49158, 49167}, {53248, 53250}, {53254, 53261},
                                {57344, 57347}, {57350, 57355}, {61440, 61442}, {61446, 61447}, {73728, 73731},
                                {77824, 77831}};
constexpr Range kMail[] = {{28, 28}, {30, 32}, {40, 43}, {60, 60}, {32768, 32771}, {32774, 32775},
                           {36864, 36866}, {36870, 36870}, {65536, 65538}, {65542, 65542}, {69632, 69634},
                           {69638, 69638}, {69641, 69641}, {69648, 69651}, {69654, 69654}, {69664, 69667},
                           {69680, 69683}, {69696, 69696}, {69712, 69714}, {69728, 69728}, {69744, 69746},
                           {81920, 81923}, {86018, 86018}, {90114, 90114}};
constexpr Range kNeither[] = {{34, 34}, {16393, 16396}};

// Sorted, searched by binary search.
constexpr std::array<int, 7> kLocked = {4113, 4114, 8207, 12300, 69665, 69666, 81923};

struct Group {
  int first;
  int last;
  const char* caption;
};
constexpr Group kGroups[] = {
    {1, 60, ":Global"}, {4096, 4114, "Kunden"}, {8192, 8207, "Lieferanten"}, {12288, 12300, "Mitarbeiter"},
    {16393, 16396, "Adressenverwaltung"}, {20480, 20498, "Artikel"}, {24576, 24582, "Ansprechpartner"},
    {28672, 28678, "Kontakte"}, {32768, 32775, "Aufgaben"}, {36864, 36870, "Termine"},
    {40960, 40967, "Kundengruppen"}, {45056, 45063, "Artikelgruppen"}, {49152, 49167, "Aufträge"},
    {53248, 53261, "Offene Posten (Kunden)"}, {57344, 57355, "Bestellungen"},
    {61440, 61447, "Offene Posten (Lieferanten)"}, {65536, 65542, "Textbausteine"}, {69632, 69746, "Posthaus"},
    {73728, 73731, "Druckformulare"}, {77824, 77831, "Einstellungen"}, {81920, 81923, "Werbeaktionen"},
    {86018, 86018, "Werbesession"}, {90114, 90114, "Werbeadressprotokoll"}};

template <size_t N>
void AddRanges(std::vector<RightEntry>& out, const Range (&ranges)[N], int program) {
  for (const Range& r : ranges)
    for (int id = r.first; id <= r.last; ++id) out.push_back({id, program});
}

std::vector<RightEntry> BuildCatalogue() {
  std::vector<RightEntry> all;
  AddRanges(all, kBoth, 17);
  AddRanges(all, kInvoicing, 1);
  AddRanges(all, kMail, 16);
  AddRanges(all, kNeither, 0);
  std::sort(all.begin(), all.end(), [](const RightEntry& a, const RightEntry& b) { return a.ident < b.ident; });
  return all;
}

}  // namespace

const std::vector<RightEntry>& RightsCatalogue() {
  static const std::vector<RightEntry> catalogue = BuildCatalogue();
  return catalogue;
}

const char* RightGroupCaption(int ident) {
  for (const Group& g : kGroups)
    if (ident >= g.first && ident <= g.last) return g.caption;
  return "";
}

bool IsLockedRight(int ident) { return std::binary_search(kLocked.begin(), kLocked.end(), ident); }

}  // namespace nv
