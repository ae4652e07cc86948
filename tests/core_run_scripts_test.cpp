// Runs nested in pauses, pinned: a few hundred scripts made from a fixed
// seed (an image, a pause, then commands; during the pauses of the runs,
// strokes, Clear, Reduce, Redraw, Esc, Shift+Esc, further Start/Next and
// pause changes at given passes) must give the runs of the committed table
// tests/run_scripts.txt. Each script's transcript holds every run as it ended
// (its depth, start, end, steps, pauses, the disc's centre and heading and
// the start row), the messages shown, and the grid after each command.
//
// To write the table anew (only for a change meant to alter the runs), run
// this test with DISCTRACE_WRITE_RUN_SCRIPTS set to the table's path.
#include "fakes.h"
#include "cell_mouse.h"
#include "grid/memoryimagefolder.h"
#include "seeded_random.h"
#include "session/session.h"
#include "session_model.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace disctrace::testing {
namespace {

// What happens during a pause, at a given pass of the event pump.
enum class During { Stroke, Clear, Reduce, Redraw, Esc, StopRuns, Next, Pause };

// A drag from (row0, col0) to (row1, col1). randomStroke lets each coordinate run from -1 to 20,
// one cell beyond the 20 x 20 grid on every side, so strokes may begin, end or pass outside the
// image.
struct Stroke {
    Qt::MouseButton button = Qt::LeftButton;
    int row0 = 0, col0 = 0, row1 = 0, col1 = 0;
};

// Only a Stroke event reads stroke, and only a Pause event reads pause; the generator fills both
// for every kind.
struct Event {
    int pass = 0; // handled at this pass of the pump, counted from the script's start
    During what = During::Esc;
    Stroke stroke;
    std::string pause;
};

// Commands between the runs.
enum class Between { Next, Stroke, Reduce, Clear, Redraw };

struct Script {
    std::vector<int> blue;
    std::string pause;
    std::vector<std::pair<Between, Stroke>> commands;
    std::vector<Event> during;
};

// A script's first pause is taken from the first four entries, so "0" can come only from a Pause
// event during a run. A script that began with "0" would give the pump no passes and its events no
// chance to happen.
const char* const pauses[] = {"0.1", "0.25", "0.5", "1", "0"};

// The order of the draws is part of the result: adding, dropping or swapping one changes this
// stroke and everything generated after it, and so the table.
Stroke randomStroke(SeededRandom& rnd)
{
    static constexpr Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton};
    Stroke s;
    s.button = buttons[rnd.below(3)];
    s.row0 = rnd.between(-1, 20);
    s.col0 = rnd.between(-1, 20);
    // The end lies at most six cells from the start in each direction, before clamping: from row
    // 18 an offset of 5 gives 23, which becomes 20.
    s.row1 = std::clamp(s.row0 + rnd.between(-6, 6), -1, 20);
    s.col1 = std::clamp(s.col0 + rnd.between(-6, 6), -1, 20);
    return s;
}

// Cells that mostly make paths from the bottom row: a few lines with gaps,
// or scattered cells.
std::vector<int> randomImage(SeededRandom& rnd)
{
    std::vector<bool> ink(400, false);
    const int lines = rnd.between(1, 4);
    for (int k = 0; k < lines; ++k) {
        // The first line starts on the bottom row, the later ones on any row. With dr = -1 and dc
        // = 1, a line from (19, 4) visits (18, 5), (17, 6) and so on until its length is used up
        // or it leaves the grid.
        int r = k == 0 ? 19 : rnd.below(20), c = rnd.below(20);
        const int dr = rnd.between(-1, 1), dc = rnd.between(-1, 1);
        const int gap = rnd.between(0, 30);
        for (int n = rnd.between(3, 16); n > 0 && r >= 0 && r < 20 && c >= 0 && c < 20; --n) {
            if (!rnd.chance(gap))
                ink[std::size_t(r * 20 + c)] = true;
            // A line with no direction would stay on one cell, so it goes straight up instead. A
            // cell skipped as a gap still counts towards the length.
            r += dr == 0 && dc == 0 ? -1 : dr;
            c += dc;
        }
    }
    if (rnd.chance(20))
        for (int d = rnd.between(1, 30); d > 0; --d)
            ink[std::size_t(rnd.below(400))] = true;
    // Reading the flags in index order gives each blue cell once and in ascending order, however
    // often lines and scattered cells met on it.
    std::vector<int> blue;
    for (int i = 0; i < 400; ++i)
        if (ink[std::size_t(i)])
            blue.push_back(i);
    return blue;
}

