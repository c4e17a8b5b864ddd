// glyphmill: the converter dialog on Linux.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "converter_dialog.h"
#include "glyphmill/code_page.h"

namespace {

constexpr int kUsageError = 2;

bool AsksOnlyForInformation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
      if (std::strcmp(argv[i], option) == 0) return true;
    }
  }
  return false;
}

// Without a display the platform plugin would abort with a long message;
// say it in one line and how to go on instead.
bool HasDisplay(int argc, char** argv) {
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return true;
  }
  return false;
}

void Complain(const QString& message) {
  std::fprintf(stderr, "glyphmill: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  const bool information_only = AsksOnlyForInformation(argc, argv);
  if (!information_only && !HasDisplay(argc, argv)) {
    std::fputs(
        "glyphmill: no display to show the dialog on; run it as `xvfb-run glyphmill`, "
        "or use glyphmill-cli in a terminal\n",
        stderr);
    return 1;
  }
  std::unique_ptr<QCoreApplication> app = information_only
                                              ? std::make_unique<QCoreApplication>(argc, argv)
                                              : std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("glyphmill"));
  QCoreApplication::setApplicationVersion(QStringLiteral(GLYPHMILL_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Turns text into code notation (\"abc\" gives CHR$(97, 98, 99)) and back, in "
                     "a small dialog."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption code_page_option(
      QStringLiteral("codepage"),
      QStringLiteral("The code page of the boxes' text (default %1): any name iconv knows, such as "
                     "Windows-1251, ISO-8859-15 or UTF-8.")
          .arg(QString::fromUtf8(glyphmill::kDefaultCodePage.data(),
                                 static_cast<qsizetype>(glyphmill::kDefaultCodePage.size()))),
      QStringLiteral("NAME"),
      QString::fromUtf8(glyphmill::kDefaultCodePage.data(),
                        static_cast<qsizetype>(glyphmill::kDefaultCodePage.size())));
  parser.addOption(code_page_option);
  if (!parser.parse(QCoreApplication::arguments())) {
    Complain(parser.errorText());
    std::fputs(qPrintable(parser.helpText()), stderr);
    return kUsageError;
  }
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    Complain(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    return kUsageError;
  }

  std::string error;
  std::optional<glyphmill::CodePage> page =
      glyphmill::CodePage::Open(parser.value(code_page_option).toStdString(), error);
  if (page && !page->KeepsAscii()) {
    error =
        "code page '" + page->Name() + "' does not write ASCII as ASCII, which the notation needs";
    page.reset();
  }
  if (!page) {
    Complain(QString::fromStdString(error));
    return kUsageError;
  }

  glyphmill::qt::ConverterDialog dialog(std::move(*page));
  dialog.show();
  app->exec();
  return 0;
}
