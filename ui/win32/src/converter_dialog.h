#pragma once
// The converter dialog: built from an in-memory template, its six controls
// added afterwards, run by a polling message loop on the calling thread.

#include <windows.h>

namespace glyphmill::win32 {

// Creates the dialog hidden, with the stock application icon and its six
// controls in keyboard order. Returns NULL when the dialog window cannot be
// created. Leaves the x87 control word at the conversion mode.
HWND BuildConverterDialog();

// Puts the focus into the upper box, shows the dialog and runs its message
// loop; returns once `dialog` no longer exists, also when it is destroyed
// while the queue is empty (a close sent from another thread or process).
void RunConverterDialog(HWND dialog);

// Ends the dialog by destroying its window.
void EndConverterDialog(HWND dialog);

// TRUE for WM_ACTIVATE and for WM_SYSCOMMAND SC_CLOSE, FALSE for everything
// else; BN_CLICKED commands run encode (120), decode (121), information (122)
// and exit (IDCANCEL).
INT_PTR CALLBACK ConverterDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace glyphmill::win32
