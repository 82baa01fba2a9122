#include "cli/cli_state.h"

namespace nv {

CliState::CliState(const WizardSession& session, bool invoicing, bool mail)
    : ini(session.settingsFile), state(session.registry, session.paths, *session.environment, &connection) {
  state.Create();
  state.LoadSettings(ini);
  state.SetOverrides(session.options);
  state.SetChecks(invoicing, mail);
}

}  // namespace nv
