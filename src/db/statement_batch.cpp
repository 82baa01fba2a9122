#include "db/statement_batch.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "db/db_error.h"
#include "db/sql_params.h"
#include "db/value_range.h"
#include "platform/error.h"

namespace nv {
namespace {

// Well below Firebird 3's limits (64 KB of statement text and of a message,
// 256 table contexts in one request): a block of the widest rows still
// prepares, and the server compiles small blocks quickly.
constexpr size_t kMaxRowsPerBlock = 64;
constexpr size_t kMaxBlockMessageBytes = 32 * 1024;
// Blob values travelling inside a block may take a larger message (the
// server takes messages of megabytes): every value that fits saves the
// round trips of a blob of its own (its creation, every packet of its
// segments, its closing).
constexpr size_t kMaxInlineMessageBytes = 512 * 1024;
constexpr size_t kMaxBlockTextBytes = 32 * 1024;
constexpr size_t kMaxBlockParams = 1024;

// Widths a blob value may travel in as text ('a'..'h'); 'z': as a blob.
// A text parameter holds at most 32765 bytes: a longer text blob travels as
// several such pieces that the block joins into the blob ('f'..'h').
constexpr size_t kPieceBytes = 32765;
constexpr size_t kInlineWidths[] = {128, 512, 2048, 8192, kPieceBytes, 2 * kPieceBytes, 4 * kPieceBytes,
                                    8 * kPieceBytes};
constexpr char kOnePieceMost = 'e';
constexpr char kAsBlob = 'z';

size_t PiecesOf(char way) { return way == kAsBlob ? 1 : (kInlineWidths[way - 'a'] + kPieceBytes - 1) / kPieceBytes; }
// Prepared block shapes kept per statement.
constexpr size_t kMaxShapes = 24;

struct CharSet {
  unsigned id;
  const char* name;
  unsigned bytesPerChar;
};

// Firebird's fixed ids of the character sets a text parameter may come in.
constexpr CharSet kCharSets[] = {
    {0, "NONE", 1},      {1, "OCTETS", 1},    {2, "ASCII", 1},     {3, "UNICODE_FSS", 3},
    {4, "UTF8", 4},      {21, "ISO8859_1", 1}, {22, "ISO8859_2", 1}, {51, "WIN1250", 1},
    {52, "WIN1251", 1},  {53, "WIN1252", 1},
};

const CharSet* CharSetOf(unsigned id) {
  for (const CharSet& c : kCharSets)
    if (c.id == (id & 0xFF)) return &c;
  return nullptr;
}

// The declaration of a block parameter that the server describes exactly as
// it describes the statement's own parameter, so the same bytes arrive in
// the same conversion (a text keeps its character set). Empty for a type
// the block does not take.
std::string DeclaredType(const fb::ColumnInfo& c) {
  const auto numeric = [&](const char* plain, int precision) {
    if (c.scale == 0) return std::string(plain);
    return "NUMERIC(" + std::to_string(precision) + ", " + std::to_string(-c.scale) + ")";
  };
  switch (c.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
      const CharSet* cs = CharSetOf(c.charSet);
      if (!cs || c.length == 0 || c.length % cs->bytesPerChar != 0) return {};
      return std::string(c.type == SQL_VARYING ? "VARCHAR(" : "CHAR(") + std::to_string(c.length / cs->bytesPerChar) +
             ") CHARACTER SET " + cs->name;
    }
    case SQL_SHORT:
      return numeric("SMALLINT", 4);
    case SQL_LONG:
      return numeric("INTEGER", 9);
    case SQL_INT64:
      return numeric("BIGINT", 18);
    case SQL_FLOAT:
      return "FLOAT";
    case SQL_DOUBLE:
      return "DOUBLE PRECISION";
    case SQL_TYPE_DATE:
      return "DATE";
    case SQL_TYPE_TIME:
      return "TIME";
    case SQL_TIMESTAMP:
      return "TIMESTAMP";
    case SQL_BOOLEAN:
      return "BOOLEAN";
    case SQL_BLOB: {
      if (c.subType != 1) return "BLOB SUB_TYPE " + std::to_string(c.subType);
      const CharSet* cs = CharSetOf(c.charSet);
      return cs ? std::string("BLOB SUB_TYPE TEXT CHARACTER SET ") + cs->name : std::string();
    }
    default:
      return {};
  }
}

std::string ParamName(size_t row, size_t k) { return "P" + std::to_string(row) + "_" + std::to_string(k); }

std::string WithoutTrailingSemicolon(std::string sql) {
  while (!sql.empty() && (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back())))) sql.pop_back();
  return sql;
}

}  // namespace

