// Times the encode and decode commands through the real Qt dialog for big
// box texts, and how long the window stays unresponsive meanwhile: a 10 ms
// timer runs throughout, and "stall" is the longest gap between its ticks.
// Last, the caret blinks for two seconds in the focused lower box, which
// holds the notation. Peak memory is the process's high-water mark so far.
// Exits 1 when a decode does not give the pasted text back.
// Usage: glyphmill_qt_dialog_bench [MiB ...]   (default 1 10)
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "box_edit.h"
#include "converter_dialog.h"
#include "glyphmill/code_page.h"

namespace {

using glyphmill::CodePage;
using glyphmill::qt::BoxEdit;
using glyphmill::qt::ConverterDialog;

// Random bytes 9..255 as UTF-8 text of Windows-1252, as a paste brings them.
QString RandomText(qsizetype bytes, const CodePage& page) {
  std::string raw(static_cast<std::size_t>(bytes), '\0');
  QRandomGenerator random(1);
  for (char& c : raw) c = static_cast<char>(random.bounded(9, 256));
  std::string utf8;
  glyphmill::CodePageFailure failure;
  if (!page.ToText(raw, utf8, failure)) std::abort();
  return QString::fromStdString(utf8);
}

// The longest gap between the ticks of a 10 ms timer while it runs.
class StallMeter {
 public:
  StallMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, since_.restart()); });
  }
  void Start() {
    longest_ = 0;
    since_.start();
    timer_.start();
  }
  double StopSeconds() {
    timer_.stop();
    longest_ = std::max(longest_, since_.elapsed());
    return static_cast<double>(longest_) / 1e3;
  }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  qint64 longest_ = 0;
};

double Seconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Runs `action` and returns once the command or insert it started has ended
// and the box painted.
void RunAndWait(ConverterDialog& dialog, const std::function<void()>& action) {
  QEventLoop loop;
  bool ended = false;
  const QMetaObject::Connection connection =
      QObject::connect(&dialog, &ConverterDialog::CommandFinished, [&] {
        ended = true;
        loop.quit();
      });
  action();
  if (!ended && dialog.Busy()) loop.exec();
  QObject::disconnect(connection);
  QCoreApplication::processEvents();
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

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
  auto* upper = dialog.findChild<BoxEdit*>(QStringLiteral("IDC_UPPER_BOX"));
  auto* lower = dialog.findChild<BoxEdit*>(QStringLiteral("IDC_LOWER_BOX"));
  auto* encode = dialog.findChild<QPushButton*>(QStringLiteral("IDC_ENCODE_BUTTON"));
  auto* decode = dialog.findChild<QPushButton*>(QStringLiteral("IDC_DECODE_BUTTON"));
  StallMeter stall;
  bool all_same = true;

  std::printf("%5s %9s %8s %8s %8s %8s %8s %8s %8s %9s\n", "MiB", "notation", "paste s", "stall s",
              "encode s", "stall s", "decode s", "stall s", "blink s", "peak MiB");
  for (const qsizetype mib : sizes) {
    const QString text = RandomText(mib << 20, copy);
    upper->clear();
    lower->clear();
    QApplication::clipboard()->setText(text);
    upper->setFocus();
    QElapsedTimer timer;
    stall.Start();
    timer.start();
    RunAndWait(dialog, [upper] { upper->paste(); });
    const double paste = Seconds(timer);
    const double paste_stall = stall.StopSeconds();

    stall.Start();
    timer.restart();
    RunAndWait(dialog, [encode] { encode->click(); });
    const double encoded = Seconds(timer);
    const double encode_stall = stall.StopSeconds();
    const qsizetype notation = lower->document()->characterCount();
    const QString before = upper->BoxText();

    upper->clear();
    stall.Start();
    timer.restart();
    RunAndWait(dialog, [decode] { decode->click(); });
    const double decoded = Seconds(timer);
    const double decode_stall = stall.StopSeconds();
    const bool same = upper->BoxText() == before;
    all_same = all_same && same;

    lower->setFocus();
    QTimer::singleShot(2000, &app, [] { QApplication::exit(); });
    stall.Start();
    app.exec();  // the caret blinks in the lower box
    const double blink_stall = stall.StopSeconds();
    std::printf("%5lld %8.1fM %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %9.0f%s\n",
                static_cast<long long>(mib), static_cast<double>(notation) / 1e6, paste,
                paste_stall, encoded, encode_stall, decoded, decode_stall, blink_stall, PeakMiB(),
                same ? "" : "  (text differs)");
    std::fflush(stdout);
  }
  return all_same ? 0 : 1;
}
