#pragma once
// A fresh glyphmill.exe for each test, found by its process id.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "glyphmill/dialog_layout.h"
#include "glyphmill_process.h"
#include "input.h"
#include "wait.h"

namespace glyphmill::win32::testing {

inline constexpr int kExitTimeoutMs = 10000;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<GlyphmillProcess>();
    ASSERT_TRUE(app_->Started()) << "cannot start the program named by GLYPHMILL_EXE";
    dialog_ = app_->WaitForDialog();
    ASSERT_NE(dialog_, nullptr) << "the Glyphmill dialog did not appear";
    ASSERT_TRUE(BringToFront(dialog_));
  }
  void TearDown() override {
    if (app_ && app_->Dialog() != nullptr && IsWindow(app_->Dialog()))
      PostMessageA(app_->Dialog(), WM_CLOSE, 0, 0);
    if (app_) app_->WaitForExit(kExitTimeoutMs);
    app_.reset();  // ends the process by its handle if it is still running
  }

  HWND Control(int id) const { return GetDlgItem(dialog_, id); }
  std::string Text(int id) const { return TextOf(Control(id)); }
  void SetText(int id, const std::string& text) const { SetTextOf(Control(id), text); }
  HWND Focus() const { return FocusOf(app_->ThreadId()); }
  // Whether the box `id` holds `expected`, asked when called.
  std::function<bool()> Holds(int id, std::string expected) const {
    return [this, id, expected = std::move(expected)] { return Text(id) == expected; };
  }
  // Waits until the box `id` holds `expected`; false after the timeout.
  bool WaitForText(int id, const std::string& expected) const {
    return WaitUntil(Holds(id, expected));
  }
  bool WaitForFocus(int id) const {
    return WaitUntil([&] { return Focus() == Control(id); });
  }
  // A click as a caller makes one: BM_CLICK, posted so that a modal box it
  // opens does not block the driver.
  void ClickButton(int id) const { PostMessageA(Control(id), BM_CLICK, 0, 0); }

  std::unique_ptr<GlyphmillProcess> app_;
  HWND dialog_ = nullptr;
};

}  // namespace glyphmill::win32::testing
