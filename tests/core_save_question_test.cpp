/*
 * Drives a session through its save, load and close questions with scripted dialogs, then checks
 * the boxes shown, the bytes on disk and the state of the document. A test fills dialogs.inputs
 * and dialogs.answers before the call; the session uses them up in order, and the prompts,
 * messages and buttons it showed are kept for the checks. Tables of cases cover the ways a save
 * can end without writing and the answers to the save question. Write faults are set on
 * ImageFolder itself, so a test that sets one clears it again before its checks.
 */
#include "session_fixture.h"
#include "texts/messages.h"

#include <algorithm>

using namespace disctrace;
using namespace disctrace::testing;
using Answer = Dialogs::Answer;
using Buttons = Dialogs::Buttons;

namespace {

struct SaveFixture : SessionFixture {
    // Holds what the latest name prompt saw, so after several prompts it tells of the last one.
    bool listShownWhileAsked = false;

    // Paints cell 5 blue as the mouse would: the image is then unsaved.
    void paint()
    {
        // Row 0, column 5 is cell 5, hence the \" 5 \\r\\n\" that the tests below expect in the
        // files.
        click(0, 5);
        ASSERT_TRUE(tracer.document().isUnsaved());
    }
    void watchList()
    {
        // The hook runs while the prompt is up, the one moment at which the list's visibility
        // during the question can be read. It must be set before the call that asks.
        dialogs.onInput = [this] { listShownWhileAsked = session.fileListVisible(); };
    }
};

TEST(ValidName, RefusesTheNineCharactersAndTheEmptyName)
{
    // The names hold one forbidden character apiece, nine in all, and the last is the empty name.
    for (const char* bad : {"a/b", "x:y", "q?", "<", ">", "back\\slash", "st*r", "pi|pe", "quo\"te", ""})
        EXPECT_FALSE(isValidName(bad)) << bad;
    // A control character would reach the file's name, or be cut there.
    for (const std::string& bad : {std::string("a\0b", 3), std::string("\0", 1), std::string("a\tb"),
                                  std::string("a\nb"), std::string("a\rb"), std::string("\x1b"),
                                  std::string("a\x7f"), std::string("a\xc2\x9f")})
        EXPECT_FALSE(isValidName(bad)) << bad;
    // Bytes can't be judged singly: in UTF-8 the ß of \"Grüße\" is C3 9F, and its second byte also
    // ends the refused control character C2 9F. \"..\" is allowed because the file gets \".txt\"
    // added and so never names the parent folder.
    for (const char* good : {"a", " lead", "trail ", "a.b", "Grüße", "..", "semi;colon"})
        EXPECT_TRUE(isValidName(good)) << good;
}

TEST_F(SaveFixture, RefusedNamesAreAskedAgainAfterABoxSayingWhy)
{
    paint();
    // Two refused names and one good one: three prompts, with a box after the first and the
    // second.
    dialogs.inputs = {"a/b", "x:y", "good"};
    session.saveAs();
    EXPECT_EQ(dialogs.prompts.size(), 3u);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>(2, messageString(Message::of(Message::Kind::RefusedCharacters))));
    EXPECT_EQ(tracer.document().fileName(), "good");
    EXPECT_EQ(file("good.txt"), " 5 \r\n");
    EXPECT_EQ(file("lastopened.dat"), "good\r\n");
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_FALSE(session.fileListVisible());
}

TEST_F(SaveFixture, NamesWithAControlCharacterAreAskedAgainAndWriteNothing)
{
    paint();
    // The explicit length keeps the zero byte and the \"b\" after it; built from the bare literal
    // the string would be just \"a\", a valid name.
    dialogs.inputs = {std::string("a\0b", 3), "a\nb", "good"};
    session.saveAs();
    EXPECT_EQ(dialogs.prompts.size(), 3u);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>(2, messageString(Message::of(Message::Kind::RefusedCharacters))));
    // Had the name been cut at its zero byte, the image would have landed in one of these two
    // files.
    EXPECT_EQ(file("a.txt"), "<missing>");
    EXPECT_EQ(file("a"), "<missing>");
    EXPECT_EQ(tracer.document().fileName(), "good");
    EXPECT_EQ(file("lastopened.dat"), "good\r\n");
}

