#pragma once
// Many executions of one INSERT, UPDATE or DELETE, sent to the server several
// at a time: each group of queued executions goes as one parameterised
// EXECUTE BLOCK holding the statement once per execution, so a group costs one
// round trip instead of one per execution. Each block shape (row count) is
// prepared once and kept. In-process, where a call is no round trip, the
// executions go one at a time through the prepared statement unless the
// attachment asks for blocks (fb::Attachment::SendsBlocks).
//
// Blob values up to 32765 bytes travel inside the block's message as text
// the server turns into the blob, instead of each blob costing round trips of
// its own; text blobs up to eight times as long travel as several texts the
// block joins; longer ones go as blobs.
//
// A refusal stays the refusal of one execution: the server undoes a failing
// block whole, so its executions are then sent again in halves, down to the
// refused one alone, which is reported by itself; the others are written. What is
// written, and in which order, is the same as executing the statement once per
// queued row.
//
//   StatementBatch batch(attachment, "UPDATE AUFTRAG SET SUMME = ? WHERE LFDNR = ?",
//                        StatementBatch::Check::OneRowEach);
//   for (...) {
//     batch.Add({Value::Float(sum), Value::Integer(lfdnr)});
//     if (batch.Full()) Handle(batch.Flush(tra));
//   }
//   Handle(batch.Flush(tra));
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/fb_client.h"
#include "db/value.h"

namespace nv {

class StatementBatch {
 public:
  enum class Check {
    None,        // executions are not counted (INSERT, or changes nobody checks)
    OneRowEach,  // every execution is to change exactly one row; Outcome::affected is exact
  };

  // What became of one queued execution.
  struct Outcome {
    bool refused = false;
    std::string message;    // the database's refusal (or the value's), UTF-8
    uint64_t affected = 0;  // rows it changed; counted only with Check::OneRowEach
  };

  // How short blob values travel. Inside the block they save the calls that
  // make a blob (a round trip each over a network), but the engine reserves
  // room for the declared width in every row of every prepared shape, which
  // in-process costs more memory than the calls cost time.
  enum class ShortBlobs {
    InsideWhenRemote,  // inside the block over a server, as blobs in-process
    Inside,            // always inside the block
  };

  // `sql`: one INSERT, UPDATE or DELETE with positional "?" parameters.
  StatementBatch(fb::Attachment& attachment, std::string sql, Check check = Check::None,
                 ShortBlobs shortBlobs = ShortBlobs::InsideWhenRemote);
  ~StatementBatch();
  StatementBatch(const StatementBatch&) = delete;
  StatementBatch& operator=(const StatementBatch&) = delete;

  const std::string& SQL() const { return sql_; }

  // Queues one execution: the values of the statement's "?" in order.
  void Add(std::vector<Value> params);
  size_t Pending() const { return pending_; }
  // A whole block is queued: a good moment to Flush.
  bool Full() const { return pending_ >= BlockRows(); }

  // Sends every queued execution in `tra`, in the order added, and returns
  // one outcome each in that order. A refusal by the database (key, check,
  // not-null, foreign key, a value the column cannot take, a trigger's
  // exception) is an outcome; any other error (a lost connection) leaves as
  // DbError, and the queue is empty afterwards either way.
  std::vector<Outcome> Flush(Firebird::ITransaction* tra);
  // Forgets the queued executions.
  void Clear();

  // Rows per block when every block is whole (1: blocks are not used).
  size_t BlockRows() const;

 private:
  void Prepare(Firebird::ITransaction* tra);
  // How each blob parameter of a block goes: one letter per blob parameter,
  // 'a'..'h' inline as text of a width (see kInlineWidths), 'z' as a blob.
  std::string BlobWaysOf(size_t row) const;
  std::string BlobWaysOf(size_t first, size_t rows) const;
  size_t RowBytes(const std::string& blobWays) const;
  void FitBudget(std::string& blobWays) const;
  fb::Statement* Block(size_t rows, std::string& blobWays, Firebird::ITransaction* tra);
  std::string BlockSql(size_t rows, const std::string& blobWays) const;
  // Per statement parameter, the block parameters it travels in.
  std::vector<size_t> PiecesPerParam(const std::string& blobWays) const;
  size_t ParamsPerRow(const std::string& blobWays) const;
  size_t ShapeFor(size_t remaining) const;
  void SendRange(size_t first, size_t count, size_t largest, Firebird::ITransaction* tra,
                 std::vector<Outcome>& outcomes);
  bool SendBlock(fb::Statement& block, const std::string& blobWays, size_t first, size_t rows,
                 Firebird::ITransaction* tra, std::vector<Outcome>& outcomes);
  void SendOne(size_t row, Firebird::ITransaction* tra, Outcome& outcome);
  // Sets one row's values from `firstParam` on; returns the next parameter.
  unsigned Fill(fb::MessageBuffer& in, unsigned firstParam, size_t row, const std::vector<size_t>& pieces,
                Firebird::ITransaction* tra);

  fb::Attachment& attachment_;
  std::string sql_;
  Check check_;
  std::unique_ptr<fb::Statement> single_;
  std::vector<std::string> pieces_;      // the text around its "?"
  std::vector<std::string> paramTypes_;  // each "?" declared as in the statement
  std::vector<unsigned> blobParams_;     // the "?" that take blobs
  std::vector<std::string> inlineCharSet_;  // per blob parameter; empty: never inline
  size_t plainRowBytes_ = 0;             // a row's message bytes without its blobs
  size_t maxRows_ = 0;                   // 0 until prepared
  bool inlineBlobs_ = true;
  struct Shape {
    size_t rows = 0;
    std::string blobWays;
    std::unique_ptr<fb::Statement> statement;
    uint64_t lastUse = 0;
  };
  std::map<std::string, Shape> blocks_;  // by rows and blob ways
  uint64_t uses_ = 0;
  std::vector<Value> queued_;  // Pending() rows of paramCount values
  size_t paramCount_ = 0;
  size_t pending_ = 0;
};

}  // namespace nv
