#include "glyphmill/documents/document.h"

#include <gtest/gtest.h>

#include <string>

#include "glyphmill/documents/compound_file.h"
#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/testing/writers.h"
#include "glyphmill/documents/vba_compression.h"

namespace glyphmill::documents {
namespace {

using testing::TestModule;

const std::vector<TestModule>& Modules() {
  static const std::vector<TestModule> modules{
      {"NewMacros", TestModule::Kind::kProcedural,
       "Attribute VB_Name = \"NewMacros\"\r\nSub AutoOpen()\r\n  u = Chr(104) & Chr(116) & "
       "\"tp\"\r\nEnd Sub\r\n"},
      {"ThisDocument", TestModule::Kind::kDocument, "Attribute VB_Name = \"ThisDocument\"\r\n"},
      {"Class1", TestModule::Kind::kClass, "Attribute VB_Name = \"Class1\"\r\n"},
      {"UserForm1", TestModule::Kind::kForm,
       "Attribute VB_Name = \"UserForm1\"\r\n" + std::string(6000, '\'') + "\r\n"},
  };
  return modules;
}

std::string Doc() {
  auto streams = testing::VbaProjectStreams("Macros", Modules());
  streams["WordDocument"] = std::string("\xEC\xA5\xC1\x00", 4) + std::string(600, '\0');
  return testing::WriteCompoundFile(streams).bytes;
}

std::string VbaProjectBin() {
  return testing::WriteCompoundFile(testing::VbaProjectStreams("", Modules())).bytes;
}

void ExpectModules(const VbaProject& project, const std::string& storage) {
  EXPECT_EQ(project.storage, storage);
  EXPECT_EQ(project.code_page, 1252);
  ASSERT_EQ(project.modules.size(), 4u);
  const VbaModuleKind kinds[] = {VbaModuleKind::kProcedural, VbaModuleKind::kDocument,
                                 VbaModuleKind::kClass, VbaModuleKind::kForm};
  const char* extensions[] = {".bas", ".cls", ".cls", ".frm"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(Modules()[i].name);
    const VbaModule& m = project.modules[i];
    EXPECT_EQ(m.name, Modules()[i].name);
    EXPECT_EQ(m.stream, (storage.empty() ? "" : storage + "/") + "VBA/" + Modules()[i].name);
    EXPECT_EQ(m.kind, kinds[i]);
    EXPECT_EQ(ModuleExtension(m.kind), extensions[i]);
    EXPECT_EQ(m.source, Modules()[i].source);
    EXPECT_EQ(m.error, "");
  }
}

TEST(ReadDocumentMacros, ReadsEveryContainer) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string container;
    std::string storage;
  };
  auto xls = testing::VbaProjectStreams("_VBA_PROJECT_CUR", Modules());
  xls["Workbook"] = std::string("\x09\x08\x00\x00\x0A\x00\x00\x00", 8);
  auto ppt = [](bool compressed) {
    return testing::WriteCompoundFile(
               {{"PowerPoint Document", testing::PowerPointStream(VbaProjectBin(), compressed)},
                {"Current User", std::string(20, '\0')}})
        .bytes;
  };
  const Row rows[] = {
      {".doc", Doc(), "", "Macros"},
      {".ppt", ppt(true), "PowerPoint Document", ""},
      {".ppt uncompressed", ppt(false), "PowerPoint Document", ""},
      {".xls", testing::WriteCompoundFile(xls).bytes, "", "_VBA_PROJECT_CUR"},
      {"vbaProject.bin", VbaProjectBin(), "", ""},
      {".docm",
       testing::WriteZip(
           {{"[Content_Types].xml", "<Types/>"}, {"word/vbaProject.bin", VbaProjectBin()}}),
       "word/vbaProject.bin", ""},
      {".xlsm stored", testing::WriteZip({{"xl/vbaProject.bin", VbaProjectBin()}}, true),
       "xl/vbaProject.bin", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DocumentMacros macros = ReadDocumentMacros(row.bytes);
    EXPECT_TRUE(macros.notes.empty());
    ASSERT_EQ(macros.projects.size(), 1u);
    EXPECT_EQ(macros.projects[0].container, row.container);
    ExpectModules(macros.projects[0].project, row.storage);
  }
}

TEST(ReadDocumentMacros, TellsWhatItDidNotRead) {
  const std::string no_project = testing::WriteZip({{"word/document.xml", "<w:document/>"}});
  EXPECT_EQ(ReadDocumentMacros(no_project).notes,
            std::vector<std::string>{"a ZIP archive with no VBA project (no other entry is read)"});
  struct Row {
    const char* name;
    std::map<std::string, std::string> streams;
    const char* message;
  };
  const Row rows[] = {
      {"encrypted package",
       {{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}},
       "encrypted document: the whole package, macros included, is encrypted and is not read"},
      {"encrypted workbook",
       {{"Workbook", std::string("\x09\x08\x00\x00\x2F\x00\x00\x00", 8)}},
       "encrypted workbook: no VBA storage in the clear, and the encrypted parts are not read"},
      {"encrypted document",
       {{"WordDocument", std::string("\xEC\xA5\xC1\x00\x00\x00\x00\x00\x00\x00\x00\x01", 12)}},
       "encrypted document: no VBA storage in the clear, and the encrypted parts are not read"},
      {"PowerPoint record past its stream",
       {{"PowerPoint Document", std::string("\x0F\x00\xE8\x03\x10\x00\x00\x00", 8)}},
       "PowerPoint Document stream: record at offset 0 claims 16 bytes, past the end of what "
       "holds it"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      ReadDocumentMacros(testing::WriteCompoundFile(row.streams).bytes);
      ADD_FAILURE() << "no error";
    } catch (const DocumentError& e) {
      EXPECT_STREQ(e.what(), row.message);
    }
  }
}

TEST(ParseVbaDir, RefusesARecordPastItsStream) {
  std::string dir = testing::VbaDirStream(Modules(), 1252);
  // The code page record (the fifth, after 10 + 10 + 10 + 10 bytes) claims 5000.
  ASSERT_EQ(dir[40], 3);
  dir[42] = static_cast<char>(0x88);
  dir[43] = 0x13;
  try {
    ParseVbaDir(dir);
    ADD_FAILURE() << "no error";
  } catch (const DocumentError& e) {
    EXPECT_EQ(std::string(e.what()),
              "dir stream: record 0x0003 at offset 40 claims 5000 bytes, past the stream's end (" +
                  std::to_string(dir.size()) + " bytes)");
  }
  dir.resize(43);
  EXPECT_THROW(ParseVbaDir(dir), DocumentError);
}

TEST(ParseVbaDir, ReadsTheCodePageAndModules) {
  const VbaDir dir = ParseVbaDir(testing::VbaDirStream(Modules(), 1251));
  EXPECT_EQ(dir.code_page, 1251);
  ASSERT_EQ(dir.modules.size(), 4u);
  EXPECT_EQ(dir.modules[1].name, "ThisDocument");
  EXPECT_EQ(dir.modules[1].offset, 17u);
  EXPECT_FALSE(dir.modules[1].procedural);
  EXPECT_TRUE(dir.modules[0].procedural);
}

// A module whose source cannot be read carries its reason; the others are read.
TEST(ReadVbaProjects, KeepsTheOtherModulesOfABrokenOne) {
  auto streams = testing::VbaProjectStreams("", Modules());
  streams["VBA/Class1"] = "short";
  streams.erase("VBA/ThisDocument");
  const CompoundFile file(testing::WriteCompoundFile(streams).bytes);
  const std::vector<VbaProject> projects = ReadVbaProjects(file);
  ASSERT_EQ(projects.size(), 1u);
  ASSERT_EQ(projects[0].modules.size(), 4u);
  EXPECT_EQ(projects[0].modules[0].source, Modules()[0].source);
  EXPECT_EQ(projects[0].modules[1].error, "no stream 'VBA/ThisDocument'");
  EXPECT_EQ(projects[0].modules[2].error, "source offset 11 is past the end of its 5-byte stream");
  EXPECT_EQ(projects[0].modules[3].source, Modules()[3].source);
}

// Modules that name one large source (streams may share sectors) are held
// to one budget for the whole project.
TEST(ReadVbaProjects, HoldsAllSourcesToOneBudget) {
  const CompoundFile file(VbaProjectBin());
  const std::size_t first = Modules()[0].source.size();
  const std::vector<VbaProject> projects = ReadVbaProjects(file, {}, first + 40);
  ASSERT_EQ(projects[0].modules.size(), 4u);
  EXPECT_EQ(projects[0].modules[0].source, Modules()[0].source);
  EXPECT_EQ(projects[0].modules[1].source, Modules()[1].source);  // 36 bytes
  EXPECT_EQ(projects[0].modules[2].error.rfind("compressed data: output beyond 4 at offset", 0), 0u)
      << projects[0].modules[2].error;
  EXPECT_NE(projects[0].modules[3].error, "");
}

TEST(DetectDocument, TellsContainersByTheirBytes) {
  EXPECT_EQ(DetectDocument("PK\x03\x04rest"), DocumentKind::kZip);
  EXPECT_EQ(DetectDocument(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)),
            DocumentKind::kCompoundFile);
  EXPECT_EQ(DetectDocument("\xD0\xCF\x11"), DocumentKind::kNone);
  EXPECT_EQ(DetectDocument("Sub A()"), DocumentKind::kNone);
}

}  // namespace
}  // namespace glyphmill::documents
