// Writing the mail content into an installation, one table in a pass of its
// own: generated e-mails are made one at a time and written at once.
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

}  // namespace

void WriteSmallMailContent(const fs::path& dataDir, const fs::path& mailDir, SampleReport& report) {
  const SmallMailContent& c = SmallMail();
  for (int type = 0; type < 5; ++type)
    Write(mailDir, MailTableSchema(kAllMailTables[type]), report, [&](TableOutput& out) {
      for (const auto& m : c.mails[type]) Append(out, m);
    });
  Write(mailDir, MailRuleSchema(), report, [&](TableOutput& out) {
    for (const auto& r : c.rules) Append(out, r);
  });
  Write(mailDir, BoilerplateSchema(), report, [&](TableOutput& out) {
    for (const auto& b : c.boilerplates) Append(out, b);
  });
  Write(dataDir, TaskSchema(), report, [&](TableOutput& out) {
    for (const auto& t : c.tasks) Append(out, t);
  });
  Write(dataDir, SalutationSchema(), report, [&](TableOutput& out) {
    for (const auto& s : c.salutations) Append(out, s);
  });
}

void WriteGeneratedMailContent(const MailContentGenerator& g, const fs::path& dataDir, const fs::path& mailDir,
                               SampleReport& report) {
  const MailContentOptions& o = g.Options();
  for (int type = 0; type < 5; ++type)
    Write(mailDir, MailTableSchema(kAllMailTables[type]), report, [&](TableOutput& out) {
      // Every table has the old product's counter row and a hidden row.
      MailRecord counter;
      counter.LfdNr = 1 + type;
      counter.Ordner = kMailCounterFolder;
      counter.Betreff = std::to_string(g.NumberOf(o.EMails));
      Append(out, counter);
      MailRecord hidden;
      hidden.LfdNr = 10 + type;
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
  Write(dataDir, TaskSchema(), report, [&](TableOutput& out) {
    for (int i = 0; i < o.Tasks; ++i) Append(out, g.Task(i));
  });
  Write(dataDir, SalutationSchema(), report, [&](TableOutput& out) {
    for (const auto& s : g.Salutations()) Append(out, s);
  });
}

}  // namespace nv::sample
