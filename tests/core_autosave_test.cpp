// The autosave written apart from the session's thread: the changes made
// while a write is under way go in one write of the newest image after it,
// whatever reads or replaces the autosave file waits for the write first, a
// failure is told once a stroke, and a writer killed in the middle of a
// write leaves the autosave before it whole.
#include "autosave_writers.h"
#include "session_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace disctrace::testing {
namespace {

// A session in a folder of its own, started once its writer is set.
struct OwnSession {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    FakePictureCodec codec;
    std::unique_ptr<Session> session = std::make_unique<Session>(dir.path().toStdString(), dialogs, clock, pump);
    CellMouse mouse{*session};

    // None: the session's own, until one is set.
    explicit OwnSession(std::unique_ptr<AutosaveWriter> writer)
    {
        if (writer)
            session->setAutosaveWriter(std::move(writer));
        session->setCodec(&codec);
    }
    virtual ~OwnSession()
    {
        session.reset();
        ImageFolder::setWriteFault(nullptr);
    }
    void click(int row, int col)
    {
        mouse.press(Qt::LeftButton, row, col);
        mouse.release();
    }
    std::string file(const std::string& name) const
    {
        QFile f(QDir(dir.path()).filePath(QString::fromStdString(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }
    std::string autosave() const { return file(autosaveFileName); }
    static std::string lines(std::vector<int> cells) { return SessionFixture::lines(std::move(cells)); }
};

// Its writes wait for release().
struct Held : OwnSession, SessionObserver {
    HeldAutosaveWriter* writer;
    int written = 0;
    int failed = 0;

    Held() : Held(std::make_unique<HeldAutosaveWriter>()) {}
    explicit Held(std::unique_ptr<HeldAutosaveWriter> held) : OwnSession(nullptr), writer(held.get())
    {
        session->setAutosaveWriter(std::move(held));
        session->setObservers(this, nullptr, nullptr);
        session->startUp();
    }
    void autosaveWritten() override { ++written; }
    void autosaveFailed() override { ++failed; }
};

struct HeldAutosave : ::testing::Test, Held {};

TEST_F(HeldAutosave, ChangesDuringAWriteGoInOneWriteOfTheNewestImageAfterIt)
{
    click(0, 0);
    EXPECT_EQ(writer->started, 1);
    EXPECT_EQ(autosave(), "<missing>");
    EXPECT_EQ(written, 0); // the window records "unsaved" only once it is on disk
    click(0, 1);
    session->undo();
    session->redo();
    click(0, 2);
    EXPECT_EQ(writer->started, 1);
    EXPECT_TRUE(session->autosaveWriting());

    writer->release();
    EXPECT_EQ(autosave(), lines({0}));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(writer->started, 2);
    writer->release();
    EXPECT_EQ(autosave(), lines({0, 1, 2}));
    EXPECT_EQ(written, 2);
    EXPECT_FALSE(session->autosaveWriting());
}

// With a write under way and a change behind it, each command that reads
// or replaces the autosave file or the last-name record finds both on disk.
TEST_F(HeldAutosave, CommandsThatReadOrReplaceTheAutosaveWaitForTheWriteAndWhatFollowsIt)
{
    struct Case {
        const char* what;
        std::function<void(Held&)> command;
        const char* record; // the last-name record after it
    };
    const Case cases[] = {
        {"Redraw", [](Held& t) { t.session->reload(); }, "\r\n"},
        {"Start/Next", [](Held& t) { (void)t.session->startNext(); }, "\r\n"},
        {"Save As", [](Held& t) {
             t.dialogs.inputs = {"kept"};
             t.session->saveAs();
         }, "kept\r\n"},
        {"Load, not saving", [](Held& t) {
             t.dialogs.answers = {Dialogs::Answer::No};
             t.session->load();
         }, "\r\n"},
        {"a change of the writer", [](Held& t) {
             t.session->setAutosaveWriter(std::make_unique<ImmediateAutosaveWriter>());
         }, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Held t;
        ASSERT_TRUE(ImageFolder(t.dir.path().toStdString()).write(lastNameFileName, "old\r\n"));
        t.click(0, 0);
        t.click(0, 1);
        ASSERT_EQ(t.autosave(), "<missing>");
        c.command(t);
        EXPECT_EQ(t.autosave(), lines({0, 1}));
        EXPECT_EQ(t.file(lastNameFileName), c.record);
        EXPECT_FALSE(t.session->autosaveWriting());
    }
}

// Another size's autosave is another file: the one of the size before is
// whole on disk first, and goes only once the new one is.
TEST_F(HeldAutosave, AnotherSizeWaitsForTheWriteOfTheSizeBefore)
{
    click(0, 0);
    click(0, 1);
    session->newImage({30, 20});
    EXPECT_EQ(autosave(), lines({0, 1}));
    EXPECT_TRUE(session->autosaveWriting()); // the new size's, held
    writer->release();
    EXPECT_EQ(autosave(), "<missing>");
    EXPECT_EQ(file(autosavePictureName), FakePictureCodec::picture(EdgeCells({30, 20})));

    session->undo(); // back to 20 x 20, with its two cells
    writer->release();
    EXPECT_EQ(autosave(), lines({0, 1}));
    EXPECT_EQ(file(autosavePictureName), "<missing>");
}

TEST_F(HeldAutosave, AFailedWriteIsToldOnceAStrokeAndEachWriteThatFailsAfterIt)
{
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        return name == autosaveFileName ? std::optional<std::size_t>(0) : std::nullopt;
    });
    // A stroke that rests long enough for a write, and goes on meanwhile.
    mouse.press(Qt::LeftButton, 0, 0);
    clock.ms += Session::autosaveDelayMs;
    mouse.move(0, 1);
    EXPECT_EQ(writer->started, 1);
    mouse.move(0, 2);
    clock.ms += Session::autosaveDelayMs;
    mouse.move(0, 3);
    writer->release();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // The box ended the stroke; its last cells follow the failed write.
    EXPECT_FALSE(session->pen());
    writer->release();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(autosave(), "<missing>");

    click(1, 0); // another stroke: told again
    writer->release();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(written, 0);
}

TEST_F(HeldAutosave, TheSessionsEndWritesWhatWaits)
{
    click(0, 4);
    click(0, 5);
    EXPECT_EQ(autosave(), "<missing>");
    session.reset();
    EXPECT_EQ(autosave(), lines({4, 5}));
}

// The writer the program uses: its outcome comes from the event loop, or
// at once when waited for, and never twice.
TEST(ThreadedAutosave, TellsEachOutcomeOnceFromTheEventLoopOrWhenWaitedFor)
{
    int argc = 1;
    char name[] = "core_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const ImageFolder folder(dir.path().toStdString());
    std::vector<std::string> told;
    auto write = [&](const std::string& bytes) {
        return [&folder, bytes] { return folder.write("a.txt", bytes); };
    };
    auto tell = [&](const std::string& what) {
        return [&told, what](const WriteResult& r) { told.push_back(r ? what : "failed"); };
    };
    auto runEventLoop = [](int ms) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };

    ThreadedAutosaveWriter writer;
    writer.start(write(" 1 \r\n"), tell("first"));
    EXPECT_TRUE(writer.busy());
    for (int k = 0; k < 2000 && writer.busy(); ++k)
        runEventLoop(5);
    EXPECT_EQ(told, std::vector<std::string>{"first"});

    writer.start(write(" 2 \r\n"), tell("second"));
    writer.finish();
    EXPECT_FALSE(writer.busy());
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second"}));
    runEventLoop(50); // the event of the write waited for comes to nothing
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second"}));
    QFile a(dir.filePath("a.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), " 2 \r\n");
}

// A session on that writer with nobody running its event loop: the writes
// wait for each other, and the newest image is the one on disk.
TEST(ThreadedAutosave, ASessionWritesTheNewestImageOfManyChangesOnItsThread)
{
    OwnSession own(std::make_unique<ThreadedAutosaveWriter>());
    own.session->startUp();
    for (int col = 0; col < 6; ++col)
        own.click(0, col);
    own.session->waitForAutosave();
    EXPECT_FALSE(own.session->autosaveWriting());
    EXPECT_EQ(own.autosave(), OwnSession::lines({0, 1, 2, 3, 4, 5}));
}

// A window killed while its thread writes a large autosave: the autosave
// of the change before stays whole, and nothing else takes its name.
TEST(AutosaveKilled, AProcessKilledDuringALargeAutosaveLeavesTheOneBeforeWhole)
{
    constexpr int side = 1024;
    struct Case {
        int killAfterMs; // from the write's start, its temporary file open
        bool midWrite;   // the write can't have ended
    };
    for (const Case c : {Case{0, true}, Case{50, true}, Case{400, false}}) {
        SCOPED_TRACE(c.killAfterMs);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        int toParent[2];
        ASSERT_EQ(::pipe(toParent), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(toParent[0]);
            SilentDialogs dialogs;
            FakeClock clock;
            FakePump pump{clock};
            FakePictureCodec codec;
            Session session(folder, dialogs, clock, pump);
            session.setCodec(&codec);
            session.setAutosaveWriter(std::make_unique<ThreadedAutosaveWriter>());
            session.startUp();
            session.newImage({side, side});
            session.mousePress(Qt::LeftButton, {}, Hit{0, 0, 0});
            session.mouseRelease();
            session.waitForAutosave();
            // The next write tells the parent once its temporary is open,
            // and takes a moment more there.
            ImageFolder::setWriteFault([&](const std::string& name) -> std::optional<std::size_t> {
                if (name == autosavePictureName) {
                    (void)!::write(toParent[1], "w", 1);
                    ::usleep(200000);
                }
                return std::nullopt;
            });
            session.mousePress(Qt::LeftButton, {}, Hit{0, 1, 1});
            session.mouseRelease();
            session.waitForAutosave();
            ::pause();
            ::_exit(0);
        }
        ::close(toParent[1]);
        char ch = 0;
        ASSERT_EQ(::read(toParent[0], &ch, 1), 1);
        ::close(toParent[0]);
        ::usleep(useconds_t(c.killAfterMs) * 1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const ImageFolder images(folder);
        const FileBytes bytes = images.readBytes(autosavePictureName);
        ASSERT_TRUE(bytes.opened);
        const PictureRead read = FakePictureCodec().decode(bytes.bytes);
        ASSERT_TRUE(read.ok);
        EdgeCells before({side, side});
        before.set(0);
        EdgeCells after = before;
        after.set(1);
        if (c.midWrite) {
            EXPECT_TRUE(read.cells == before);
            // Killed with the write's temporary open: it is left behind.
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const QString& name) {
                return ImageFolder::isTemporaryName(name.toStdString());
            })) << left.join(' ').toStdString();
        }
        else
            EXPECT_TRUE(read.cells == before || read.cells == after);
    }
}

} // namespace
} // namespace disctrace::testing