TEST_F(SaveFixture, OverwriteNoThenEmptySavesNothingAndKeepsTheOldName)
{
    writeFile("old.txt", " 9 \r\n");
    paint();
    watchList();
    // \"old\" is taken and the overwrite refused, so the name is asked for again, and the empty
    // answer gives up.
    dialogs.inputs = {"old", ""};
    dialogs.answers = {Answer::No};
    EXPECT_FALSE(session.saveAs());
    // One box, the overwrite question: an empty name fails isValidName, yet here it cancels
    // without the box about refused characters.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "File old exists, OverWrite?");
    EXPECT_EQ(dialogs.buttons[0], Buttons::YesNo);
    // old.txt gives the list something to show, so it is visible beside the prompt and hidden
    // again once the save is given up.
    EXPECT_TRUE(listShownWhileAsked);
    EXPECT_EQ(file("old.txt"), " 9 \r\n");
    EXPECT_EQ(tracer.document().fileName(), ""); // the refused name is not taken
    EXPECT_TRUE(tracer.document().isUnsaved());
    EXPECT_FALSE(session.fileListVisible());
}

// One way for a save to end without writing, as a script for the dialogs. Answers and inputs are
// given in the order the session asks for them.
struct Attempt {
    const char* name;
    bool fromSaved;                   // the image is saved when the attempt starts
    bool saveAs;                      // Save As, or the save question
    std::vector<Answer> answers;
    std::vector<std::string> inputs;
    const char* failing;              // a file whose write fails, or ""
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const Attempt& a, std::ostream* os) { *os << a.name; }

class SaveWithoutWriting : public SaveFixture, public ::testing::WithParamInterface<Attempt> {};

// Whatever ends a save without writing, the window is where it was: the
// name, its label, the save state and the record of the last name.
TEST_P(SaveWithoutWriting, LeavesNameStateAndRecordAsBefore)
{
    const Attempt& a = GetParam();
    // named.txt becomes the open image, and taken.txt is there to provoke the overwrite question.
    writeFile("named.txt", " 9 \r\n");
    writeFile("taken.txt", " 7 \r\n");
    session.openListedFile("named.txt");
    if (!a.fromSaved)
        paint();
    // Taken after paint(), since drawing autosaves and changes the save state; the comparison is
    // with the moment just before the attempt.
    const std::string record = file("lastopened.dat");
    const SaveState state = tracer.document().saveState();
    const std::vector<std::string> listed = session.listedFiles();
    // An empty name means no fault is injected, and the attempt must end by its dialogs or by the
    // file system.
    if (*a.failing) {
        const std::string failing = a.failing;
        // A number makes the write of that file fail; nullopt lets the write go ahead, so other
        // files aren't touched by the fault.
        ImageFolder::setWriteFault([failing](const std::string& name) -> std::optional<std::size_t> {
            return name == failing ? std::optional<std::size_t>(1) : std::nullopt;
        });
    }
    dialogs.answers = {a.answers.begin(), a.answers.end()};
    dialogs.inputs = {a.inputs.begin(), a.inputs.end()};
    // Both ways in must report false, which for maybeSave() also means that the window may not
    // close.
    EXPECT_FALSE(a.saveAs ? session.saveAs() : session.maybeSave());
    ImageFolder::setWriteFault(nullptr);

    EXPECT_EQ(tracer.document().fileName(), "named");
    EXPECT_EQ(tracer.document().saveState(), state);
    EXPECT_EQ(file("lastopened.dat"), record);
    EXPECT_EQ(file("taken.txt"), " 7 \r\n");
    // The same list as before also shows that a failed \"fresh\" left no fresh.txt behind.
    EXPECT_EQ(session.listedFiles(), listed);
}

