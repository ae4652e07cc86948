// Images of other sizes than 20 x 20 in their files: the codec the model is
// given, the file a size chooses, the names of pictures, the question before
// a picture the program did not write is saved over, the autosave of each
// size, the folder's list, the window's limit and the restore after a crash.
#include "cell_mouse.h"
#include "fake_codec.h"
#include "fakes.h"
#include "grid/document.h"
#include "grid/history.h"
#include "grid/memoryimagefolder.h"
#include "lock_holder.h"
#include "session/folderlock.h"
#include "session/session.h"
#include "session_model.h"
#include "special_files.h"
#include "texts/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// Builds an image of the given size with just the listed cells set. In row 0 a cell's index is its
// column, so click(0, 5) adds cell 5, and the last cell of 40 x 30 is 1199. An empty size, as in
// cellsOf({}, {7}), is the 20 x 20 text size. Listing a cell twice is harmless, which the 1 x 1
// cases rely on.
EdgeCells cellsOf(GridSize size, std::initializer_list<int> cells)
{
    EdgeCells image(size);
    for (int cell : cells)
        image.set(cell);
    return image;
}

// Document::writeImage takes a grid, not an image, so the cells are drawn into a fresh one. The
// drawing carries the image's size over: the 3 x 2 image passed through here comes out as a 3 x 2
// picture.
CellGrid gridOf(const EdgeCells& image)
{
    CellGrid grid;
    drawEdgeCells(grid, image);
    return grid;
}

// ---- The codec --------------------------------------------------------------

TEST(PictureCodecSeam, WithoutACodecNoPictureIsReadOrWrittenAndTheTextFormatNeedsNone)
{
    // The document gets a copy of this handle, and both copies share the same files. What the test
    // writes through `folder` later is therefore what the document reads, and the other way round.
    const MemoryImageFolder folder;
    Document document(std::make_unique<MemoryImageFolder>(folder));
    const EdgeCells small = cellsOf({3, 2}, {1, 4});
    ASSERT_TRUE(folder.write("a.png", FakePictureCodec::picture(small)));
    ASSERT_TRUE(folder.write("b.JPG", FakePictureCodec::picture(small)));

    // The two names differ in suffix and in case, so both must be recognised as pictures. A file
    // that is there but can't be decoded gives neither opened nor missing; the reason alone tells
    // it from an absent file.
    for (const char* name : {"a.png", "b.JPG"}) {
        SCOPED_TRACE(name);
        const ImageRead read = document.read(name);
        EXPECT_FALSE(read.opened);
        EXPECT_FALSE(read.missing);
        EXPECT_EQ(reasonString(read.failure), "Pictures can't be read here");
    }
    // The refusal must come before the folder is touched: the check below finds no c.png, not even
    // an empty one.
    const WriteResult refused = document.writeImage("c.png", gridOf(small));
    EXPECT_FALSE(refused);
    EXPECT_EQ(failureString(refused.failure),
              "Could not write the file \"images/c.png\": Pictures can't be written here");
    EXPECT_FALSE(folder.exists("c.png"));
    // The 20 x 20 image is text, with or without a codec.
    ASSERT_TRUE(document.writeImage("d.txt", gridOf(cellsOf({}, {0, 399}))));
    EXPECT_EQ(folder.bytes("d.txt"), " 0 \r\n 399 \r\n");

    // The same document goes on with the codec set, and the files refused above are now read. So
    // an earlier failure isn't remembered, and a codec may be set after the document is made.
    const FakePictureCodec codec;
    document.setCodec(&codec);
    for (const char* name : {"a.png", "b.JPG"}) {
        SCOPED_TRACE(name);
        const ImageRead read = document.read(name);
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.size, (GridSize{3, 2}));
        EXPECT_EQ(read.cells.indices(), (std::vector<int>{1, 4}));
    }
    ASSERT_TRUE(document.writeImage("c.png", gridOf(small)));
    // The bytes are compared whole, so the written picture must carry the 3 x 2 size and the
    // program's own mark as well as the cells.
    EXPECT_EQ(folder.bytes("c.png"), FakePictureCodec::picture(small));
    // A .txt name is read as text whatever it holds.
    EXPECT_EQ(document.read("d.txt").cells.indices(), (std::vector<int>{0, 399}));
}

// ---- A session over a folder in memory, with the test codec -----------------

struct PictureSession : ::testing::Test {
    // The order of these members matters. makeSession() runs as the initializer of `owned` and
    // uses the folder, dialogs, clock, pump and codec, so they must be declared above it; they
    // also outlive the session, which holds on to them. `session` and `tracer` are only references
    // into `owned`.
    MemoryImageFolder folder;
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    FakePictureCodec codec;
    std::unique_ptr<Session> owned = makeSession();
    Session& session = *owned;
    Tracer& tracer = SessionModel::of(session);

    // Makes one more session over the same files, dialogs, clock and codec, not yet started. Tests
    // that need a limit set before start-up, or a second start, call it themselves. The codec goes
    // in here because startUp() may already have to read a picture.
    std::unique_ptr<Session> makeSession()
    {
        auto s = std::make_unique<Session>(std::make_unique<MemoryImageFolder>(folder), dialogs, clock, pump);
        s->setCodec(&codec);
        return s;
    }
    // Starts the session over an empty folder, so a test begins with a white, unnamed 20 x 20
    // image. A test that needs files at start-up must override this or start a session of its own.
    void SetUp() override { session.startUp(); }

    // Stores an image in the test codec's format; `foreign` marks it as a picture the program did
    // not write. The ASSERT inside ends only this helper, not the test that called it.
    void put(const std::string& name, const EdgeCells& image, bool foreign = false)
    {
        ASSERT_TRUE(folder.write(name, FakePictureCodec::picture(image, foreign)));
    }
    // The picture a file holds, or an image of no cells when it holds none.
    EdgeCells pictureIn(const std::string& name) const
    {
        // A missing file is decoded as empty bytes and ends in the fallback, like a broken one.
        // The fallback has no cell set, so it differs even from the 1 x 1 image used below, whose
        // cell 0 is set.
        const std::optional<std::string> bytes = folder.bytes(name);
        const PictureRead read = codec.decode(bytes.value_or(""));
        return read.ok ? read.cells : EdgeCells(GridSize{1, 1});
    }
    EdgeCells shown() const { return edgeCellsOf(tracer.grid()); }
    // A click with the left button on the cell, at the grid's size.
    void click(int row, int col)
    {
        // A new mouse is made for each click, since the size of the grid may have changed since
        // the last one.
        CellMouse mouse(session);
        mouse.press(Qt::LeftButton, row, col);
        mouse.release();
    }
};

