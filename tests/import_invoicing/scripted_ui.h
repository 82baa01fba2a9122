#pragma once
// A scripted face for the engine: records counters, keys and questions, and
// answers questions from a queue (the dialog's Enter button when it runs dry).
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "import_invoicing/import_ui.h"
#include "support/msg_box.h"

namespace nv::testing {

class ScriptedUi : public ImportUi {
 public:
  ScriptedUi();
  ~ScriptedUi() override;

  void SetPanelText(Panel panel, const std::string& text) override { panels[panel] = text; }
  std::string PanelText(Panel panel) const override {
    const auto it = panels.find(panel);
    return it == panels.end() ? std::string() : it->second;
  }
  void ShowPassLabel(PassLabel label) override { passLabels.push_back(label); }
  void ShowKey(const std::string& key) override { keys.push_back(key); }
  void ProcessMessages() override { ++pumps; }
  void RunPrepared() override { prepared = true; }
  void RunCompleted() override { completed = true; }

  std::map<Panel, std::string> panels;
  std::vector<PassLabel> passLabels;
  std::vector<std::string> keys;
  int pumps = 0;
  bool prepared = false;
  bool completed = false;

  // Questions and notices shown, and the answers to give in order.
  std::vector<MsgBoxRequest> boxes;
  std::deque<int> answers;

 private:
  MsgBoxPresenter previous_;
};

}  // namespace nv::testing