// OverwriteRefusedThenFailed, traced: \"taken\" exists, the answer is No, \"fresh\" is given next
// and its write fails, so no name is taken over. The long name needs no injected fault: 300
// characters and \".txt\" make 304 bytes, above the 255 that common file systems allow. The case
// names become test names, so they must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Attempts, SaveWithoutWriting,
    ::testing::Values(Attempt{"SaveAsCancelled", false, true, {}, {""}, ""},
                      Attempt{"SaveAsFailed", false, true, {}, {"fresh"}, "fresh.txt"},
                      Attempt{"SaveAsOfASavedImageFailed", true, true, {}, {"fresh"}, "fresh.txt"},
                      // ENAMETOOLONG from the file system itself.
                      Attempt{"SaveAsNameTooLong", false, true, {}, {std::string(300, 'n')}, ""},
                      Attempt{"OverwriteRefusedThenCancelled", false, true, {Answer::No}, {"taken", ""}, ""},
                      Attempt{"OverwriteRefusedThenFailed", false, true, {Answer::No}, {"taken", "fresh"}, "fresh.txt"},
                      Attempt{"SaveQuestionYesThenFailed", false, false, {Answer::Yes}, {"fresh"}, "fresh.txt"},
                      Attempt{"SaveQuestionYesOverwriteRefusedThenCancelled", false, false, {Answer::Yes, Answer::No},
                              {"taken", ""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, ASaveWhoseNameCantBeRecordedHasStillSavedTheImage)
{
    paint();
    // Set after paint(), so the autosave made by drawing doesn't meet the fault and add a box of
    // its own.
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        return name == lastNameFileName ? std::optional<std::size_t>(0) : std::nullopt;
    });
    dialogs.inputs = {"fresh"};
    // False in spite of the written image: the record is written after the image, and its failure
    // makes the whole call fail. A caller can't take false to mean that nothing was saved.
    EXPECT_FALSE(session.saveAs());
    ImageFolder::setWriteFault(nullptr);
    EXPECT_EQ(file("fresh.txt"), " 5 \r\n");
    EXPECT_EQ(tracer.document().fileName(), "fresh");
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find(lastNameFileName), std::string::npos) << dialogs.messages[0];
}

TEST_F(SaveFixture, OverwriteYesReplacesTheFile)
{
    writeFile("old.txt", " 9 \r\n");
    paint();
    dialogs.inputs = {"old"};
    dialogs.answers = {Answer::Yes};
    EXPECT_TRUE(session.saveAs());
    EXPECT_EQ(file("old.txt"), " 5 \r\n");
}

TEST_F(SaveFixture, SaveAsWithNoListedFileAsksWithTheListHidden)
{
    // A .dat file doesn't count as a saved image, so the folder has a file and the list is still
    // empty.
    writeFile("notes.dat", "");
    paint();
    watchList();
    // Starts as true so that the check for false passes only if the prompt came up and the hook
    // ran.
    listShownWhileAsked = true;
    dialogs.inputs = {"first"};
    session.saveAs();
    EXPECT_FALSE(listShownWhileAsked);
    EXPECT_EQ(file("first.txt"), " 5 \r\n");
}

// An answer to the save question that load() asks first, with the outcome: whether the list comes
// up and whether mine.txt gets written.
struct LoadCase {
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> inputs;
    bool listShown;
    bool savedAs;
};

