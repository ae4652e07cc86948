#include "program/trace.h"

#include "follower/headless.h"
#include "follower/tracer.h"
#include "grid/picturecodec.h"
#include "picture/exporters.h"
#include "picture/qtpicturecodec.h"

#include <cerrno>
#include <charconv>
#include <ostream>
#include <set>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace disctrace {

namespace {

const char* const usage =
    "Usage: disctrace trace [--runs N] [--png OUT.png] [--gif OUT.gif [--delay MS]] [--summary] IMAGE\n"
    "Reads IMAGE, a 20 x 20 image file (named .txt or .dat) or a picture of any\n"
    "size up to 4096 x 4096, known by its content (PNG, JPEG, BMP, GIF, PBM, PGM,\n"
    "PPM, XBM, TIFF, WebP; a pixel that is dark laid over white is a blue cell;\n"
    "one cut short or damaged, or any other file, is refused with status 2),\n"
    "and performs N Start/Next commands in a row (default 1)\n"
    "with no pause, printing after each a line about the run and the grid, a\n"
    "line a row: . white, B blue, g green, D DarkGreen. With --summary, only\n"
    "the lines about the runs. With --png, also draws the grid and the disc\n"
    "after the last run (or the image as read, when N is 0) into OUT.png as\n"
    "the window shows them; with --png -, the picture goes to standard output\n"
    "in place of the text. With --gif, also writes an animation of the last\n"
    "run into OUT.gif: the picture before its first step, then one after each\n"
    "step, MS milliseconds apart (default 100, rounded to hundredths of a\n"
    "second and kept between 20 ms and 655.35 s); with --gif -, it goes to\n"
    "standard output in place of the text. Writes no other file. N is at most\n"
    "1000000.\n";

// More Start/Next commands than anyone waits for are a mistake.
constexpr long maxRuns = 1000000;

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

// The rehearsal of the runs says nothing: the runs say it once.
class QuietDialogs : public Dialogs {
public:
    Answer message(const std::string&, Buttons) override { return Answer::Ok; }
    std::string input(const std::string&, const std::string&) override { return {}; }
};

// A report cut short by a full disk or a closed pipe must not pass for a
// whole one.
bool written(std::ostream& out, std::ostream& err)
{
    if (out)
        return true;
    const int error = errno;
    err << "disctrace trace: could not write the standard output: "
        << (error != 0 ? std::generic_category().message(error) : std::string("write error")) << '\n';
    return false;
}

// The whole text as a whole number of 0 or more.
template <class Number>
bool readCount(const std::string& text, Number& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Where a path leads: the file it names, or, when there is none yet, the
// folder it would be made in and its last name.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // of a file that does not exist
    bool known = false; // false: neither the file nor its folder could be looked at

    bool operator==(const FileIdentity&) const = default;
};

// A link to nothing yet is followed as far as it leads: once the other
// output has made its file, a write through the link lands there.
FileIdentity identityOf(const std::string& path, int linksLeft = 40)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = id.known = true;
    } else {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        if (linksLeft > 0 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::string target(std::size_t(st.st_size) + 1, '\0');
            const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
            if (size > 0 && std::size_t(size) < target.size()) {
                target.resize(std::size_t(size));
                return identityOf(target[0] == '/' || slash == std::string::npos ? target : folder + target,
                                  linksLeft - 1);
            }
        }
        id.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        id.known = ::stat(folder.c_str(), &st) == 0;
    }
    if (id.known) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

// Whether writing to the output would write over that file: the same file,
// or the same new file, reached by whatever spelling or link. Nothing is
// known of a path that could not be looked at, nor of standard output.
bool wouldReplace(const FileIdentity& output, const FileIdentity& file)
{
    return output.known && output == file;
}

} // namespace

