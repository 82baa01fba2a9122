#include "import_common/run_logs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/cp1252.h"
#include "platform/date_format.h"

namespace nv {
namespace {

constexpr size_t Index(RunLogKind k) { return static_cast<size_t>(k); }
constexpr size_t Index(RunCount c) { return static_cast<size_t>(c); }

std::string Utf8(const std::string& cp1252) { return Cp1252ToUtf8(cp1252); }

// Keeps one entry on one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// Numbers are stored right-aligned; the log names them without the blanks.
std::string KeyText(const std::string& key) {
  const size_t b = key.find_first_not_of(' ');
  if (b == std::string::npos) return "(ohne Schlüssel)";
  return Utf8(key.substr(b, key.find_last_not_of(' ') - b + 1));
}

}  // namespace

RunLogHeader MakeRunLogHeader(int mode, const std::vector<std::filesystem::path>& sources,
                              const std::string& server, const std::string& database) {
  RunLogHeader h;
  h.mode = std::to_string(mode);
  for (const auto& s : sources) {
    if (s.empty()) continue;
    if (!h.source.empty()) h.source += "; ";
    h.source += s.string();
  }
  const bool local = server.empty() || server == "embedded";
  h.target = local ? Utf8(database) : Utf8(server) + ":" + Utf8(database);
  return h;
}

ELogWrite::ELogWrite(const std::filesystem::path& file)
    : Error("Die Protokolldatei " + file.string() + " kann nicht geschrieben werden.") {}

const char* RunLogs::FileName(RunLogKind kind) {
  switch (kind) {
    case RunLogKind::Refused: return "Abgewiesene Zeilen.log";
    case RunLogKind::Cut: return "Gekürzte Texte.log";
    case RunLogKind::Discarded: return "Verworfene Zeilen.log";
    case RunLogKind::Unresolved: return "Nicht zugeordnet.log";
    case RunLogKind::Warning: return "Warnungen.log";
    case RunLogKind::Count: break;
  }
  return "";
}

RunLogs::RunLogs(std::filesystem::path folder, const RunLogHeader& header, std::function<TDateTime()> clock)
    : folder_(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const TDateTime now = clock ? clock() : Now();
  const std::string head = "=== Lauf vom " + FormatDateTime("dd.mm.yyyy hh:nn:ss", now) + ", Importart " +
                           header.mode + ", Quelle: " + OneLine(header.source) + ", Ziel: " + OneLine(header.target);
  for (size_t i = 0; i < files_.size(); ++i) {
    const auto path = PathOf(static_cast<RunLogKind>(i));
    files_[i] = std::fopen(path.c_str(), "ab");
    if (!files_[i]) throw ELogWrite(path);
    // Unbuffered: every entry goes to the file in one write, and one that
    // fails leaves nothing behind in a buffer to appear later.
    std::setvbuf(files_[i], nullptr, _IONBF, 0);
    Line(static_cast<RunLogKind>(i), head);
    entries_[i] = 0;
  }
}

RunLogs::~RunLogs() {
  for (std::FILE* f : files_)
    if (f) std::fclose(f);
}

std::filesystem::path RunLogs::PathOf(RunLogKind kind) const { return folder_ / FileName(kind); }

bool RunLogs::Intact(RunLogKind kind) const {
  std::lock_guard lock(mutex_);
  std::FILE* f = files_[Index(kind)];
  if (!f) return false;
  // The file stays open under no name when it is deleted; the offset of its
  // descriptor is where the run's last line ended (every line is flushed).
  struct stat held {}, named {};
  const off_t written = ::lseek(::fileno(f), 0, SEEK_CUR);
  if (written < 0 || ::fstat(::fileno(f), &held) != 0 || ::stat(PathOf(kind).c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino && named.st_size >= written;
}

std::string RunLogs::NotIntact() const {
  for (size_t i = 0; i < files_.size(); ++i) {
    const auto kind = static_cast<RunLogKind>(i);
    if (!Intact(kind))
      return "Die Protokolldatei " + PathOf(kind).string() +
             " wurde während des Imports gelöscht, ersetzt oder gekürzt; was sie nennen sollte, fehlt dort.";
  }
  return {};
}

void RunLogs::Line(RunLogKind kind, const std::string& utf8Line) { Lines(kind, {utf8Line}); }

void RunLogs::Lines(RunLogKind kind, const std::vector<std::string>& utf8Lines) {
  std::FILE* f = files_[Index(kind)];
  std::string text;
  for (const std::string& line : utf8Lines) text += line + "\n";
  // Where the entry starts: a full disk may take part of it, and a half
  // written entry is taken back, so the log holds only whole entries and the
  // counts only what it holds.
  struct stat before {};
  const bool sized = f && ::fstat(::fileno(f), &before) == 0;
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) {
    if (sized) {
      std::clearerr(f);
      (void)::ftruncate(::fileno(f), before.st_size);
    }
    throw ELogWrite(PathOf(kind));
  }
  entries_[Index(kind)] += static_cast<int64_t>(utf8Lines.size());
}

void RunLogs::Cut(const std::string& table, const std::string& key, const std::string& column, size_t fullLength,
                  int width) {
  std::lock_guard lock(mutex_);
  Line(RunLogKind::Cut, Utf8(table) + " (" + KeyText(key) + "): " + Utf8(column) + " auf " + std::to_string(width) +
                            " Zeichen gekürzt, Länge " + std::to_string(fullLength));
  ++counts_[table][Index(RunCount::Cut)];
}

void RunLogs::Discarded(const std::string& table, const std::string& key, const std::string& reason) {
  std::lock_guard lock(mutex_);
  Line(RunLogKind::Discarded, Utf8(table) + " (" + KeyText(key) + "): " + OneLine(reason));
  ++counts_[table][Index(RunCount::Discarded)];
}

void RunLogs::Unresolved(const std::string& table, const std::string& key, const std::string& field,
                         const std::string& value) {
  std::lock_guard lock(mutex_);
  Line(RunLogKind::Unresolved, Utf8(table) + " (" + KeyText(key) + "): " + Utf8(field) + " = \"" +
                                   OneLine(Utf8(value)) + "\" nicht gefunden");
  ++counts_[table][Index(RunCount::Unresolved)];
}

void RunLogs::Unreadable(const std::string& table, const std::string& key, const std::string& field,
                         const std::string& reason) {
  std::lock_guard lock(mutex_);
  Line(RunLogKind::Warning, Utf8(table) + " (" + KeyText(key) + "): " + Utf8(field) + " nicht lesbar: " +
                                OneLine(reason));
  ++counts_[table][Index(RunCount::Unreadable)];
}

void RunLogs::Warning(const std::string& table, const std::string& key, const std::string& field,
                      const std::string& reason) {
  std::lock_guard lock(mutex_);
  std::string line = Utf8(table) + " (" + KeyText(key) + ")";
  if (!field.empty()) line += ": " + Utf8(field);
  Line(RunLogKind::Warning, line + ": " + OneLine(reason));
}

void RunLogs::Rejected(const RejectedRow& row) {
  std::lock_guard lock(mutex_);
  // The row and its values are one entry: written whole or not at all.
  std::vector<std::string> lines{"Abgewiesen: " + Utf8(row.table) + " (" + Utf8(DescribeRowKey(row)) +
                                 "): " + OneLine(row.message)};
  for (const auto& [name, value] : row.columns) lines.push_back("  " + Utf8(name) + " = " + OneLine(Utf8(value)));
  Lines(RunLogKind::Refused, lines);
  ++counts_[row.table][Index(RunCount::Refused)];
}

void RunLogs::Written(const std::string& table, int rows) { Count(table, RunCount::Inserted, rows); }
void RunLogs::Updated(const std::string& table, int rows) { Count(table, RunCount::Updated, rows); }

void RunLogs::Applied(const std::string& table, int inserted, int updated, bool committed) {
  std::lock_guard lock(mutex_);
  if (committed) {
    counts_[table][Index(RunCount::Inserted)] += inserted;
    counts_[table][Index(RunCount::Updated)] += updated;
    return;
  }
  auto& p = pending_[table];
  p.first += inserted;
  p.second += updated;
}

void RunLogs::Committed() {
  std::lock_guard lock(mutex_);
  for (const auto& [table, p] : pending_) {
    counts_[table][Index(RunCount::Inserted)] += p.first;
    counts_[table][Index(RunCount::Updated)] += p.second;
  }
  pending_.clear();
}

int64_t RunLogs::Pending() const {
  std::lock_guard lock(mutex_);
  int64_t n = 0;
  for (const auto& [table, p] : pending_) n += p.first + p.second;
  return n;
}

void RunLogs::Count(const std::string& table, RunCount what, int64_t n) {
  std::lock_guard lock(mutex_);
  counts_[table][Index(what)] += n;
}

int64_t RunLogs::CountOf(const std::string& table, RunCount what) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(table);
  return it == counts_.end() ? 0 : it->second[Index(what)];
}

int64_t RunLogs::Total(RunCount what) const {
  std::lock_guard lock(mutex_);
  int64_t n = 0;
  for (const auto& [table, c] : counts_) n += c[Index(what)];
  return n;
}

std::map<std::string, std::array<int64_t, static_cast<size_t>(RunCount::Count)>> RunLogs::PerTable() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

int64_t RunLogs::Entries(RunLogKind kind) const {
  std::lock_guard lock(mutex_);
  return entries_[Index(kind)];
}

}  // namespace nv