// ---- The file of an image ---------------------------------------------------

TEST_F(PictureSession, SaveAsOfAPlainNameWritesATextImageAt20x20ElseAPictureOfThatNameAndReloadsFromIt)
{
    // The text format needs both sides to be 20. Hence 20 x 37, 37 x 20 and 20 x 19, which share
    // one side with it and must still become pictures.
    const GridSize sizes[] = {{20, 20}, {40, 30}, {1, 1}, {20, 37}, {37, 20}, {20, 19}};
    for (const GridSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // The first and the last cell are set, so an image cut short or given the wrong size would
        // show. At 1 x 1 both are cell 0.
        const EdgeCells image = cellsOf(size, {0, size.cellCount() - 1});
        put("drawn.bmp", image);
        session.openListedFile("drawn.bmp");
        ASSERT_EQ(shown(), image);
        dialogs.inputs = {"out"};
        ASSERT_TRUE(session.saveAs());

        const bool text = size.isTextSize();
        // A text image goes by its name without the suffix, a picture by its whole file name. The
        // record of the last image stores the same form, "out" or "out.png".
        const std::string name = text ? "out" : "out.png";
        EXPECT_EQ(folder.exists("out.txt"), text);
        EXPECT_EQ(folder.exists("out.png"), !text);
        if (text) {
            EXPECT_EQ(folder.bytes("out.txt"), " 0 \r\n 399 \r\n");
        } else {
            EXPECT_EQ(pictureIn("out.png"), image);
        }
        EXPECT_EQ(tracer.document().fileName(), name);
        EXPECT_EQ(folder.bytes(lastNameFileName), name + "\r\n");
        EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);

        // Saved, Redraw reads the file written, no longer the one opened.
        put("drawn.bmp", EdgeCells(size));
        session.reload();
        EXPECT_EQ(shown(), image);
        // Both names are removed, though only one was written; removing a missing file succeeds.
        // Left in place, the file would make the next size's Save As ask about overwriting and
        // would upset the exists() checks.
        folder.remove("out.txt");
        folder.remove("out.png");
    }
}

// One file name that can be opened from the list, and where Save then has to go.
struct ListedPicture {
    const char* file;
    bool writable; // Save writes it back; else Save goes to Save As
};

TEST_F(PictureSession, APictureFromTheListIsNamedByItsWholeFileAndSaveWritesItBackOrGoesToSaveAs)
{
    // The last suffix decides, in any case: Scan.PNG is written back and v.txt.Jpg counts as a
    // JPEG. In ".png.png" the first part is the name. y.png shares its stem with the text image
    // y.txt, which would catch a save that went by the stem alone.
    const ListedPicture table[] = {
        {"photo.jpg", false}, {"Scan.PNG", true}, {"a.b.bmp", true}, {"x.ppm", true},
        {"y.png", true},      {".png.png", true}, {"v.txt.Jpg", false},
        // Read by content: none of these is written back.
        {"cup.jpeg", false},  {"anim.gif", false}, {"scan.tif", false}, {"photo", false}, {"photo.webp", false},
    };
    for (const ListedPicture& p : table) {
        SCOPED_TRACE(p.file);
        const std::string file = p.file;
        // The two images have no cell in common, so after each read it is plain which version of
        // the file was shown.
        const EdgeCells first = cellsOf({40, 30}, {0, 41});
        const EdgeCells second = cellsOf({40, 30}, {1199});
        ASSERT_TRUE(folder.write("y.txt", " 3 \r\n")); // a text image beside, never touched
        put(file, first);
        session.openListedFile(file);
        EXPECT_EQ(tracer.document().fileName(), file);
        EXPECT_EQ(tracer.document().imageFile(), file);
        EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
        EXPECT_EQ(folder.bytes(lastNameFileName), file + "\r\n");
        EXPECT_EQ(shown(), first);

        // Redraw and Start/Next read the picture itself.
        put(file, second);
        session.reload();
        EXPECT_EQ(shown(), second);
        put(file, first);
        session.startNext();
        EXPECT_TRUE(tracer.grid().isEdgeCell(0)) << "the run began from the picture read again";

        // Reading again ends the run begun above and brings back the image as it is in the file.
        // Cell 5 is in neither version, so the drawing after the click can't be mistaken for what
        // the file held.
        session.reload();
        click(0, 5);
        const EdgeCells drawn = shown();
        // The scripted dialogs gather their records over the rounds of the loop, so they are
        // emptied just before the step they are to judge.
        dialogs.prompts.clear();
        dialogs.defaultAnswers.clear();
        dialogs.messages.clear();
        session.save(); // no answer: Save As, if asked, saves nothing
        EXPECT_TRUE(dialogs.messages.empty()) << "the program wrote the picture: no question";
        if (p.writable) {
            EXPECT_TRUE(dialogs.prompts.empty());
            EXPECT_EQ(pictureIn(file), drawn);
            EXPECT_FALSE(tracer.document().isUnsaved());
        } else {
            // The name offered is the picture's stem with .png, so photo.jpg offers photo.png. As
            // Save As is left without an answer, the old file stays, no PNG appears and the
            // drawing remains unsaved.
            const std::string png = pictureStemOf(file) + ".png";
            EXPECT_EQ(dialogs.defaultAnswers, std::vector<std::string>{png});
            EXPECT_EQ(pictureIn(file), first);
            EXPECT_FALSE(folder.exists(png));
            EXPECT_TRUE(tracer.document().isUnsaved());
        }
        EXPECT_EQ(folder.bytes("y.txt"), " 3 \r\n");
        folder.remove(file);
    }
}

