#include "import_invoicing/import_ui.h"

namespace nv {
namespace {

struct PanelInfo {
  const char* name;
  const char* caption;
};

constexpr PanelInfo kPanels[] = {
    {"panKun", "Kunden"}, {"panKunAnz", "Kunden"}, {"panGrp", "Gruppen"}, {"panGrZuord", "Gr.-Zuordnungen"},
    {"panAP", "Ansprechpartner"}, {"panAPAnz", "Ansprechpartner"}, {"panLfr", "Lieferanten"},
    {"panLfrAnz", "Lieferanten"}, {"panMab", "Mitarbeiter"}, {"panMabAnz", "Mitarbeiter"},
    {"panKon", "Kontakte"}, {"panKonAnz", "Kontakte"}, {"panArt", "Artikel"}, {"panArtAnz", "Artikel"},
    {"panArtgrp", "Artikelgruppen"}, {"panArtGrpAnz", "Artikelgruppen"}, {"panArtPreis", "Artikelpreise"},
    {"panArtPreisAnz", "Artikelpreise"}, {"panArtstlst", "Stückliste"}, {"panArtstlstAnz", "Stückliste"},
    {"panAtr", "Aufträge"}, {"panAtrAnz", "Aufträge"}, {"panAtrpos", "Auftragspositionen"},
    {"panAtrposAnz", "Auftragspositionen"}, {"panOPAtr", "Offene Posten Kd."}, {"panOPAtrAnz", "Offene Posten Kd."},
    {"panBst", "Bestellungen"}, {"panBstAnz", "Bestellungen"}, {"panBstpos", "Bestellpositionen"},
    {"panBstposAnz", "Bestellpositionen"}, {"panOPBst", "Offene Posten Lfr."}, {"panOPBstAnz", "Offene Posten Lfr."},
    {"panKunLief", "Lieferadressen"}, {"panKunliefAnz", "Lieferadressen"}, {"panMahnpar", "Mahnparameter"},
    {"panMahnparAnz", "Mahnparameter"}, {"panKunZahl", "Zahlungen Kunden"}, {"panKunZahlAnz", "Zahlungen Kunden"},
    {"panLfrZahl", "Zahlungen Lieferanten"}, {"panLfrZahlAnz", "Zahlungen Lieferanten"}, {"panFibu", "Fibu"},
    {"panFibuAnz", "Fibu"}, {"panFibuArchiv", "Fibu-Archiv"}, {"panFibuArchivAnz", "Fibu-Archiv"},
    {"panStSatz", "Steuersätze"}, {"panStSatzAnz", "Steuersätze"}, {"panFormulare", "Druckformulare"},
    {"panFormulareAnz", "Druckformulare"}, {"panSetup", "Einstellungen"}, {"panSetupAnz", "Einstellungen"},
    {"panUser", "PK-Benutzer"}, {"panUserTotal", "PK-Benutzer"}, {"panUserRights", "PK-Benutzerrechte"},
    {"panMailFolder", "Mailordner"}, {"panAccounts", "Mailkonten"}, {"panAccountsTotal", "Mailkonten"},
    {"panMailRules", "Mailregeln"}, {"panMailRulesTotal", "Mailregeln"}, {"panTask", "Aufgaben"},
    {"panTaskTotal", "Aufgaben"}, {"panEMails", "E-Mails"}, {"panEMailsTotal", "E-Mails"},
    {"panBoilerplates", "Textbausteine"}, {"panBoilerplatesTotal", "Textbausteine"}, {"panSalut", "Briefanrede"},
    {"panSalutTotal", "Briefanrede"},
};
static_assert(sizeof kPanels / sizeof kPanels[0] == static_cast<size_t>(Panel::Count));

constexpr const char* kPassLabels[] = {"lblKunPass", "lblGrZuordPass", "lblArtPass",
                                       "lblAtrPass", "lblBstPass", "lblEMail2ndRun"};
static_assert(sizeof kPassLabels / sizeof kPassLabels[0] == static_cast<size_t>(PassLabel::Count));

}  // namespace

const char* PanelName(Panel panel) { return kPanels[static_cast<size_t>(panel)].name; }
const char* PanelCaption(Panel panel) { return kPanels[static_cast<size_t>(panel)].caption; }
const char* PassLabelName(PassLabel label) { return kPassLabels[static_cast<size_t>(label)]; }

const char* PassLabelCaption(PassLabel label) {
  switch (label) {
    case PassLabel::lblKunPass: return PanelCaption(Panel::panKun);
    case PassLabel::lblGrZuordPass: return PanelCaption(Panel::panGrZuord);
    case PassLabel::lblArtPass: return PanelCaption(Panel::panArt);
    case PassLabel::lblAtrPass: return PanelCaption(Panel::panAtr);
    case PassLabel::lblBstPass: return PanelCaption(Panel::panBst);
    case PassLabel::lblEMail2ndRun:
    case PassLabel::Count: break;
  }
  return PanelCaption(Panel::panEMails);
}

}  // namespace nv