class LoadUnsaved : public SaveFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadUnsaved, AsksFirst)
{
    const LoadCase& c = GetParam();
    // Something to list; with no image file in the folder, load() would show a message and no
    // list.
    writeFile("kept.txt", " 1 \r\n");
    paint();
    dialogs.answers = {c.answers.begin(), c.answers.end()};
    dialogs.inputs = {c.inputs.begin(), c.inputs.end()};
    session.load();
    // at() throws if no box was shown, which fails the test where plain indexing would be
    // undefined.
    EXPECT_EQ(dialogs.messages.at(0), "This image is not saved, save it now");
    EXPECT_EQ(dialogs.buttons.at(0), Buttons::YesNoCancel);
    EXPECT_EQ(session.fileListVisible(), c.listShown);
    EXPECT_EQ(file("mine.txt"), c.savedAs ? " 5 \r\n" : "<missing>");
    // Whatever the answer, the drawing is still in the autosave file.
    EXPECT_EQ(file("unsaved.dat"), " 5 \r\n");
}

// No goes on to the list without saving. Yes with an empty name counts as Cancel: the load is
// given up and nothing is written.
INSTANTIATE_TEST_SUITE_P(Answers, LoadUnsaved,
                         ::testing::Values(LoadCase{"YesWithName", {Answer::Yes}, {"mine"}, true, true},
                                           LoadCase{"YesEmpty", {Answer::Yes}, {""}, false, false},
                                           LoadCase{"No", {Answer::No}, {}, true, false},
                                           LoadCase{"Cancel", {Answer::Cancel}, {}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, LoadWithNoFilesSaysSo)
{
    // Nothing is painted, so the image counts as saved and no save question comes before this box.
    session.load();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "No saved files yet!");
    EXPECT_EQ(dialogs.buttons[0], Buttons::Ok);
    EXPECT_FALSE(session.fileListVisible());
}

// An answer to the save question on closing; closes is the value that maybeSave() must return,
// true if the window may go.
struct CloseCase {
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> inputs;
    bool closes;
};

class CloseUnsaved : public SaveFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseUnsaved, IsGuarded)
{
    const CloseCase& c = GetParam();
    paint();
    dialogs.answers = {c.answers.begin(), c.answers.end()};
    dialogs.inputs = {c.inputs.begin(), c.inputs.end()};
    EXPECT_EQ(session.maybeSave(), c.closes);
}

// Yes lets the window close only once a name is given and the image written; an empty name keeps
// it open, as Cancel does.
INSTANTIATE_TEST_SUITE_P(Answers, CloseUnsaved,
                         ::testing::Values(CloseCase{"No", {Answer::No}, {}, true},
                                           CloseCase{"Cancel", {Answer::Cancel}, {}, false},
                                           CloseCase{"YesEmpty", {Answer::Yes}, {""}, false},
                                           CloseCase{"YesNamed", {Answer::Yes}, {"kept"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFixture, ASavedImageAsksNothingOnCloseOrLoad)
{
    writeFile("a.txt", " 3 \r\n");
    session.openListedFile("a.txt");
    EXPECT_TRUE(session.maybeSave());
    session.load();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(session.fileListVisible());
}

TEST_F(SaveFixture, ChoosingADottedNameTakesAllButTheFinalTxt)
{
    writeFile("a.b.txt", " 390 \r\n");
    // A decoy: cutting \"a.b.txt\" at its first dot would give \"a\" and open this file, which has
    // cell 3 where the chosen one has 390.
    writeFile("a.txt", " 3 \r\n");
    session.load();
    session.openListedFile("a.b.txt");
    EXPECT_FALSE(session.fileListVisible());
    EXPECT_EQ(tracer.document().fileName(), "a.b");
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_EQ(file("lastopened.dat"), "a.b\r\n");
    EXPECT_EQ(tracer.grid().state(390), Blue); // a.b.txt was loaded
    EXPECT_EQ(tracer.grid().state(3), White);
    // Cell 390 is row 19, column 10 (19 * 20 + 10), so the start is found in row 19.
    EXPECT_EQ(tracer.startRow(), 19);           // and the disc placed
}

TEST_F(SaveFixture, TheListShowsExactlyTheFilesThatChoosingOpens)
{
    for (const char* name : {"v1.txt", "v1.2.txt", ".hidden.txt", "UP.TXT", "b.Txt", ".txt", "a.txt.bak", "notes.dat"})
        writeFile(name, " 1 \r\n");
    // Listed are names that end in lower-case \".txt\" with something before it, so \".txt\"
    // itself is left out. They come in character order: \"v1.2.txt\" precedes \"v1.txt\" because
    // \"2\" sorts before \"t\".
    EXPECT_EQ(session.listedFiles(), (std::vector<std::string>{".hidden.txt", "v1.2.txt", "v1.txt"}));
}

TEST_F(SaveFixture, EveryNameSaveAsWritesOpensItselfFromTheList)
{
    // Each saved with a cell of its own; each then chosen from the list.
    const std::vector<std::string> names{"v1", "v1.2", "a.b.c", ".hidden", "x.txt.bak", "UP", "..", " dots. "};
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Cell k of row 0 marks the k-th image, so a mix-up of two files shows in the grid and not
        // just in the name.
        click(0, int(k));
        dialogs.inputs = {names[k]};
        ASSERT_TRUE(session.saveAs()) << names[k];
        // Empties the grid and the name; without it the next image would also hold the cells of
        // those before.
        session.clearImage();
    }
    const std::vector<std::string> listed = session.listedFiles();
    // With the search below this proves the list exact: all eight names are in it and nothing else
    // is.
    ASSERT_EQ(listed.size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k]);
        ASSERT_NE(std::find(listed.begin(), listed.end(), names[k] + ".txt"), listed.end());
        session.openListedFile(names[k] + ".txt");
        EXPECT_EQ(tracer.document().fileName(), names[k]);
        // The k-th image holds cell k alone.
        for (std::size_t c = 0; c < names.size(); ++c)
            EXPECT_EQ(tracer.grid().state(int(c)), c == k ? Blue : White) << c;
    }
}

