#pragma once
// What a run of each mode reads from the old installation: the tables with
// the fields the steps read by name, the target table their other fields are
// copied into, the field whose values should be unique, and the references
// between tables that a step resolves through a lookup. The pre-flight check
// walks this plan; it mirrors what the steps do, so it changes with them.
#include <string>
#include <vector>

namespace nv::preflight {

enum class SourceDir { Data, MailData, Forms };

struct SourceTable {
  std::string file;                 // as the old product names it, found without regard to case
  SourceDir dir = SourceDir::Data;
  std::string step;                 // the step that reads it
  std::vector<int> modes;           // import modes that read it
  std::vector<std::string> requiredFields;
  std::string target;               // copied fields go to same-named columns here ("" none)
  std::string keyField;             // values that should be unique ("" none)
  bool optional = false;            // a missing file is passed over by the step
};

struct SourceReference {
  std::string file, field;          // the referencing value (trimmed; empty values are not references)
  std::string refFile, refField;    // the table and field it must be found in (trimmed)
  // Addresses keep their number as the old table stored it while lookups
  // right-align a number of digits to this width: a number stored "123"
  // is then not found for "123". 0: both sides compare trimmed.
  int alignWidth = 0;
};

// A table a step reads by key ranges, one range per parent record it
// imports: a record whose key no parent has is never read.
struct SourceChild {
  struct Parent {
    std::string file, field;  // the parent's number, compared as stored
    std::string kind;         // the value of the child's first field that chooses this parent ("" none)
  };
  std::string file;
  std::vector<std::string> fields;  // the child's fields naming its parent, in range order
  std::vector<Parent> parents;
  // Values of the first field whose parents this mode does not read: such
  // records are not the run's to read.
  std::vector<std::string> kindsNotRead;
};

struct SourcePlan {
  std::vector<SourceTable> tables;
  std::vector<SourceReference> references;
  std::vector<SourceChild> children;
};

// The tables a run of `mode` reads (1, 16, 17); print forms only with a form
// folder; the archive tables only when `withArchive`.
SourcePlan PlanFor(int mode, bool withFormFolder, bool withArchive);

}  // namespace nv::preflight
