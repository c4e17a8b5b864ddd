// glyphmill started as a process: what it says and returns before any window.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace glyphmill::qt {

// Each data row starts the program afresh with its own arguments and environment, then checks the
// exit status and the error output.
class ProcessTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this slot with startsOrRefuses() by the _data suffix and runs that once per row;
  // QFETCH there needs these same column names and types.
  void startsOrRefuses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err_part");
    QTest::newRow("no display")
        << QStringList{} << false << 1
        << "glyphmill: no display to show the dialog on; use glyphmill-cli in a terminal, "
           "or ssh -X to a machine with one\n";
    // Status 0 is expected here, so the help must be answered before a display is needed.
    QTest::newRow("help without a display") << QStringList{"--help"} << false << 0 << "";
    QTest::newRow("unknown code page") << QStringList{"--codepage", "NO-SUCH"} << true << 2
                                       << "glyphmill: unknown code page 'NO-SUCH'";
    QTest::newRow("code page that would alter text")
        << QStringList{"--codepage", "CP1252//TRANSLIT"} << true << 2
        << "'CP1252//TRANSLIT' is not a code page name";
    QTest::newRow("code page without ASCII")
        << QStringList{"--codepage=UTF-16LE"} << true << 2 << "does not write ASCII as ASCII";
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << true << 2 << "Unknown option 'frobnicate'";
  }
  void startsOrRefuses() {
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, err_part);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so that the desktop session running the test cannot lend the child a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    if (display) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GLYPHMILL_QT_PATH), args);
    // False also when the program could not be started, so the checks below see a finished run.
    QVERIFY(process.waitForFinished(30000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Checked before the code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(err.contains(err_part), qPrintable(err));
    // For this status err_part must be the whole output, its newline included.
    if (status == 1) QCOMPARE(err, err_part);  // one line and nothing else
  }
};

}  // namespace glyphmill::qt

// Creates no GUI application, so the test itself runs without a display.
QTEST_GUILESS_MAIN(glyphmill::qt::ProcessTest)
#include "process_test.moc"