TEST_F(SaveFixture, SaveOnANamedImageSavesAtOnce)
{
    writeFile("named.txt", " 3 \r\n");
    session.openListedFile("named.txt");
    // Changed behind the session's back, so the old bytes can return only if save() really writes,
    // and it does so without asking.
    writeFile("named.txt", "changed elsewhere");
    session.save();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.prompts.empty());
    EXPECT_EQ(file("named.txt"), " 3 \r\n");
}

TEST_F(SaveFixture, SaveWithoutANameAsksForOne)
{
    paint();
    dialogs.inputs = {"fresh"};
    session.save();
    EXPECT_EQ(file("fresh.txt"), " 5 \r\n");
}

TEST_F(SaveFixture, NamesKeepTheirBlanks)
{
    paint();
    dialogs.inputs = {"  spaced  "};
    session.saveAs();
    EXPECT_EQ(tracer.document().fileName(), "  spaced  ");
    EXPECT_EQ(file("  spaced  .txt"), " 5 \r\n");
    // The blanks survive the way to disk and back into the list; trimming at either end would give
    // a file that the list can't open by its name.
    EXPECT_EQ(session.listedFiles(), std::vector<std::string>{"  spaced  .txt"});
}

TEST_F(SaveFixture, AFailedSaveShowsWhyAndLosesNothing)
{
    writeFile("keep.txt", " 9 \r\n");
    paint();
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        return name == "keep.txt" ? std::optional<std::size_t>(2) : std::nullopt;
    });
    dialogs.inputs = {"keep"};
    dialogs.answers = {Answer::Yes, Answer::Yes}; // save it now; overwrite
    // Kept in a variable so that the fault can be cleared before any check.
    const bool closes = session.maybeSave();
    ImageFolder::setWriteFault(nullptr);
    EXPECT_FALSE(closes);
    // In order: the save question, the overwrite question and the failure, so the file's name is
    // looked for in the third box.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_NE(dialogs.messages[2].find("keep.txt"), std::string::npos);
    EXPECT_EQ(file("keep.txt"), " 9 \r\n");
    EXPECT_EQ(file("unsaved.dat"), " 5 \r\n");
    EXPECT_TRUE(tracer.document().isUnsaved());
}

} // namespace
