#include "converter_dialog.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "dialog_template.h"
#include "glyphmill/box_commands.h"
#include "glyphmill/dialog_layout.h"
#include "glyphmill/fpu_mode.h"
#include "win32_boxes.h"

namespace glyphmill::win32 {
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

// The layout's texts come from string literals, so each view ends in a zero
// byte that MessageBoxA can rely on; nothing is copied, so nothing here can
// fail for want of memory.
constexpr bool EndsInZero(std::string_view text) { return text.data()[text.size()] == '\0'; }
static_assert(EndsInZero(kDialogTitle) && EndsInZero(kInformationTitle) &&
              EndsInZero(kInformationText));
constexpr bool ControlTextsEndInZero() {
  for (const ControlSpec& spec : kControls) {
    if (!EndsInZero(spec.text)) return false;
  }
  return true;
}
static_assert(ControlTextsEndInZero());

void AddControl(HWND dialog, HINSTANCE module, HFONT font, const ControlSpec& spec) {
  RECT rect{spec.x, spec.y, spec.x + spec.width, spec.y + spec.height};
  MapDialogRect(dialog, &rect);
  const HWND control = CreateWindowExA(
      spec.extended_style, spec.kind == ControlKind::kEditBox ? "EDIT" : "BUTTON", spec.text.data(),
      spec.style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), module, nullptr);
  if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// The conversions accept every text; what can fail is memory for the result
// or the edit control taking it, and then both boxes keep their texts and
// the user is told so.
void ReportFailure(HWND dialog, const CommandResult& result) {
  if (result.status == CommandStatus::kDone) return;
  const char* text =
      result.status == CommandStatus::kOutOfMemory
          ? "Not enough memory for this conversion. Both boxes keep their texts."
          : "The box could not take the converted text. Both boxes keep their texts.";
  ShowMessageBox(dialog, text, kDialogTitle.data(), MB_OK | MB_ICONERROR);
}

void ShowInformation(HWND dialog) {
  ShowMessageBox(dialog, kInformationText.data(), kInformationTitle.data(),
                 MB_OK | MB_ICONINFORMATION);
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
  std::vector<std::uint8_t> dialog_template;
  try {
    dialog_template = BuildDialogTemplate();
  } catch (const std::bad_alloc&) {
    return nullptr;  // like a dialog the system cannot create
  }
  const HWND dialog =
      CreateDialogIndirectParamA(module, reinterpret_cast<LPCDLGTEMPLATEA>(dialog_template.data()),
                                 nullptr, &ConverterDialogProc, 0);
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

}  // namespace glyphmill::win32
