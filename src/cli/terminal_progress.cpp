#include "cli/terminal_progress.h"

#include "platform/cp1252.h"
#include "platform/text_columns.h"
#include "support/markup.h"

namespace nv {
namespace {

bool IsTotalPanel(Panel p) {
  const std::string name = PanelName(p);
  return name.size() > 3 && (name.compare(name.size() - 3, 3, "Anz") == 0 ||
                             (name.size() > 5 && name.compare(name.size() - 5, 5, "Total") == 0));
}

int64_t Number(const std::string& text) {
  int64_t n = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::string TerminalProgress::PanelText(Panel panel) const {
  const auto it = panels_.find(panel);
  return it == panels_.end() ? std::string() : it->second;
}

void TerminalProgress::SetPanelText(Panel panel, const std::string& text) {
  panels_[panel] = text;
  const std::string caption = PanelCaption(panel);
  if (IsTotalPanel(panel)) {
    totals_[caption] = text;
    return;
  }
  // A counter starts at "0"; the side counters of a step (contact persons,
  // groups) only count along and show in the summary. The counter of the
  // line being counted starting again is the step's next pass: the line so
  // far ends at its final count and the pass gets a line of its own.
  if (text == "0" && caption != caption_) SwitchTo(caption);
  else if (text == "0" && caption == caption_ && Number(processed_) > 0) StartPass(pass_ + 1);
  if (caption == caption_) processed_ = text;
}

void TerminalProgress::EndLine() {
  if (caption_.empty()) return;
  Draw(true);
  if (!quiet_) {
    if (terminal_ && lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
  }
}

void TerminalProgress::SwitchTo(const std::string& caption) {
  EndLine();
  caption_ = caption;
  processed_.clear();
  pass_ = 1;
}

void TerminalProgress::StartPass(int pass) {
  if (Number(processed_) > 0) EndLine();
  processed_.clear();
  pass_ = pass;
}

std::string TerminalProgress::LineLabel() const {
  return pass_ > 1 ? caption_ + ", " + std::to_string(pass_) + ". Lauf" : caption_;
}

void TerminalProgress::Draw(bool force) {
  if (quiet_ || caption_.empty()) return;
  if (!terminal_ && !force) return;  // plain output: one line per counter
  const auto total = totals_.find(caption_);
  // Columns count characters: "Aufträge" is as wide as it looks.
  std::string line = PadRight(LineLabel() + " ", 22);
  line += processed_.empty() ? "0" : processed_;
  if (total != totals_.end()) {
    line += " / " + total->second;
    const int64_t t = Number(total->second);
    if (terminal_ && t > 0) {
      const int64_t done = std::min<int64_t>(Number(processed_), t);
      const int width = 30;
      const int filled = static_cast<int>(done * width / t);
      line += "  [" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), ' ') +
              "] " + std::to_string(done * 100 / t) + "%";
    }
  }
  if (terminal_) {
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    lineOpen_ = true;
  } else {
    if (line == printed_) return;  // plain output: each state of a line once
    std::fprintf(out_, "%s\n", line.c_str());
    printed_ = line;
  }
  std::fflush(out_);
}

void TerminalProgress::ShowBackupProgress(int64_t done, int64_t expected) {
  // A counter line of its own, counted in kilobytes.
  const std::string caption = "Sicherung der Zieldatenbank";
  if (caption_ != caption) SwitchTo(caption);
  processed_ = std::to_string(done / 1024) + " KB";
  totals_[caption] = std::to_string(std::max(expected, done) / 1024) + " KB";
  Draw(done >= expected);
}

void TerminalProgress::ShowPassLabel(PassLabel label) {
  // The label stands beside its own counter line, which need not be the
  // one being counted; a pass that shows its label at every row is marked
  // once.
  const std::string caption = PassLabelCaption(label);
  if (caption != caption_) {
    SwitchTo(caption);
    pass_ = 2;
    return;
  }
  if (pass_ < 2) StartPass(2);
}

void TerminalProgress::Finish() {
  if (caption_.empty()) return;
  EndLine();
  caption_.clear();
  pass_ = 1;
}

ScriptedAnswers::ScriptedAnswers(const CliOptions& options, std::FILE* out, bool bomConfirmed)
    : options_(options), out_(out), bomConfirmed_(bomConfirmed) {
  previous_ = SetMsgBoxPresenter([this](const MsgBoxRequest& r) { return Answer(r); });
}

ScriptedAnswers::~ScriptedAnswers() { SetMsgBoxPresenter(previous_); }

int ScriptedAnswers::Answer(const MsgBoxRequest& request) {
  const std::string text = request.text;
  const auto contains = [&](const char* part) { return text.find(part) != std::string::npos; };
  std::optional<bool> answer;
  if (contains("Adressen gespeichert") || contains("alle bereits vorhandenen Adressdatensätze"))
    answer = options_.deleteAddresses;
  else if (contains("bereits Aufträge angelegt"))
    answer = options_.deleteOrders;
  else if (contains("archivierte E-Mails"))
    answer = options_.importArchive;
  else if (contains("Formularimport fortgeführt"))
    answer = options_.continueForms;
  else if (contains("Artikelstücklisten"))
    answer = bomConfirmed_;
  else if (contains("trotzdem erneut importiert werden"))
    answer = options_.repeatImport;
  else if (contains("Sicherung jetzt zurückgeschrieben werden"))
    answer = options_.restoreConfirm;

  const MsgBoxButtons buttons = ButtonsForFlags(request.flags);
  int result = buttons.EnterResult();
  if (answer) result = *answer ? IDYES : IDNO;

  if (BeforePrint) BeforePrint();
  std::string shown = markup::PlainText(text);
  if (!request.headline.empty()) shown = markup::PlainText(request.headline) + "\n" + shown;
  std::string plain;
  for (char c : shown)
    if (c != '\r') plain.push_back(c);
  const bool question = (request.flags & MB_BUTTONMASK) != MB_OK;
  if (question) {
    std::fprintf(out_, "\n%s\n  -> %s%s\n", plain.c_str(), result == IDYES ? "ja" : result == IDNO ? "nein" : "abbrechen",
                 answer ? "" : " (Vorgabe)");
  } else {
    std::fprintf(out_, "\n%s\n", plain.c_str());
  }
  std::fflush(out_);
  return result;
}

}  // namespace nv