// Save of a JPEG turns into Save As, so the question is Save As's plain one about an existing
// file, even though photo.png is foreign and a direct Save would ask about that instead.
TEST_F(PictureSession, SaveOfAJpegSavesThePngItsSaveAsOffersAndTakesItsName)
{
    put("photo.jpg", cellsOf({40, 30}, {0}));
    put("photo.png", cellsOf({40, 30}, {1}), true); // the user's own, asked about
    session.openListedFile("photo.jpg");
    click(0, 5);
    dialogs.inputs = {"photo.png"};
    dialogs.answers = {Dialogs::Answer::Yes};
    session.save();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"File photo.png exists, OverWrite?"});
    // Cell 0 comes from the JPEG and cell 5 from the click. The old photo.png held cell 1, so
    // nothing of it is left, and the JPEG itself is unchanged.
    EXPECT_EQ(pictureIn("photo.png"), cellsOf({40, 30}, {0, 5}));
    EXPECT_EQ(pictureIn("photo.jpg"), cellsOf({40, 30}, {0}));
    EXPECT_EQ(tracer.document().fileName(), "photo.png");
    EXPECT_EQ(folder.bytes(lastNameFileName), "photo.png\r\n");
}

// One start-up: the recorded name, the files that lie in the folder, and what must be shown under
// which name.
struct LastNameCase {
    const char* name;
    const char* record;
    std::vector<std::string> files; // each a picture of a size of its own, or a 20 x 20 text image
    const char* opened;             // the file shown at start-up, "" for none
    const char* imageName;          // the name the image then has
};

// GoogleTest finds this overload by the type's namespace and prints the case's name instead of the
// raw bytes of the struct. It must stay in the same namespace as the struct.
void PrintTo(const LastNameCase& c, std::ostream* os) { *os << c.name; }

class LastImage : public PictureSession, public ::testing::WithParamInterface<LastNameCase> {
public:
    // Left empty on purpose: the record and the files must be in the folder before startUp() runs,
    // so the test calls it itself.
    void SetUp() override {}
};

// Each file holds an image of a size that tells it from the others.
GridSize sizeOf(const std::string& file)
{
    // Both sides fall in 21 to 70, so no size is ever the 20 x 20 of a text image. A hash of 1234
    // gives 34 and 24, thus 55 x 45. The hash of a name is stable within one run of the program,
    // which lets the test work out the same size again when it checks.
    const std::size_t h = std::hash<std::string>{}(file);
    return {int(21 + h % 50), int(21 + (h / 50) % 50)};
}

// A file of the table named with a leading "~" holds a picture the program
// did not write.
TEST_P(LastImage, ARecordNamesATextImageOrAPictureByItsWholeName)
{
    const LastNameCase& c = GetParam();
    ASSERT_TRUE(folder.write(lastNameFileName, c.record + std::string("\r\n")));
    // Taken by value, because the "~" is cut off before the name is used as a file name.
    for (std::string file : c.files) {
        const bool foreign = file.starts_with('~');
        if (foreign)
            file.erase(0, 1);
        // Every text image here has cell 7 and every picture cell 0 at its own size, so what is
        // shown tells which file was opened.
        if (file.ends_with(".txt")) {
            ASSERT_TRUE(folder.write(file, " 7 \r\n"));
        } else {
            put(file, cellsOf(sizeOf(file), {0}), foreign);
        }
    }
    session.startUp();
    EXPECT_EQ(tracer.document().fileName(), c.imageName);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_TRUE(dialogs.messages.empty());
    const std::string opened = c.opened;
    if (opened.empty())
        EXPECT_EQ(shown(), EdgeCells()) << "a white 20 x 20 image";
    else if (opened.ends_with(".txt"))
        EXPECT_EQ(shown(), cellsOf({}, {7}));
    else
        EXPECT_EQ(shown(), cellsOf(sizeOf(opened), {0}));
    // Nothing is written at start-up: the record stays as it was.
    EXPECT_EQ(folder.bytes(lastNameFileName), c.record + std::string("\r\n"));
}

// A record "pic" means pic.txt first, then pic.png, but only if the program wrote it; the image is
// then named pic.png. A record "pic.jpg" means the file of that whole name, and failing that the
// text image pic.jpg.txt. When nothing fits, as for a missing pic.bmp, a white image keeps the
// recorded name and no similar file is taken in its place.
INSTANTIATE_TEST_SUITE_P(
    Files, LastImage,
    ::testing::Values(
        LastNameCase{"ANameIsItsTextImage", "pic", {"pic.png", "pic.txt"}, "pic.txt", "pic"},
        LastNameCase{"AnOlderRecordOpensThePngTheProgramWrote", "pic", {"pic.png", "other.txt"}, "pic.png", "pic.png"},
        LastNameCase{"ButNoPngOfTheUsers", "pic", {"~pic.png"}, "", "pic"},
        LastNameCase{"NorAnyOtherPicture", "pic", {"pic.jpg", "pic.bmp", "pic.PNG"}, "", "pic"},
        LastNameCase{"APictureIsItsWholeName", "pic.jpg", {"pic.jpg", "pic.jpg.txt", "pic.png"}, "pic.jpg", "pic.jpg"},
        LastNameCase{"ATheUsersPictureToo", "pic.png", {"~pic.png", "pic.txt"}, "pic.png", "pic.png"},
        LastNameCase{"ATextImageNamedLikeAPicture", "pic.jpg", {"pic.jpg.txt", "pic.png"}, "pic.jpg.txt", "pic.jpg"},
        LastNameCase{"AMissingPicture", "pic.bmp", {"pic.txt", "pic.png"}, "", "pic.bmp"},
        LastNameCase{"APictureWithoutASuffix", "photo", {"photo"}, "photo", "photo"},
        LastNameCase{"OrOfAnotherSuffix", "cup.jpeg", {"cup.jpeg", "cup.png"}, "cup.jpeg", "cup.jpeg"},
        LastNameCase{"AnyCase", "pic.Ppm", {"pic.Ppm"}, "pic.Ppm", "pic.Ppm"},
        LastNameCase{"None", "pic", {}, "", "pic"}),
    [](const auto& info) { return std::string(info.param.name); });

// By the rules of the table above, a record "unsaved" would lead to the PNG the program wrote, and
// "unsaved.png" to the file of that name. Both must give a white image instead, or an old autosave
// would pass for a saved image.
TEST_F(PictureSession, TheAutosaveIsNoImageOfItsName)
{
    put(autosavePictureName, cellsOf({40, 30}, {5}));
    for (const std::string& name : {std::string("unsaved"), autosavePictureName}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(folder.write(lastNameFileName, name + "\r\n"));
        // This is a second start-up of the session that SetUp() already started; it must read the
        // record afresh.
        session.startUp();
        EXPECT_EQ(tracer.document().fileName(), name);
        EXPECT_EQ(shown(), EdgeCells());
        // Even for the name "unsaved.png" the image's file is a text file, unsaved.png.txt, so a
        // Save can't land on the autosave.
        EXPECT_EQ(tracer.document().imageFile(), name + ".txt");
    }
}