Script randomScript(SeededRandom& rnd)
{
    Script s;
    s.blue = randomImage(rnd);
    s.pause = pauses[rnd.below(4)];
    for (int k = rnd.between(1, 4); k > 0; --k) {
        // Of ten values, six give Next, two Stroke and one Reduce; the last is shared between
        // Clear and Redraw by a further draw.
        const int kind = rnd.below(10);
        const Between b = kind < 6 ? Between::Next
                          : kind < 8 ? Between::Stroke
                          : kind < 9 ? Between::Reduce
                                     : (rnd.chance(50) ? Between::Clear : Between::Redraw);
        s.commands.push_back({b, randomStroke(rnd)});
    }
    // Ends every script with a run, so that even one whose random commands hold no Next has a run
    // to compare.
    s.commands.push_back({Between::Next, {}});
    int pass = 0;
    for (int k = rnd.between(0, 6); k > 0; --k) {
        Event e;
        // The gap is at least 1, so the passes strictly increase: gaps of 3, 40 and 1 give passes
        // 3, 43 and 44. duringPause relies on this order, since it looks only at the next event.
        pass += rnd.between(1, 40);
        e.pass = pass;
        const int kind = rnd.below(16);
        e.what = kind < 5    ? During::Stroke
                 : kind < 7  ? During::Next
                 : kind < 9  ? During::Esc
                 : kind < 10 ? During::StopRuns
                 : kind < 11 ? During::Clear
                 : kind < 12 ? During::Reduce
                 : kind < 13 ? During::Redraw
                             : During::Pause;
        e.stroke = randomStroke(rnd);
        e.pause = pauses[rnd.below(5)];
        s.during.push_back(e);
    }
    return s;
}

// Plays one script against a session of its own and collects the transcript. It keeps a reference
// to the script, which must outlive it, and the pump's callback holds this, so a Player must not
// be copied or moved.
class Player {
public:
    explicit Player(const Script& script) : script_(script)
    {
        pump_.onEvents = [this](int passes) { duringPause(passes); };
    }

    std::string play()
    {
        session_.startUp();
        Tracer& t = SessionModel::of(session_);
        for (int i : script_.blue)
            t.setCell(i, Blue);
        t.nameImage("img");
        EXPECT_TRUE(t.save());
        // The scripted answer has to be queued before askPause asks for it; the Pause event below
        // does the same.
        dialogs_.inputs.push_back(script_.pause);
        session_.askPause();
        for (const auto& [command, stroke] : script_.commands) {
            switch (command) {
            case Between::Next: next(); break;
            case Between::Stroke: draw(stroke); break;
            case Between::Reduce: session_.reduceBlueToGreen(); break;
            case Between::Clear: session_.clearImage(); break;
            case Between::Redraw: session_.reload(); break;
            }
            out_ << "grid " << digest(gridText(t.grid())) << '\n';
        }
        for (const std::string& m : dialogs_.messages)
            out_ << "message " << m << '\n';
        return out_.str();
    }

private:
    // Members are built in the order declared: the pump needs the clock, the session needs
    // dialogs, clock and pump, and the mouse needs the session.
    const Script& script_;
    ScriptedDialogs dialogs_;
    FakeClock clock_;
    FakePump pump_{clock_};
    Session session_{std::make_unique<MemoryImageFolder>(), dialogs_, clock_, pump_};
    CellMouse mouse_{session_};
    std::size_t nextEvent_ = 0;
    std::ostringstream out_;

    static std::string digest(const std::string& text)
    {
        return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
            .toHex()
            .left(16)
            .toStdString();
    }

    // The depth is read before the run starts: 0 for a command, more when called from a pause. The
    // line is written once the run has ended, so a nested run's line stands before that of the run
    // around it.
    void next()
    {
        const int depth = session_.tracer().runDepth();
        const NextResult r = session_.startNext();
        const Disc& d = session_.tracer().disc();
        out_ << "run depth=" << depth << " start=" << startOutcomeName(r.start) << " end=" << runEndName(r.run.end)
             << " steps=" << r.run.steps << " pauses=" << r.run.pauses << " centre=" << d.centre().row << ','
             << d.centre().col << " heading=" << d.heading().forward.dRow << ',' << d.heading().forward.dCol
             << " startRow=" << session_.tracer().startRow().value_or(-1) << '\n';
    }

