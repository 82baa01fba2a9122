#pragma once
// Page 3 as the import engine's face: counters, "2. Lauf" labels and the key
// label of the window, pending events every 100 records.
#include "import_invoicing/import_ui.h"

namespace nv {

class TfrmImport;

class PageThreeUi : public ImportUi {
 public:
  explicit PageThreeUi(TfrmImport& form) : form_(form) {}

  void SetPanelText(Panel panel, const std::string& text) override;
  std::string PanelText(Panel panel) const override;
  void ShowPassLabel(PassLabel label) override;
  void ShowKey(const std::string& key) override;
  void ProcessMessages() override;
  void PushBusy() override;
  void PopBusy() override;
  void RunPrepared() override;
  void RunCompleted() override;
  void ShowBackupProgress(int64_t done, int64_t expected) override;

 private:
  TfrmImport& form_;
};

}  // namespace nv
