#pragma once
// The rights of the new products: 216 entries in ascending order of their
// identifier, each with the program it belongs to (1 invoicing, 16 mail,
// 17 both, 0 neither: never written). Every imported user gets all rights
// of programs 1, 16 and 17; the locked ones are written withheld.
#include <vector>

namespace nv {

struct RightEntry {
  int ident;
  int program;
};

// The whole catalogue, ascending by identifier.
const std::vector<RightEntry>& RightsCatalogue();
// The caption of the group an identifier belongs to (":Global", "Kunden", ...); UTF-8.
const char* RightGroupCaption(int ident);
// Rights written withheld (SPERRE "J").
bool IsLockedRight(int ident);

}  // namespace nv