StatementBatch::StatementBatch(fb::Attachment& attachment, std::string sql, Check check, ShortBlobs shortBlobs)
    : attachment_(attachment),
      sql_(WithoutTrailingSemicolon(std::move(sql))),
      check_(check),
      inlineBlobs_(shortBlobs == ShortBlobs::Inside || attachment.Remote()) {}

StatementBatch::~StatementBatch() = default;

void StatementBatch::Add(std::vector<Value> params) {
  if (pending_ == 0) paramCount_ = params.size();
  if (params.size() != paramCount_)
    throw Error("Falsche Anzahl Parameter (" + std::to_string(params.size()) + " statt " +
                std::to_string(paramCount_) + ") für: " + sql_);
  for (Value& v : params) queued_.push_back(std::move(v));
  ++pending_;
}

void StatementBatch::Clear() {
  queued_.clear();
  pending_ = 0;
}

size_t StatementBatch::BlockRows() const { return maxRows_ == 0 ? kMaxRowsPerBlock : maxRows_; }

void StatementBatch::Prepare(Firebird::ITransaction* tra) {
  single_ = std::make_unique<fb::Statement>(attachment_, tra, sql_);
  maxRows_ = 1;
  if (!attachment_.SendsBlocks()) return;
  const fb::MessageBuffer& in = single_->input();
  const unsigned type = single_->type();
  // Only plain changes go into blocks: a statement that returns values
  // (RETURNING) or is of another kind runs once per row.
  if ((type != isc_info_sql_stmt_insert && type != isc_info_sql_stmt_update && type != isc_info_sql_stmt_delete) ||
      single_->output().count() != 0)
    return;
  pieces_ = SplitAtPlaceholders(sql_);
  if (pieces_.size() != in.count() + 1) return;
  paramTypes_.clear();
  blobParams_.clear();
  inlineCharSet_.clear();
  plainRowBytes_ = 8;
  for (unsigned i = 0; i < in.count(); ++i) {
    const fb::ColumnInfo& c = in.column(i);
    paramTypes_.push_back(DeclaredType(c));
    if (paramTypes_.back().empty()) return;
    if (c.type == SQL_BLOB) {
      blobParams_.push_back(i);
      // Text of the blob's own character set (bytes for binary blobs)
      // arrives in the blob unconverted.
      const CharSet* cs = c.subType == 1 ? CharSetOf(c.charSet) : nullptr;
      inlineCharSet_.push_back(c.subType != 1 ? "OCTETS" : cs && cs->bytesPerChar == 1 ? cs->name : "");
    } else {
      plainRowBytes_ += c.length + 8;  // value, null flag, alignment
    }
  }
  size_t rows = kMaxRowsPerBlock;
  rows = std::min(rows, kMaxBlockMessageBytes / RowBytes(std::string(blobParams_.size(), kAsBlob)));
  rows = std::min(rows, kMaxBlockParams / std::max<size_t>(in.count(), 1));
  rows = std::min(rows, kMaxBlockTextBytes / BlockSql(1, std::string(blobParams_.size(), 'e')).size());
  maxRows_ = std::max<size_t>(rows, 1);
}

std::string StatementBatch::BlobWaysOf(size_t row) const {
  std::string ways(blobParams_.size(), kAsBlob);
  if (!inlineBlobs_) return ways;
  for (size_t b = 0; b < blobParams_.size(); ++b) {
    if (inlineCharSet_[b].empty()) continue;
    const Value& v = queued_[row * paramCount_ + blobParams_[b]];
    const size_t size = v.IsNull() ? 0
                        : v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes ? v.RawText().size()
                                                                                          : v.AsString().size();
    // Joined pieces become text: binary blobs travel in one piece at most.
    const size_t widths = inlineCharSet_[b] == "OCTETS" ? size_t(kOnePieceMost - 'a' + 1) : std::size(kInlineWidths);
    for (size_t w = 0; w < widths; ++w)
      if (size <= kInlineWidths[w]) {
        ways[b] = static_cast<char>('a' + w);
        break;
      }
  }
  return ways;
}

