#include <gtest/gtest.h>

#include "db/query.h"
#include "db/sql_params.h"
#include "db/sql_script.h"

namespace nv {
namespace {

TEST(NamedParameters, BecomePositionalOutsideLiteralsAndComments) {
  struct Case {
    std::string in, sql;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"SELECT LFDNR FROM ADRESSEN WHERE Nr = :NR AND ART = 'K'", "SELECT LFDNR FROM ADRESSEN WHERE Nr = ? AND ART = 'K'",
       {"NR"}},
      {"UPDATE T SET A = :a WHERE B = ':b' AND C = \":c\" -- :d\n AND E = :e /* :f */",
       "UPDATE T SET A = ? WHERE B = ':b' AND C = \":c\" -- :d\n AND E = ? /* :f */", {"A", "E"}},
      {"WHERE K = :K OR K = :K", "WHERE K = ? OR K = ?", {"K", "K"}},
      {"SELECT 'it''s :x' FROM T", "SELECT 'it''s :x' FROM T", {}},
  };
  for (const auto& c : cases) {
    const ParsedSql p = ParseNamedParameters(c.in);
    EXPECT_EQ(p.sql, c.sql);
    EXPECT_EQ(p.names, c.names);
  }
}

TEST(NamedParameters, TableOfSelect) {
  EXPECT_EQ(TableOfSelect("SELECT * FROM ADRESSEN WHERE LFDNR = :LFDNR"), "ADRESSEN");
  EXPECT_EQ(TableOfSelect("select *\r\n\tfrom artikel"), "ARTIKEL");
  EXPECT_EQ(TableOfSelect("SELECT 1"), "");
}

TEST(SqlScript, SplitsOnTheTerminatorAndHonoursSetTerm) {
  const auto parts = SplitSqlScript(
      "CREATE TABLE A (X INTEGER); -- comment;\n"
      "INSERT INTO A VALUES (';');\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P AS BEGIN EXIT; END^\n"
      "SET TERM ; ^\n"
      "/* ; */ COMMIT;");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[1], "INSERT INTO A VALUES (';')");
  EXPECT_EQ(parts[2], "CREATE PROCEDURE P AS BEGIN EXIT; END");
  EXPECT_EQ(parts[3], "COMMIT");
}

TEST(Values, ConvertAsFieldsDo) {
  EXPECT_EQ(Value::Float(12.5).AsString(), "12,5");
  EXPECT_EQ(Value::Text(" 42 ").AsInteger(), 42);
  EXPECT_DOUBLE_EQ(Value::Text("1,25").AsFloat(), 1.25);
  EXPECT_THROW(Value::Text("abc").AsInteger(), Error);
  EXPECT_EQ(Value::Text("01.02.2003").AsDateTime(), EncodeDate(2003, 2, 1));
  EXPECT_EQ(Value::DateTime(EncodeDate(2003, 2, 1)).AsString(), "01.02.2003");
  EXPECT_TRUE(Value().IsNull());
  EXPECT_EQ(Value().AsString(), "");
}

}  // namespace
}  // namespace nv
