// Times the encode and decode commands through the real Qt dialog for big
// box texts: presses the buttons, then waits until the boxes have painted.
// Usage: glyphmill_qt_dialog_bench [MiB ...]   (default 1 10)
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextDocument>
#include <cstdio>
#include <string>

#include "converter_dialog.h"
#include "glyphmill/code_page.h"

namespace {

using glyphmill::CodePage;
using glyphmill::qt::ConverterDialog;

// Random bytes 9..255 as the upper box holds them in Windows-1252.
QString RandomText(qsizetype bytes, const CodePage& page) {
  std::string raw(static_cast<std::size_t>(bytes), '\0');
  QRandomGenerator random(1);
  for (char& c : raw) c = static_cast<char>(random.bounded(9, 256));
  std::string utf8;
  glyphmill::CodePageFailure failure;
  if (!page.ToText(raw, utf8, failure)) std::abort();
  QString text;
  if (!glyphmill::qt::Utf8ToBoxText(utf8, text, failure)) std::abort();
  return text;
}

double Seconds(QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<qsizetype> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString::fromLatin1(argv[i]).toLongLong();
  if (sizes.isEmpty()) sizes = {1, 10};

  std::string error;
  std::optional<CodePage> page = CodePage::Open("Windows-1252", error);
  if (!page) return 1;
  const CodePage copy = *page;
  ConverterDialog dialog(std::move(*page));
  dialog.show();
  QCoreApplication::processEvents();
  auto* upper = dialog.findChild<QPlainTextEdit*>(QStringLiteral("IDC_UPPER_BOX"));
  auto* lower = dialog.findChild<QPlainTextEdit*>(QStringLiteral("IDC_LOWER_BOX"));
  auto* encode = dialog.findChild<QPushButton*>(QStringLiteral("IDC_ENCODE_BUTTON"));
  auto* decode = dialog.findChild<QPushButton*>(QStringLiteral("IDC_DECODE_BUTTON"));

  std::printf("%8s %12s %10s %10s %10s %10s\n", "MiB", "notation MB", "paste s", "encode s",
              "decode s", "paint s");
  for (const qsizetype mib : sizes) {
    const QString text = RandomText(mib << 20, copy);
    QElapsedTimer timer;
    timer.start();
    upper->setPlainText(text);
    QCoreApplication::processEvents();
    const double paste = Seconds(timer);

    lower->clear();
    timer.restart();
    encode->click();
    const double encoded = Seconds(timer);
    timer.restart();
    lower->repaint();
    QCoreApplication::processEvents();
    const double paint = Seconds(timer);
    const qsizetype notation = lower->document()->characterCount();

    upper->clear();
    timer.restart();
    decode->click();
    QCoreApplication::processEvents();
    const double decoded = Seconds(timer);
    const bool same = upper->document()->toRawText() == text;
    std::printf("%8lld %12.1f %10.2f %10.2f %10.2f %10.2f%s\n", static_cast<long long>(mib),
                static_cast<double>(notation) / 1e6, paste, encoded, decoded, paint,
                same ? "" : "  (text differs)");
    std::fflush(stdout);
  }
  return 0;
}
