// Tables written by the engine are readable by Debian's pxlib, an independent
// implementation of the format: every non-blob field gives the same value.
// (pxlib is used here and in the benchmark only.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

extern "C" {
#include <paradox.h>
}

#include "paradox/stored_values.h"
#include "paradox/table.h"
#include "paradox/table_writer.h"
#include "paradox/value_text.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

using testing::TempDir;

class PxDoc {
 public:
  explicit PxDoc(const std::filesystem::path& file) {
    PX_boot();
    doc_ = PX_new();
    fp_ = std::fopen(file.c_str(), "rb");
    ok_ = doc_ != nullptr && fp_ != nullptr && PX_open_fp(doc_, fp_) == 0;
  }
  ~PxDoc() {
    if (doc_) {
      PX_close(doc_);
      PX_delete(doc_);
    }
    if (fp_) std::fclose(fp_);
  }
  bool ok() const { return ok_; }
  pxdoc_t* doc() { return doc_; }

 private:
  pxdoc_t* doc_ = nullptr;
  FILE* fp_ = nullptr;
  bool ok_ = false;
};

TEST(Pxlib, ReadsTheWrittenTableWithTheSameValues) {
  TempDir dir;
  const std::vector<FieldDef> defs = {
      {"Nr", FieldType::Long},       {"Name", FieldType::Alpha, 30}, {"Anzahl", FieldType::Short},
      {"Lfd", FieldType::AutoInc},   {"Preis", FieldType::Number},   {"Betrag", FieldType::Money},
      {"Datum", FieldType::Date},    {"Zeit", FieldType::Time},      {"Stempel", FieldType::Timestamp},
      {"Aktiv", FieldType::Logical}, {"Notiz", FieldType::Memo, 20}};
  {
    TableWriter w(dir.path(), "PXTEST.DB", defs, {.primaryKeyFields = 1, .blockSizeKb = 2});
    for (int i = 500; i >= 1; --i) {
      const bool blank = i % 7 == 0;
      w.Append({i, blank ? FieldValue::Null() : FieldValue("Kunde \xE4\xF6\xFC " + std::to_string(i)), blank ? FieldValue::Null() : FieldValue(i % 300 - 150),
                FieldValue::Null(), blank ? FieldValue::Null() : FieldValue(i * 1.25 - 100), FieldValue(i * 0.01),
                FieldValue::DateTime(EncodeDate(2000 + i % 20, 1 + i % 12, 1 + i % 28)),
                FieldValue::DateTime((i % 86400) / 86400.0), FieldValue::DateTime(40000.5 + i),
                FieldValue(i % 2 == 0), "kurz"});
    }
  }
  PxDoc px(dir.path() / "PXTEST.DB");
  ASSERT_TRUE(px.ok());
  ASSERT_EQ(PX_get_num_records(px.doc()), 500);
  ASSERT_EQ(PX_get_num_fields(px.doc()), static_cast<int>(defs.size()));
  pxfield_t* fields = PX_get_fields(px.doc());
  std::vector<char> record(static_cast<size_t>(PX_get_recordsize(px.doc())));

  Table t(dir.path(), "PXTEST.DB");
  int recno = 0;
  int compared = 0;
  for (t.First(); !t.Eof(); t.Next(), ++recno) {
    ASSERT_NE(PX_get_record(px.doc(), recno, record.data()), nullptr) << recno;
    char* data = record.data();
    for (int f = 0; f < PX_get_num_fields(px.doc()); ++f) {
      const Field& field = t.FieldAt(f);
      const int len = fields[f].px_flen;
      SCOPED_TRACE(field.Name() + " record " + std::to_string(recno));
      EXPECT_EQ(std::string(fields[f].px_fname), field.Name());
      if (!field.IsNull()) {
        ++compared;
        switch (fields[f].px_ftype) {
          case pxfAlpha: {
            char* value = nullptr;
            ASSERT_EQ(PX_get_data_alpha(px.doc(), data, len, &value), 1);
            EXPECT_EQ(std::string(value), field.AsString());
            px.doc()->free(px.doc(), value);
            break;
          }
          case pxfShort: {
            short v = 0;
            ASSERT_EQ(PX_get_data_short(px.doc(), data, len, &v), 1);
            EXPECT_EQ(v, field.AsInteger());
            break;
          }
          case pxfLong:
          case pxfAutoInc: {
            long v = 0;
            ASSERT_EQ(PX_get_data_long(px.doc(), data, len, &v), 1);
            EXPECT_EQ(v, field.AsInteger());
            break;
          }
          case pxfDate: {
            long v = 0;
            ASSERT_EQ(PX_get_data_long(px.doc(), data, len, &v), 1);
            EXPECT_EQ(v - kParadoxDayOf18991230, static_cast<long>(field.AsDateTime()));
            break;
          }
          case pxfTime: {
            long v = 0;
            ASSERT_EQ(PX_get_data_long(px.doc(), data, len, &v), 1);
            EXPECT_EQ(v, std::lround(field.AsDateTime() * 86400000.0));
            break;
          }
          case pxfNumber:
          case pxfCurrency:
          case pxfTimestamp: {
            double v = 0;
            ASSERT_EQ(PX_get_data_double(px.doc(), data, len, &v), 1);
            const double mine = fields[f].px_ftype == pxfTimestamp
                                    ? std::round((field.AsDateTime() + kParadoxDayOf18991230) * 86400000.0)
                                    : field.AsFloat();
            EXPECT_DOUBLE_EQ(v, mine);
            break;
          }
          case pxfLogical: {
            char v = 0;
            ASSERT_EQ(PX_get_data_byte(px.doc(), data, len, &v), 1);
            EXPECT_EQ(v != 0, field.AsBoolean());
            break;
          }
          case pxfMemoBLOb: {
            // pxlib cannot open .MB files; memos within the leader read from the record.
            int size = 0, mod = 0;
            char* value = nullptr;
            ASSERT_GE(PX_get_data_blob(px.doc(), data, len, &mod, &size, &value), 0);
            if (value != nullptr) {
              EXPECT_EQ(std::string(value, static_cast<size_t>(size)), field.AsString());
              px.doc()->free(px.doc(), value);
            }
            break;
          }
          default:
            ADD_FAILURE() << "unexpected type " << static_cast<int>(fields[f].px_ftype);
        }
      } else if (fields[f].px_ftype == pxfAlpha) {
        char* value = nullptr;
        EXPECT_EQ(PX_get_data_alpha(px.doc(), data, len, &value), 0);  // pxlib flags NULL alpha correctly
      }
      data += len;
    }
  }
  EXPECT_EQ(recno, 500);
  EXPECT_GT(compared, 4000);
}

}  // namespace
}  // namespace nv::paradox
