#include "scripted_ui.h"

namespace nv::testing {

ScriptedUi::ScriptedUi() {
  previous_ = SetMsgBoxPresenter([this](const MsgBoxRequest& r) {
    boxes.push_back(r);
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    return ButtonsForFlags(r.flags).EnterResult();
  });
}

ScriptedUi::~ScriptedUi() { SetMsgBoxPresenter(previous_); }

}  // namespace nv::testing