    // The press on cell (row0, col0).
    void press(const Stroke& s)
    {
        mouse_.press(s.button, s.row0, s.col0);
    }
    void draw(const Stroke& s)
    {
        press(s);
        // One move per cell along the longer side, so no step skips a cell. From (2, 3) to (5, 9)
        // n is 6: k = 1 gives (2, 4), k = 2 gives (3, 5) and k = 6 the exact end. With equal ends
        // n is 0 and the stroke is a plain click.
        const int n = std::max(std::abs(s.row1 - s.row0), std::abs(s.col1 - s.col0));
        for (int k = 1; k <= n; ++k) {
            const int row = s.row0 + (s.row1 - s.row0) * k / n, col = s.col0 + (s.col1 - s.col0) * k / n;
            mouse_.move(row, col);
        }
        mouse_.release();
        session_.completeAutosave();
    }

    void duringPause(int passes)
    {
        // At most one event is handled per pass. Events due after the last pass of the script
        // never happen and leave no trace in the transcript.
        if (nextEvent_ >= script_.during.size() || script_.during[nextEvent_].pass > passes)
            return;
        // The index moves on before the event is carried out, because a Next event starts a run
        // whose pauses call this function again; otherwise that inner run would meet the same
        // event once more.
        const Event& e = script_.during[nextEvent_++];
        out_ << "at pass " << passes << ": ";
        switch (e.what) {
        case During::Stroke: out_ << "stroke\n"; draw(e.stroke); break;
        case During::Clear: out_ << "clear\n"; session_.clearImage(); break;
        case During::Reduce: out_ << "reduce\n"; session_.reduceBlueToGreen(); break;
        case During::Redraw: out_ << "redraw\n"; session_.reload(); break;
        case During::Esc: out_ << "esc\n"; session_.endPause(); break;
        case During::StopRuns: out_ << "shift+esc\n"; session_.stopRuns(); break;
        case During::Next: out_ << "next\n"; next(); break;
        case During::Pause:
            out_ << "pause " << e.pause << '\n';
            dialogs_.inputs.push_back(e.pause);
            session_.askPause();
            break;
        }
    }
};

TEST(RunScripts, NestedRunsEndAsTheTableSays)
{
    // One generator serves all 300 scripts in turn, so a change to the draws of one script alters
    // all those after it.
    SeededRandom rnd(1224);
    std::vector<std::string> transcripts;
    for (int i = 0; i < 300; ++i) {
        const Script script = randomScript(rnd);
        transcripts.push_back(Player(script).play());
    }
    // Makes a table line from the script's number, its count of runs and the full digest. Only
    // lines beginning with "run " count; "at pass 3: next" does not.
    auto lineOf = [](int i, const std::string& transcript) {
        int runs = 0;
        std::istringstream lines(transcript);
        for (std::string l; std::getline(lines, l);)
            runs += l.starts_with("run ");
        return "script" + std::to_string(i) + " runs=" + std::to_string(runs) + " "
               + QCryptographicHash::hash(QByteArray::fromStdString(transcript), QCryptographicHash::Sha256)
                     .toHex()
                     .toStdString();
    };

    if (const char* writeTo = std::getenv("DISCTRACE_WRITE_RUN_SCRIPTS")) {
        QFile table(QString::fromLocal8Bit(writeTo));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write("# script runs digest: the SHA-256 of each seeded script's transcript of runs\n");
        for (std::size_t i = 0; i < transcripts.size(); ++i)
            table.write(QByteArray::fromStdString(lineOf(int(i), transcripts[i]) + '\n'));
        ASSERT_TRUE(table.flush());
        GTEST_SKIP() << "wrote " << transcripts.size() << " scripts to " << writeTo;
    }

    // Both modes open the file without text translation, so a table saved with CRLF line ends
    // would differ in every line.
    QFile table(QStringLiteral(DISCTRACE_RUN_SCRIPTS));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly)) << "no table of runs";
    std::vector<std::string> expected;
    for (const QByteArray& line : table.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            expected.push_back(line.toStdString());
    ASSERT_EQ(expected.size(), transcripts.size()) << "the table has another number of scripts";
    int differing = 0;
    // Every differing script is counted, but only the first five print their transcripts, to keep
    // the output readable.
    for (std::size_t i = 0; i < transcripts.size(); ++i)
        if (lineOf(int(i), transcripts[i]) != expected[i] && ++differing <= 5)
            ADD_FAILURE() << "script " << i << " now gives (table: " << expected[i] << "):\n" << transcripts[i];
    EXPECT_EQ(differing, 0) << "scripts whose runs differ from the table";
}

} // namespace
} // namespace disctrace::testing
