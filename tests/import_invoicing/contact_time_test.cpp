// Contacts keep their day and time of day also before 1900: "Datum" and
// "Zeit" of "Kontakte.db" become one DATUM whose calendar day and time are
// the old record's, whatever the sign of the day number.
#include "small_target.h"
#include "sample_install/source_records.h"
#include "sample_install/source_schemas.h"
#include "sample_install/table_output.h"

namespace nv {
namespace {

class ContactTimeTest : public testing::SmallTargetTest {};

TEST_F(ContactTimeTest, DayAndTimeArriveAsTheyWereBeforeAndAfter1900) {
  struct Case {
    sample::Day day;
    int minuteOfDay;
    const char* stored;
  } cases[] = {
      {{1899, 12, 29}, 10 * 60, "29.12.1899 10:00:00"},
      {{1899, 12, 30}, 10 * 60, "30.12.1899 10:00:00"},
      {{1899, 12, 31}, 23 * 60 + 59, "31.12.1899 23:59:00"},
      {{1850, 6, 15}, 6 * 60 + 30, "15.06.1850 06:30:00"},
      {{1899, 12, 1}, 0, "01.12.1899"},  // midnight shows the day alone
      {{2009, 3, 2}, 10 * 60 + 15, "02.03.2009 10:15:00"},
  };
  const std::filesystem::path data = db_->path().parent_path() / ("nv-contact-times-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  {
    sample::TableOutput out(data, sample::ContactSchema(true));
    int id = 0;
    for (const Case& c : cases) {
      sample::ContactRecord r;
      r.Art = "K";
      r.Id = ++id;
      r.Datum = c.day;
      r.MinuteOfDay = c.minuteOfDay;
      r.Name = "Kontakt " + std::to_string(id);
      r.KontaktArt = "Telefonat";
      sample::Append(out, r);
    }
    out.Close();
  }
  ImportSettings settings;
  settings.importMode = 1;
  settings.dataDir = data;
  InvoicingImport engine(*provider_, ui_, settings);
  engine.PrepareLookups();
  engine.ImportKontakte();
  engine.ReleaseLookups();
  std::filesystem::remove_all(data);

  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Value("SELECT DATUM FROM KONTAKTE WHERE NAME = 'Kontakt " + std::to_string(i + 1) + "'"),
              cases[i].stored);
}

}  // namespace
}  // namespace nv
