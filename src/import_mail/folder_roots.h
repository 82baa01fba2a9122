#pragma once
// The root folder (EMAILS.STAMMLFDNR) of the e-mails a run writes.
//
// The e-mail step ends with a statement that sets every e-mail whose root is
// still empty to what the target's procedure PRC_MAILBAUM_STAMM gives for its
// folder. Run over rows just written, that statement rewrites every data page
// of the new e-mails once more, a tenth of a run's page writes and on a disk
// with forced writes as much waiting. So each new e-mail gets its root as it
// is written, from the same procedure, asked once per folder; the closing
// statement then finds only rows that were empty before the run.
//
// The procedure belongs to the target: it may read what changes between the
// first e-mail and the closing statement (the folders' own roots are filled
// just before it). So before that statement every folder is asked again, and
// where the answer changed, the run's e-mails of that folder are emptied
// again for the statement to fill as it always did. A folder for which the
// procedure gives no single value, or a procedure that cannot be asked, also
// leaves the rows empty: the statement then meets what it met before.
#include <map>
#include <memory>
#include <optional>

namespace nv {

class TdmMailImport;
class TRQDBQuery;

class MailFolderRoots {
 public:
  explicit MailFolderRoots(TdmMailImport& module);
  ~MailFolderRoots();
  MailFolderRoots(const MailFolderRoots&) = delete;
  MailFolderRoots& operator=(const MailFolderRoots&) = delete;

  // The root to write for an e-mail in folder `folderKey`; none: leave it empty.
  std::optional<int> Of(int folderKey);
  // Before the closing statement: asks every folder again and empties the
  // roots of the e-mails with keys `firstKey` to `lastKey` in each folder
  // whose answer changed.
  void Recheck(int firstKey, int lastKey);

 private:
  std::optional<int> Ask(int folderKey);

  TdmMailImport& module_;
  std::unique_ptr<TRQDBQuery> query_;
  bool usable_ = true;
  std::map<int, std::optional<int>> roots_;
};

}  // namespace nv
