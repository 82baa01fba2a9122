#pragma once
// The check of the link log ("Log.txt"): for every reference between old
// e-mails that the e-mail step could not translate, it looks up where the
// referenced old e-mail is (which old mail table, which old user) or says
// that it is nowhere, and writes that behind the entry. The checked log is
// saved into the same file and shown to the user. Only the old Paradox tables
// are read; no target database is needed.
//
// An entry's fields are read by their blank-separated order (table, old
// number, field, referenced number), so entries of the archive tables, whose
// names are longer than the table column, are read correctly too.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import_mail/link_log_lines.h"

namespace nv {

namespace paradox {
class Table;
}
class TdmMailImport;

// The old mail tables searched for an original, in their order; each is
// opened at its first search and closed with the finder.
class OriginalFinder {
 public:
  // `open` opens a table of a directory (the mail import's OpenSource).
  using Opener = std::function<std::unique_ptr<paradox::Table>(const std::string& dir, const std::string& file)>;
  OriginalFinder(const std::string& mailDir, const std::string& userDir, Opener open);
  ~OriginalFinder();

  // "Original-Datensatz wurde gefunden. Tabelle: "<file padded to 15>"  Benutzer.Nr: <Benutzer>"
  // for the first table holding the number, else the not-found text
  // (windows-1252). Raises when a table cannot be opened.
  std::string FindOriginal(int64_t number);
  // The files searched, in order.
  std::vector<std::string> SearchedFiles() const;

 private:
  struct Searched;
  std::vector<Searched> tables_;
  Opener open_;
};

// The whole check on `module` (its LogfileName, MailDir and UserDir): nothing
// when the module is busy or the file does not exist; else the checked log is
// saved, the closing message is shown and `openFile` gets the file. An error
// while checking leaves the file as it was and reaches the caller after the
// message and `openFile`.
void CheckLinkLog(TdmMailImport& module, const std::function<void(const std::filesystem::path&)>& openFile);

}  // namespace nv
