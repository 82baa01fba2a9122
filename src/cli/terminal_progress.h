#pragma once
// The command line's face of a run: a progress bar per counter line on a
// terminal, plain lines otherwise; questions answered from the options.
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "import_invoicing/import_ui.h"
#include "support/msg_box.h"

namespace nv {

class TerminalProgress : public ImportUi {
 public:
  TerminalProgress(std::FILE* out, bool terminal, bool quiet) : out_(out), terminal_(terminal), quiet_(quiet) {}

  void SetPanelText(Panel panel, const std::string& text) override;
  std::string PanelText(Panel panel) const override;
  void ShowPassLabel(PassLabel label) override;
  void ShowKey(const std::string& key) override { key_ = key; }
  void ProcessMessages() override { Draw(false); }
  void ShowBackupProgress(int64_t done, int64_t expected) override;
  // Ends the line being drawn.
  void Finish();

 private:
  void Draw(bool force);
  // Ends the line being counted at its count.
  void EndLine();
  void SwitchTo(const std::string& caption);
  // The line being counted starts its pass `pass` (2: "2. Lauf").
  void StartPass(int pass);
  std::string LineLabel() const;

  std::FILE* out_;
  bool terminal_;
  bool quiet_;
  std::map<Panel, std::string> panels_;
  std::map<std::string, std::string> totals_;  // caption -> total text
  std::string caption_;                        // the line being counted
  std::string processed_;
  std::string key_;
  std::string printed_;
  bool lineOpen_ = false;
  int pass_ = 1;  // the pass of the line being counted
};

// Answers the run's questions from the options and prints its notices.
class ScriptedAnswers {
 public:
  ScriptedAnswers(const CliOptions& options, std::FILE* out, bool bomConfirmed);
  // Called before a box is printed (ends the progress line).
  std::function<void()> BeforePrint;
  ~ScriptedAnswers();
  int Answer(const MsgBoxRequest& request);

 private:
  const CliOptions& options_;
  std::FILE* out_;
  bool bomConfirmed_;
  MsgBoxPresenter previous_;
};

}  // namespace nv
