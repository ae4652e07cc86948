#include "follower/trace.h"

#include "follower/headless.h"
#include "follower/tracer.h"

#include <QFile>

#include <charconv>
#include <ostream>

namespace disctrace {

namespace {

const char* const usage =
    "Usage: disctrace trace [--runs N] [--png OUT.png] IMAGE_FILE\n"
    "Reads IMAGE_FILE and performs N Start/Next commands in a row (default 1)\n"
    "with no pause, printing the grid after each: . white, B blue, g green,\n"
    "D DarkGreen. With --png, also draws the grid and the disc after the last\n"
    "run (or the image as read, when N is 0) into OUT.png as the window shows\n"
    "them. Writes no other file.\n";

// No one to answer: the message goes to standard error.
class StderrDialogs : public Dialogs {
public:
    explicit StderrDialogs(std::ostream& err) : err_(err) {}
    Answer message(const std::string& text, Buttons) override
    {
        err_ << text << '\n';
        return Answer::Ok;
    }
    std::string input(const std::string&, const std::string&) override { return {}; }

private:
    std::ostream& err_;
};

char cellChar(Rgb c)
{
    if (c == Blue)
        return 'B';
    if (c == Green)
        return 'g';
    if (c == DarkGreen)
        return 'D';
    return '.';
}

} // namespace

int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture)
{
    long runs = 1;
    std::string path;
    std::string pngPath;
    bool wantsPng = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--help" || a == "-h") {
            out << usage;
            return 0;
        }
        if (a == "--runs") {
            if (k + 1 == args.size()) {
                err << "disctrace trace: --runs needs a number\n" << usage;
                return 2;
            }
            const std::string& n = args[++k];
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), runs);
            if (ec != std::errc() || end != n.data() + n.size() || runs < 0) {
                err << "disctrace trace: --runs needs a whole number of 0 or more, not \"" << n << "\"\n";
                return 2;
            }
        } else if (a == "--png") {
            if (k + 1 == args.size() || args[k + 1].empty()) {
                err << "disctrace trace: --png needs a file name\n" << usage;
                return 2;
            }
            wantsPng = true;
            pngPath = args[++k];
        } else if (path.empty() && (a.empty() || a[0] != '-' || a == "-")) {
            path = a;
        } else {
            err << "disctrace trace: unexpected argument \"" << a << "\"\n" << usage;
            return 2;
        }
    }
    if (path.empty()) {
        err << usage;
        return 2;
    }
    if (wantsPng && !writePicture) {
        err << "disctrace trace: this build cannot draw pictures\n";
        return 2;
    }
    QFile probe(QString::fromStdString(path));
    if (!probe.open(QIODevice::ReadOnly)) {
        err << "disctrace trace: cannot open \"" << path << "\": " << probe.errorString().toStdString() << '\n';
        return 2;
    }
    probe.close();

    StderrDialogs dialogs(err);
    StillClock clock;
    NoEvents pump;
    Tracer tracer(std::string(), dialogs, clock, pump);
    tracer.disc.setUpRings();
    tracer.setPauseCaption("0");
    tracer.startRow = -1;

    for (long k = 1; k <= runs; ++k) {
        const NextResult r = tracer.startNextFrom(path);
        const Disc& d = tracer.disc;
        out << "run " << k << ": start=" << startOutcomeName(r.start) << " end=" << runEndName(r.run.end)
            << " steps=" << r.run.steps << " pauses=" << r.run.pauses << " centre=" << d.centerRow << ','
            << d.centerCol << " heading=" << d.forwardDir.dRow << ',' << d.forwardDir.dCol
            << " startRow=" << tracer.startRow << '\n';
        for (int row = 0; row < 20; ++row) {
            std::string line(20, '.');
            for (int col = 0; col < 20; ++col)
                line[col] = cellChar(tracer.grid.colour(row * 20 + col));
            out << line << '\n';
        }
    }
    if (wantsPng) {
        if (runs == 0)
            tracer.reloadFrom(path);
        const std::string problem = writePicture(tracer, pngPath);
        if (!problem.empty()) {
            err << "disctrace trace: " << problem << '\n';
            return 1;
        }
    }
    return 0;
}

} // namespace disctrace
