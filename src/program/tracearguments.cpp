/*
 * Turns the words after "trace" into one TraceArguments value: the usage asked for, a refusal with
 * its reason, or the options and inputs to trace with. parseTraceArguments lets QCommandLineParser
 * split the words, but works out for itself where each one stands, because the parser gives names
 * and values without positions. Faults found along the way are kept with their position, and the
 * earliest in the command line is the one returned. Once no single word is at fault,
 * checkedTogether judges the combinations and fills in the image when there is just one.
 */
#include "program/tracearguments.h"

#include "picture/contourwriters.h"
#include "picture/exporters.h"
#include "program/tracewords.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <map>
#include <system_error>

namespace disctrace {

namespace {

std::string say(const char* source, std::initializer_list<std::string> args = {}) { return traceSay(source, args); }

// The macro only marks the literal for the translation tools and leaves it unchanged, so the text
// still has to go through say. Limits and defaults such as 1000000 runs or radius 1 to 64 are
// written out here, while the refusals below build theirs from the constants: a change to a
// constant needs this text changed by hand.
const char* const usage = QT_TRANSLATE_NOOP("Trace",
    "Usage: disctrace trace [--runs N] [--radius R] [--png OUT.png] [--gif OUT.gif [--delay MS]] [--summary]\n"
    "       [--contour OUT.csv|OUT.json|OUT.svg] [--start anywhere|border] [--json] [--jobs N]\n"
    "       [--out-dir DIR --write KINDS] [--quiet]\n"
    "       [--from FILE | --from0 FILE] [--] IMAGE...\n"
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
    "standard output in place of the text. With --contour, also writes the\n"
    "contour of the last run, the cells green or DarkGreen after it in the\n"
    "order they took that colour, and the disc's centre after each step (the\n"
    "track), in the format OUT's suffix names: .csv (the lines order,row,col,kind\n"
    "with kind contact, green or track), .json (width, height, radius, end,\n"
    "contour [[row, col, \"contact\"|\"green\"], ...] and track [[row, col], ...])\n"
    "or .svg (the --png picture as a vector picture, one unit a cell, the track\n"
    "over it as one line). Writes no other file. N is at most 1000000.\n"
    "With --radius R, the disc's contact radius is R cells, a whole\n"
    "number from 1 to 64 (default 4): it closes gaps of up to 2R - 2 cells.\n"
    "With --start anywhere, an image whose border holds no blue cell is searched\n"
    "from the bottom row up for one inside it, and the shape there is traced;\n"
    "--start border, the default, searches the border only.\n"
    "With --json, prints in place of the text a JSON object a line for each\n"
    "run: path, width, height, radius, run, start, end, steps, pauses, centre,\n"
    "heading, startRow, and the cells darkGreen, green and blue after it.\n"
    "\n"
    "Many images: each IMAGE in turn, then the paths in FILE, one a line\n"
    "(--from0: each ended by NUL, as find -print0 writes them; - reads them\n"
    "from standard input). An IMAGE - is read from standard input. N images\n"
    "are traced at once (--jobs, default one a core); the reports come in the\n"
    "order of the images, each after a line \"image: IMAGE\". --png, --gif\n"
    "and --contour name one image's files; for many, --out-dir DIR --write\n"
    "KINDS writes, for each image and each kind of the comma list KINDS (png,\n"
    "gif, csv, json, svg; the last three are --contour's formats), the image's\n"
    "path under DIR with the kind's suffix in place of its own (a leading /\n"
    "dropped). On a terminal a progress line shows on standard error; --quiet\n"
    "hides it.\n"
    "\n"
    "Exit status: 0 when every image was traced; 3 when some image had no start\n"
    "(said on standard error with its name); 1 when an output could not be\n"
    "written; 2 for a usage error or an image that can't be read. Of several,\n"
    "the status is the most serious: 2, then 1, then 3.\n");

// More Start/Next commands than anyone waits for are a mistake.
constexpr long maxRuns = 1000000;


// The whole text as a whole number of 0 or more.
template <class Number>
bool readCount(const std::string& text, Number& value)
{
    // from_chars takes no leading blank and no plus sign, and reports an empty text or a number
    // too large for Number as an error. It stops at the first character that doesn't fit, so the
    // end has to be checked too: "12x" reads as 12 but is refused. A minus is read for a signed
    // type, hence the last test. After a refusal value may already have changed.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The options, named as the parser knows them. Arguments are taken as
// Latin-1, a character a byte, so that any file name comes back as it was.
const QString helpName = QStringLiteral("help");
const QString runsName = QStringLiteral("runs");
const QString radiusName = QStringLiteral("radius");
const QString pngName = QStringLiteral("png");
const QString gifName = QStringLiteral("gif");
const QString contourName = QStringLiteral("contour");
const QString delayName = QStringLiteral("delay");
const QString summaryName = QStringLiteral("summary");
const QString startName = QStringLiteral("start");
const QString jsonName = QStringLiteral("json");
const QString jobsName = QStringLiteral("jobs");
const QString outDirName = QStringLiteral("out-dir");
const QString writeName = QStringLiteral("write");
const QString fromName = QStringLiteral("from");
const QString fromNulName = QStringLiteral("from0");
const QString quietName = QStringLiteral("quiet");
// More images traced at once than any machine has cores are a mistake.
constexpr long maxJobs = 1024;

// Undoes QString::fromLatin1: the bytes C3 A9 of a UTF-8 name become two characters there and the
// same two bytes here.
std::string bytesOf(const QString& text) { return text.toLatin1().toStdString(); }

// ".csv, .json or .svg".
std::string contourSuffixes()
{
    const std::span<const char* const> kinds = contourKinds();
    std::string text;
    // The first kind is tested before the last, so a single kind would come out with a dot and no
    // "or".
    for (std::size_t k = 0; k < kinds.size(); ++k)
        text += std::string(k == 0 ? "." : k + 1 == kinds.size() ? " or ." : ", .") + kinds[k];
    return text;
}

TraceArguments refused(std::string reason, bool withUsage)
{
    // The options and inputs of a refusal stay at their defaults, so nothing read before the fault
    // reaches the caller.
    TraceArguments read;
    read.kind = TraceArguments::Kind::Refused;
    read.refusal = {std::move(reason), withUsage};
    return read;
}

// Serves both an option the parser doesn't know and a value hung on one that takes none, such as
// --json=1.
TraceArguments unexpected(const std::string& argument)
{
    return refused(say(QT_TRANSLATE_NOOP("Trace", "unexpected argument \"%1\""), {argument}), true);
}

// Whether the argument is the option name, given with one dash or two and
// perhaps "=" and a value.
bool namesOption(const std::string& argument, const QString& name)
{
    // A lone "-" stands for standard input or output, so an option needs at least one character
    // after the dash.
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    const std::size_t from = argument[1] == '-' ? 2 : 1;
    // "--runs=3" gives from 2 and a length of 6 - 2 = 4, hence "runs". Without an "=", find gives
    // npos, and npos - from is still far longer than the argument, so substr takes all the rest.
    // The whole name must match: --from0 is not taken for --from.
    return bytesOf(name) == argument.substr(from, argument.find('=') - from);
}

// The options that go together, or don't, once each was read.
TraceArguments checkedTogether(TraceArguments read)
{
    const TraceOptions& o = read.options;
    const TraceInputs& in = read.inputs;
    // With --write gif the gifPath is still empty, so the kinds have to be looked at as well
    // before --delay is refused.
    const bool writesGif = std::find(in.kinds.begin(), in.kinds.end(), "gif") != in.kinds.end();
    if (in.outDir.empty() != in.kinds.empty())
        return refused(say(QT_TRANSLATE_NOOP("Trace", "--out-dir and --write go together")), true);
    // isBatch also holds for one image with --out-dir, so --png beside --out-dir is refused too.
    // When several of the three are set, the message names the first in the order png, gif,
    // contour.
    if (in.isBatch() && (!o.pngPath.empty() || !o.gifPath.empty() || !o.contourPaths.empty()))
        return refused(say(QT_TRANSLATE_NOOP("Trace", "%1 names one image's file: for several images, use --out-dir and --write"),
                           {!o.pngPath.empty() ? "--png" : !o.gifPath.empty() ? "--gif" : "--contour"}),
                       false);
    if (o.delayGiven && o.gifPath.empty() && !writesGif)
        return refused(say(QT_TRANSLATE_NOOP("Trace", "--delay goes with --gif")), true);
    if (o.json && (o.pngPath == "-" || o.gifPath == "-"))
        return refused(say(QT_TRANSLATE_NOOP("Trace", "--json and %1 - would share the standard output"),
                           {o.pngPath == "-" ? "--png" : "--gif"}),
                       false);
    // Images named "-" and a list read from "-" draw on the same stream, which the first reader
    // would use up. Two "-" images count 2, and so does --from - with one "-" image; both are
    // refused.
    const auto readsInput = std::count(in.images.begin(), in.images.end(), "-") + (in.listPath == "-" ? 1 : 0);
    if (readsInput > 1)
        return refused(say(QT_TRANSLATE_NOOP("Trace", "standard input can be read only once")), false);
    if (!in.outDir.empty() && std::count(in.images.begin(), in.images.end(), "-") > 0)
        return refused(say(QT_TRANSLATE_NOOP("Trace", "the image on standard input has no name to write under --out-dir")),
                       false);
    // Not being a batch means exactly one image, so front() has something to give. For a batch
    // options.image stays empty.
    if (!in.isBatch())
        read.options.image = in.images.front();
    return read;
}

} // namespace

std::string traceUsage() { return say(usage); }

std::vector<std::string> traceWriteKinds()
{
    // Both tables are asked at each call, so a kind added to either is accepted by --write and
    // listed in its refusal with no change here.
    std::vector<std::string> kinds;
    for (const Exporter& exporter : exporters())
        kinds.push_back(exporter.suffix);
    for (const char* kind : contourKinds())
        kinds.push_back(kind);
    return kinds;
}

TraceArguments parseTraceArguments(const std::vector<std::string>& args)
{
    QCommandLineParser parser;
    // "-runs" is "--runs", and "-h" the help's short name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // An option with a value name takes a value; one without is a plain switch. The descriptions
    // stay empty because the help text comes from traceUsage, not from the parser.
    parser.addOptions({
        QCommandLineOption(QStringList{QStringLiteral("h"), helpName}),
        QCommandLineOption(runsName, QString(), QStringLiteral("N")),
        QCommandLineOption(radiusName, QString(), QStringLiteral("R")),
        QCommandLineOption(pngName, QString(), QStringLiteral("OUT.png")),
        QCommandLineOption(gifName, QString(), QStringLiteral("OUT.gif")),
        QCommandLineOption(contourName, QString(), QStringLiteral("OUT")),
        QCommandLineOption(delayName, QString(), QStringLiteral("MS")),
        QCommandLineOption(summaryName),
        QCommandLineOption(startName, QString(), QStringLiteral("WHERE")),
        QCommandLineOption(jsonName),
        QCommandLineOption(jobsName, QString(), QStringLiteral("N")),
        QCommandLineOption(outDirName, QString(), QStringLiteral("DIR")),
        QCommandLineOption(writeName, QString(), QStringLiteral("KINDS")),
        QCommandLineOption(fromName, QString(), QStringLiteral("FILE")),
        QCommandLineOption(fromNulName, QString(), QStringLiteral("FILE")),
        QCommandLineOption(quietName),
    });
    // QCommandLineParser takes the first entry for the program's name and skips it; without this
    // word the first real argument would be lost.
    QStringList arguments{QStringLiteral("trace")};
    for (const std::string& a : args)
        arguments << QString::fromLatin1(a.data(), qsizetype(a.size()));
    // Unlike process, parse neither prints nor exits, so the refusal can be made here. A false
    // result isn't acted on at once, because an option further left may have a fault of its own to
    // report first.
    const bool parsed = parser.parse(arguments);

    // Where each argument stands, so that of several faults the first is
    // refused: an option, the value after one, or an argument of its own.
    enum class Role { Option, Value, Positional };
    // The roles have to agree with the way the parser splits the words, since placeOf matches the
    // parser's option names against them. For --runs 3 a.png they are Option, Value, Positional.
    std::vector<Role> roles(args.size(), Role::Positional);
    for (std::size_t i = 0, optionsEnd = args.size(); i < args.size(); ++i) {
        const std::string& a = args[i];
        // A value is passed over before it is looked at, so in --png -- the "--" is a file name
        // and doesn't end the options.
        if (i > optionsEnd || roles[i] == Role::Value)
            continue; // after "--" every argument is one of its own
        if (a == "--") {
            roles[i] = Role::Option;
            optionsEnd = i;
        } else if (a.size() > 1 && a[0] == '-') {
            roles[i] = Role::Option;
            // An option that takes a value has to be named here as well as in addOptions, or the
            // word after it would count as an image. The form with "=" carries its value and
            // leaves the next word alone.
            const bool takesValue = namesOption(a, runsName) || namesOption(a, radiusName) || namesOption(a, pngName)
                                    || namesOption(a, gifName) || namesOption(a, contourName)
                                    || namesOption(a, delayName)
                                    || namesOption(a, startName) || namesOption(a, jobsName)
                                    || namesOption(a, outDirName) || namesOption(a, writeName)
                                    || namesOption(a, fromName) || namesOption(a, fromNulName);
            if (takesValue && a.find('=') == std::string::npos && i + 1 < args.size())
                roles[i + 1] = Role::Value;
        }
    }
    // The place of the k-th option of that name, counted from 0.
    const auto placeOf = [&](const QString& name, int k) {
        // k goes down at a match and not otherwise, because && stops short of it. For --runs 1
        // --runs 2, k = 1 passes the match at index 0 and gives 2. Both spellings of help count
        // together, as the loop below folds "h" into "help".
        for (std::size_t i = 0; i < args.size(); ++i)
            if (roles[i] == Role::Option && (namesOption(args[i], name) || (name == helpName && namesOption(args[i], QStringLiteral("h"))))
                && k-- == 0)
                return i;
        return args.size();
    };

    // The options in the order given, up to the first that is wrong.
    TraceArguments read;
    TraceOptions& o = read.options;
    TraceInputs& in = read.inputs;
    std::size_t faultAt = args.size() + 1; // after every argument: none yet
    TraceArguments fault;
    const auto wrong = [&](std::size_t at, TraceArguments what) {
        // Strictly less, so the first fault reported for a place stays, and a later pass can
        // replace it only with one further left.
        if (at < faultAt) {
            faultAt = at;
            fault = std::move(what);
        }
    };
    // Counted under the long name, so k tells how many times the option came before, and -h counts
    // with --help.
    std::map<QString, int> seen;
    for (QString name : parser.optionNames()) {
        if (name == QLatin1String("h"))
            name = helpName;
        const int k = seen[name]++;
        const std::size_t at = placeOf(name, k);
        if (at > faultAt)
            break;
        // A value given to an option that takes none.
        if ((name == helpName || name == summaryName || name == jsonName || name == quietName) && at < args.size() && args[at].find('=') != std::string::npos) {
            wrong(at, unexpected(args[at]));
            break;
        }
        if (name == helpName) {
            // Help is entered like a fault and so competes by position: --help --runs x gives the
            // usage, while --runs x --help refuses the x.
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
        // A repeated option has already been refused, so the first value is the right one. The
        // list is empty when the option stood last with nothing after it; --runs= gives one empty
        // value instead, which gets past hasValue and is refused by readCount.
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
            // Read as a long and narrowed after the range test, so a number too large for int is
            // refused and not cut short.
            long radius = 0;
            if (!hasValue)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--radius needs a number")), true));
            else if (!readCount(value, radius) || radius < DiscShape::minRadius || radius > DiscShape::maxRadius)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--radius needs a whole number from %1 to %2, not \"%3\""),
                                  {std::to_string(DiscShape::minRadius), std::to_string(DiscShape::maxRadius), value}),
                              false));
            else
                o.radius = int(radius);
        } else if (name == pngName || name == gifName || name == contourName) {
            // An absent value and an empty one, as in --png=, are refused alike.
            if (value.empty())
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "%1 needs a file name"), {option}), true));
            else if (name == contourName && !isContourPath(value))
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--contour takes a file ending in %1, not \"%2\""),
                                      {contourSuffixes(), value}),
                                  false));
            else if (name == contourName)
                o.contourPaths = {value};
            else
                (name == pngName ? o.pngPath : o.gifPath) = value;
        } else if (name == delayName) {
            // A number that doesn't fit delayMs is refused, but no other upper limit is set here;
            // traceImage hands the delay on as it was given.
            if (!hasValue)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--delay needs a number of milliseconds")), true));
            else if (!readCount(value, o.delayMs))
                wrong(at,
                      refused(say(QT_TRANSLATE_NOOP("Trace", "--delay needs a whole number of milliseconds, not \"%1\""),
                                  {value}),
                              false));
            // Needed because --delay 100 leaves delayMs at its default, and checkedTogether must
            // still see that it was given.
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
        } else if (name == jsonName) {
            o.json = true;
        } else if (name == quietName) {
            in.quiet = true;
        } else if (name == jobsName) {
            // 0 is refused because a jobs of 0 in TraceInputs means that no number was given.
            long jobs = 0;
            if (!hasValue)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--jobs needs a number")), true));
            else if (!readCount(value, jobs) || jobs < 1 || jobs > maxJobs)
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--jobs needs a whole number from 1 to %1, not \"%2\""),
                                      {std::to_string(maxJobs), value}),
                                  false));
            else
                in.jobs = int(jobs);
        } else if (name == outDirName || name == fromName || name == fromNulName) {
            // --from and --from0 share listPath but are counted apart in seen, so a path already
            // filled in is what shows that the other one came first.
            if (value.empty())
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "%1 needs a file name"), {option}), true));
            else if (name == outDirName)
                in.outDir = value;
            else if (!in.listPath.empty())
                wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "only one of --from and --from0 can be given")), false));
            else {
                in.listPath = value;
                in.listEndsWithNul = name == fromNulName;
            }
        } else if (name == writeName) {
            const std::vector<std::string> known = traceWriteKinds();
            std::string names;
            for (const std::string& kind : known)
                names += (names.empty() ? "" : ", ") + kind;
            // split keeps empty parts, and an empty part is no known kind, so --write= and
            // png,,csv are both refused. A kind named twice is kept once, in the place where it
            // first stood.
            for (const QString& part : QString::fromLatin1(value.data(), qsizetype(value.size())).split(QLatin1Char(','))) {
                const std::string kind = bytesOf(part);
                if (std::find(known.begin(), known.end(), kind) == known.end()) {
                    wrong(at, refused(say(QT_TRANSLATE_NOOP("Trace", "--write takes a comma list of %1, not \"%2\""),
                                          {names, kind}),
                                      false));
                    break;
                }
                if (std::find(in.kinds.begin(), in.kinds.end(), kind) == in.kinds.end())
                    in.kinds.push_back(kind);
            }
        }
        // True once wrong has recorded something: the starting value, args.size() + 1, lies above
        // every index and above the args.size() that placeOf gives for no match.
        if (faultAt <= args.size())
            break;
    }
    // An option the parser does not know.
    if (!parsed) {
        // The scan stops at faultAt, so an unknown option wins when it stands before the fault
        // already found, even when that one is --help. Words after "--" and values are passed over
        // by their role.
        const QStringList unknown = parser.unknownOptionNames();
        for (std::size_t i = 0; i < args.size() && i < faultAt; ++i)
            for (const QString& name : unknown)
                if (roles[i] == Role::Option && namesOption(args[i], name))
                    wrong(i, unexpected(args[i]));
    }
    // The images; an empty name is none.
    for (std::size_t i = 0; i < args.size() && i < faultAt; ++i)
        if (roles[i] == Role::Positional && !args[i].empty())
            in.images.push_back(args[i]);
    // Help comes back this way too, before a missing image could be complained of.
    if (faultAt <= args.size())
        return fault;
    // Reached when the parser failed but no pass above could tie the failure to a word, so the
    // parser's own wording is used.
    if (!parsed)
        return refused(bytesOf(parser.errorText()), true);
    if (in.images.empty() && in.listPath.empty())
        return refused({}, true);
    return checkedTogether(read);
}

} // namespace disctrace