// ---- Save As's names --------------------------------------------------------

struct TypedNameCase {
    const char* answer;
    GridSize size;
    const char* file;    // written, "" for none
    const char* name;    // the image's name then
    std::string box;     // the box before the name is asked for again, "" for none
};

void PrintTo(const TypedNameCase& c, std::ostream* os) { *os << c.answer << " at " << c.size.width; }

// Keeps the fixture's SetUp(), as these cases open their image from the list after start-up.
class TypedName : public PictureSession, public ::testing::WithParamInterface<TypedNameCase> {};

// The answer typed goes in first and an empty one second. A name that is taken uses up one prompt;
// a refused one leads to a second prompt, where the empty answer ends Save As without a file.
TEST_P(TypedName, SaveAsTakesTheSuffixTypedOrAsksAgainSayingWhy)
{
    const TypedNameCase& c = GetParam();
    put("drawn.bmp", cellsOf(c.size, {0}));
    session.openListedFile("drawn.bmp");
    // Listed after the opening, which has already written the record of the last name. A
    // successful save may then add just the one image file.
    const std::vector<std::string> before = folder.names();
    dialogs.inputs = {c.answer, ""};
    const bool saved = session.saveAs();
    const std::string file = c.file;
    EXPECT_EQ(saved, !file.empty());
    EXPECT_EQ(dialogs.messages, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(dialogs.prompts.size(), file.empty() ? 2u : 1u);
    std::vector<std::string> after = before;
    if (saved) {
        after.push_back(file);
        // names() is compared as an ordered list, so the new file is sorted into its place rather
        // than left at the end.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(tracer.document().fileName(), c.name);
        EXPECT_EQ(tracer.document().imageFile(), file);
        EXPECT_EQ(folder.bytes(lastNameFileName), c.name + std::string("\r\n"));
    }
    EXPECT_EQ(folder.names(), after) << "nothing but the image's own file and the record";
}

const std::string charactersBox = messageString(Message::of(Message::Kind::RefusedCharacters));
// Written out rather than built from a message, as it names the stem of the answer: c.jpg and
// c.BMP both lead to c.png and c.txt.
const std::string otherPictureBox = "Save As writes PNG pictures (c.png) and text images (c.txt).";
const std::string autosaveBox = messageString(Message::of(Message::Kind::AutosaveName));

// A known suffix chooses the format: b.png is a picture even at 20 x 20, while a.txt is refused at
// 40 x 30. C.TXT is written as C.txt, but d.Png keeps its case. An unknown suffix is part of the
// name, so b.pngs becomes b.pngs.png. A suffix alone is asked again without a box. "unsaved" is
// refused at 40 x 30, where it would be the autosave unsaved.png, and allowed at 20 x 20, where
// unsaved.txt clashes with nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, TypedName,
    ::testing::Values(TypedNameCase{"plain", {20, 20}, "plain.txt", "plain", ""},
                      TypedNameCase{"a.txt", {20, 20}, "a.txt", "a", ""},
                      TypedNameCase{"C.TXT", {20, 20}, "C.txt", "C", ""},
                      TypedNameCase{"b.png", {20, 20}, "b.png", "b.png", ""},
                      TypedNameCase{"d.Png", {40, 30}, "d.Png", "d.Png", ""},
                      TypedNameCase{"cup", {40, 30}, "cup.png", "cup.png", ""},
                      TypedNameCase{"a.txt", {40, 30}, "", "", "Text images are 20 x 20; this image is 40 x 30. Save it as a.png."},
                      TypedNameCase{"c.jpg", {20, 20}, "", "", otherPictureBox},
                      TypedNameCase{"c.BMP", {40, 30}, "", "", "Save As writes PNG pictures (c.png) and text images (c.txt)."},
                      TypedNameCase{"a/b", {20, 20}, "", "", charactersBox},
                      TypedNameCase{"x:y", {40, 30}, "", "", charactersBox},
                      TypedNameCase{"q\"", {20, 20}, "", "", charactersBox},
                      TypedNameCase{"tab\there", {20, 20}, "", "", charactersBox},
                      TypedNameCase{".txt", {20, 20}, "", "", ""},
                      TypedNameCase{".png", {40, 30}, "", "", ""},
                      TypedNameCase{"unsaved.png", {20, 20}, "", "", autosaveBox},
                      TypedNameCase{"unsaved", {40, 30}, "", "", autosaveBox},
                      TypedNameCase{"unsaved", {20, 20}, "unsaved.txt", "unsaved", ""},
                      TypedNameCase{"a.txt.x", {20, 20}, "a.txt.x.txt", "a.txt.x", ""},
                      TypedNameCase{"b.pngs", {40, 30}, "b.pngs.png", "b.pngs.png", ""}));

// ---- Save of a picture and the questions before a file is replaced -----------

// What stands in the picture pic.png, 40 x 30, when it is saved.
struct OverwriteCase {
    // The bytes are put in place after pic.png was opened. `asks` holds for Save alone; Save As
    // asks whenever the file is there.
    const char* name;
    std::string bytes; // "" for nothing
    bool asks;         // the program did not write it: Save asks
};

void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

class Overwrite : public PictureSession, public ::testing::WithParamInterface<OverwriteCase> {};

