// Saving, loading and leaving through the window's own controls, with the
// dialogs answered from a script.
#include "window_fixture.h"
#include "texts/messages.h"

#include <QListWidget>

namespace disctrace::testing {
namespace {

using Answer = Dialogs::Answer;
using Buttons = Dialogs::Buttons;

// Saves, loads and closes through the window's own controls, and compares the files left on disk
// with the bytes the drawing should have written. A test fills the script first, with answers for
// the message boxes and inputs for the name questions, since both are used up inside the click or
// close that follows. Painting turns the name label red, and a successful save turns it green.
// Load and close both ask the save question for an unsaved image, so their cases are tables, each
// run by one parameterised test.
class Saving : public WindowTest {
protected:
    QWidget* frame() { return control<QWidget>("fileListFrame"); }
    // Paints cell (0, 5) with the mouse: the image is then unsaved.
    void paint()
    {
        press(Qt::LeftButton, cellCentre(0, 5));
        release(Qt::LeftButton, cellCentre(0, 5));
        // A fatal assertion returns from this helper only, not from the test that called it.
        ASSERT_EQ(background("imageName"), QColor(255, 0, 0));
    }
    void chooseInList(const QString& name)
    {
        auto* list = control<QListWidget>("fileList");
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    }
    void answer(std::initializer_list<Answer> a) { dialogs.answers = a; }
    void type(std::initializer_list<std::string> names) { dialogs.inputs = names; }
};

TEST_F(Saving, SaveAsAsksAgainForRefusedNamesAfterABoxSayingWhy)
{
    open();
    paint();
    // The slash is refused with a box, the question comes again, and the second name is taken: two
    // prompts, one message.
    type({"a/b", "fine"});
    click("saveAs");
    EXPECT_EQ(dialogs.prompts, (std::vector<std::string>(2, "What filename to save it as?")));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{messageString(Message::of(Message::Kind::RefusedCharacters))});
    EXPECT_EQ(caption("imageName"), "fine");
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
    EXPECT_EQ(caption("reload"), "Redraw Blue");
    EXPECT_EQ(readFile("fine.txt"), imageBytes({5}));
}

TEST_F(Saving, AnExistingNameRefusedThenAnEmptyAnswerSavesNothingAndKeepsTheName)
{
    writeFile("taken.txt", imageBytes({9}));
    recordImage("mine", {4});
    open();
    paint();
    const QByteArray record = readFile("lastopened.dat");
    bool listShown = false;
    // Called while a name is being asked for. The flag is never cleared, so one prompt with the
    // list in view is enough to set it.
    dialogs.onInput = [&] { listShown = listShown || frame()->isVisible(); };
    // The No to overwriting brings the name question back, and the empty answer then ends it
    // without a save.
    type({"taken", ""});
    answer({Answer::No});
    click("saveAs");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "File taken exists, OverWrite?");
    EXPECT_EQ(dialogs.buttons[0], Buttons::YesNo);
    EXPECT_TRUE(listShown); // the existing names in view while one is typed
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_EQ(caption("imageName"), "mine");
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(readFile("taken.txt"), imageBytes({9}));
    EXPECT_EQ(readFile("lastopened.dat"), record);
    // A later Save writes the image's own file, not the refused one.
    click("save");
    EXPECT_EQ(readFile("taken.txt"), imageBytes({9}));
    EXPECT_EQ(readFile("mine.txt"), imageBytes({4, 5}));
}

TEST_F(Saving, ASaveAsThatFailsLeavesTheLabelAsItWas)
{
    recordImage("old", {4});
    open();
    paint();
    const QByteArray record = readFile("lastopened.dat");
    type({std::string(300, 'n')}); // too long for the file system
    click("saveAs");
    ASSERT_EQ(dialogs.messages.size(), 1u); // the failure, named
    EXPECT_NE(dialogs.messages[0].find(std::string(300, 'n')), std::string::npos) << dialogs.messages[0];
    EXPECT_EQ(caption("imageName"), "old");
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
    EXPECT_EQ(readFile("lastopened.dat"), record);
    // The drawing is still what Redraw shows.
    click("reload");
    // old.txt holds only cell 4, so a reload from the file would have lost this cell.
    EXPECT_EQ(cell(0, 5), Blue);
}

TEST_F(Saving, SaveAsWithNoListedFileAsksWithTheListHidden)
{
    open();
    paint();
    bool listShown = false;
    dialogs.onInput = [&] { listShown = listShown || frame()->isVisible(); };
    type({"first"});
    click("saveAs");
    EXPECT_FALSE(listShown);
    EXPECT_EQ(readFile("first.txt"), imageBytes({5}));
}

