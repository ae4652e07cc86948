// Saving pictures in the window, on real picture files: a picture opened
// from the list is saved to itself alone, after a question when the program
// did not write it, and a JPEG goes to Save As; every other file of the
// folder keeps its bytes.
#include "session/session.h"
#include "window_fixture.h"
#include "texts/messages.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QListWidget>

#include <map>
#include <vector>

namespace disctrace::testing {
namespace {

using Answer = Dialogs::Answer;

// Every file of a folder and its bytes.
using Listing = std::map<QString, QByteArray>;

// A picture of the user's: black ink on white at the cells given, in the
// format its name asks for.
QByteArray inkPicture(GridSize size, const std::vector<int>& cells, const char* format)
{
    QImage image(size.width, size.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int cell : cells)
        image.setPixel(cell % size.width, cell / size.width, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 100));
    return bytes;
}

// The box of a Save over a picture the program did not write.
std::string foreignBox(const std::string& file)
{
    return messageString(Message::of(Message::Kind::ForeignPicture).withName(file));
}

struct Collision {
    const char* name;
    GridSize size;
    const char* opened;          // the picture chosen from the list
    const char* format;          // its format
    const char* beside;          // a file of the same stem beside it
    Answer answer;               // to the question, if one is asked
    std::vector<std::string> messages;
    std::vector<std::string> defaultAnswers; // of Save As, if Save goes there
    bool rewritten;              // the picture is then blue on white, as drawn
};

void PrintTo(const Collision& c, std::ostream* os) { *os << c.name; }

class PictureSaves : public WindowTest, public ::testing::WithParamInterface<Collision> {
protected:
    void TearDown() override { window.reset(); }

    Listing listing() const
    {
        Listing files;
        const QDir folder(dir.path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            files[name] = readFile(name);
        return files;
    }
    void choose(const QString& name)
    {
        click("load");
        pickListed(name);
    }
    void drawAt(int row, int col)
    {
        const QPoint at = cellCentre(row, col, tracer().grid().size());
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at);
    }
};

TEST_P(PictureSaves, SaveWritesThePictureItselfOrNothingAndNoOtherFileOfTheFolder)
{
    const Collision& c = GetParam();
    const QString opened = QString::fromLatin1(c.opened);
    const std::vector<int> ink = {0, c.size.width + 1};
    writeFile(opened, inkPicture(c.size, ink, c.format));
    const QString beside = QString::fromLatin1(c.beside);
    writeFile(beside, beside.endsWith(QLatin1String(".txt")) ? imageBytes({7}) : inkPicture({5, 5}, {3}, "PNG"));
    writeFile("notes.txt", imageBytes({9}));
    open();
    choose(opened);
    ASSERT_EQ(tracer().grid().size(), c.size);
    EXPECT_EQ(caption("imageName"), opened);
    drawAt(2, 3);
    const EdgeCells drawn = edgeCellsOf(tracer().grid());
    const Listing before = listing();

    dialogs.messages.clear();
    dialogs.answers = {c.answer};
    click("save");
    EXPECT_EQ(dialogs.messages, c.messages);
    EXPECT_EQ(dialogs.defaultAnswers, c.defaultAnswers);

    Listing after = listing();
    if (c.rewritten) {
        const QImage saved(dir.filePath(opened));
        ASSERT_EQ(saved.size(), QSize(c.size.width, c.size.height));
        for (int i = 0; i < c.size.cellCount(); ++i)
            ASSERT_EQ(saved.pixel(i % c.size.width, i / c.size.width), drawn.test(i) ? qRgb(0, 0, 255) : qRgb(255, 255, 255))
                << "pixel " << i;
        EXPECT_EQ(QImageReader(dir.filePath(opened)).format(), QByteArray(c.format).toLower());
        EXPECT_FALSE(tracer().document().isUnsaved());
        EXPECT_EQ(readFile("lastopened.dat"), opened.toUtf8() + "\r\n");
        after.erase(opened);
        after.erase(QStringLiteral("lastopened.dat"));
        Listing unchanged = before;
        unchanged.erase(opened);
        unchanged.erase(QStringLiteral("lastopened.dat"));
        EXPECT_EQ(after, unchanged) << "no other file is written, renamed or removed";
    } else {
        EXPECT_TRUE(tracer().document().isUnsaved());
        EXPECT_EQ(after, before) << "nothing is written";
    }
}

const std::string jpegAsked = "What filename to save it as?";

INSTANTIATE_TEST_SUITE_P(
    RealFiles, PictureSaves,
    ::testing::Values(
        // A 20 x 20 picture beside the text image of its stem: the picture
        // is saved, the text image stays.
        Collision{"A20x20PngBesideItsTextImage", {20, 20}, "star.png", "PNG", "star.txt", Answer::Yes,
                  {foreignBox("star.png")}, {}, true},
        Collision{"AnsweredNo", {20, 20}, "star.png", "PNG", "star.txt", Answer::No,
                  {foreignBox("star.png")}, {}, false},
        // A JPEG can't be written back: Save As offers the PNG of its stem,
        // and a cancelled name writes nothing, the user's PNG least of all.
        Collision{"AJpegBesideThePngOfItsStem", {20, 20}, "photo.jpg", "JPEG", "photo.png", Answer::Yes, {},
                  {"photo.png"}, false},
        // A 64 x 64 picture: the text image of its stem is not removed.
        Collision{"A64x64PngBesideItsTextImage", {64, 64}, "photo.png", "PNG", "photo.txt", Answer::Yes,
                  {foreignBox("photo.png")}, {}, true},
        Collision{"ABmp", {40, 30}, "scan.bmp", "BMP", "scan.txt", Answer::Yes, {foreignBox("scan.bmp")}, {},
                  true},
        Collision{"APpm", {30, 40}, "scan.ppm", "PPM", "scan.png", Answer::Yes, {foreignBox("scan.ppm")}, {},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Once written by the program, a picture is saved again without a question,
// and reopens, by its whole name, from the last-name record.
TEST_F(PictureSaves, APictureTheProgramWroteIsSavedWithoutAQuestionAndReopensByItsName)
{
    writeFile("scan.bmp", inkPicture({40, 30}, {5}, "BMP"));
    open();
    choose("scan.bmp");
    drawAt(1, 1);
    dialogs.answers = {Answer::Yes};
    click("save");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    drawAt(2, 2);
    dialogs.messages.clear();
    click("save");
    EXPECT_TRUE(dialogs.messages.empty());
    const EdgeCells drawn = edgeCellsOf(tracer().grid());

    window.reset();
    open();
    EXPECT_EQ(caption("imageName"), "scan.bmp");
    EXPECT_EQ(edgeCellsOf(tracer().grid()), drawn);
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
}

} // namespace
} // namespace disctrace::testing