// Each case runs four times, Save and Save As with No and with Yes, on the one session. So every
// round sets up the files, the image and the scripted answers anew.
TEST_P(Overwrite, SaveAsksBeforeReplacingAPictureTheProgramDidNotWriteAndSaveAsWheneverAFileIsThere)
{
    const OverwriteCase& c = GetParam();
    for (const bool saveAs : {false, true}) {
        for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
            SCOPED_TRACE(saveAs ? "Save As" : "Save");
            SCOPED_TRACE(answer == Dialogs::Answer::No ? "No" : "Yes");
            ASSERT_TRUE(folder.write("pic.txt", " 5 \r\n"));
            // pic.png is opened as the program's own picture, which gives the image its name and
            // makes it the target of Save. Then the file is swapped behind the session's back, so
            // the question must depend on what lies there at the time of saving.
            put("pic.png", cellsOf({40, 30}, {3}));
            session.openListedFile("pic.png");
            folder.remove("pic.png");
            if (!c.bytes.empty()) {
                ASSERT_TRUE(folder.write("pic.png", c.bytes));
            }
            click(0, 5);
            const EdgeCells drawn = shown();
            dialogs.messages.clear();
            dialogs.prompts.clear();
            dialogs.answers = {answer};
            // Used by Save As only: the name first, then an empty answer that ends the asking
            // after a No.
            dialogs.inputs = {"pic.png", ""};
            // Both branches of the conditional must be void, hence the cast of saveAs()'s result.
            saveAs ? (void)session.saveAs() : session.save();

            const bool there = !c.bytes.empty();
            const bool asks = saveAs ? there : c.asks;
            // The two commands ask in different words: Save As about any existing file, Save about
            // a picture the program did not write.
            const std::string question =
                saveAs ? "File pic.png exists, OverWrite?"
                       : messageString(Message::of(Message::Kind::ForeignPicture).withName("pic.png"));
            EXPECT_EQ(dialogs.messages, asks ? std::vector<std::string>{question} : std::vector<std::string>{});
            if (asks) {
                EXPECT_EQ(dialogs.buttons.back(), Dialogs::Buttons::YesNo);
            }
            // Where nothing is asked, the answer in the script goes unused and the save goes
            // through even in the No rounds.
            const bool saved = !asks || answer == Dialogs::Answer::Yes;
            EXPECT_EQ(tracer.document().isUnsaved(), !saved);
            if (saved) {
                EXPECT_EQ(pictureIn("pic.png"), drawn);
            } else {
                EXPECT_EQ(folder.bytes("pic.png").value_or(""), c.bytes);
            }
            EXPECT_EQ(folder.bytes("pic.txt"), " 5 \r\n") << "no save touches another file";
            // Save As's No asks for a name again; Save asks for none.
            EXPECT_EQ(dialogs.prompts.size(), saveAs ? (saved ? 1u : 2u) : 0u);
            // Answers that were not used must not wait for the next round, which opens its picture
            // before it scripts its own.
            dialogs.answers.clear();
            dialogs.inputs.clear();
        }
    }
}

// Differs from both the picture opened, cell 3, and the drawing, cells 3 and 5. That Save still
// doesn't ask shows that the cells play no part in telling whose picture it is.
const EdgeCells ours = cellsOf({40, 30}, {3, 4});

// 30 x 40 has the same 1200 cells as 40 x 30 and still asks, so both sides are compared, not the
// count. The foreign picture has the same cells as the program's own and differs by its mark
// alone. Bytes that are no picture count as foreign too.
INSTANTIATE_TEST_SUITE_P(
    Targets, Overwrite,
    ::testing::Values(OverwriteCase{"Nothing", "", false},
                      OverwriteCase{"OurOwnPicture", FakePictureCodec::picture(ours), false},
                      OverwriteCase{"OurPictureOfAnotherSize", FakePictureCodec::picture(cellsOf({30, 40}, {3})), true},
                      OverwriteCase{"AForeignPicture", FakePictureCodec::picture(ours, true), true},
                      OverwriteCase{"NoPicture", "just text", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureSession, WithoutACodecASavedOverPictureIsAskedAboutAndTheSaveFailsWithTheReason)
{
    put("pic.png", cellsOf({40, 30}, {3}));
    session.openListedFile("pic.png");
    click(0, 5);
    // The codec is taken away after the opening and the click, which both need it. Without one,
    // Save can't tell who wrote pic.png, so it asks; after the Yes, the write itself fails. That
    // gives two boxes in this order.
    tracer.setCodec(nullptr);
    dialogs.answers = {Dialogs::Answer::Yes};
    session.save();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0], messageString(Message::of(Message::Kind::ForeignPicture).withName("pic.png")));
    EXPECT_EQ(dialogs.messages[1], "Could not write the file \"images/pic.png\": Pictures can't be written here");
    EXPECT_TRUE(tracer.document().isUnsaved());
    // The fixture's own codec decodes here, so the check works although the session has none.
    EXPECT_EQ(pictureIn("pic.png"), cellsOf({40, 30}, {3}));
}

// ---- The autosave of each size ----------------------------------------------

TEST_F(PictureSession, TheAutosaveIsUnsavedDatAt20x20ElseUnsavedPngAndTheOtherGoesOnceTheSizeChanges)
{
    put(autosavePictureName, cellsOf({3, 3}, {0})); // left by an earlier run
    // 40 x 30 comes twice to show that an unchanged size keeps its autosave, and 30 x 40 that
    // another picture size uses the same file. Going back to 20 x 20 at the end must remove
    // unsaved.png again, as the first round removes the one left over.
    const GridSize sizes[] = {{20, 20}, {40, 30}, {40, 30}, {30, 40}, {20, 20}};
    for (const GridSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        put("drawn.bmp", cellsOf(size, {0}));
        session.openListedFile("drawn.bmp");
        click(0, 1);
        const bool text = size.isTextSize();
        if (text) {
            EXPECT_EQ(folder.bytes(autosaveFileName), " 0 \r\n 1 \r\n");
        } else {
            EXPECT_EQ(pictureIn(autosavePictureName), cellsOf(size, {0, 1}));
        }
        // With both files present, a restore could offer a drawing of the wrong size, so the first
        // autosave at a new size has to remove the other.
        EXPECT_FALSE(folder.exists(text ? autosavePictureName : autosaveFileName));
        // Neither is an image of the list.
        EXPECT_EQ(session.listedFiles(), std::vector<std::string>{"drawn.bmp"});
    }
}

// Each possible source holds a different image: drawn.bmp has cell 0, the drawing 0 and 1,
// unsaved.dat 9, and unsaved.png first 0 and 7, then 0 and 8. The cell that appears tells which
// one was read.
TEST_F(PictureSession, WhileUnsavedRedrawAndStartNextReadTheAutosaveOfTheImagesSize)
{
    put("drawn.bmp", cellsOf({40, 30}, {0}));
    session.openListedFile("drawn.bmp");
    click(0, 1);
    ASSERT_TRUE(tracer.document().isUnsaved());
    ASSERT_TRUE(folder.write(autosaveFileName, " 9 \r\n")); // of a 20 x 20 image: not this one's
    put(autosavePictureName, cellsOf({40, 30}, {0, 7}));
    session.reload();
    EXPECT_EQ(shown(), cellsOf({40, 30}, {0, 7}));
    // Reading the autosave back is no save: the image's own file still lacks the drawing, so the
    // state must stay unsaved.
    EXPECT_TRUE(tracer.document().isUnsaved());
    put(autosavePictureName, cellsOf({40, 30}, {0, 8}));
    session.startNext();
    EXPECT_TRUE(tracer.grid().isEdgeCell(8));
    EXPECT_FALSE(tracer.grid().isEdgeCell(7));
}

