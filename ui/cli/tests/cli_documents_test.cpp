// scan and macros on Office documents that the test writes itself.
#include <gtest/gtest.h>

#include <string>

#include "cli_test_support.h"
#include "glyphmill/documents/testing/writers.h"

namespace glyphmill::testing {
namespace {

namespace gdt = documents::testing;

const std::string kNewMacros =
    "Attribute VB_Name = \"NewMacros\"\r\n"
    "Sub AutoOpen()\r\n"
    "    u = Chr(104) & Chr(116) & Chr(116) & Chr(112)\r\n"
    "    Shell Chr(99) & Chr(109) & Chr(100), 0\r\n"
    "    ' Chr(65) & Chr(66) in a comment\r\n"
    "End Sub\r\n";
const std::string kThisDocument =
    "Attribute VB_Name = \"ThisDocument\"\r\nx = Chr(&H41) & \"B\"\r\n";
const std::string kUserForm =
    "Attribute VB_Name = \"UserForm1\"\r\nPrivate Sub UserForm_Click()\r\nEnd Sub\r\n";

std::vector<gdt::TestModule> Modules() {
  return {{"NewMacros", gdt::TestModule::Kind::kProcedural, kNewMacros},
          {"ThisDocument", gdt::TestModule::Kind::kDocument, kThisDocument},
          {"UserForm1", gdt::TestModule::Kind::kForm, kUserForm}};
}

std::string Docm() {
  const std::string project = gdt::WriteCompoundFile(gdt::VbaProjectStreams("", Modules())).bytes;
  return gdt::WriteZip({{"[Content_Types].xml", "<Types/>"}, {"word/vbaProject.bin", project}});
}

std::string Doc() {
  auto streams = gdt::VbaProjectStreams("Macros", Modules());
  streams["WordDocument"] = std::string("\xEC\xA5\xC1\x00", 4) + std::string(600, '\0');
  return gdt::WriteCompoundFile(streams).bytes;
}

// Each finding line of `out` without its first `prefix`.
std::string Strip(const std::string& out, const std::string& prefix) {
  std::string result;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) line = line.substr(prefix.size());
    result += line + "\n";
    at = end + 1;
  }
  return result;
}

using CliDocuments = TestFolder;

// The modules inside a .docm and a .doc give what their sources give alone.
TEST_F(CliDocuments, ScanFindsWhatTheModulesHoldAlone) {
  const ProcessResult alone = RunCli(
      {"scan", Write("NewMacros.bas", kNewMacros), Write("ThisDocument.cls", kThisDocument)});
  ASSERT_EQ(alone.exit_status, 0) << alone.err;
  const std::string docm = Write("invoice.docm", Docm());
  const std::string doc = Write("report.doc", Doc());
  const ProcessResult from_docm = RunCli({"scan", docm});
  const ProcessResult from_doc = RunCli({"scan", doc});
  EXPECT_EQ(from_docm.exit_status, 0) << from_docm.err;
  EXPECT_EQ(from_doc.exit_status, 0) << from_doc.err;
  EXPECT_EQ(from_docm.out, docm + ":word/vbaProject.bin:NewMacros:3:9: vb: \"http\"\n" + docm +
                               ":word/vbaProject.bin:NewMacros:4:11: vb: \"cmd\"\n" + docm +
                               ":word/vbaProject.bin:ThisDocument:2:5: vb: \"AB\"\n");
  EXPECT_EQ(from_doc.out, doc + ":NewMacros:3:9: vb: \"http\"\n" + doc +
                              ":NewMacros:4:11: vb: \"cmd\"\n" + doc +
                              ":ThisDocument:2:5: vb: \"AB\"\n");
  // Line by line the same as the sources alone, but for the place.
  const std::string alone_lines =
      Strip(Strip(alone.out, Path("NewMacros.bas") + ":"), Path("ThisDocument.cls") + ":");
  EXPECT_EQ(Strip(Strip(from_docm.out, docm + ":word/vbaProject.bin:NewMacros:"),
                  docm + ":word/vbaProject.bin:ThisDocument:"),
            alone_lines);
}

