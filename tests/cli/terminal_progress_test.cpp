// The command line's progress in plain output (a log file, a pipe).
#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
  EXPECT_EQ(Occurrences(text, "E-Mails, 2. Lauf"), 2u) << text;
  EXPECT_EQ(text.find("(lbl"), std::string::npos) << "no control names: " << text;
  EXPECT_NE(text.find("E-Mails               1000 / 1.000"), std::string::npos) << text;
  EXPECT_LT(Occurrences(text, "\n"), 10u) << text;
}

// What a terminal shows at the end: each line as its last redraw left it.
std::vector<std::string> Screen(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (const size_t cr = line.rfind('\r'); cr != std::string::npos) line = line.substr(cr + 1);
    if (const size_t clear = line.find("\033[K"); clear != std::string::npos) line.erase(clear, 3);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(TerminalProgress, EveryStepAndPassEndsOneLineAtItsFinalCountInGermanWords) {
  struct Case {
    const char* what;
    std::function<void(TerminalProgress&)> run;
    std::vector<std::string> lines;  // the screen, bars cut off
  };
  auto count = [](TerminalProgress& p, Panel panel, int to) {
    for (int i = 0; i <= to; ++i) {
      p.SetPanelText(panel, std::to_string(i));
      p.ProcessMessages();
    }
  };
  const std::vector<Case> cases = {
      {"a second pass that starts its counter again, then shows its label",
       [&](TerminalProgress& p) {
         p.SetPanelText(Panel::panAtrAnz, "500");
         count(p, Panel::panAtr, 500);
         count(p, Panel::panAtr, 0);
         p.ShowPassLabel(PassLabel::lblAtrPass);
         count(p, Panel::panAtr, 500);
       },
       {"Aufträge              500 / 500", "Aufträge, 2. Lauf     500 / 500"}},
      {"the label of another line than the one being counted",
       [&](TerminalProgress& p) {
         count(p, Panel::panLfr, 5);
         p.ShowPassLabel(PassLabel::lblGrZuordPass);
         for (int i = 1; i <= 4; ++i) p.SetPanelText(Panel::panGrZuord, std::to_string(i));
       },
       {"Lieferanten           5", "Gr.-Zuordnungen, 2. Lauf 4"}},
      {"labels with umlauts line up with the others",
       [&](TerminalProgress& p) {
         count(p, Panel::panStSatz, 3);
         count(p, Panel::panKunLief, 2);
       },
       {"Steuersätze           3", "Lieferadressen        2"}},
  };
  for (const auto& c : cases) {
    for (const bool terminal : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (terminal ? ", terminal" : ", plain"));
      std::FILE* out = std::tmpfile();
      {
        TerminalProgress progress(out, terminal, /*quiet=*/false);
        c.run(progress);
        progress.Finish();
      }
      const std::string text = testing::ReadAll(out);
      std::fclose(out);
      std::vector<std::string> shown;
      for (std::string line : Screen(text)) {
        if (const size_t bar = line.find("  ["); bar != std::string::npos) line.erase(bar);
        shown.push_back(line);
      }
      EXPECT_EQ(shown, c.lines) << text;
    }
  }
}

}  // namespace
}  // namespace nv
