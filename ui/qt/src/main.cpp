// glyphmill: the converter dialog on Linux.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "converter_dialog.h"
#include "glyphmill/code_page.h"
#include "glyphmill/dialog_layout.h"

namespace {

// Refuse returns this for a bad command line and for an unusable code page alike; the number is
// promised in the usage text below.
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: glyphmill [--codepage NAME]\n"
    "\n"
    "Opens the converter dialog: text typed or pasted into the upper box turns\n"
    "into code notation in the lower one (\"abc\" gives CHR$(97, 98, 99)) with\n"
    "Text to CHR$ (Alt+T), and back with CHR$ to Text (Alt+C).\n"
    "\n"
    "      --codepage NAME\n"
    "                     the code page of the boxes' text (default Windows-1252):\n"
    "                     any name iconv knows, such as Windows-1251,\n"
    "                     ISO-8859-15 or UTF-8\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Without a display, use glyphmill-cli in a terminal, or ssh -X to a machine\n"
    "with one.\n"
    "\n"
    "Exit status: 0 when the dialog ends, 1 without a display, 2 for bad usage.\n";

enum class Ask { kRun, kHelp, kVersion };

// Help and version need no display, so they are answered before Qt starts.
Ask WhatIsAsked(int argc, char** argv) {
  // Scans the raw arguments in order, so the first match decides: "--version -h" prints the
  // version. After "--" nothing counts as an option, and a later "--help" is left for the parser
  // to treat as a positional argument.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return Ask::kHelp;
    if (std::strcmp(argv[i], "--version") == 0) return Ask::kVersion;
  }
  return Ask::kRun;
}

// Without a display the platform plugin would abort with a long message;
// say it in one line and how to go on instead.
bool HasDisplay(int argc, char** argv) {
  // One non-empty variable is enough, and an empty one counts as unset. No connection is tried
  // here.
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  // Qt also accepts its platform on the command line, so a run with no such variable set can still
  // start.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return true;
  }
  return false;
}

// Says why the dialog does not start: on standard error, and, since a
// program started from the desktop menu has no terminal, in a message box
// on a display the user can see.
int Refuse(const QString& message) {
  std::fprintf(stderr, "glyphmill: %s\n", qPrintable(message));
  // Needs the QApplication to exist, for the platform name as well as the box. On offscreen and
  // minimal nobody could dismiss the box, and exec() would wait forever.
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(glyphmill::kDialogTitle.data(),
                                      static_cast<qsizetype>(glyphmill::kDialogTitle.size())),
                    message, QMessageBox::Ok);
    // The message can quote what the user typed, which Qt might otherwise detect as rich text and
    // render as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  return kUsageError;
}

QString FromView(std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  switch (WhatIsAsked(argc, argv)) {
    case Ask::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case Ask::kVersion:
      std::printf("glyphmill %s\n", GLYPHMILL_VERSION);
      return 0;
    case Ask::kRun:
      break;
  }
  if (!HasDisplay(argc, argv)) {
    std::fputs(
        "glyphmill: no display to show the dialog on; use glyphmill-cli in a terminal, "
        "or ssh -X to a machine with one\n",
        stderr);
    return 1;
  }
  // Takes Qt's own options such as -platform out of the argument list, so the parser below does
  // not reject them as unknown.
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("glyphmill"));
  QCoreApplication::setApplicationVersion(QStringLiteral(GLYPHMILL_VERSION));

  QCommandLineParser parser;
  const QCommandLineOption code_page_option(QStringLiteral("codepage"), QString(),
                                            QStringLiteral("NAME"),
                                            FromView(glyphmill::kDefaultCodePage));
  parser.addOption(code_page_option);
  // parse() reports failure instead of exiting as process() would, which lets Refuse show the
  // error in a box too.
  if (!parser.parse(QCoreApplication::arguments())) {
    std::fputs(kUsage, stderr);
    return Refuse(parser.errorText());
  }
  if (!parser.positionalArguments().isEmpty()) {
    return Refuse(
        QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
  }

  std::string error;
  std::optional<glyphmill::CodePage> page =
      glyphmill::CodePage::Open(parser.value(code_page_option).toStdString(), error);
  // Dropping the page here sends this case through the same refusal as a page that did not open.
  if (page && !page->KeepsAscii()) {
    error =
        "code page '" + page->Name() + "' does not write ASCII as ASCII, which the notation needs";
    page.reset();
  }
  if (!page) return Refuse(QString::fromStdString(error));

  // Declared after app, so it is destroyed first; widgets must not outlive the QApplication.
  glyphmill::qt::ConverterDialog dialog(std::move(*page));
  dialog.show();
  // Returns once the last window is closed. Its result is not used, as the status is 0 whenever
  // the dialog was shown.
  app.exec();
  return 0;
}
