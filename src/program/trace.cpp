#include "program/trace.h"

#include "follower/headless.h"
#include "follower/tracer.h"
#include "grid/picturecodec.h"
#include "picture/exporters.h"
#include "picture/qtpicturecodec.h"
#include "texts/messages.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <cerrno>
#include <charconv>
#include <map>
#include <ostream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace disctrace {

namespace {

// The command's own words, translated in the context "Trace".
std::string say(const char* source, std::initializer_list<std::string> args = {})
{
    return translated("Trace", source, args);
}

const char* const usage = QT_TRANSLATE_NOOP("Trace",
    "Usage: disctrace trace [--runs N] [--radius R] [--png OUT.png] [--gif OUT.gif [--delay MS]] [--summary]\n"
    "       [--start anywhere|border] IMAGE\n"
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
    "1000000. With --radius R, the disc's contact radius is R cells, a whole\n"
    "number from 1 to 64 (default 4): it closes gaps of up to 2R - 2 cells.\n"
    "With --start anywhere, an image whose border holds no blue cell is searched\n"
    "from the bottom row up for one inside it, and the shape there is traced;\n"
    "--start border, the default, searches the border only.\n");

// More Start/Next commands than anyone waits for are a mistake.
constexpr long maxRuns = 1000000;

// No one to answer: the message goes to standard error.
class StderrDialogs : public Dialogs {
public:
    explicit StderrDialogs(std::ostream& err) : err_(err) {}
    Answer message(const Message& said, Buttons) override
    {
        err_ << messageString(said) << '\n';
        return Answer::Ok;
    }
    std::string input(const Prompt&, const std::string&) override { return {}; }

private:
    std::ostream& err_;
};

// The rehearsal of the runs says nothing: the runs say it once.
class QuietDialogs : public Dialogs {
public:
    Answer message(const Message&, Buttons) override { return Answer::Ok; }
    std::string input(const Prompt&, const std::string&) override { return {}; }
};

// A report cut short by a full disk or a closed pipe must not pass for a
// whole one.
bool written(std::ostream& out, std::ostream& err)
{
    if (out)
        return true;
    const int error = errno;
    err << say(QT_TRANSLATE_NOOP("Trace", "disctrace trace: could not write the standard output: %1"),
               {error != 0 ? std::generic_category().message(error) : say(QT_TRANSLATE_NOOP("Trace", "write error"))})
        << '\n';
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


// The options, named as the parser knows them. Arguments are taken as
// Latin-1, a character a byte, so that any file name comes back as it was.
const QString helpName = QStringLiteral("help");
const QString runsName = QStringLiteral("runs");
const QString radiusName = QStringLiteral("radius");
const QString pngName = QStringLiteral("png");
const QString gifName = QStringLiteral("gif");
const QString delayName = QStringLiteral("delay");
const QString summaryName = QStringLiteral("summary");
const QString startName = QStringLiteral("start");

std::string bytesOf(const QString& text) { return text.toLatin1().toStdString(); }

TraceArguments refused(std::string reason, bool withUsage)
{
    TraceArguments read;
    read.kind = TraceArguments::Kind::Refused;
    read.refusal = {std::move(reason), withUsage};
    return read;
}

TraceArguments unexpected(const std::string& argument)
{
    return refused(say(QT_TRANSLATE_NOOP("Trace", "unexpected argument \"%1\""), {argument}), true);
}

// Whether the argument is the option name, given with one dash or two and
// perhaps "=" and a value.
bool namesOption(const std::string& argument, const QString& name)
{
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    const std::size_t from = argument[1] == '-' ? 2 : 1;
    return bytesOf(name) == argument.substr(from, argument.find('=') - from);
}

} // namespace

TraceArguments parseTraceArguments(const std::vector<std::string>& args)
{
    QCommandLineParser parser;
    // "-runs" is "--runs", and "-h" the help's short name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        QCommandLineOption(QStringList{QStringLiteral("h"), helpName}),
        QCommandLineOption(runsName, QString(), QStringLiteral("N")),
        QCommandLineOption(radiusName, QString(), QStringLiteral("R")),
        QCommandLineOption(pngName, QString(), QStringLiteral("OUT.png")),
        QCommandLineOption(gifName, QString(), QStringLiteral("OUT.gif")),
        QCommandLineOption(delayName, QString(), QStringLiteral("MS")),
        QCommandLineOption(summaryName),
        QCommandLineOption(startName, QString(), QStringLiteral("WHERE")),
    });
    QStringList arguments{QStringLiteral("trace")};
    for (const std::string& a : args)
        arguments << QString::fromLatin1(a.data(), qsizetype(a.size()));
    const bool parsed = parser.parse(arguments);

    // Where each argument stands, so that of several faults the first is
    // refused: an option, the value after one, or an argument of its own.
    enum class Role { Option, Value, Positional };
    std::vector<Role> roles(args.size(), Role::Positional);
    for (std::size_t i = 0, optionsEnd = args.size(); i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i > optionsEnd || roles[i] == Role::Value)
            continue; // after "--" every argument is one of its own
        if (a == "--") {
            roles[i] = Role::Option;
            optionsEnd = i;
        } else if (a.size() > 1 && a[0] == '-') {
            roles[i] = Role::Option;
            const bool takesValue = namesOption(a, runsName) || namesOption(a, radiusName) || namesOption(a, pngName)
                                    || namesOption(a, gifName) || namesOption(a, delayName)
                                    || namesOption(a, startName);
            if (takesValue && a.find('=') == std::string::npos && i + 1 < args.size())
                roles[i + 1] = Role::Value;
        }
    }
    // The place of the k-th option of that name, counted from 0.
    const auto placeOf = [&](const QString& name, int k) {
        for (std::size_t i = 0; i < args.size(); ++i)
            if (roles[i] == Role::Option && (namesOption(args[i], name) || (name == helpName && namesOption(args[i], QStringLiteral("h"))))
                && k-- == 0)
                return i;
        return args.size();
    };

    // The options in the order given, up to the first that is wrong.
    TraceArguments read;
    TraceOptions& o = read.options;
    std::size_t faultAt = args.size() + 1; // after every argument: none yet
    TraceArguments fault;
    const auto wrong = [&](std::size_t at, TraceArguments what) {
        if (at < faultAt) {
            faultAt = at;
            fault = std::move(what);
        }
    };
    std::map<QString, int> seen;
    for (QString name : parser.optionNames()) {
        if (name == QLatin1String("h"))
            name = helpName;
        const int k = seen[name]++;
        const std::size_t at = placeOf(name, k);
        if (at > faultAt)
            break;
        // A value given to an option that takes none.
        if ((name == helpName || name == summaryName) && at < args.size() && args[at].find('=') != std::string::npos) {
            wrong(at, unexpected(args[at]));
            break;
        }
        if (name == helpName) {
            TraceArguments help;
            help.kind = TraceArguments::Kind::Help;
            wrong(at, help);
            break;
        }
        const std::string option = "--" + bytesOf(name);
        if (k > 0) {
            wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "%1 is given twice"), {option}), false));
            break;
        }
        const QStringList values = parser.values(name);
        const bool hasValue = !values.isEmpty();
        const std::string value = hasValue ? bytesOf(values.constFirst()) : std::string();
        if (name == runsName) {
            if (!hasValue)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--runs needs a number")), true));
            else if (!readCount(value, o.runs) || o.runs > maxRuns)
                wrong(at,
                      refused(say(QT_TRANSLATE_NOOP("Trace", "--runs needs a whole number from 0 to %1, not \"%2\""),
                                  {std::to_string(maxRuns), value}),
                              false));
        } else if (name == radiusName) {
            long radius = 0;
            if (!hasValue)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--radius needs a number")), true));
            else if (!readCount(value, radius) || radius < DiscShape::minRadius || radius > DiscShape::maxRadius)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--radius needs a whole number from %1 to %2, not \"%3\""),
                                  {std::to_string(DiscShape::minRadius), std::to_string(DiscShape::maxRadius), value}),
                              false));
            else
                o.radius = int(radius);
        } else if (name == pngName || name == gifName) {
            if (value.empty())
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "%1 needs a file name"), {option}), true));
            (name == pngName ? o.pngPath : o.gifPath) = value;
        } else if (name == delayName) {
            if (!hasValue)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--delay needs a number of milliseconds")), true));
            else if (!readCount(value, o.delayMs))
                wrong(at,
                      refused(say(QT_TRANSLATE_NOOP("Trace", "--delay needs a whole number of milliseconds, not \"%1\""),
                                  {value}),
                              false));
            o.delayGiven = true;
        } else if (name == summaryName) {
            o.summary = true;
        } else if (name == startName) {
            if (!hasValue)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--start needs anywhere or border")), true));
            else if (value == "anywhere" || value == "border")
                o.startAnywhere = value == "anywhere";
            else
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--start takes anywhere or border, not \"%1\""),
                                      {value}),
                                  false));
        }
        if (faultAt <= args.size())
            break;
    }
    // An option the parser does not know.
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        for (std::size_t i = 0; i < args.size() && i < faultAt; ++i)
            for (const QString& name : unknown)
                if (roles[i] == Role::Option && namesOption(args[i], name))
                    wrong(i, unexpected(args[i]));
    }
    // One image; an empty name is none.
    for (std::size_t i = 0; i < args.size() && i < faultAt; ++i) {
        if (roles[i] != Role::Positional)
            continue;
        if (!o.image.empty())
            wrong(i, unexpected(args[i]));
        else
            o.image = args[i];
    }
    if (faultAt <= args.size())
        return fault;
    if (!parsed)
        return refused(bytesOf(parser.errorText()), true);
    if (o.image.empty())
        return refused({}, true);
    return read;
}