// A tree's walk looks into the documents it finds, binary as they are, and
// gives what naming each file gives.
TEST_F(CliDocuments, TreeScanLooksIntoDocuments) {
  const std::string docm = Write("invoice.docm", Docm());
  const std::string doc = Write("report.doc", Doc());
  const ProcessResult named = RunCli({"scan", docm, doc});
  ASSERT_EQ(named.exit_status, 0) << named.err;
  const ProcessResult walked = RunCli({"scan", "-r", Path("")});
  EXPECT_EQ(walked.exit_status, 0) << walked.err;
  EXPECT_EQ(walked.out, named.out);
  EXPECT_NE(walked.out.find(doc + ":NewMacros:3:9: vb: \"http\""), std::string::npos);
}

// A document's message comes where the document stands among the files,
// whatever the number of threads: after every file before it, before the
// ones after it, on one stream with the findings.
TEST_F(CliDocuments, TreeScanNamesADocumentInItsPlace) {
  std::string before;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "a" + std::to_string(1000 + i) + ".bas";
    before += Write(name, "s = Chr(72) & Chr(105)\n") + ":1:5: vb: \"Hi\"\n";
  }
  const std::string docx = Write("b.docx", gdt::WriteZip({{"[Content_Types].xml", "<Types/>"}}));
  const std::string after = Write("z.bas", "s = Chr(72) & Chr(105)\n") + ":1:5: vb: \"Hi\"\n";
  const std::string expected = before + "glyphmill-cli: scan: " + docx +
                               ": note: a ZIP archive with no VBA project (no other entry is "
                               "read)\n" +
                               after;
  for (const std::string jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult run = RunProcess({"/bin/sh", "-c",
                                          std::string("'") + GLYPHMILL_CLI_PATH + "' scan -r -j " +
                                              jobs + " '" + Path("") + "' 2>&1"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, expected);
  }
}

TEST_F(CliDocuments, ScanJsonNamesContainerStreamAndModule) {
  const std::string docm = Write("invoice.docm", Docm());
  const ProcessResult run = RunCli({"scan", "--json", "--min-length", "4", docm});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(
      run.out,
      "{\"file\":\"" + docm +
          "\",\"container\":\"word/vbaProject.bin\",\"stream\":\"VBA/NewMacros\","
          "\"module\":\"NewMacros\",\"line\":3,\"column\":9,\"end\":{\"line\":3,\"column\":50},"
          "\"notation\":\"vb\",\"text\":\"http\",\"hex\":\"68747470\",\"codes\":4,\"cut\":false}"
          "\n");
}

// Chr() codes and literals mean what they meant in the project's code page.
TEST_F(CliDocuments, ScanDecodesTheProjectCodePage) {
  const std::vector<gdt::TestModule> modules{
      {"Module1", gdt::TestModule::Kind::kProcedural, "x = \"\xcf\xf0\xe8\" & Chr(33)\r\n"}};
  const std::string bin = Write(
      "vbaProject.bin", gdt::WriteCompoundFile(gdt::VbaProjectStreams("", modules, 1251)).bytes);
  const ProcessResult run = RunCli({"scan", bin});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, bin + ":Module1:1:5: vb: \"\xd0\x9f\xd1\x80\xd0\xb8!\"\n");
}

