#pragma once
// The wizard's state as every command-line run opens it: a target
// connection of its own, the settings file read (and kept for saving), the command line's
// locations over the detected ones and the products to check. Pages one
// and two are left to the caller, which answers their errors its own way.
#include "db/provider.h"
#include "platform/ini_file.h"
#include "wizard/dbx_target_connection.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_state.h"

namespace nv {

struct CliState {
  CliState(const WizardSession& session, bool invoicing, bool mail);
  CliState(const CliState&) = delete;
  CliState& operator=(const CliState&) = delete;

  TRQDBDBXProvider provider;
  DbxTargetConnection connection{provider};
  IniFile ini;
  WizardState state;
};

}  // namespace nv