std::string StatementBatch::BlobWaysOf(size_t first, size_t rows) const {
  std::string ways(blobParams_.size(), 'a');
  for (size_t r = first; r < first + rows; ++r) {
    const std::string row = BlobWaysOf(r);
    for (size_t b = 0; b < ways.size(); ++b) ways[b] = std::max(ways[b], row[b]);
  }
  FitBudget(ways);
  return ways;
}

size_t StatementBatch::RowBytes(const std::string& blobWays) const {
  size_t bytes = plainRowBytes_;
  for (char w : blobWays) bytes += (w == kAsBlob ? 8 : kInlineWidths[w - 'a']) + 8;
  return bytes;
}

void StatementBatch::FitBudget(std::string& blobWays) const {
  // The widest inline blobs go as blobs until one row fits a block.
  while (RowBytes(blobWays) > kMaxInlineMessageBytes) {
    char* widest = nullptr;
    for (char& w : blobWays)
      if (w != kAsBlob && (!widest || w > *widest)) widest = &w;
    if (!widest) return;
    *widest = kAsBlob;
  }
}

std::vector<size_t> StatementBatch::PiecesPerParam(const std::string& blobWays) const {
  std::vector<size_t> pieces(paramTypes_.size(), 1);
  for (size_t b = 0; b < blobParams_.size(); ++b) pieces[blobParams_[b]] = PiecesOf(blobWays[b]);
  return pieces;
}

size_t StatementBatch::ParamsPerRow(const std::string& blobWays) const {
  size_t n = 0;
  for (size_t p : PiecesPerParam(blobWays)) n += p;
  return n;
}

std::string StatementBatch::BlockSql(size_t rows, const std::string& blobWays) const {
  const size_t params = paramTypes_.size();
  std::vector<std::string> types = paramTypes_;
  for (size_t b = 0; b < blobParams_.size(); ++b)
    if (blobWays[b] != kAsBlob)
      types[blobParams_[b]] = "VARCHAR(" + std::to_string(std::min(kInlineWidths[blobWays[b] - 'a'], kPieceBytes)) +
                              ") CHARACTER SET " + inlineCharSet_[b];
  const std::vector<size_t> pieces = PiecesPerParam(blobWays);
  // The value of a parameter in the block: a text in pieces is joined into
  // a blob of the column's character set (the pieces after the first are
  // empty where the text is shorter; a null first piece makes it null).
  std::vector<std::string> joined(params);
  for (size_t b = 0; b < blobParams_.size(); ++b)
    if (pieces[blobParams_[b]] > 1) joined[blobParams_[b]] = "BLOB SUB_TYPE TEXT CHARACTER SET " + inlineCharSet_[b];
  const auto value = [&](size_t r, size_t k) {
    if (pieces[k] == 1) return ":" + ParamName(r, k);
    std::string v = "(CAST(:" + ParamName(r, k) + "_0 AS " + joined[k] + ")";
    for (size_t i = 1; i < pieces[k]; ++i) v += " || :" + ParamName(r, k) + "_" + std::to_string(i);
    return v + ")";
  };
  std::string sql = "EXECUTE BLOCK";
  bool first = true;
  for (size_t r = 0; r < rows; ++r)
    for (size_t k = 0; k < params; ++k)
      for (size_t i = 0; i < pieces[k]; ++i) {
        const std::string name = pieces[k] == 1 ? ParamName(r, k) : ParamName(r, k) + "_" + std::to_string(i);
        sql += (first ? " (" : ", ") + name + " " + types[k] + " = ?";
        first = false;
      }
  if (params > 0) sql += ")";
  sql += "\nAS\n";
  // An execution that does not change exactly one row fails the block
  // (integer division by zero), so its rows go one at a time and each
  // execution's count is taken by itself.
  if (check_ == Check::OneRowEach) sql += "DECLARE VARIABLE NOT_ONE_ROW INTEGER;\n";
  sql += "BEGIN\n";
  for (size_t r = 0; r < rows; ++r) {
    for (size_t k = 0; k < params; ++k) sql += pieces_[k] + value(r, k);
    sql += pieces_[params] + "\n;\n";
    if (check_ == Check::OneRowEach) sql += "IF (ROW_COUNT <> 1) THEN NOT_ONE_ROW = 1 / 0;\n";
  }
  sql += "END";
  return sql;
}

