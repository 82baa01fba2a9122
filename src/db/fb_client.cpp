#include "db/fb_client.h"

#include <ibase.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "db/embedded_engine.h"
#include "db/value_range.h"
#include "platform/cp1252.h"

namespace nv::fb {

using namespace Firebird;

IMaster* Master() {
  static IMaster* master = fb_get_master_interface();
  return master;
}

IUtil* Util() {
  static IUtil* util = Master()->getUtilInterface();
  return util;
}

void RaiseStatus(const IStatus* status) {
  char text[4096] = {};
  Util()->formatStatus(text, sizeof text - 1, const_cast<IStatus*>(status));
  std::vector<intptr_t> codes;
  const intptr_t* v = status->getErrors();
  for (const intptr_t* p = v; p && *p != isc_arg_end;) {
    const intptr_t kind = p[0];
    if (kind == isc_arg_gds) codes.push_back(p[1]);
    p += (kind == isc_arg_cstring) ? 3 : 2;
  }
  const int sqlCode = v ? static_cast<int>(isc_sqlcode(const_cast<ISC_STATUS*>(v))) : 0;
  // Firebird joins its lines with "\n-"; the text stays as the database wrote it.
  throw DbError(Cp1252ToUtf8(text), std::move(codes), sqlCode);
}

// ---------------------------------------------------------------- dates

namespace {
constexpr int kIscDateOf18991230 = 15018;  // days from 1858-11-17
}

int IscDateFromDateTime(TDateTime v) {
  return static_cast<int>(DayOf(v)) + kIscDateOf18991230;
}

unsigned IscTimeFromDateTime(TDateTime v) {
  const double fraction = TimeOfDay(v);
  auto t = static_cast<unsigned>(std::llround(fraction * 864000000.0));
  return t >= 864000000u ? 863999999u : t;
}

TDateTime DateTimeFromIsc(int date, unsigned time) {
  return ComposeDateTime(static_cast<double>(date - kIscDateOf18991230), time / 864000000.0);
}

// ---------------------------------------------------------------- attachment

// "host:path" or "host/port:path" names a server; a path alone (or a Windows
// drive "C:...") is a file opened inside this process.
std::pair<std::string, std::string> SplitServerAndFile(const std::string& database) {
  const size_t colon = database.find(':');
  if (database.empty() || database[0] == '/' || database[0] == '.' || colon == std::string::npos || colon < 2)
    return {"", database};
  return {database.substr(0, colon), database.substr(colon + 1)};
}

namespace {

std::pair<std::string, std::string> ServerAndFile(const std::string& database) { return SplitServerAndFile(database); }

std::vector<unsigned char> BuildDpb(const AttachParams& p, bool create) {
  return Call([&](ThrowStatusWrapper* st) {
    Ref<IXpbBuilder> dpb(Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
    if (!p.user.empty()) dpb->insertString(st, isc_dpb_user_name, p.user.c_str());
    if (!p.password.empty()) dpb->insertString(st, isc_dpb_password, p.password.c_str());
    if (!p.role.empty()) dpb->insertString(st, isc_dpb_sql_role_name, p.role.c_str());
    dpb->insertString(st, isc_dpb_lc_ctype, p.charset.c_str());
    dpb->insertInt(st, isc_dpb_sql_dialect, p.dialect);
    // The engine in this process keeps to the limits of embedded_engine.h.
    if (ServerAndFile(p.database).first.empty())
      dpb->insertString(st, isc_dpb_config, EmbeddedEngineConfig().c_str());
    if (create) {
      dpb->insertInt(st, isc_dpb_page_size, 8192);
      dpb->insertString(st, isc_dpb_set_db_charset, p.charset.c_str());
      if (p.createWithAsyncWrites) dpb->insertInt(st, isc_dpb_force_write, 0);
    }
    const unsigned char* buf = dpb->getBuffer(st);
    return std::vector<unsigned char>(buf, buf + dpb->getBufferLength(st));
  });
}

// The German line before the database's message: what was being done on what.
std::string OpeningContext(const std::string& database, bool create) {
  const auto [server, file] = ServerAndFile(database);
  if (server.empty())
    return create ? "Die Datenbankdatei \"" + file + "\" kann nicht angelegt werden:"
                  : "Die Datenbankdatei \"" + file + "\" kann nicht geöffnet werden:";
  return create ? "Die Datenbank \"" + file + "\" kann auf dem Server \"" + server + "\" nicht angelegt werden:"
                : "Die Datenbank \"" + file + "\" auf dem Server \"" + server + "\" kann nicht geöffnet werden:";
}

IAttachment* OpenOrCreate(const AttachParams& p, bool create) {
  const auto dpb = BuildDpb(p, create);
  try {
    return Call([&](ThrowStatusWrapper* st) {
      Ref<IProvider> prov(Master()->getDispatcher());
      return create ? prov->createDatabase(st, p.database.c_str(), static_cast<unsigned>(dpb.size()), dpb.data())
                    : prov->attachDatabase(st, p.database.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
    });
  } catch (const DbError& e) {
    throw e.WithContext(OpeningContext(p.database, create));
  }
}

}  // namespace

std::unique_ptr<Attachment> Attachment::Attach(const AttachParams& p) {
  auto a = std::unique_ptr<Attachment>(new Attachment());
  a->dialect_ = p.dialect;
  a->att_.reset(OpenOrCreate(p, false));
  a->remote_ = !ServerAndFile(p.database).first.empty();
  return a;
}

std::unique_ptr<Attachment> Attachment::Create(const AttachParams& p) {
  auto a = std::unique_ptr<Attachment>(new Attachment());
  a->dialect_ = p.dialect;
  a->att_.reset(OpenOrCreate(p, true));
  a->remote_ = !ServerAndFile(p.database).first.empty();
  return a;
}

Attachment::~Attachment() {
  if (!att_) return;
  // A failing detach at teardown has nobody to report to; drop the handle.
  try {
    Detach();
  } catch (const DbError&) {
  }
}

void Attachment::Detach() {
  if (!att_) return;
  Call([&](ThrowStatusWrapper* st) { att_->detach(st); });
  att_.detach();  // detach released the interface
}

void Attachment::Drop() {
  Call([&](ThrowStatusWrapper* st) { att_->dropDatabase(st); });
  att_.detach();  // dropping released the interface
}

Ref<ITransaction> Attachment::StartTransaction(bool readOnly) {
  const unsigned char tpb[] = {isc_tpb_version3,
                               static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
                               isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
  CountServerCall();
  return Ref<ITransaction>(
      Call([&](ThrowStatusWrapper* st) { return att_->startTransaction(st, sizeof tpb, tpb); }));
}

void Attachment::ExecuteImmediate(ITransaction* tra, const std::string& sql) {
  CountServerCall();
  Call([&](ThrowStatusWrapper* st) {
    att_->execute(st, tra, 0, sql.c_str(), static_cast<unsigned>(dialect_), nullptr, nullptr, nullptr, nullptr);
  });
}

// ---------------------------------------------------------------- message buffer

MessageBuffer::MessageBuffer(IMessageMetadata* meta) {
  meta->addRef();
  meta_.reset(meta);
  Call([&](ThrowStatusWrapper* st) {
    const unsigned n = meta->getCount(st);
    columns_.resize(n);
    slots_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
      ColumnInfo& c = columns_[i];
      const char* alias = meta->getAlias(st, i);
      const char* field = meta->getField(st, i);
      c.name = (field && *field) ? field : (alias ? alias : "");
      if (alias && *alias && field && std::strcmp(alias, field) != 0) c.name = alias;
      c.relation = meta->getRelation(st, i) ? meta->getRelation(st, i) : "";
      c.type = meta->getType(st, i);
      c.subType = meta->getSubType(st, i);
      c.length = meta->getLength(st, i);
      c.scale = meta->getScale(st, i);
      c.nullable = meta->isNullable(st, i);
      c.charSet = meta->getCharSet(st, i);
      slots_[i].offset = meta->getOffset(st, i);
      slots_[i].nullOffset = meta->getNullOffset(st, i);
    }
    buffer_.assign(meta->getMessageLength(st), 0);
  });
}

void MessageBuffer::SetNull(unsigned i) {
  *reinterpret_cast<short*>(&buffer_[slots_[i].nullOffset]) = -1;
}

bool MessageBuffer::IsNull(unsigned i) const {
  return *reinterpret_cast<const short*>(&buffer_[slots_[i].nullOffset]) != 0;
}

namespace {


// The text of a value without copying when it already is text.
struct TextView {
  std::string owned;
  std::string_view view;
  explicit TextView(const Value& v) {
    if (v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes) {
      view = v.RawText();
    } else {
      owned = v.AsString();
      view = owned;
    }
  }
};

void WriteBlob(IAttachment* att, ITransaction* tra, ISC_QUAD* id, std::string_view data) {
  CountServerCall();  // created with its segments
  CountServerCall();  // closed
  Call([&](ThrowStatusWrapper* st) {
    Ref<IBlob> blob(att->createBlob(st, tra, id, 0, nullptr));
    size_t pos = 0;
    while (pos < data.size()) {
      // The largest segment a put takes: fewer packets for long bodies.
      const unsigned chunk = static_cast<unsigned>(std::min<size_t>(data.size() - pos, 65535));
      blob->putSegment(st, chunk, data.data() + pos);
      pos += chunk;
    }
    blob->close(st);
    blob.detach();  // close released it
  });
}

std::string ReadBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
  return Call([&](ThrowStatusWrapper* st) {
    std::string data;
    CountServerCall();
    Ref<IBlob> blob(att->openBlob(st, tra, &id, 0, nullptr));
    char chunk[32768];
    for (;;) {
      unsigned got = 0;
      const int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
      if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
        data.append(chunk, got);
        continue;
      }
      break;  // RESULT_NO_DATA
    }
    blob->close(st);
    blob.detach();
    return data;
  });
}

}  // namespace

void MessageBuffer::Set(unsigned i, const Value& v, IAttachment* att, ITransaction* tra) {
  if (v.IsNull()) {
    SetNull(i);
    return;
  }
  const ColumnInfo& c = columns_[i];
  unsigned char* p = &buffer_[slots_[i].offset];
  switch (c.type) {
    case SQL_VARYING: {
      const TextView text(v);
      const std::string_view s = text.view;
      // Longer texts are refused by the caller before the buffer is built.
      const auto n = static_cast<unsigned short>(std::min<size_t>(s.size(), c.length));
      std::memcpy(p, &n, 2);
      std::memcpy(p + 2, s.data(), n);
      break;
    }
    case SQL_TEXT: {
      const TextView text(v);
      const std::string_view s = text.view;
      std::memset(p, ' ', c.length);
      std::memcpy(p, s.data(), std::min<size_t>(s.size(), c.length));
      break;
    }
    case SQL_SHORT: {
      const auto x = static_cast<int16_t>(ExactColumnInteger(v, 2, -c.scale, c.name));
      std::memcpy(p, &x, 2);
      break;
    }
    case SQL_LONG: {
      const auto x = static_cast<int32_t>(ExactColumnInteger(v, 4, -c.scale, c.name));
      std::memcpy(p, &x, 4);
      break;
    }
    case SQL_INT64: {
      const int64_t x = ExactColumnInteger(v, 8, -c.scale, c.name);
      std::memcpy(p, &x, 8);
      break;
    }
    case SQL_FLOAT: {
      const auto x = static_cast<float>(v.AsFloat());
      std::memcpy(p, &x, 4);
      break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      const double x = v.AsFloat();
      std::memcpy(p, &x, 8);
      break;
    }
    case SQL_TYPE_DATE: {
      const ISC_DATE d = IscDateFromDateTime(v.AsDateTime());
      std::memcpy(p, &d, 4);
      break;
    }
    case SQL_TYPE_TIME: {
      const ISC_TIME t = IscTimeFromDateTime(v.AsDateTime());
      std::memcpy(p, &t, 4);
      break;
    }
    case SQL_TIMESTAMP: {
      const TDateTime dt = v.AsDateTime();
      ISC_TIMESTAMP ts{IscDateFromDateTime(dt), IscTimeFromDateTime(dt)};
      std::memcpy(p, &ts, sizeof ts);
      break;
    }
    case SQL_BOOLEAN: {
      const FB_BOOLEAN b = v.AsBoolean() ? FB_TRUE : FB_FALSE;
      std::memcpy(p, &b, 1);
      break;
    }
    case SQL_BLOB: {
      ISC_QUAD id{};
      const TextView text(v);
      WriteBlob(att, tra, &id, text.view);
      std::memcpy(p, &id, sizeof id);
      break;
    }
    default:
      throw Error("Nicht unterstützter Parametertyp " + std::to_string(c.type) + " für " + c.name);
  }
  *reinterpret_cast<short*>(&buffer_[slots_[i].nullOffset]) = 0;
}

Value MessageBuffer::Get(unsigned i, IAttachment* att, ITransaction* tra) const {
  if (IsNull(i)) return Value();
  const ColumnInfo& c = columns_[i];
  const unsigned char* p = &buffer_[slots_[i].offset];
  auto scaled = [&](int64_t x) {
    if (c.scale >= 0) return Value::Integer(x);
    return Value::Float(static_cast<double>(x) / std::pow(10.0, -c.scale));
  };
  switch (c.type) {
    case SQL_VARYING: {
      unsigned short n = 0;
      std::memcpy(&n, p, 2);
      return Value::Text(std::string(reinterpret_cast<const char*>(p + 2), n));
    }
    case SQL_TEXT: {
      // CHAR columns come back without their blank padding.
      size_t n = c.length;
      while (n > 0 && p[n - 1] == ' ') --n;
      return Value::Text(std::string(reinterpret_cast<const char*>(p), n));
    }
    case SQL_SHORT: {
      int16_t x;
      std::memcpy(&x, p, 2);
      return scaled(x);
    }
    case SQL_LONG: {
      int32_t x;
      std::memcpy(&x, p, 4);
      return scaled(x);
    }
    case SQL_INT64: {
      int64_t x;
      std::memcpy(&x, p, 8);
      return scaled(x);
    }
    case SQL_FLOAT: {
      float x;
      std::memcpy(&x, p, 4);
      return Value::Float(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double x;
      std::memcpy(&x, p, 8);
      return Value::Float(x);
    }
    case SQL_TYPE_DATE: {
      ISC_DATE d;
      std::memcpy(&d, p, 4);
      return Value::DateTime(DateTimeFromIsc(d, 0));
    }
    case SQL_TYPE_TIME: {
      ISC_TIME t;
      std::memcpy(&t, p, 4);
      return Value::DateTime(t / 864000000.0);
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP ts;
      std::memcpy(&ts, p, sizeof ts);
      return Value::DateTime(DateTimeFromIsc(ts.timestamp_date, ts.timestamp_time));
    }
    case SQL_BOOLEAN:
      return Value::Integer(*p ? 1 : 0);
    case SQL_BLOB: {
      ISC_QUAD id;
      std::memcpy(&id, p, sizeof id);
      std::string data = ReadBlob(att, tra, id);
      return c.subType == 1 ? Value::Text(std::move(data)) : Value::Bytes(std::move(data));
    }
    default:
      throw Error("Nicht unterstützter Spaltentyp " + std::to_string(c.type) + " für " + c.name);
  }
}

void RequireFitsParameter(const ColumnInfo& c, const Value& v) {
  if ((c.type != SQL_VARYING && c.type != SQL_TEXT) || v.IsNull()) return;
  const size_t len = v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes ? v.RawText().size()
                                                                                   : v.AsString().size();
  if (len > c.length)
    throw DbError("arithmetic exception, numeric overflow, or string truncation\n-string right truncation\n"
                  "-expected length " + std::to_string(c.length) + ", actual " + std::to_string(len),
                  {isc_arith_except, isc_string_truncation}, -303);
}

// ---------------------------------------------------------------- statement

Statement::Statement(Attachment& att, ITransaction* tra, const std::string& sql) : att_(att) {
  CountServerCall();
  Call([&](ThrowStatusWrapper* st) {
    stmt_.reset(att.get()->prepare(st, tra, 0, sql.c_str(), static_cast<unsigned>(att.dialect()),
                                   IStatement::PREPARE_PREFETCH_METADATA));
    hasCursor_ = (stmt_->getFlags(st) & IStatement::FLAG_HAS_CURSOR) != 0;
    type_ = stmt_->getType(st);
    Ref<IMessageMetadata> in(stmt_->getInputMetadata(st));
    Ref<IMessageMetadata> out(stmt_->getOutputMetadata(st));
    in_ = MessageBuffer(in.get());
    out_ = MessageBuffer(out.get());
  });
}

Statement::~Statement() {
  if (!stmt_) return;
  try {
    Call([&](ThrowStatusWrapper* st) { stmt_->free(st); });
    stmt_.detach();
  } catch (const DbError&) {
  }
}

uint64_t Statement::Execute(ITransaction* tra, bool countRows) {
  CountServerCall();
  return Call([&](ThrowStatusWrapper* st) {
    stmt_->execute(st, tra, in_.meta(), in_.data(), out_.count() ? out_.meta() : nullptr,
                   out_.count() ? out_.data() : nullptr);
    return countRows ? static_cast<uint64_t>(stmt_->getAffectedRecords(st)) : 0;
  });
}

bool Statement::ExecuteSingleRow(ITransaction* tra) {
  CountServerCall();
  // A lookup that finds nothing is common (one per unknown number): its
  // status is looked at here instead of travelling as an exception and a
  // formatted message.
  CheckStatusWrapper status(Master()->getStatus());
  struct Disposer {
    CheckStatusWrapper& s;
    ~Disposer() { s.dispose(); }
  } disposer{status};
  stmt_->execute(&status, tra, in_.meta(), in_.data(), out_.meta(), out_.data());
  if ((status.getState() & IStatus::STATE_ERRORS) == 0) return true;
  // No row is the end of the stream reached at the first fetch.
  for (const intptr_t* p = status.getErrors(); p && *p != isc_arg_end;) {
    if (p[0] == isc_arg_gds && p[1] == isc_stream_eof) return false;
    p += (p[0] == isc_arg_cstring) ? 3 : 2;
  }
  RaiseStatus(&status);
}

Ref<IResultSet> Statement::OpenCursor(ITransaction* tra) {
  CountServerCall();
  return Ref<IResultSet>(Call([&](ThrowStatusWrapper* st) {
    return stmt_->openCursor(st, tra, in_.meta(), in_.data(), out_.meta(), 0);
  }));
}

namespace {
std::atomic<uint64_t> serverCalls{0};
// The cursor whose first fetch was counted last.
thread_local const IResultSet* lastFetched = nullptr;
}  // namespace

uint64_t ServerCalls() { return serverCalls.load(std::memory_order_relaxed); }
void CountServerCall() { serverCalls.fetch_add(1, std::memory_order_relaxed); }

namespace {
// Per step, and one more bucket for everything else.
std::atomic<uint64_t> callsOfStep[kCallSteps + 1];
std::atomic<uint64_t> attributedUpTo{0};
size_t BucketOf(int step) { return step >= 0 && step < kCallSteps ? static_cast<size_t>(step) : kCallSteps; }
}  // namespace

void AttributeServerCalls(int step) {
  const uint64_t now = ServerCalls();
  const uint64_t before = attributedUpTo.exchange(now, std::memory_order_relaxed);
  callsOfStep[BucketOf(step)].fetch_add(now - before, std::memory_order_relaxed);
}

uint64_t ServerCallsOf(int step) { return callsOfStep[BucketOf(step)].load(std::memory_order_relaxed); }

bool FetchNext(IResultSet* rs, MessageBuffer& out) {
  if (rs != lastFetched) {
    lastFetched = rs;
    CountServerCall();
  }
  return Call([&](ThrowStatusWrapper* st) { return rs->fetchNext(st, out.data()) == IStatus::RESULT_OK; });
}

}  // namespace nv::fb
