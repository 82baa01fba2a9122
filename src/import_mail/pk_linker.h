#pragma once
// The link registry: the only writer of the target's link tables (one table
// per kind of source record, e.g. EMAILSZUORD for e-mails). The caller sets
// source and target with their object type codes and asks for the row; the
// table and its source column follow from the source type through a fixed
// table, never from the caller. Values reach the statements as parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nv {

class RunLogs;

class TRQDBProvider;
class TRQDBQuery;

// The link table and source column of an object type code; empty names for
// a code outside the table.
struct LinkTableName {
  const char* table;
  const char* sourceColumn;
};
LinkTableName LinkTableOf(int objectType);

class IosPkLinker {
 public:
  virtual ~IosPkLinker() = default;

  virtual int GetSourceLfdnr() const = 0;
  virtual int GetTargetLfdnr() const = 0;
  virtual int GetSourceType() const = 0;
  virtual int GetTargetType() const = 0;
  virtual const std::string& GetText() const = 0;
  virtual IosPkLinker& SetSourceLfdnr(int value) = 0;
  virtual IosPkLinker& SetTargetLfdnr(int value) = 0;
  virtual void SetSourceType(int value) = 0;
  virtual IosPkLinker& SetTargetType(int value) = 0;
  virtual void SetText(const std::string& text) = 0;  // windows-1252
  // Message of the last failed Add; empty after a successful one.
  virtual const std::string& GetLastError() const = 0;
  virtual void Clear() = 0;

  // Targets of the source with the current target type.
  virtual std::vector<int64_t> GetTargets() = 0;
  // Whether the link (source, target, target type) is stored.
  virtual bool Exists() = 0;
  // Writes one link row; never raises: false with LastError instead.
  virtual bool Add() = 0;
  // Removes the link (source, target, target type); an e-mail's link to an
  // address takes its links to that address's contact persons along.
  virtual void Delete() = 0;
  // Links of the source; with a target type other than 0 only of that type.
  virtual int Count(int targetType) = 0;
  // Drops cached statements (before the connection goes).
  virtual void FreeQueries() = 0;
};

class TosPkLinker : public IosPkLinker {
 public:
  explicit TosPkLinker(TRQDBProvider& provider);
  ~TosPkLinker() override;

  int GetSourceLfdnr() const override { return sourceLfdnr_; }
  int GetTargetLfdnr() const override { return targetLfdnr_; }
  int GetSourceType() const override { return sourceType_; }
  int GetTargetType() const override { return targetType_; }
  const std::string& GetText() const override { return text_; }
  IosPkLinker& SetSourceLfdnr(int value) override { sourceLfdnr_ = value; return *this; }
  IosPkLinker& SetTargetLfdnr(int value) override { targetLfdnr_ = value; return *this; }
  void SetSourceType(int value) override { sourceType_ = value; }
  IosPkLinker& SetTargetType(int value) override { targetType_ = value; return *this; }
  void SetText(const std::string& text) override { text_ = text; }
  const std::string& GetLastError() const override { return lastError_; }
  void Clear() override;

  std::vector<int64_t> GetTargets() override;
  bool Exists() override;
  bool Add() override;
  void Delete() override;
  int Count(int targetType) override;
  void FreeQueries() override;
  // Where the rows written count for the run's summary and report.
  void SetLogs(RunLogs* logs) { logs_ = logs; }

 private:
  RunLogs* logs_ = nullptr;
  // The cached query for one operation, made on first use.
  TRQDBQuery& Cached(std::unique_ptr<TRQDBQuery>& slot, const std::string& sql);
  int Scalar(TRQDBQuery& query);
  LinkTableName Names() const;

  TRQDBProvider& provider_;
  int sourceLfdnr_ = 0;
  int targetLfdnr_ = 0;
  int sourceType_ = 0;
  int targetType_ = 0;
  std::string text_;
  std::string lastError_;
  int cachedType_ = -1;  // source type the cached statements were made for
  std::unique_ptr<TRQDBQuery> insert_, exists_, targets_, countType_;
};

}  // namespace nv
