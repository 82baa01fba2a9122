#pragma once
// State that the rule, task, e-mail and text steps keep for the length of a
// run (lookup queries, internal link tables, the link log). Made on first use
// through TdmMailImport::PartTwo() and freed with the module.
namespace nv {

struct PartTwoState {};

}  // namespace nv