int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture, const AnimationMaker& makeAnimation, const PictureCodec* codec)
{
    long runs = 1;
    std::string path;
    std::string pngPath; // empty: no picture
    std::string gifPath; // empty: no animation
    long long delayMs = 100;
    bool delayGiven = false;
    bool summary = false; // the header lines only
    std::set<std::string> given; // the options so far, each allowed once
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--help" || a == "-h") {
            errno = 0;
            out << usage << std::flush;
            return written(out, err) ? 0 : 1;
        }
        const bool isOption = a == "--runs" || a == "--png" || a == "--gif" || a == "--delay" || a == "--summary";
        if (isOption && !given.insert(a).second) {
            err << "disctrace trace: " << a << " is given twice\n";
            return 2;
        }
        if (a == "--runs") {
            if (k + 1 == args.size()) {
                err << "disctrace trace: --runs needs a number\n" << usage;
                return 2;
            }
            const std::string& n = args[++k];
            if (!readCount(n, runs) || runs > maxRuns) {
                err << "disctrace trace: --runs needs a whole number from 0 to " << maxRuns << ", not \"" << n
                    << "\"\n";
                return 2;
            }
        } else if (a == "--png") {
            if (k + 1 == args.size() || args[k + 1].empty()) {
                err << "disctrace trace: --png needs a file name\n" << usage;
                return 2;
            }
            pngPath = args[++k];
        } else if (a == "--gif") {
            if (k + 1 == args.size() || args[k + 1].empty()) {
                err << "disctrace trace: --gif needs a file name\n" << usage;
                return 2;
            }
            gifPath = args[++k];
        } else if (a == "--delay") {
            if (k + 1 == args.size()) {
                err << "disctrace trace: --delay needs a number of milliseconds\n" << usage;
                return 2;
            }
            const std::string& n = args[++k];
            if (!readCount(n, delayMs)) {
                err << "disctrace trace: --delay needs a whole number of milliseconds, not \"" << n << "\"\n";
                return 2;
            }
            delayGiven = true;
        } else if (a == "--summary") {
            summary = true;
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
    const bool wantsPng = !pngPath.empty();
    const bool wantsGif = !gifPath.empty();
    if ((wantsPng && !writePicture) || (wantsGif && !makeAnimation)) {
        err << "disctrace trace: this build cannot draw pictures\n";
        return 2;
    }
    if (delayGiven && !wantsGif) {
        err << "disctrace trace: --delay goes with --gif\n" << usage;
        return 2;
    }
    // Two pictures in one stream could not be told apart.
    if (pngPath == "-" && gifPath == "-") {
        err << "disctrace trace: only one of --png and --gif can be -\n";
        return 2;
    }
    // Standard output is no file, and a file that is not there is no image
    // to lose: neither is compared.
    const auto fileOf = [](const std::string& output) {
        return output.empty() || output == "-" ? FileIdentity{} : identityOf(output);
    };
    const FileIdentity pngFile = fileOf(pngPath);
    const FileIdentity gifFile = fileOf(gifPath);
    FileIdentity imageFile = identityOf(path);
    if (!imageFile.exists)
        imageFile = {};
    const auto refuse = [&](const char* option, const std::string& output, const char* replaced) {
        err << "disctrace trace: " << option << " would replace " << replaced << " (\"" << output << "\")\n";
        return 2;
    };
    if (wouldReplace(pngFile, imageFile))
        return refuse("--png", pngPath, "the image it reads");
    if (wouldReplace(gifFile, imageFile))
        return refuse("--gif", gifPath, "the image it reads");
    if (wouldReplace(gifFile, pngFile))
        return refuse("--gif", gifPath, "the --png picture");
    // Read once: every run starts again from what was read. A text image by
    // its name, any other file by its content.
    const auto judge = [codec](std::string_view head, std::int64_t fileBytes) {
        return judgePictureHead(codec, head, fileBytes);
    };
    const ImageRead image = isTextImageName(path) ? ImageFolder::readImage(path)
                                                  : readPicture(ImageFolder::readFileBytes(path, judge), codec);
    if (image.notAnImage) {
        err << "disctrace trace: " << notAnImageMessage(path) << '\n';
        return 2;
    }
    if (!image.opened) {
        err << "disctrace trace: cannot open \"" << path << "\": " << image.error << '\n';
        return 2;
    }
    const bool pictureOnStdout = pngPath == "-" || gifPath == "-";

    StderrDialogs dialogs(err);
    StillClock clock;
    NoEvents pump;
    Tracer tracer(std::string(), dialogs, clock, pump);
    std::unique_ptr<AnimationWriter> animation = wantsGif ? makeAnimation(delayMs) : nullptr;
    if (animation) {
        if (const std::string problem = animation->open(gifPath); !problem.empty()) {
            err << "disctrace trace: " << problem << '\n';
            return 1;
        }
    }

    // The animation follows the last run from its reload on: a frame before
    // its first step, then one after each. Without a report the runs are
    // made as they would be, saying nothing.
    const auto makeRuns = [&](Tracer& runner, bool report) {
        runner.disc().setUpRings();
        runner.setPauseCaption("0");
        // Nothing here plays a run back.
        runner.setRecording(false);
        for (long k = 1; k <= runs; ++k) {
            NextResult r;
            if (animation && k == runs) {
                r.start = runner.reloadFrom(image);
                animation->addFrame(runner);
                runner.setObservers(animation.get(), nullptr);
                runner.setStepHook([&] { animation->addFrame(runner); });
                r.run = runner.run();
                runner.setStepHook({});
                runner.setObservers(nullptr, nullptr);
            } else {
                r = runner.startNextFrom(image);
            }
            if (!report || pictureOnStdout)
                continue;
            errno = 0;
            const Disc& d = runner.disc();
            // The start's row reads -1 while a start is due.
            out << "run " << k << ": start=" << startOutcomeName(r.start) << " end=" << runEndName(r.run.end)
                << " steps=" << r.run.steps << " pauses=" << r.run.pauses << " centre=" << d.centre().row << ','
                << d.centre().col << " heading=" << d.heading().forward.dRow << ',' << d.heading().forward.dCol
                << " startRow=" << runner.startRow().value_or(-1) << '\n';
            if (!summary)
                out << gridText(runner.grid());
            if (!written(out, err))
                return false;
        }
        if (animation && runs == 0) {
            (void)runner.reloadFrom(image);
            animation->addFrame(runner);
        }
        return true;
    };
    if (animation && animation->rehearses()) {
        QuietDialogs quiet;
        Tracer rehearsal(std::string(), quiet, clock, pump);
        makeRuns(rehearsal, false);
        animation->endRehearsal();
    }
    if (!makeRuns(tracer, true))
        return 1;
    if (wantsPng && !wantsGif && runs == 0)
        (void)tracer.reloadFrom(image); // an image without a start is drawn as it is
    if (wantsPng) {
        const std::string problem = writePicture(tracer, pngPath);
        if (!problem.empty()) {
            err << "disctrace trace: " << problem << '\n';
            return 1;
        }
    }
    if (animation) {
        const std::string problem = animation->write(gifPath);
        if (!problem.empty()) {
            err << "disctrace trace: " << problem << '\n';
            return 1;
        }
    }
    errno = 0;
    out.flush();
    if (!written(out, err))
        return 1;
    return 0;
}

int traceProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const QtPictureCodec codec;
    return traceCommand(args, out, err, exporterOf(ExportKind::Picture).writeTracePicture,
                        exporterOf(ExportKind::Animation).makeTraceAnimation, &codec);
}

} // namespace disctrace