struct RemoveCase {
    const char* name;
    bool removed;   // ok, and nothing left by that name
    // '-' is nothing there, 'f' a regular file, 'l' a symbolic link, 'd' a folder and 'p' a FIFO.
    // '?' means that the test doesn't look, as the name is refused.
    char kindAfter; // as kindOf tells it
    const char* reason;
};

TEST(FolderRemove, RemovesARegularFileOfItsOwnAndNeitherFollowsNorRemovesAnythingElse)
{
    // The second folder holds a file that a link in the first one points to, so a remove that
    // followed links would be seen to reach outside.
    QTemporaryDir dir, outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    const std::string at = localPath(dir.path()) + "/";
    const std::string kept = localPath(outside.path()) + "/kept.png";
    const ImageFolder disk(localPath(dir.path()));
    for (const std::string& file : {at + "plain.png", at + "target.png", kept})
        ASSERT_TRUE(ImageFolder::writeFile(file, "bytes"));
    ASSERT_EQ(::symlink(kept.c_str(), (at + "out.png").c_str()), 0);
    // A relative target is resolved from the link's own folder, so this link names the target.png
    // beside it. The dangling link below names nothing, yet the link itself is there and must be
    // refused, not taken for missing.
    ASSERT_EQ(::symlink("target.png", (at + "in.png").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.png", (at + "dangling.png").c_str()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    // Opening a FIFO to read blocks until a writer comes, so a remove that opened the file to
    // learn its kind could hang here.
    ASSERT_EQ(::mkfifo((at + "fifo.png").c_str(), 0644), 0);

    // A missing file counts as removed, so callers may remove without checking first. Links are
    // refused whether their target is inside, outside or absent. The rows are picked by index
    // further down, so a new row belongs at the end.
    const RemoveCase table[] = {
        {"plain.png", true, '-', ""},
        {"missing.png", true, '-', ""},
        {"out.png", false, 'l', "It is not a regular file"},
        {"in.png", false, 'l', "It is not a regular file"},
        {"dangling.png", false, 'l', "It is not a regular file"},
        {"folder.png", false, 'd', "It is a folder"},
        {"fifo.png", false, 'p', "It is not a regular file"},
        {"../kept.png", false, '?', "It is not a file name in the image folder"},
        {"..", false, '?', "It is not a file name in the image folder"},
    };
    for (const RemoveCase& c : table) {
        SCOPED_TRACE(c.name);
        const WriteResult r = disk.remove(c.name);
        EXPECT_EQ(r.ok, c.removed);
        if (!c.removed) {
            EXPECT_EQ(failureString(r.failure), "Could not remove the file \"" + at + c.name + "\": " + c.reason);
        }
        if (c.kindAfter != '?') {
            EXPECT_EQ(kindOf(at + c.name), c.kindAfter);
        }
    }
    // What the links name stays.
    EXPECT_EQ(kindOf(kept), 'f');
    EXPECT_EQ(kindOf(at + "target.png"), 'f');

    // The folder in memory removes and refuses alike.
    const MemoryImageFolder memory(localPath(dir.path()));
    ASSERT_TRUE(memory.write("plain.png", "bytes"));
    // Rows 0, 1, 7 and 8: the plain file, the missing one and the two bad names. The rows between
    // need links, folders or a FIFO on the disk.
    for (const RemoveCase& c : {table[0], table[1], table[7], table[8]}) {
        SCOPED_TRACE(c.name);
        const WriteResult r = memory.remove(c.name);
        EXPECT_EQ(r.ok, c.removed);
        // The disk is asked a second time. plain.png is gone from it by now, which still succeeds,
        // so both sides give the same empty text. Both folders have the same path, so the refusals
        // match word for word.
        EXPECT_EQ(failureString(r.failure), failureString(disk.remove(c.name).failure));
    }
    EXPECT_FALSE(memory.exists("plain.png"));
}

// ---- The list ------------------------------------------------------------------

// Pictures by their content, whatever their names; text images by theirs.
TEST(PictureList, ShowsTheTextImagesAndThePicturesButNeitherAutosaveNorAnyOtherFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FakePictureCodec codec;
    const std::string picture = FakePictureCodec::picture(cellsOf({2, 1}, {0}));
    // Compared as a whole, so the names must stand in the order the list gives: a leading dot
    // first, then capitals, then small letters. UNSAVED.PNG is listed because the autosave's name
    // is matched in its exact case.
    const std::vector<std::string> listed = {".hidden.png", ".png",  "A.JPG", "UNSAVED.PNG", "a.b.ppm", "b.Bmp",
                                             "c.png",       "d.txt", "e.jpg", "f.bmp",       "g.ppm",   "photo",
                                             "png.png",     "x.gif", "x.jpeg", "x.png.bak",  "x.tif"};
    // These hold the bytes of a valid picture, so it is their names that keep them out of the
    // list, not their content.
    const std::vector<std::string> unlisted = {"unsaved.png", "unsaved.dat", "lastopened.dat", "x.TXT",
                                               "y.DAT",       ".disctrace-Ab3dE9.tmp"};
    // The reverse: names that could be pictures, one without any suffix, over bytes the codec
    // can't decode.
    const std::vector<std::string> noPictures = {"text.png", "random", "notes.jpeg"};
    Document disk(localPath(dir.path()));
    Document memory(std::make_unique<MemoryImageFolder>(localPath(dir.path())));
    // The same files go into both documents through the folder each one uses, so one expected list
    // serves for disk and memory.
    for (Document* document : {&disk, &memory}) {
        document->setCodec(&codec);
        for (const std::vector<std::string>& names : {listed, unlisted})
            for (const std::string& name : names)
                ASSERT_TRUE(document->folder().write(name, name.ends_with(".txt") ? " 1 \r\n" : picture));
        for (const std::string& name : noPictures)
            ASSERT_TRUE(document->folder().write(name, "bytes"));
    }
    // Only files: a folder of a picture's name is none.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    EXPECT_EQ(disk.listedFiles(), listed);
    EXPECT_EQ(memory.listedFiles(), listed);
}

// 20 x 20 is among the sizes because a picture may have the text size too; the name pic.png alone
// makes it be read as a picture.
TEST_F(PictureSession, ChoosingAPictureOpensItAtItsSize)
{
    for (const GridSize size : {GridSize{40, 30}, GridSize{1, 1}, GridSize{128, 128}, GridSize{20, 20}}) {
        SCOPED_TRACE(size.width);
        const EdgeCells image = cellsOf(size, {0, size.cellCount() - 1});
        put("pic.png", image);
        session.load();
        ASSERT_TRUE(session.fileListVisible());
        session.openListedFile("pic.png");
        EXPECT_EQ(tracer.grid().size(), size);
        EXPECT_EQ(shown(), image);
        // The start is in the bottom row, so it must follow the new height: row 29 for 40 x 30,
        // row 0 for 1 x 1.
        EXPECT_EQ(tracer.startRow(), size.height - 1) << "the disc placed at the start";
    }
}

// ---- The window's limit ---------------------------------------------------------

TEST_F(PictureSession, AnImageLargerThanTheLimitIsRefusedWithABoxAndChangesNothing)
{
    tracer.setMaxOpenSide(128);
    put("here.png", cellsOf({40, 30}, {0}));
    session.openListedFile("here.png");
    click(0, 2);
    const EdgeCells before = shown();
    const std::string record = folder.bytes(lastNameFileName).value_or("");
    // The limit holds for each side and includes 128. 129 x 128 and 128 x 129 are over by one on
    // one side. 4096 x 1 has fewer cells than 128 x 128, 4096 against 16384, and is refused all
    // the same.
    for (const GridSize size : {GridSize{300, 200}, GridSize{129, 128}, GridSize{128, 129}, GridSize{4096, 1}}) {
        SCOPED_TRACE(size.width);
        put("big.png", cellsOf(size, {0}));
        // load() asks about the unsaved drawing before it shows the list. That question is cleared
        // from the record below, so that the box of the refusal stands alone.
        dialogs.answers = {Dialogs::Answer::No}; // not saved first
        session.load();
        ASSERT_TRUE(session.fileListVisible());
        dialogs.messages.clear();
        session.openListedFile("big.png");
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"The image \"images/big.png\" is " + std::to_string(size.width) + " x "
                                           + std::to_string(size.height)
                                           + " cells; the window opens images up to 128 x 128."});
        EXPECT_FALSE(session.fileListVisible());
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(tracer.document().fileName(), "here.png");
        EXPECT_TRUE(tracer.document().isUnsaved());
        // The one step is the click before the loop. A refused opening must neither add a step nor
        // empty the history, or the drawing could no longer be undone.
        EXPECT_EQ(session.history().undoSteps(), 1u);
        EXPECT_EQ(folder.bytes(lastNameFileName), record);
    }
    // Saved again, its Redraw of a file grown too large refuses it too.
    session.save();
    // Only the width is over the limit now. The reload has to check the size before it gives up
    // the image on show, which stays as it was.
    put("here.png", cellsOf({200, 2}, {0}));
    dialogs.messages.clear();
    session.reload();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(shown(), before);
}

