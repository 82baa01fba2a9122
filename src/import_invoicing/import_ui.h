#pragma once
// How the import engine talks to whoever shows it: the window's page 3 or
// the command line. Counters are addressed by the panel names of page 3;
// questions and notices go through the message-box family (support/msg_box.h),
// whose presenter the window or the command line installs.
#include <cstdint>
#include <string>

namespace nv {

// The counter panels of page 3, in the order of its two columns.
enum class Panel {
  panKun, panKunAnz, panGrp, panGrZuord, panAP, panAPAnz, panLfr, panLfrAnz, panMab, panMabAnz,
  panKon, panKonAnz, panArt, panArtAnz, panArtgrp, panArtGrpAnz, panArtPreis, panArtPreisAnz,
  panArtstlst, panArtstlstAnz, panAtr, panAtrAnz, panAtrpos, panAtrposAnz, panOPAtr, panOPAtrAnz,
  panBst, panBstAnz, panBstpos, panBstposAnz, panOPBst, panOPBstAnz, panKunLief, panKunliefAnz,
  panMahnpar, panMahnparAnz, panKunZahl, panKunZahlAnz, panLfrZahl, panLfrZahlAnz, panFibu, panFibuAnz,
  panFibuArchiv, panFibuArchivAnz, panStSatz, panStSatzAnz, panFormulare, panFormulareAnz, panSetup,
  panSetupAnz, panUser, panUserTotal, panUserRights, panMailFolder, panAccounts, panAccountsTotal,
  panMailRules, panMailRulesTotal, panTask, panTaskTotal, panEMails, panEMailsTotal, panBoilerplates,
  panBoilerplatesTotal, panSalut, panSalutTotal,
  Count
};

// The hidden "2. Lauf" labels.
enum class PassLabel { lblKunPass, lblGrZuordPass, lblArtPass, lblAtrPass, lblBstPass, lblEMail2ndRun, Count };

// "panKun", "lblKunPass", ... as page 3 names its controls.
const char* PanelName(Panel panel);
const char* PassLabelName(PassLabel label);
// The caption of the counter line a second-pass label stands beside.
const char* PassLabelCaption(PassLabel label);
// The caption of the counter line a panel belongs to ("Kunden", "Gruppen", ...).
const char* PanelCaption(Panel panel);

class ImportUi {
 public:
  virtual ~ImportUi() = default;

  // Shows a text in a counter panel and redraws it at once.
  virtual void SetPanelText(Panel panel, const std::string& text) = 0;
  // What the panel shows now (counters continue from it).
  virtual std::string PanelText(Panel panel) const = 0;
  virtual void ShowPassLabel(PassLabel label) = 0;
  // The key of the record being read (windows-1252); empty clears it.
  virtual void ShowKey(const std::string& key) = 0;
  // Called every 100 records: the window handles pending events, the
  // command line redraws its progress.
  virtual void ProcessMessages() = 0;
  // Busy cursor on and off (nested).
  virtual void PushBusy() {}
  virtual void PopBusy() {}
  // The run disables "cbxCache", "actBack", "actImport" and "actCheckPKLog"
  // when it has prepared, and enables "actCheckPKLog" again when it completes.
  virtual void RunPrepared() {}
  virtual void RunCompleted() {}
  // The backup of the target before a run (or its restore): bytes so far of
  // the expected total.
  virtual void ShowBackupProgress(int64_t done, int64_t expected) {
    (void)done;
    (void)expected;
  }
};

}  // namespace nv
