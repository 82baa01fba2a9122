// The command line's progress in plain output (a log file, a pipe).
#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "printed_text.h"

namespace nv {
namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The e-mails' second pass shows its label with every reference it counts;
// a log of a large mailbox must not get a line per reference.
TEST(TerminalProgress, APassLabelShownAtEveryRowIsPrintedOncePerLine) {
  std::FILE* out = std::tmpfile();
  {
    TerminalProgress progress(out, /*terminal=*/false, /*quiet=*/false);
    progress.SetPanelText(Panel::panEMailsTotal, "1.000");
    progress.SetPanelText(Panel::panEMails, "0");
    for (int i = 1; i <= 1000; ++i) progress.SetPanelText(Panel::panEMails, std::to_string(i));
    for (int i = 1; i <= 300; ++i) {
      progress.ShowPassLabel(PassLabel::lblEMail2ndRun);
      progress.SetPanelText(Panel::panEMails, std::to_string(i));
    }
    // The next line starts: a later pass of another line shows its label again.
    progress.SetPanelText(Panel::panBoilerplates, "0");
    progress.ShowPassLabel(PassLabel::lblEMail2ndRun);
    progress.Finish();
  }
  const std::string text = testing::ReadAll(out);
  std::fclose(out);
  EXPECT_EQ(Occurrences(text, "2. Lauf (lblEMail2ndRun)"), 2u) << text;
  EXPECT_NE(text.find("E-Mails               1000 / 1.000"), std::string::npos) << text;
  EXPECT_LT(Occurrences(text, "\n"), 10u) << text;
}

}  // namespace
}  // namespace nv