TEST_F(PictureSession, ALastImageLargerThanTheLimitIsRefusedAtStartUpLeavingAWhiteUnnamedImage)
{
    ASSERT_TRUE(folder.write(lastNameFileName, "big\r\n"));
    put("big.png", cellsOf({300, 200}, {0}));
    // The fixture's session has already started, without a limit, over an empty folder. A new one
    // is needed, with the limit set before its start-up.
    auto limited = makeSession();
    limited->setMaxOpenSide(128);
    limited->startUp();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"The image \"images/big.png\" is 300 x 200 cells; the "
                                                         "window opens images up to 128 x 128."});
    // The name is dropped along with the image. Had it stayed "big", a Save of the white image
    // could have gone to a file under the name of the one refused.
    EXPECT_EQ(limited->tracer().document().fileName(), "");
    EXPECT_EQ(edgeCellsOf(limited->tracer().grid()), EdgeCells());
    EXPECT_EQ(limited->tracer().document().saveState(), SaveState::Saved);
    // The record is kept, so the image isn't forgotten: the session without a limit, next, finds
    // big.png through it.
    EXPECT_EQ(folder.bytes(lastNameFileName), "big\r\n");

    // Without the window's limit it opens.
    dialogs.messages.clear();
    auto unlimited = makeSession();
    unlimited->startUp();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(unlimited->tracer().grid().size(), (GridSize{300, 200}));
    EXPECT_EQ(unlimited->tracer().document().fileName(), "big.png");
}

// ---- The restore after a crash ----------------------------------------------

struct StateLine {
    const char* line;
    const char* restored; // the autosave file offered back, "" for none
};

// One autosave that can't be restored. The reason is the middle part of the message; the test adds
// the opening words and the full stop.
struct UnopenedCase {
    const char* name;
    std::string bytes; // of unsaved.png; "" for no file
    const char* reason;
};