size_t StatementBatch::ShapeFor(size_t remaining) const {
  if (remaining >= maxRows_) return maxRows_;
  // A tail shorter than a whole block goes in halves, quarters, ...: a few
  // shapes serve every length.
  size_t shape = 1;
  while (shape * 2 <= remaining) shape *= 2;
  return shape;
}

fb::Statement* StatementBatch::Block(size_t rows, std::string& blobWays, Firebird::ITransaction* tra) {
  const std::string key = std::to_string(rows) + ":" + blobWays;
  auto found = blocks_.find(key);
  if (found == blocks_.end() && !blobWays.empty()) {
    // Blobs of many sizes would want a shape for every mix of widths: a
    // kept shape of as many rows whose blobs are at least as wide (or go as
    // blobs) serves as well.
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
      if (it->second.rows != rows) continue;
      bool serves = true;
      for (size_t b = 0; b < blobWays.size() && serves; ++b) serves = it->second.blobWays[b] >= blobWays[b];
      if (serves && (found == blocks_.end() || it->second.blobWays < found->second.blobWays)) found = it;
    }
  }
  if (found != blocks_.end()) {
    found->second.lastUse = ++uses_;
    blobWays = found->second.blobWays;
    return found->second.statement.get();
  }
  if (blocks_.size() >= kMaxShapes) {
    // The server keeps every prepared shape: the one unused longest goes.
    auto oldest = blocks_.begin();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    blocks_.erase(oldest);
  }
  try {
    Shape shape{rows, blobWays, std::make_unique<fb::Statement>(attachment_, tra, BlockSql(rows, blobWays)), ++uses_};
    return blocks_.emplace(key, std::move(shape)).first->second.statement.get();
  } catch (const DbError&) {
    // A shape the server will not compile (one of its limits): blobs as
    // blobs and smaller blocks from now on, down to one execution at a
    // time, where an error that is not about the block shows itself.
    if (blobWays.find_first_not_of(kAsBlob) != std::string::npos)
      inlineBlobs_ = false;
    else
      maxRows_ = std::max<size_t>(rows / 2, 1);
    return nullptr;
  }
}

unsigned StatementBatch::Fill(fb::MessageBuffer& in, unsigned firstParam, size_t row, const std::vector<size_t>& pieces,
                              Firebird::ITransaction* tra) {
  Firebird::IAttachment* att = attachment_.get();
  unsigned p = firstParam;
  for (size_t k = 0; k < paramCount_; ++k) {
    const Value& v = queued_[row * paramCount_ + k];
    if (k < pieces.size() && pieces[k] > 1) {
      // A long text in pieces of at most a text parameter's length.
      const std::string owned = v.IsNull() || v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes
                                    ? std::string()
                                    : v.AsString();
      const std::string_view text = v.IsNull() ? std::string_view() : owned.empty() ? v.RawText() : owned;
      if (text.size() > pieces[k] * kPieceBytes)
        throw Error("Ein Text von " + std::to_string(text.size()) + " Bytes passt nicht in " +
                    std::to_string(pieces[k]) + " Teile für: " + sql_);
      for (size_t i = 0; i < pieces[k]; ++i, ++p) {
        if (v.IsNull()) {
          in.Set(p, Value(), att, tra);
          continue;
        }
        const size_t from = std::min(text.size(), i * kPieceBytes);
        in.Set(p, Value::Text(std::string(text.substr(from, kPieceBytes))), att, tra);
      }
      continue;
    }
    fb::RequireFitsParameter(in.column(p), v);
    in.Set(p, v, att, tra);
    ++p;
  }
  return p;
}

