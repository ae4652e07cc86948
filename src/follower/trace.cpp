/*
 * Runs the tracer from the command line, without a window. The arguments are checked first, then
 * the image is read once and handed to one Tracer for each run, with a report after each and the
 * optional picture at the end. Messages go to err, so out carries either the report or the
 * picture. Exit status 2 means a bad command or an image that didn't open, 1 a failed output.
 */
#include "follower/trace.h"

#include "follower/headless.h"
#include "follower/tracer.h"

#include <cerrno>
#include <charconv>
#include <ostream>
#include <system_error>

namespace disctrace {

namespace {

const char* const usage =
    "Usage: disctrace trace [--runs N] [--png OUT.png] IMAGE_FILE\n"
    "Reads IMAGE_FILE and performs N Start/Next commands in a row (default 1)\n"
    "with no pause, printing the grid after each: . white, B blue, g green,\n"
    "D DarkGreen. With --png, also draws the grid and the disc after the last\n"
    "run (or the image as read, when N is 0) into OUT.png as the window shows\n"
    "them; with --png -, the picture goes to standard output in place of the\n"
    "text. Writes no other file.\n";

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

// A report cut short by a full disk or a closed pipe must not pass for a
// whole one.
bool written(std::ostream& out, std::ostream& err)
{
    if (out)
        return true;
    // Taken before anything goes to err, since that write may change errno. Callers clear errno
    // before their output, so an old error isn't blamed here; 0 falls back to "write error".
    const int error = errno;
    err << "disctrace trace: could not write the standard output: "
        << (error != 0 ? std::generic_category().message(error) : std::string("write error")) << '\n';
    return false;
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
            errno = 0;
            out << usage << std::flush;
            return written(out, err) ? 0 : 1;
        }
        if (a == "--runs") {
            if (k + 1 == args.size()) {
                err << "disctrace trace: --runs needs a number\n" << usage;
                return 2;
            }
            const std::string& n = args[++k];
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), runs);
            // The whole argument must be the number: "3x" stops before its end, an empty one or
            // one too large for a long sets ec, and "-1" parses but is negative.
            if (ec != std::errc() || end != n.data() + n.size() || runs < 0) {
                err << "disctrace trace: --runs needs a whole number of 0 or more, not \"" << n << "\"\n";
                return 2;
            }
        } else if (a == "--png") {
            // The next argument is taken as the name even when it begins with a dash, which lets
            // "-" through.
            if (k + 1 == args.size() || args[k + 1].empty()) {
                err << "disctrace trace: --png needs a file name\n" << usage;
                return 2;
            }
            wantsPng = true;
            pngPath = args[++k];
        } else if (path.empty() && (a.empty() || a[0] != '-' || a == "-")) {
            // The first argument that is no option is the image, and a second one is refused. An
            // empty argument leaves path empty, so the check after the loop still catches it.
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
    // Read once: every run starts again from what was read.
    const ImageRead image = ImageFolder::readImage(path);
    if (!image.opened) {
        err << "disctrace trace: cannot open \"" << path << "\": " << image.error << '\n';
        return 2;
    }
    const bool pictureOnStdout = wantsPng && pngPath == "-";

    StderrDialogs dialogs(err);
    StillClock clock;
    NoEvents pump;
    Tracer tracer(std::string(), dialogs, clock, pump);
    // The tracer's startUp isn't called here, so the rings and the pause are set by hand.
    tracer.disc().setUpRings();
    tracer.setPauseCaption("0");

    // The image is the same each time, but the disc and the start carry over: a later run reports
    // "kept" and goes on from where the disc stands, unless a start is due again.
    for (long k = 1; k <= runs; ++k) {
        const NextResult r = tracer.startNextFrom(image);
        if (pictureOnStdout)
            continue;
        errno = 0;
        const Disc& d = tracer.disc();
        // The start's row reads -1 while a start is due.
        out << "run " << k << ": start=" << startOutcomeName(r.start) << " end=" << runEndName(r.run.end)
            << " steps=" << r.run.steps << " pauses=" << r.run.pauses << " centre=" << d.centre().row << ','
            << d.centre().col << " heading=" << d.heading().forward.dRow << ',' << d.heading().forward.dCol
            << " startRow=" << tracer.startRow().value_or(-1) << '\n'
            << gridText(tracer.grid());
        if (!written(out, err))
            return 1;
    }
    if (wantsPng) {
        // With no runs nothing has reached the grid yet. After a run, another reload would wipe
        // out what the picture is to show.
        if (runs == 0)
            tracer.reloadFrom(image);
        const std::string problem = writePicture(tracer, pngPath);
        if (!problem.empty()) {
            err << "disctrace trace: " << problem << '\n';
            return 1;
        }
    }
    // Buffered text may fail only when flushed, so the stream is checked once more before success
    // is reported.
    errno = 0;
    out.flush();
    if (!written(out, err))
        return 1;
    return 0;
}

} // namespace disctrace