// A drawing the window can't show stays in its file, and the window opens
// on the named image as after No.
TEST_F(PictureSession, ARestoreThatCantOpenTheAutosaveSaysSoAndKeepsIt)
{
    // The three fail at different points: the picture decodes but is too large, the bytes are no
    // picture, the file isn't there. Only the first two have something to keep, so only they add
    // that it stays in its file.
    const UnopenedCase table[] = {
        {"TooLarge", FakePictureCodec::picture(cellsOf({300, 200}, {0})),
         "it is 300 x 200 cells, and the window opens images up to 128 x 128"},
        {"NoPicture", "garbage",
         "It is neither a text image (.txt) nor a picture (PNG, JPEG, BMP, GIF, PBM, PGM, PPM, XBM, TIFF, WebP)"},
        {"Missing", "", "No such file or directory"},
    };
    for (const UnopenedCase& c : table) {
        SCOPED_TRACE(c.name);
        // Rounds share the folder, so the last round's autosave is taken away first; the Missing
        // case depends on that.
        folder.remove(autosavePictureName);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(folder.write(autosavePictureName, c.bytes));
        }
        ASSERT_TRUE(folder.write(lastNameFileName, "named\r\n"));
        ASSERT_TRUE(folder.write("named.txt", " 4 \r\n"));
        // Each round needs a session that hasn't started, because the restore is offered in place
        // of the plain start-up.
        auto restored = makeSession();
        restored->setMaxOpenSide(128);
        dialogs.messages.clear();
        dialogs.answers = {Dialogs::Answer::Yes};
        restored->startUpOfferingRestore(autosavePictureName);
        EXPECT_EQ(dialogs.messages,
                  (std::vector<std::string>{messageString(Message::of(Message::Kind::RestoreQuestion)),
                                            "The unsaved drawing in images/unsaved.png could not be opened: "
                                                + std::string(c.reason) + "."
                                                + (c.bytes.empty() ? "" : " It stays in images/unsaved.png.")}));
        EXPECT_EQ(edgeCellsOf(restored->tracer().grid()), cellsOf({}, {4}));
        EXPECT_EQ(restored->tracer().document().fileName(), "named");
        // What is shown was read from named.txt, cell 4, so there is nothing to save although the
        // user answered Yes.
        EXPECT_FALSE(restored->tracer().document().isUnsaved());
        // A drawing at 20 x 20 has its own autosave; the other stays.
        CellMouse mouse(*restored);
        mouse.press(Qt::LeftButton, 0, 0);
        mouse.release();
        // The click sets cell 0 beside cell 4 of the named image. unsaved.dat may still be there
        // from the round before and is replaced.
        EXPECT_EQ(folder.bytes(autosaveFileName), " 0 \r\n 4 \r\n");
        // Elsewhere an autosave at one size removes that of the other. Here it must not:
        // unsaved.png holds a drawing the user was just told is kept.
        EXPECT_EQ(folder.bytes(autosavePictureName).value_or(""), c.bytes);
    }
}

TEST(RestoreAtAnotherSize, TheStateFileNamesTheAutosaveInUse)
{
    // "unsaved" alone stands for unsaved.dat, and a name after it is accepted only if it is
    // unsaved.png. Any other line offers nothing, even "unsaved unsaved.dat", so a damaged state
    // file can't lead to some other file.
    const StateLine table[] = {
        {"unsaved", "unsaved.dat"},       {"unsaved unsaved.png", "unsaved.png"},
        {"unsaved unsaved.jpg", ""},      {"unsaved unsaved.dat", ""},
        {"unsaved.png", ""},              {"saved", ""},
        {"closed", ""},
    };
    for (const StateLine& s : table) {
        SCOPED_TRACE(s.line);
        QTemporaryDir dir;
        const std::string folder = localPath(dir.path());
        // What a window that died leaves: its lock file and its last word.
        ASSERT_TRUE(ImageFolder::writeFile(folder + "/" + folderLockFileName, ""));
        ASSERT_TRUE(ImageFolder::writeFile(folder + "/" + windowStateFileName, s.line + std::string("\r\n")));
        FolderLock lock(folder);
        // The lock is obtained although its file exists: a file left behind doesn't by itself mean
        // that a window is still open. The state must be written before this, as the answers below
        // come from what was left in the folder.
        ASSERT_EQ(lock.acquire(), FolderLock::Outcome::Held);
        // True just when the expected file name isn't empty, so the two answers of the lock must
        // agree.
        EXPECT_EQ(lock.endedUnsaved(), *s.restored != '\0');
        EXPECT_EQ(lock.restoreFile(), s.restored);
    }

    // Written as it is read.
    QTemporaryDir dir;
    const std::string folder = localPath(dir.path());
    FolderLock lock(folder);
    ASSERT_EQ(lock.acquire(), FolderLock::Outcome::Held);
    for (const auto& [file, line] : {std::pair{autosavePictureName, "unsaved unsaved.png\r\n"},
                                     std::pair{autosaveFileName, "unsaved\r\n"}}) {
        ASSERT_TRUE(lock.recordUnsaved(true, file));
        // Read back as raw bytes, so the form must match exactly: the name is added for
        // unsaved.png and left out for unsaved.dat, as the table above reads it.
        EXPECT_EQ(ImageFolder::readFileBytes(folder + "/" + windowStateFileName).bytes, line);
    }
}

TEST(RestoreAtAnotherSize, AfterAKillTheRestoreShowsThePictureAutosaveUnsavedUnderTheLastName)
{
    QTemporaryDir dir;
    const std::string folder = localPath(dir.path());
    const EdgeCells drawing = cellsOf({40, 30}, {5, 6, 1199});
    // unsaved.dat is a decoy at 20 x 20, and named.png has only cell 9. Neither can be mistaken
    // for the drawing with cells 5, 6 and 1199 that the restore must show.
    for (const auto& [name, bytes] : {std::pair{std::string("lastopened.dat"), std::string("named\r\n")},
                                      std::pair{std::string("named.png"), FakePictureCodec::picture(cellsOf({40, 30}, {9}))},
                                      std::pair{std::string("unsaved.dat"), std::string(" 1 \r\n")},
                                      std::pair{autosavePictureName, FakePictureCodec::picture(drawing)}})
        ASSERT_TRUE(ImageFolder::writeFile(folder + "/" + name, bytes));
    {
        // The holder must report that it has the lock before it is killed, or there would be no
        // ended window to find. The block ends before the test takes the lock for itself.
        LockHolder killed(folder, autosavePictureName);
        ASSERT_EQ(killed.line(), "held");
        killed.kill9();
    }
    FolderLock lock(folder);
    ASSERT_EQ(lock.acquire(), FolderLock::Outcome::Held);
    // The file to offer comes from the state the killed holder left. It is passed on to the
    // session below rather than named again there.
    ASSERT_EQ(lock.restoreFile(), autosavePictureName);

    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    const FakePictureCodec codec;
    Session session(folder, dialogs, clock, pump);
    session.setCodec(&codec);
    dialogs.answers = {Dialogs::Answer::Yes};
    session.startUpOfferingRestore(lock.restoreFile());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{messageString(Message::of(Message::Kind::RestoreQuestion))});
    EXPECT_EQ(edgeCellsOf(session.tracer().grid()), drawing);
    EXPECT_TRUE(session.tracer().document().isUnsaved());
    // The record says "named"; since the program wrote named.png, the drawing gets that whole
    // name, and a Save would go to that picture.
    EXPECT_EQ(session.tracer().document().fileName(), "named.png");
    // While the image is unsaved, Redraw reads the autosave. Had the restore lost that state,
    // named.png with cell 9 would appear instead.
    session.reload();
    EXPECT_EQ(edgeCellsOf(session.tracer().grid()), drawing);
}

} // namespace
