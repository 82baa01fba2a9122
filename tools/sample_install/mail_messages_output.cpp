// Writing the mail content into an installation, one table in a pass of its
// own: generated e-mails are made one at a time and written at once.
#include "sample_install/mail_base.h"
#include "sample_install/mail_messages.h"
#include "sample_install/sample_install.h"
#include "sample_install/source_schemas.h"

namespace nv::sample {

namespace fs = std::filesystem;

namespace {

template <class Fill>
void Write(const fs::path& dir, const TableSchema& schema, SampleReport& report, Fill fill) {
  TableOutput out(dir, schema);
  fill(out);
  out.Close();
  for (auto& t : report.Tables)
    if (t.Path == out.Path()) {
      t.Records = out.Records();
      return;
    }
  report.Tables.push_back({out.Path(), out.Records()});
}

void WriteExtras(const SmallMailContent& c, const std::vector<fs::path>& dataDirs, const fs::path& mailDir,
                 SampleReport& report) {
  Write(mailDir, MailRuleSchema(), report, [&](TableOutput& out) {
    for (const auto& r : c.rules) Append(out, r);
  });
  Write(mailDir, BoilerplateSchema(), report, [&](TableOutput& out) {
    for (const auto& b : c.boilerplates) Append(out, b);
  });
  for (const fs::path& dir : dataDirs) {
    Write(dir, TaskSchema(), report, [&](TableOutput& out) {
      for (const auto& t : c.tasks) Append(out, t);
    });
    Write(dir, SalutationSchema(), report, [&](TableOutput& out) {
      for (const auto& s : c.salutations) Append(out, s);
    });
  }
}

EMailRecord FromBase(const MailRecord& b) {
  EMailRecord m;
  m.LfdNr = b.LfdNr;
  m.Ordner = b.Ordner;
  m.Benutzer = b.Benutzer;
  m.Betreff = b.Betreff;
  m.Von = b.Von;
  m.Text = b.Text;
  m.Format = b.Format;
  m.Oeffentlich = 0;
  m.MailTyp = 0;
  return m;
}

}  // namespace

void WriteSmallMailContent(const fs::path& dataDir, const fs::path& mailDir, SampleReport& report) {
  const SmallMailContent& c = SmallMail();
  for (int type = 0; type < 5; ++type)
    Write(mailDir, MailTableSchema(kAllMailTables[type]), report, [&](TableOutput& out) {
      for (const auto& m : c.mails[type]) Append(out, m);
    });
  WriteExtras(c, {dataDir}, mailDir, report);
}

void WriteSmallMailExtras(const std::vector<fs::path>& dataDirs, const fs::path& mailDir, SampleReport& report) {
  WriteExtras(SmallMail(), dataDirs, mailDir, report);
}

void WriteGeneratedMailContent(const MailContentGenerator& g, const MailBase& base, const std::vector<fs::path>& dataDirs,
                               const fs::path& mailDir, SampleReport& report) {
  const MailContentOptions& o = g.Options();
  for (int type = 0; type < 5; ++type)
    Write(mailDir, MailTableSchema(kAllMailTables[type]), report, [&](TableOutput& out) {
      for (const auto& t : base.MailTables)
        if (t.FileName == kAllMailTables[type])
          for (const auto& b : t.Rows) Append(out, FromBase(b));
      // Every table has the old product's counter row and a hidden row.
      EMailRecord counter;
      counter.LfdNr = 90000 + type;
      counter.Ordner = kMailCounterFolder;
      counter.Betreff = std::to_string(g.NumberOf(o.EMails));
      Append(out, counter);
      EMailRecord hidden;
      hidden.LfdNr = 90010 + type;
      hidden.Ordner = "\\\\hidden";
      hidden.Format = "TXT";
      hidden.Text = "verborgen";
      Append(out, hidden);
      for (int i = 0; i < o.EMails; ++i)
        if (g.TableOf(i) == type) Append(out, g.Mail(i));
    });
  Write(mailDir, MailRuleSchema(), report, [&](TableOutput& out) {
    for (int i = 0; i < o.Rules; ++i) Append(out, g.Rule(i));
  });
  Write(mailDir, BoilerplateSchema(), report, [&](TableOutput& out) {
    for (int i = 0; i < o.Boilerplates; ++i) Append(out, g.Boilerplate(i));
  });
  for (const fs::path& dir : dataDirs) {
    Write(dir, TaskSchema(), report, [&](TableOutput& out) {
      for (int i = 0; i < o.Tasks; ++i) Append(out, g.Task(i));
    });
    Write(dir, SalutationSchema(), report, [&](TableOutput& out) {
      for (const auto& s : g.Salutations()) Append(out, s);
    });
  }
}

}  // namespace nv::sample
