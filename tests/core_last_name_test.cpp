// The record of the last image name: which first lines name an image to
// reopen at start-up, and that a refused one reads nothing.
#include "files_fixture.h"
#include "grid/document.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// ---- The record of the last name -------------------------------------------

struct LastNameCase {
    // Becomes the last part of the generated test's name, so it must be unique in the table and
    // hold only letters and digits.
    const char* name;
    std::optional<std::string> record; // nullopt: no record at all
    std::string expected;
};

// The two NUL rows pass a length because a string built from a bare literal would stop at the NUL:
// "a\0b\r\n" counts 5 bytes, "star\0\r\n" 7. Literals are split after some hex escapes, as in
// "\x7f" "ar", since the following "a" would otherwise be read as another hex digit. The last two
// rows pin the length limit from both sides: 4096 bytes pass, 4097 give an empty name.
const LastNameCase lastNameCases[] = {
    {"NoRecord", std::nullopt, ""},
    {"EmptyFile", "", ""},
    {"EmptyName", "\r\n", ""},
    {"OneLine", "star\r\n", "star"},
    {"TwoLines", "first\r\nsecond\r\n", "first"},
    {"NoLineEnd", "star", "star"},
    {"CrOnly", "star\rmoon", "star"},
    {"LfOnly", "star\nmoon", "star"},
    {"BlanksKept", " my star \r\n", " my star "},
    {"ParentFolder", "../x\r\n", ""},
    {"SubFolder", "a/b\r\n", ""},
    {"AbsolutePath", "/etc/passwd\r\n", ""},
    {"TrailingSlash", "star/\r\n", ""},
    {"Dot", ".\r\n", ""},
    {"DotDot", "..\r\n", ""},
    {"Nul", std::string("a\0b\r\n", 5), ""},
    {"NulAtTheEnd", std::string("star\0\r\n", 7), ""},
    {"Tab", "st\tar\r\n", ""},
    {"Escape", "\x1b[31mred\r\n", ""},
    {"Delete", "st\x7f" "ar\r\n", ""},
    {"C1Control", "st\xc2\x85" "ar\r\n", ""},
    // Any other name the file list can give is reopened.
    {"Wildcard", "st*r\r\n", "st*r"},
    {"Quote", "\"star\"\r\n", "\"star\""},
    {"Backslash", "..\\x\r\n", "..\\x"},
    {"Colon", "C:evil\r\n", "C:evil"},
    {"Markup", "<u>z\r\n", "<u>z"},
    {"Question", "why?\r\n", "why?"},
    {"Pipe", "a|b\r\n", "a|b"},
    {"DotsInside", "v1.2\r\n", "v1.2"},
    {"ThreeDots", "...\r\n", "..."},
    {"NotC1", "Gr\xc3\xbc\xc3\x9f" "e\r\n", "Gr\xc3\xbc\xc3\x9f" "e"},
    {"SecondLineNotLookedAt", "star\r\n../x\r\n", "star"},
    {"LongestName", std::string(4096, 'n') + "\r\n", std::string(4096, 'n')},
    {"TooLongToBeOurs", std::string(4097, 'n') + "\r\n", ""},
};

struct LastNameTest : ::testing::TestWithParam<LastNameCase> {};

TEST_P(LastNameTest, GivesTheFirstLineWhenItIsAUsableName)
{
    const LastNameCase& c = GetParam();
    // A fresh folder for each case, removed at the end of the scope, so no record carries over to
    // the next.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No record leaves the folder without the file, while an empty string still writes one of zero
    // bytes.
    if (c.record)
        writeBytes(dir.filePath(QString::fromStdString(lastNameFileName)), *c.record);
    const Document doc(dir.path().toStdString());
    // Counted after the document is built, so a difference below can come only from the call to
    // lastName().
    const int before = openFiles();
    EXPECT_EQ(doc.lastName(), c.expected);
    EXPECT_EQ(openFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(LastName, LastNameTest, ::testing::ValuesIn(lastNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A record naming a file outside the folder is not followed at start-up.
TEST(LastName, RefusedRecordReadsNothingOutsideTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("images")));
    const QString images = root.filePath(QStringLiteral("images"));
    // This file must exist, or the checks below would pass merely because there was nothing to
    // read; its 390 is the cell they look at.
    writeBytes(root.filePath(QStringLiteral("outside.txt")), " 390 \r\n");
    writeBytes(images + "/" + QString::fromStdString(lastNameFileName), "../outside\r\n");

    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    // Declared last, so it is destroyed before the dialogs, clock and pump it was given.
    Tracer tracer{images.toStdString(), dialogs, clock, pump};
    tracer.startUp();

    EXPECT_EQ(tracer.document().fileName(), "");
    EXPECT_EQ(tracer.grid().state(390), White);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
}

} // namespace
