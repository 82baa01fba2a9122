#pragma once
// The message-box family. Every notice, warning and question of the system
// goes through these functions; they build a request and hand it to the
// installed presenter, which shows it modally and returns the result of the
// button pressed (1 OK, 2 Cancel, 6 Yes, 7 No, ...).
//
// The Qt dialog installs itself as presenter (nv::InstallMsgBoxDialog in
// app/widgets/msg_box_dialog.h); tests install their own to record requests
// and answer them. Without a presenter the text goes to stderr and the answer
// is the button Enter would press. Texts are UTF-8.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/delphi_format.h"
#include "support/msg_box_model.h"

namespace nv {

struct MsgBoxRequest {
  void* owner = nullptr;  // the owner window (a QWidget* in the application); none: the main window
  std::string caption;    // empty: the application title
  std::string headline;
  int helpContext = 0;
  std::optional<std::pair<int, int>> position;  // none: centred on the screen
  uint32_t flags = 0;
  std::string details;
  std::string text;
};

using MsgBoxPresenter = std::function<int(const MsgBoxRequest&)>;
// Installs a presenter and returns the one before (empty: the stderr default).
MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter);

// The caption of every box that gives none; "Import von TK7 + PK2".
void SetApplicationTitle(std::string title);
const std::string& ApplicationTitle();

int ShowMsgBox(const MsgBoxRequest& request);
int MsgBox(std::string_view text, uint32_t flags = MB_OK, int helpContext = 0);
int MsgBoxOwner(void* owner, std::string_view text, uint32_t flags = MB_OK, int helpContext = 0);
int MsgBoxText(std::string_view text);
int MsgBoxFmt(std::string_view format, std::initializer_list<FormatArg> args, uint32_t flags = MB_OK);
int MsgBoxOwnerFmt(void* owner, std::string_view format, std::initializer_list<FormatArg> args,
                   uint32_t flags = MB_OK);
int MsgBoxHeadline(std::string_view headline, std::string_view text, uint32_t flags = MB_OK, int helpContext = 0);
// Stop icon, OK, stays on top (0x40010).
int ErrorBox(std::string_view text);
int ErrorBoxFmt(std::string_view format, std::initializer_list<FormatArg> args);

inline constexpr uint32_t kErrorBoxFlags = MB_ICONSTOP | MB_OK | MB_TOPMOST;

}  // namespace nv
