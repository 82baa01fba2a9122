#pragma once
// Page 3 without a window, for benchmarks: remembers the panels, nothing else.
#include <map>
#include <string>

#include "import_invoicing/import_ui.h"

namespace nv::bench {

class QuietUi : public ImportUi {
 public:
  void SetPanelText(Panel panel, const std::string& text) override { panels_[panel] = text; }
  std::string PanelText(Panel panel) const override {
    const auto it = panels_.find(panel);
    return it == panels_.end() ? std::string() : it->second;
  }
  void ShowPassLabel(PassLabel) override {}
  void ShowKey(const std::string&) override {}
  void ProcessMessages() override {}

 private:
  std::map<Panel, std::string> panels_;
};

}  // namespace nv::bench
