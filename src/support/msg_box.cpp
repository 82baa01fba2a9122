#include "support/msg_box.h"

#include <iostream>

#include "support/markup.h"

namespace nv {
namespace {

MsgBoxPresenter& Presenter() {
  static MsgBoxPresenter presenter;
  return presenter;
}

std::string& Title() {
  static std::string title = "Import von TK7 + PK2";
  return title;
}

// Without a window: the text on stderr, answered by the button Enter would press.
int PresentOnStderr(const MsgBoxRequest& request) {
  const std::string caption = request.caption.empty() ? ApplicationTitle() : request.caption;
  std::cerr << caption << ": ";
  if (!request.headline.empty()) std::cerr << request.headline << "\n";
  std::cerr << ((request.flags & MB_HTML) ? markup::PlainText(request.text) : request.text) << std::endl;
  return ButtonsForFlags(request.flags).EnterResult();
}

MsgBoxRequest Request(void* owner, std::string_view headline, std::string_view text, uint32_t flags,
                      int helpContext) {
  MsgBoxRequest r;
  r.owner = owner;
  r.headline = headline;
  r.text = text;
  r.flags = flags;
  r.helpContext = helpContext;
  return r;
}

}  // namespace

MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter) {
  MsgBoxPresenter previous = std::move(Presenter());
  Presenter() = std::move(presenter);
  return previous;
}

void SetApplicationTitle(std::string title) { Title() = std::move(title); }
const std::string& ApplicationTitle() { return Title(); }

int ShowMsgBox(const MsgBoxRequest& request) {
  const MsgBoxPresenter& presenter = Presenter();
  return presenter ? presenter(request) : PresentOnStderr(request);
}

int MsgBox(std::string_view text, uint32_t flags, int helpContext) {
  return ShowMsgBox(Request(nullptr, {}, text, flags, helpContext));
}

int MsgBoxOwner(void* owner, std::string_view text, uint32_t flags, int helpContext) {
  return ShowMsgBox(Request(owner, {}, text, flags, helpContext));
}

int MsgBoxText(std::string_view text) { return MsgBox(text, MB_OK, 0); }

int MsgBoxFmt(std::string_view format, std::initializer_list<FormatArg> args, uint32_t flags) {
  return MsgBox(Format(format, args), flags, 0);
}

int MsgBoxOwnerFmt(void* owner, std::string_view format, std::initializer_list<FormatArg> args, uint32_t flags) {
  return MsgBoxOwner(owner, Format(format, args), flags, 0);
}

int MsgBoxHeadline(std::string_view headline, std::string_view text, uint32_t flags, int helpContext) {
  return ShowMsgBox(Request(nullptr, headline, text, flags, helpContext));
}

int ErrorBox(std::string_view text) { return MsgBox(text, kErrorBoxFlags, 0); }

int ErrorBoxFmt(std::string_view format, std::initializer_list<FormatArg> args) {
  return ErrorBox(Format(format, args));
}

}  // namespace nv