bool StatementBatch::SendBlock(fb::Statement& block, const std::string& blobWays, size_t first, size_t rows,
                               Firebird::ITransaction* tra, std::vector<Outcome>& outcomes) {
  const std::vector<size_t> pieces = PiecesPerParam(blobWays);
  try {
    unsigned p = 0;
    for (size_t r = 0; r < rows; ++r) p = Fill(block.input(), p, first + r, pieces, tra);
    block.Execute(tra, false);
  } catch (const DbError& e) {
    if (!IsRowRefusal(e)) throw;
    return false;
  } catch (const EValueRange&) {
    return false;
  }
  if (check_ == Check::OneRowEach)
    for (size_t r = 0; r < rows; ++r) outcomes[first + r].affected = 1;
  return true;
}

void StatementBatch::SendOne(size_t row, Firebird::ITransaction* tra, Outcome& outcome) {
  try {
    Fill(single_->input(), 0, row, {}, tra);
    outcome.affected = single_->Execute(tra, check_ == Check::OneRowEach);
  } catch (const DbError& e) {
    if (!IsRowRefusal(e)) throw;
    outcome.refused = true;
    outcome.message = e.what();
  } catch (const EValueRange& e) {
    outcome.refused = true;
    outcome.message = e.what();
  }
}

void StatementBatch::SendRange(size_t first, size_t count, size_t largest, Firebird::ITransaction* tra,
                               std::vector<Outcome>& outcomes) {
  const size_t end = first + count;
  size_t next = first;
  while (next < end) {
    size_t rows = ShapeFor(std::min(end - next, largest));
    std::string ways = BlobWaysOf(next, rows);
    // A block holds rows whose blobs go the same way (inline or as blobs),
    // so a blob too long to travel inline does not take the blobs of the
    // rows around it along; wide inline blobs make fewer rows fit.
    if (!blobParams_.empty()) {
      const auto asBlobs = [&](size_t row) {
        std::string rowWays = BlobWaysOf(row, 1);
        for (char& w : rowWays) w = w == kAsBlob ? kAsBlob : 'a';
        return rowWays;
      };
      const std::string leading = asBlobs(next);
      size_t alike = 1;
      while (alike < rows && asBlobs(next + alike) == leading) ++alike;
      if (alike < rows) rows = ShapeFor(alike);
      ways = BlobWaysOf(next, rows);
      while (rows > 1 && (rows > kMaxInlineMessageBytes / RowBytes(ways) || rows * ParamsPerRow(ways) > kMaxBlockParams)) {
        rows = ShapeFor(rows / 2);
        ways = BlobWaysOf(next, rows);
      }
    }
    if (rows < 2 && ways.find_first_not_of(kAsBlob) == std::string::npos) {
      SendOne(next, tra, outcomes[next]);
      ++next;
      continue;
    }
    fb::Statement* block = Block(rows, ways, tra);
    if (!block) continue;  // other shapes from now on
    if (!SendBlock(*block, ways, next, rows, tra, outcomes)) {
      // The server undoes a refused block whole: its rows go again in
      // halves, down to the refused row alone on the statement itself, so
      // each refusal is one row's, with its own message, and the others
      // are written, in their order.
      if (rows == 1)
        SendOne(next, tra, outcomes[next]);
      else
        SendRange(next, rows, rows / 2, tra, outcomes);
    }
    next += rows;
  }
}

std::vector<StatementBatch::Outcome> StatementBatch::Flush(Firebird::ITransaction* tra) {
  std::vector<Outcome> outcomes(pending_);
  try {
    if (pending_ > 0 && !single_) Prepare(tra);
    if (pending_ > 0 && single_->input().count() != paramCount_)
      throw Error("Falsche Anzahl Parameter (" + std::to_string(paramCount_) + " statt " +
                  std::to_string(single_->input().count()) + ") für: " + sql_);
    SendRange(0, pending_, pending_, tra, outcomes);
  } catch (...) {
    Clear();
    throw;
  }
  Clear();
  return outcomes;
}

}  // namespace nv
