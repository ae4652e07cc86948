#include "program/traceimage.h"

#include "follower/headless.h"
#include "grid/imagefolder.h"
#include "grid/imagetextreader.h"
#include "grid/picturecodec.h"
#include "picture/contourwriters.h"
#include "program/fileidentity.h"
#include "program/tracewords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <istream>
#include <vector>

namespace disctrace {

namespace {

std::string say(const char* source, std::initializer_list<std::string> args = {}) { return traceSay(source, args); }

// The rehearsal of the runs says nothing: the runs say it once.
class QuietDialogs : public Dialogs {
public:
    Answer message(const Message&, Buttons) override { return Answer::Ok; }
    std::string input(const Prompt&, const std::string&) override { return {}; }
};

// A report cut short by a full disk or a closed pipe must not pass for a
} // namespace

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

std::string runJson(const TraceRun& run, const std::string& path, int radius)
{
    const Tracer& tracer = run.tracer;
    const CellGrid& grid = tracer.grid();
    std::array<qint64, 4> counts{}; // by CellState
    for (int i = 0; i < grid.cellCount(); ++i)
        ++counts[std::size_t(grid.state(i)) % counts.size()];
    const Disc& d = tracer.disc();
    const NextResult& r = run.result;
    const QJsonObject line{
        {QStringLiteral("path"), QString::fromLocal8Bit(path.data(), qsizetype(path.size()))},
        {QStringLiteral("width"), grid.width()},
        {QStringLiteral("height"), grid.height()},
        {QStringLiteral("radius"), radius},
        {QStringLiteral("run"), qint64(run.number)},
        {QStringLiteral("start"), QString::fromLatin1(startOutcomeName(r.start))},
        {QStringLiteral("end"), QString::fromLatin1(runEndName(r.run.end))},
        {QStringLiteral("steps"), qint64(r.run.steps)},
        {QStringLiteral("pauses"), qint64(r.run.pauses)},
        {QStringLiteral("centre"), QJsonArray{d.centre().row, d.centre().col}},
        {QStringLiteral("heading"), QJsonArray{d.heading().forward.dRow, d.heading().forward.dCol}},
        {QStringLiteral("startRow"), tracer.startRow().value_or(-1)},
        {QStringLiteral("darkGreen"), counts[DarkGreen]},
        {QStringLiteral("green"), counts[Green]},
        {QStringLiteral("blue"), counts[Blue]},
    };
    return QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString();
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

// The image on standard input: a picture when its first bytes are one's,
// else a text image; no larger than an image file may be.
ImageRead readInput(std::istream& input, const PictureCodec* codec)
{
    FileBytes file;
    file.opened = true;
    std::array<char, 1 << 16> block{};
    while (input.read(block.data(), block.size()) || input.gcount() > 0) {
        file.bytes.append(block.data(), std::size_t(input.gcount()));
        if (std::int64_t(file.bytes.size()) > ImageFolder::maxImageFileBytes) {
            ImageRead refused;
            refused.failure = Failure::of(FailureReason::TooLargeForImage);
            return refused;
        }
    }
    const std::string_view head = std::string_view(file.bytes).substr(0, AbstractImageFolder::headBytes);
    if (codec && !codec->readHeader(head).format.empty())
        return readPicture(file, codec);
    ImageRead read;
    read.opened = true;
    ImageTextReader text;
    if (text.feed(file.bytes))
        text.endOfBytes();
    text.finish(read);
    return read;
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
    FileIdentity imageFile = identityOf(path);
    if (!imageFile.exists)
        imageFile = {};
    // No output may be the image, nor the file of an output before it.
    struct Output {
        const char* option;
        const std::string& path;
        const char* replaced; // the refusal of a later output that is this one
        FileIdentity file;
    };
    std::vector<Output> outputs{
        {"--png", pngPath, QT_TRANSLATE_NOOP("Trace", "%1 would replace the --png picture (\"%2\")"), {}},
        {"--gif", gifPath, QT_TRANSLATE_NOOP("Trace", "%1 would replace the --gif animation (\"%2\")"), {}},
    };
    for (const std::string& contour : options.contourPaths)
        outputs.push_back(
            {"--contour", contour, QT_TRANSLATE_NOOP("Trace", "%1 would replace the --contour file (\"%2\")"), {}});
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        Output& o = outputs[k];
        o.file = fileOf(o.path);
        if (wouldReplace(o.file, imageFile))
            return refusal(say(QT_TRANSLATE_NOOP("Trace", "%1 would replace the image it reads (\"%2\")"),
                               {o.option, o.path}));
        for (std::size_t before = 0; before < k; ++before)
            if (wouldReplace(o.file, outputs[before].file))
                return refusal(say(outputs[before].replaced, {o.option, o.path}));
    }
    // Read once: every run starts again from what was read. A text image by
    // its name, any other file by its content.
    const PictureCodec* codec = tools.codec;
    const auto judge = [codec](std::string_view head, std::int64_t fileBytes) {
        return judgePictureHead(codec, head, fileBytes);
    };
    const ImageRead image = path == "-" && tools.input ? readInput(*tools.input, codec)
                            : isTextImageName(path)    ? ImageFolder::readImage(path)
                                                       : readPicture(ImageFolder::readFileBytes(path, judge), codec);
    if (image.notAnImage)
        return refusal(messageString(Message::of(Message::Kind::NotAnImage).withPath(path)));
    if (!image.opened)
        return refusal(say(QT_TRANSLATE_NOOP("Trace", "cannot open \"%1\": %2"), {path, reasonString(image.failure)}));

    StillClock clock;
    NoEvents pump;
    ContourCollector contour;
    Tracer tracer(std::string(), dialogs, clock, pump);
    if (!options.contourPaths.empty())
        tracer.setContourCollector(&contour);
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
    if ((wantsPng || !options.contourPaths.empty()) && !wantsGif && runs == 0)
        (void)tracer.reloadFrom(image); // an image without a start is drawn as it is
    if (wantsPng) {
        if (std::string problem = tools.writePicture(tracer, pngPath); !problem.empty())
            return failure(std::move(problem));
    }
    if (animation) {
        if (std::string problem = animation->write(gifPath); !problem.empty())
            return failure(std::move(problem));
    }
    for (const std::string& contourPath : options.contourPaths)
        if (std::string problem = writeContour(tracer, contour.contour(), contourPath); !problem.empty())
            return failure(std::move(problem));
    return {};
}

} // namespace disctrace