std::string runLine(const TraceRun& run)
{
    const Disc& d = run.tracer.disc();
    const NextResult& r = run.result;
    return "run " + std::to_string(run.number) + ": start=" + startOutcomeName(r.start) + " end="
           + runEndName(r.run.end) + " steps=" + std::to_string(r.run.steps) + " pauses="
           + std::to_string(r.run.pauses) + " centre=" + std::to_string(d.centre().row) + ','
           + std::to_string(d.centre().col) + " heading=" + std::to_string(d.heading().forward.dRow) + ','
           + std::to_string(d.heading().forward.dCol) + " startRow=" + std::to_string(run.tracer.startRow().value_or(-1));
}

int TraceOutcome::status() const
{
    switch (end) {
    case End::Traced:
        return 0;
    case End::Refused:
        return 2;
    case End::Failed:
    case End::Stopped:
        break;
    }
    return 1;
}

namespace {

TraceOutcome refusal(std::string reason, bool withUsage = false)
{
    return {TraceOutcome::End::Refused, {std::move(reason), withUsage}};
}

TraceOutcome failure(std::string reason) { return {TraceOutcome::End::Failed, {std::move(reason), false}}; }

} // namespace

TraceOutcome traceImage(const TraceOptions& options, const TraceTools& tools, Dialogs& dialogs,
                        const std::function<bool(const TraceRun&)>& eachRun)
{
    const std::string& path = options.image;
    const std::string& pngPath = options.pngPath;
    const std::string& gifPath = options.gifPath;
    const long runs = options.runs;
    const bool wantsPng = !pngPath.empty();
    const bool wantsGif = !gifPath.empty();
    if ((wantsPng && !tools.writePicture) || (wantsGif && !tools.makeAnimation))
        return refusal(say(QT_TRANSLATE_NOOP("Trace", "this build cannot draw pictures")));
    if (options.delayGiven && !wantsGif)
        return refusal(say(QT_TRANSLATE_NOOP("Trace", "--delay goes with --gif")), true);
    // Two pictures in one stream could not be told apart.
    if (pngPath == "-" && gifPath == "-")
        return refusal(say(QT_TRANSLATE_NOOP("Trace", "only one of --png and --gif can be -")));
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
    const char* const replacesImage = QT_TRANSLATE_NOOP("Trace", "%1 would replace the image it reads (\"%2\")");
    if (wouldReplace(pngFile, imageFile))
        return refusal(say(replacesImage, {"--png", pngPath}));
    if (wouldReplace(gifFile, imageFile))
        return refusal(say(replacesImage, {"--gif", gifPath}));
    if (wouldReplace(gifFile, pngFile))
        return refusal(
            say(QT_TRANSLATE_NOOP("Trace", "%1 would replace the --png picture (\"%2\")"), {"--gif", gifPath}));
    // Read once: every run starts again from what was read. A text image by
    // its name, any other file by its content.
    const PictureCodec* codec = tools.codec;
    const auto judge = [codec](std::string_view head, std::int64_t fileBytes) {
        return judgePictureHead(codec, head, fileBytes);
    };
    const ImageRead image = isTextImageName(path) ? ImageFolder::readImage(path)
                                                  : readPicture(ImageFolder::readFileBytes(path, judge), codec);
    if (image.notAnImage)
        return refusal(messageString(Message::of(Message::Kind::NotAnImage).withPath(path)));
    if (!image.opened)
        return refusal(say(QT_TRANSLATE_NOOP("Trace", "cannot open \"%1\": %2"), {path, reasonString(image.failure)}));

    StillClock clock;
    NoEvents pump;
    Tracer tracer(std::string(), dialogs, clock, pump);
    std::unique_ptr<AnimationWriter> animation = wantsGif ? tools.makeAnimation(options.delayMs) : nullptr;
    if (animation) {
        if (std::string problem = animation->open(gifPath); !problem.empty())
            return failure(std::move(problem));
    }

    // The animation follows the last run from its reload on: a frame before
    // its first step, then one after each. Without a report the runs are
    // made as they would be, saying nothing.
    const auto makeRuns = [&](Tracer& runner, bool report) {
        runner.setUpRings();
        (void)runner.setRadius(options.radius); // in range: the arguments were read
        runner.setPauseCaption("0");
        runner.setStartsAnywhere(options.startAnywhere);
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
            if (report && !eachRun({k, r, runner}))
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
        return {TraceOutcome::End::Stopped, {}};
    if (wantsPng && !wantsGif && runs == 0)
        (void)tracer.reloadFrom(image); // an image without a start is drawn as it is
    if (wantsPng) {
        if (std::string problem = tools.writePicture(tracer, pngPath); !problem.empty())
            return failure(std::move(problem));
    }
    if (animation) {
        if (std::string problem = animation->write(gifPath); !problem.empty())
            return failure(std::move(problem));
    }
    return {};
}

namespace {

// What err is told of a refusal or a failure.
void tell(std::ostream& err, const TraceRefusal& refusal)
{
    if (!refusal.reason.empty())
        err << say(QT_TRANSLATE_NOOP("Trace", "disctrace trace: %1"), {refusal.reason}) << '\n';
    if (refusal.withUsage)
        err << say(usage);
}

} // namespace

int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture, const AnimationMaker& makeAnimation, const PictureCodec* codec)
{
    const TraceArguments read = parseTraceArguments(args);
    if (read.kind == TraceArguments::Kind::Help) {
        errno = 0;
        out << say(usage) << std::flush;
        return written(out, err) ? 0 : 1;
    }
    if (read.kind == TraceArguments::Kind::Refused) {
        tell(err, read.refusal);
        return 2;
    }
    const TraceOptions& options = read.options;
    const bool pictureOnStdout = options.pngPath == "-" || options.gifPath == "-";
    StderrDialogs dialogs(err);
    const auto report = [&](const TraceRun& run) {
        if (pictureOnStdout)
            return true;
        errno = 0;
        out << runLine(run) << '\n';
        if (!options.summary)
            out << gridText(run.tracer.grid());
        return written(out, err);
    };
    const TraceOutcome outcome = traceImage(options, {writePicture, makeAnimation, codec}, dialogs, report);
    if (outcome.end != TraceOutcome::End::Traced) {
        tell(err, outcome.refusal);
        return outcome.status();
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