TEST_F(Saving, SaveOnANamedImageSavesAtOnceEvenUnchanged)
{
    recordImage("named", {3});
    open();
    // Changed after the image was opened: the file gets cell 3 back only if Save writes even when
    // nothing was drawn.
    writeFile("named.txt", "changed elsewhere");
    click("save");
    EXPECT_TRUE(dialogs.prompts.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(readFile("named.txt"), imageBytes({3}));
}

TEST_F(Saving, ANameWithBlanksAtEitherEndKeepsThem)
{
    open();
    paint();
    type({" both ends "});
    click("save"); // no name yet: asks as Save As does
    EXPECT_EQ(caption("imageName"), " both ends ");
    EXPECT_EQ(readFile(" both ends .txt"), imageBytes({5}));
    EXPECT_EQ(readFile("lastopened.dat"), " both ends \r\n");
}

// One answer to the save question that Load asks, and what must follow. The name doubles as the
// test's name in the suite, where GoogleTest accepts only letters, digits and underscores. The
// typed text matters only after a Yes.
struct LoadCase {
    const char* name;
    Answer answer;
    std::string typed;
    bool listShown;
    const char* savedAs; // file that holds the drawing afterwards, or ""
};

// WithParamInterface adds the parameter to a fixture that is already a test; TestWithParam would
// bring in a second Test base.
class LoadUnsaved : public Saving, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadUnsaved, AsksTheSaveQuestionFirst)
{
    const LoadCase& c = GetParam();
    recordImage("old", {1});
    open();
    paint();
    answer({c.answer});
    type({c.typed});
    click("load");
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages[0], "This image is not saved, save it now");
    EXPECT_EQ(dialogs.buttons[0], Buttons::YesNoCancel);
    EXPECT_EQ(frame()->isVisible(), c.listShown);
    if (*c.savedAs) {
        EXPECT_EQ(readFile(QString::fromLatin1(c.savedAs)), imageBytes({1, 5}));
    }
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({1, 5})); // nothing lost either way
    EXPECT_EQ(readFile("old.txt"), imageBytes({1}));
}

INSTANTIATE_TEST_SUITE_P(Answers, LoadUnsaved,
                         ::testing::Values(LoadCase{"YesWithAName", Answer::Yes, "mine", true, "mine.txt"},
                                           LoadCase{"YesWithAnEmptyAnswer", Answer::Yes, "", false, ""},
                                           LoadCase{"No", Answer::No, "", true, ""},
                                           LoadCase{"Cancel", Answer::Cancel, "", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The typed text is the name given after a Yes; closes is both the result expected of close() and
// whether the window is gone afterwards.
struct CloseCase {
    const char* name;
    Answer answer;
    std::string typed;
    bool closes;
};

class CloseUnsaved : public Saving, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseUnsaved, GoesThroughTheSaveQuestion)
{
    const CloseCase& c = GetParam();
    open();
    paint();
    answer({c.answer});
    type({c.typed});
    EXPECT_EQ(window->close(), c.closes);
    EXPECT_EQ(window->isVisible(), !c.closes);
    // One box only: kept is a new file name, so no overwrite question follows the first.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "This image is not saved, save it now");
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseUnsaved,
                         ::testing::Values(CloseCase{"No", Answer::No, "", true},
                                           CloseCase{"Cancel", Answer::Cancel, "", false},
                                           CloseCase{"YesWithAnEmptyName", Answer::Yes, "", false},
                                           CloseCase{"YesWithAName", Answer::Yes, "kept", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Saving, ASavedImageClosesAndLoadsWithoutAQuestion)
{
    recordImage("calm", {2});
    open();
    click("load");
    EXPECT_TRUE(frame()->isVisible());
    chooseInList("calm.txt");
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.prompts.empty());
}

TEST_F(Saving, ChoosingADottedFileOpensThatFileUnderItsWholeName)
{
    writeFile("v1.2.txt", imageBytes({390}));
    // A decoy: cutting the name at its first dot would open this file, with cell (0, 7) blue and
    // (19, 10) white.
    writeFile("v1.txt", imageBytes({7}));
    open();
    click("load");
    chooseInList("v1.2.txt");
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_EQ(caption("imageName"), "v1.2");
    EXPECT_EQ(cell(19, 10), Blue); // v1.2.txt is what loads
    EXPECT_EQ(cell(0, 7), White);
    EXPECT_TRUE(discShown());
}

TEST_F(Saving, TheListShowsOnlyTheFilesChoosingOpens)
{
    recordImage("one", {1});
    // Left out of the list in turn: another ending, the ending in capitals, and a file with
    // nothing before the ending.
    writeFile("unsaved.dat", imageBytes({2}));
    writeFile("UP.TXT", imageBytes({3}));
    writeFile(".txt", imageBytes({4}));
    open();
    click("load");
    auto* list = control<QListWidget>("fileList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "one.txt");
}

TEST_F(Saving, TheListIsReadAfreshEachTimeItIsShown)
{
    recordImage("one", {1});
    open();
    click("load");
    chooseInList("one.txt");
    // Written after the first showing, so a list kept from then would still count one.
    writeFile("two.txt", imageBytes({2}));
    click("load");
    EXPECT_EQ(control<QListWidget>("fileList")->count(), 2);
}

TEST_F(Saving, AFailedSaveSaysWhyKeepsTheStateAndLosesNothing)
{
    writeFile("keep.txt", imageBytes({9}));
    open();
    paint();
    // Only keep.txt is made to fail; unsaved.dat can still be written. The hook is static and
    // would outlast the test, hence the reset right after the close, ahead of any assertion that
    // could return early.
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        return name == "keep.txt" ? std::optional<std::size_t>(3) : std::nullopt;
    });
    type({"keep"});
    answer({Answer::Yes, Answer::Yes}); // save it now; overwrite
    const bool closed = window->close();
    ImageFolder::setWriteFault(nullptr);
    EXPECT_FALSE(closed); // a close that could not save stays open
    // The save question, the overwrite question, then the failure.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_NE(dialogs.messages[2].find("keep.txt"), std::string::npos) << dialogs.messages[2];
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(readFile("keep.txt"), imageBytes({9}));
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({5}));
}

} // namespace
} // namespace disctrace::testing
