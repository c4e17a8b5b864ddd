#include "converter_dialog.h"

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "glyphmill/box_commands.h"
#include "glyphmill/dialog_layout.h"
#include "glyphmill/fpu_mode.h"
#include "win32_boxes.h"

namespace glyphmill {
namespace {

static_assert(kDialogTemplateStyle == (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER |
                                       DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK));
static_assert(kEditBoxStyle == (WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                ES_NOHIDESEL | ES_WANTRETURN));
static_assert(kEditBoxExtendedStyle == WS_EX_CLIENTEDGE);
static_assert(kButtonStyle == (WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
static_assert(IDC_EXIT_BUTTON == IDCANCEL);

// System routines may leave the x87 control word changed; conversions must
// not see that.
HICON LoadApplicationIcon() {
  const HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  SetConversionFpuMode();
  return icon;
}

int ShowMessageBox(HWND owner, const char* text, const char* title, UINT type) {
  const int answer = MessageBoxA(owner, text, title, type);
  SetConversionFpuMode();
  return answer;
}

void AddControl(HWND dialog, HINSTANCE module, HFONT font, const ControlSpec& spec) {
  RECT rect{spec.x, spec.y, spec.x + spec.width, spec.y + spec.height};
  MapDialogRect(dialog, &rect);
  const std::string text(spec.text);
  const HWND control = CreateWindowExA(
      spec.extended_style, spec.kind == ControlKind::kEditBox ? "EDIT" : "BUTTON", text.c_str(),
      spec.style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), module, nullptr);
  if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// The conversions cannot fail on any text; what can fail is memory, and
// then both boxes keep their texts and the user is told.
void ReportFailure(HWND dialog, const CommandResult& result) {
  if (result.status == CommandStatus::kDone) return;
  const std::string text = result.status == CommandStatus::kOutOfMemory
                               ? std::string("Not enough memory for this conversion. Both boxes keep their texts.")
                               : "The conversion failed: " + result.error + ". Both boxes keep their texts.";
  ShowMessageBox(dialog, text.c_str(), std::string(kDialogTitle).c_str(), MB_OK | MB_ICONERROR);
}

void ShowInformation(HWND dialog) {
  const std::string text(kInformationText);
  const std::string title(kInformationTitle);
  ShowMessageBox(dialog, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
}

void RunCommand(HWND dialog, int id) {
  Win32Boxes boxes(dialog);
  switch (id) {
    case IDC_ENCODE_BUTTON:
      ReportFailure(dialog, RunEncodeCommand(boxes));
      break;
    case IDC_DECODE_BUTTON:
      ReportFailure(dialog, RunDecodeCommand(boxes));
      break;
    case IDC_INFO_BUTTON:
      ShowInformation(dialog);
      break;
    case IDC_EXIT_BUTTON:
      EndConverterDialog(dialog);
      break;
    default:
      break;
  }
}

}  // namespace

HWND BuildConverterDialog() {
  const HINSTANCE module = GetModuleHandleA(nullptr);
  const std::vector<std::uint8_t> dialog_template = BuildDialogTemplate();
  const HWND dialog = CreateDialogIndirectParamA(
      module, reinterpret_cast<LPCDLGTEMPLATEA>(dialog_template.data()), nullptr,
      &ConverterDialogProc, 0);
  if (dialog == nullptr) return nullptr;

  const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadApplicationIcon()));
  SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadApplicationIcon()));
  for (const ControlSpec& spec : kControls) AddControl(dialog, module, font, spec);
  return dialog;
}

void RunConverterDialog(HWND dialog) {
  SetFocus(GetDlgItem(dialog, IDC_UPPER_BOX));
  ShowWindow(dialog, SW_SHOW);
  MSG message;
  while (IsWindow(dialog)) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Checked before sleeping too: a close sent from another thread or
      // process destroys the dialog inside PeekMessageA and may leave the
      // queue empty for good.
      if (IsWindow(dialog)) Sleep(1);
      continue;
    }
    if (!IsWindow(dialog)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
      break;
    }
    if (!IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

void EndConverterDialog(HWND dialog) { DestroyWindow(dialog); }

INT_PTR CALLBACK ConverterDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_ACTIVATE: {
      const WORD state = LOWORD(wparam);
      return state == WA_INACTIVE || state == WA_ACTIVE || state == WA_CLICKACTIVE ? TRUE : FALSE;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) RunCommand(dialog, LOWORD(wparam));
      return FALSE;
    case WM_SYSCOMMAND:
      if (LOWORD(wparam) == SC_CLOSE) {
        EndConverterDialog(dialog);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace glyphmill
