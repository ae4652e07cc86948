/*
 * Runs the headless trace command: the arguments are parsed once, then help, a refusal, a single
 * image or a batch each take their own branch to an exit status. A single image prints each run as
 * it is reported, while a batch gathers every image's text in memory and prints it when that
 * image's turn is told. Both paths hand the tracing to traceImage, turn its outcome into a status
 * in the same way, and check the output stream after writing. The batch settles its list of images
 * and all its output paths before the first image is traced, so a refusal there leaves nothing
 * half done.
 */
#include "program/trace.h"

#include "grid/imagefolder.h"
#include "picture/exporters.h"
#include "picture/qtpicturecodec.h"
#include "program/fileidentity.h"
#include "program/tracebatch.h"
#include "program/traceprogress.h"
#include "program/tracewords.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <istream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <system_error>

#include <sys/ioctl.h>
#include <unistd.h>

namespace disctrace {

namespace {

// QT_TRANSLATE_NOOP leaves its literal unchanged and only marks it for Qt's string extraction
// under the context "Trace"; words passed here without it would not be collected for translation.
std::string say(const char* source, std::initializer_list<std::string> args = {}) { return traceSay(source, args); }

// No one to answer: the message goes to standard error, after the words
// that name its image when there are several.
class StderrDialogs : public Dialogs {
public:
    // Only a reference to the stream is kept, so the stream must outlive the dialogs.
    explicit StderrDialogs(std::ostream& err, std::string before = {}) : err_(err), before_(std::move(before)) {}
    // The buttons offered are ignored: a question with several choices is answered Ok too.
    Answer message(const Message& said, Buttons) override
    {
        err_ << before_ << messageString(said) << '\n';
        return Answer::Ok;
    }
    std::string input(const Prompt&, const std::string&) override { return {}; }

private:
    std::ostream& err_;
    std::string before_;
};

// A report cut short by a full disk or a closed pipe must not pass for a
// whole one.
bool written(std::ostream& out, std::ostream& err)
{
    // Callers set errno to 0 before they write, so that a value found here comes from their own
    // output and not from some earlier call.
    if (out)
        return true;
    // Copied at once, because putting the message together may itself change errno. If it is 0,
    // the stream failed without a system reason and the general words are used.
    const int error = errno;
    err << say(QT_TRANSLATE_NOOP("Trace", "disctrace trace: could not write the standard output: %1"),
               {error != 0 ? std::generic_category().message(error) : say(QT_TRANSLATE_NOOP("Trace", "write error"))})
        << '\n';
    return false;
}

// What err is told of a refusal or a failure.
void tell(std::ostream& err, const TraceRefusal& refusal)
{
    if (!refusal.reason.empty())
        err << say(QT_TRANSLATE_NOOP("Trace", "disctrace trace: %1"), {refusal.reason}) << '\n';
    if (refusal.withUsage)
        err << traceUsage();
}

// One run as printed: its line and its grid, or its line of JSON.
void print(std::ostream& out, const TraceRun& run, const TraceOptions& options)
{
    // JSON is tested first, so the summary option changes nothing there: a run is one line either
    // way.
    if (options.json) {
        out << runJson(run, options.image, options.radius) << '\n';
        return;
    }
    out << runLine(run) << '\n';
    if (!options.summary)
        out << gridText(run.tracer.grid());
}

// One image's status: its outcome's, or 3 when it was traced but a run found
// no start.
int statusOf(const TraceOutcome& outcome, bool startMissing)
{
    // A missing start only replaces the status of an image that was traced; any other ending keeps
    // its own status, so 3 never hides a failure.
    return outcome.end == TraceOutcome::End::Traced && startMissing ? 3 : outcome.status();
}

// An animation that counts its frames on the progress line as they come.
class CountedAnimation : public AnimationWriter {
public:
    // The path is only shown on the progress line; the wrapped writer gets its own through open()
    // and write(). The progress is held by reference and must outlive this object.
    CountedAnimation(std::unique_ptr<AnimationWriter> writer, TraceProgress& progress, std::string path)
        : writer_(std::move(writer)), progress_(progress), path_(std::move(path))
    {
    }
    std::string open(const std::string& path) override { return writer_->open(path); }
    void addFrame(const Tracer& tracer) override
    {
        writer_->addFrame(tracer);
        progress_.showFrames(++frames_, path_);
    }
    std::string write(const std::string& path) override
    {
        progress_.clear();
        return writer_->write(path);
    }
    // Every virtual has to be passed on. The base class answers false here, which would hide a
    // wrapped writer's need to see the frames first.
    bool rehearses() const override { return writer_->rehearses(); }
    void endRehearsal() override { writer_->endRehearsal(); }
    // This wrapper stands in for the writer as the image's observer, so a change not forwarded
    // would be lost to the writer that draws the frames.
    void cellChanged(int index) override { writer_->cellChanged(index); }
    void sizeChanged() override { writer_->sizeChanged(); }
    void imageChanged() override { writer_->imageChanged(); }

private:
    std::unique_ptr<AnimationWriter> writer_;
    TraceProgress& progress_;
    std::string path_;
    long long frames_ = 0;
};

// One image, as it always was: its report as it comes.
int traceAlone(const TraceArguments& read, const TraceStreams& streams, TraceTools tools)
{
    const TraceOptions& options = read.options;
    std::ostream& out = streams.out;
    std::ostream& err = streams.err;
    // A picture on standard output takes the stream for itself, so no report text may be mixed
    // into its bytes.
    const bool pictureOnStdout = options.pngPath == "-" || options.gifPath == "-";
    TraceProgress progress(err, streams.errIsTerminal && !read.inputs.quiet, streams.errColumns);
    if (tools.makeAnimation && progress.isOn()) {
        // The maker is copied into the lambda before the assignment replaces it, so the wrapper
        // calls the former one and not itself. The tools came by value, so the caller's are
        // untouched.
        tools.makeAnimation = [maker = tools.makeAnimation, &progress, &options](long long delayMs) {
            return std::make_unique<CountedAnimation>(maker(delayMs), progress, options.gifPath);
        };
    }
    StderrDialogs dialogs(err);
    bool startMissing = false;
    const auto report = [&](const TraceRun& run) {
        // One run without a start is enough, and later runs can't undo it. It is noted before the
        // early return, so the status is right even when nothing is printed.
        startMissing = startMissing || run.result.start == StartOutcome::None;
        if (pictureOnStdout)
            return true;
        errno = 0;
        print(out, run, options);
        return written(out, err);
    };
    const TraceOutcome outcome = traceImage(options, tools, dialogs, report);
    progress.clear();
    if (outcome.end != TraceOutcome::End::Traced) {
        tell(err, outcome.refusal);
        return outcome.status();
    }
    // A short report may still sit in the stream's buffer, where a full disk goes unnoticed until
    // the flush. A failure here gives 1, even where a missing start would have given 3.
    errno = 0;
    out.flush();
    if (!written(out, err))
        return 1;
    return statusOf(outcome, startMissing);
}

// The paths of a list, one a line or each ended by NUL; empty ones are none.
std::vector<std::string> pathsOf(const std::string& list, char end)
{
    std::vector<std::string> paths;
    std::size_t begin = 0;
    // With newline as the end, "a\n\nb" gives "a" from 0 to 1, nothing at 2 where stop equals
    // begin, then "b" from 3 to the list's size, 4. The last path therefore needs no ending
    // character.
    while (begin < list.size()) {
        std::size_t stop = list.find(end, begin);
        if (stop == std::string::npos)
            stop = list.size();
        if (stop > begin)
            paths.push_back(list.substr(begin, stop - begin));
        begin = stop + 1;
    }
    return paths;
}

// Reads the --from list: the images named there follow those given.
std::optional<TraceRefusal> readList(const TraceInputs& inputs, std::istream* in, std::vector<std::string>& images)
{
    std::string list;
    // Without an input stream, "-" falls through and is opened as a file of that name.
    if (inputs.listPath == "-" && in) {
        list.assign(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
    } else {
        const FileBytes file = ImageFolder::readFileBytes(inputs.listPath);
        if (!file.opened)
            return TraceRefusal{say(QT_TRANSLATE_NOOP("Trace", "cannot open \"%1\": %2"),
                                    {inputs.listPath, reasonString(file.failure)}),
                                false};
        list = file.bytes;
    }
    for (std::string& path : pathsOf(list, inputs.listEndsWithNul ? '\0' : '\n'))
        images.push_back(std::move(path));
    return std::nullopt;
}

// The outputs of every image under --out-dir, in the order of the kinds,
// or the refusal of any that can't be: a path that leads out of the
// folder, an output that would replace an image, two that are one file.
std::optional<TraceRefusal> placeOutputs(const std::vector<std::string>& images, const TraceInputs& inputs,
                                         std::vector<std::vector<std::string>>& outputs)
{
    // Each image gets a list even when there is no --out-dir. The list then stays empty, so
    // traceBatch, which indexes it by kind, relies on there being no kinds in that case.
    outputs.assign(images.size(), {});
    if (inputs.outDir.empty())
        return std::nullopt;
    // Images are known by device and inode, so another spelling or a link still finds them. One
    // that does not exist is left out, and of two names for one file the first is kept.
    std::map<std::pair<dev_t, ino_t>, std::size_t> imageFiles;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (const FileIdentity id = identityOf(images[i]); id.exists)
            imageFiles.emplace(std::pair{id.device, id.inode}, i);
    // Two checks are needed: names catch outputs that do not exist yet, and files catch existing
    // ones reached through different names.
    std::map<QString, std::size_t> byName;
    std::map<std::pair<dev_t, ino_t>, std::size_t> byFile;
    const auto twoInOne = [&](std::size_t first, std::size_t second, const std::string& output) {
        return TraceRefusal{say(QT_TRANSLATE_NOOP("Trace", "\"%1\" and \"%2\" would both write \"%3\""),
                                {images[first], images[second], output}),
                            false};
    };
    for (std::size_t i = 0; i < images.size(); ++i) {
        for (const std::string& kind : inputs.kinds) {
            const std::string output = outputUnder(inputs.outDir, images[i], kind);
            if (output.empty())
                return TraceRefusal{say(QT_TRANSLATE_NOOP("Trace", "\"%1\" has .. in its path, which could lead out of --out-dir"),
                                        {images[i]}),
                                    false};
            // cleanPath works on the text alone, making "out/./a.png" and "out/a.png" one key. An
            // image given twice is refused here, as emplace keeps the first entry and reports the
            // second as not new.
            const auto [named, newName] = byName.emplace(QDir::cleanPath(QString::fromLocal8Bit(output)), i);
            if (!newName)
                return twoInOne(named->second, i, output);
            // For a missing file, identityOf gives the device and inode of its folder; without the
            // test of exists, two new files in one folder would pass for the same file.
            if (const FileIdentity id = identityOf(output); id.exists) {
                const std::pair file{id.device, id.inode};
                if (const auto image = imageFiles.find(file); image != imageFiles.end())
                    return TraceRefusal{say(QT_TRANSLATE_NOOP("Trace", "\"%1\" would replace the image \"%2\""),
                                            {output, images[image->second]}),
                                        false};
                const auto [same, newFile] = byFile.emplace(file, i);
                if (!newFile)
                    return twoInOne(same->second, i, output);
            }
            // Added in the order of the kinds, so outputs[i][k] belongs to kinds[k].
            outputs[i].push_back(output);
        }
    }
    return std::nullopt;
}

// Many images, each traced into its report and told in order.
int traceBatch(const TraceArguments& read, const TraceStreams& streams, const TraceTools& tools)
{
    const TraceInputs& inputs = read.inputs;
    std::ostream& out = streams.out;
    std::ostream& err = streams.err;
    std::vector<std::string> images = inputs.images;
    if (!inputs.listPath.empty()) {
        if (const auto refusal = readList(inputs, streams.in, images)) {
            tell(err, *refusal);
            return 2;
        }
    }
    std::vector<std::vector<std::string>> outputs;
    if (const auto refusal = placeOutputs(images, inputs, outputs)) {
        tell(err, *refusal);
        return 2;
    }

    // Works on its own copy of the options and its own string streams, and only reads the shared
    // lists. Its text goes back in the report, and tellOne alone writes it to the real streams.
    const auto traceOne = [&](std::size_t i) {
        TraceOptions options = read.options;
        options.image = images[i];
        for (std::size_t k = 0; k < inputs.kinds.size(); ++k) {
            const std::string& output = outputs[i][k];
            const std::string& kind = inputs.kinds[k];
            if (kind == "png")
                options.pngPath = output;
            else if (kind == "gif")
                options.gifPath = output;
            else
                options.contourPaths.push_back(output);
            (void)QDir().mkpath(QFileInfo(QString::fromLocal8Bit(output)).path());
        }
        const std::string named = say(QT_TRANSLATE_NOOP("Trace", "disctrace trace: %1: "), {images[i]});
        std::ostringstream runs, said;
        StderrDialogs dialogs(said, named);
        bool startMissing = false;
        // These runs are printed into memory, so there is no output failure to report until
        // tellOne writes them.
        const TraceOutcome outcome = traceImage(options, tools, dialogs, [&](const TraceRun& run) {
            startMissing = startMissing || run.result.start == StartOutcome::None;
            print(runs, run, options);
            return true;
        });
        ImageReport report;
        // A JSON line is given the image's name by runJson, and a refused image has no runs to
        // head. An image that failed later keeps its heading above the runs already made.
        if (outcome.end != TraceOutcome::End::Refused && !options.json)
            report.out = say(QT_TRANSLATE_NOOP("Trace", "image: %1"), {images[i]}) + '\n';
        report.out += runs.str();
        report.err = said.str();
        if (!outcome.refusal.reason.empty())
            report.err += named + outcome.refusal.reason + '\n';
        report.status = statusOf(outcome, startMissing);
        return report;
    };

    TraceProgress progress(err, streams.errIsTerminal && !inputs.quiet, streams.errColumns);
    int status = 0;
    const auto tellOne = [&](std::size_t, const ImageReport& report) {
        status = worseStatus(status, report.status);
        errno = 0;
        out << report.out;
        // Flushed for each image, so that a failed write is noticed at the image it belongs to.
        if (!report.out.empty())
            out.flush();
        if (!written(out, err)) {
            status = worseStatus(status, 1);
            return false;
        }
        if (!report.err.empty()) {
            // The progress line shares standard error with the messages and must be gone before
            // they are written.
            progress.clear();
            err << report.err << std::flush;
        }
        return true;
    };
    const auto waiting = [&](const BatchProgress& batch) {
        progress.showImages(batch.told, images.size(), images[batch.lastStarted]);
    };
    // No positive number given means one job for each thread the machine runs well, for example 8
    // where Qt reports 8, and at least one.
    const int jobs = inputs.jobs > 0 ? inputs.jobs : std::max(1, QThread::idealThreadCount());
    traceInOrder(images.size(), jobs, traceOne, tellOne, waiting);
    progress.clear();
    return status;
}

} // namespace

int traceCommand(const std::vector<std::string>& args, const TraceStreams& streams, const TraceTools& tools)
{
    const TraceArguments read = parseTraceArguments(args);
    if (read.kind == TraceArguments::Kind::Help) {
        errno = 0;
        streams.out << traceUsage() << std::flush;
        return written(streams.out, streams.err) ? 0 : 1;
    }
    if (read.kind == TraceArguments::Kind::Refused) {
        tell(streams.err, read.refusal);
        return 2;
    }
    return read.inputs.isBatch() ? traceBatch(read, streams, tools) : traceAlone(read, streams, tools);
}

// With no input stream and no terminal named, the defaults of TraceStreams hold: "-" as a list is
// a file, and no progress line is shown.
int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture, const AnimationMaker& makeAnimation, const PictureCodec* codec)
{
    return traceCommand(args, TraceStreams{out, err}, TraceTools{writePicture, makeAnimation, codec});
}

int traceProgram(const std::vector<std::string>& args, const TraceStreams& streams)
{
    // The tools hold only a pointer to this codec, which is valid because traceCommand returns
    // before it goes out of scope.
    const QtPictureCodec codec;
    return traceCommand(args, streams,
                        {exporterOf(ExportKind::Picture).writeTracePicture,
                         exporterOf(ExportKind::Animation).makeTraceAnimation, &codec, streams.in});
}

int traceProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    return traceProgram(args, TraceStreams{out, err});
}

} // namespace disctrace