TEST_F(CliDocuments, MacrosPrintsAndWritesTheSourcesByteForByte) {
  const std::string docm = Write("invoice.docm", Docm());
  const ProcessResult printed = RunCli({"macros", docm});
  EXPECT_EQ(printed.exit_status, 0) << printed.err;
  const std::string where = docm + ":word/vbaProject.bin:";
  EXPECT_EQ(printed.out, "==> " + where + "NewMacros (NewMacros.bas) <==\n" + kNewMacros + "==> " +
                             where + "ThisDocument (ThisDocument.cls) <==\n" + kThisDocument +
                             "==> " + where + "UserForm1 (UserForm1.frm) <==\n" + kUserForm);
  std::filesystem::create_directory(Path("out"));
  const ProcessResult written = RunCli({"macros", Write("report.doc", Doc()), "-o", Path("out")});
  EXPECT_EQ(written.exit_status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(Read(Path("out/NewMacros.bas")), kNewMacros);
  EXPECT_EQ(Read(Path("out/ThisDocument.cls")), kThisDocument);
  EXPECT_EQ(Read(Path("out/UserForm1.frm")), kUserForm);
}

// Module names are hostile too: none writes outside the folder, and two
// modules of one file name do not overwrite each other.
TEST_F(CliDocuments, MacrosWritesNoModuleOutsideTheFolder) {
  const std::vector<gdt::TestModule> modules{
      {"../escape", gdt::TestModule::Kind::kProcedural, "a\r\n", "Module1"},
      {".hidden", gdt::TestModule::Kind::kProcedural, "b\r\n", "Module2"},
      {"Twice", gdt::TestModule::Kind::kProcedural, "c\r\n", "Module3"},
      {"Twice", gdt::TestModule::Kind::kProcedural, "d\r\n", "Module4"}};
  const std::string bin =
      Write("vbaProject.bin", gdt::WriteCompoundFile(gdt::VbaProjectStreams("", modules)).bytes);
  std::filesystem::create_directory(Path("out"));
  const ProcessResult run = RunCli({"macros", "-o", Path("out"), bin});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "glyphmill-cli: macros: " + bin +
                         ":../escape: the module's name cannot be a file name; not written\n"
                         "glyphmill-cli: macros: " +
                         bin +
                         ":.hidden: the module's name cannot be a file name; not written\n"
                         "glyphmill-cli: macros: " +
                         bin + ":Twice: " + Path("out") +
                         "/Twice.bas was written for another module this run; not written\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.bas"));
  EXPECT_EQ(Read(Path("out/Twice.bas")), "c\r\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Path("out")))
    ++files;
  EXPECT_EQ(files, 1u);
}

// A broken document is named with what is wrong, the other files are still
// read, and the run fails.
TEST_F(CliDocuments, BrokenDocumentsAreNamed) {
  std::string broken = Doc();
  broken[57] = 0;  // the mini stream cutoff, 4096 -> 0
  const std::string bad = Write("bad.doc", broken);
  const std::string good = Write("good.docm", Docm());
  const ProcessResult scan = RunCli({"scan", bad, good});
  EXPECT_EQ(scan.exit_status, 1);
  EXPECT_EQ(scan.err,
            "glyphmill-cli: scan: " + bad + ": compound file: mini stream cutoff 0 is not 4096\n");
  EXPECT_NE(scan.out.find("good.docm:word/vbaProject.bin:NewMacros:3:9"), std::string::npos);

  const ProcessResult macros = RunCli({"macros", Write("notes.txt", "Sub A()\r\n"), good});
  EXPECT_EQ(macros.exit_status, 1);
  EXPECT_EQ(macros.err, "glyphmill-cli: macros: " + Path("notes.txt") +
                            ": neither a ZIP archive nor a compound file\n");
  EXPECT_NE(macros.out.find("(NewMacros.bas) <=="), std::string::npos);
}

// PowerPoint 97-2003 keeps its project compressed inside its own stream.
TEST_F(CliDocuments, ScanReadsAPowerPointProject) {
  const std::string project = gdt::WriteCompoundFile(gdt::VbaProjectStreams("", Modules())).bytes;
  const std::string ppt = Write(
      "deck.ppt",
      gdt::WriteCompoundFile({{"PowerPoint Document", gdt::PowerPointStream(project)}}).bytes);
  const ProcessResult run = RunCli({"scan", "--min-length", "4", ppt});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, ppt + ":PowerPoint Document:NewMacros:3:9: vb: \"http\"\n");
}

}  // namespace
}  // namespace glyphmill::testing
