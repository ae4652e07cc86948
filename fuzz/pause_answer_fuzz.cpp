// The pause prompt's number reading on arbitrary answers. The number is read
// with "." as the decimal point and the caption is written in the C locale
// here, so that a caption can be read back by the same reading.
#include "fakes.h"
#include "fuzzcheck.h"
#include "session/session.h"
#include "session_model.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace disctrace;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLocale::setDefault(QLocale::c());
    return 0;
}

namespace {

const std::vector<QLocale>& otherLocales()
{
    static const std::vector<QLocale> locales{QLocale(QLocale::German, QLocale::Germany),
                                              QLocale(QLocale::Swedish, QLocale::Sweden),
                                              QLocale(QLocale::Arabic, QLocale::Egypt)};
    return locales;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const double value = pauseAnswerValue(answer);
    FUZZ_CHECK(!std::isnan(value));
    const std::string caption = pauseCaptionText(value);
    FUZZ_CHECK(!caption.empty());

    const bool fits = std::abs(value) <= double(std::numeric_limits<float>::max());
    if (fits) {
        // The caption, read back, is a value whose caption is the same text.
        const double back = pauseAnswerValue(caption);
        FUZZ_CHECK(pauseCaptionText(back) == caption);
        // 15 significant digits: within a few parts in 10^15.
        FUZZ_CHECK(std::abs(back - value) <= 1e-14 * std::abs(value) || std::abs(value) < 1e-300);
        // In single precision the two may differ by one step: an answer
        // just past the midpoint of two floats can have a caption just
        // before it ("1.0000000596046450" gives the caption 1.00000005960464,
        // whose pause is 1).
        const float f = float(value), fb = float(back);
        FUZZ_CHECK(fb == f || fb == std::nextafter(f, HUGE_VALF) || fb == std::nextafter(f, -HUGE_VALF));

        // In number settings with another separator, digits, signs or
        // exponent, a caption reads back as the same caption too: OK on the
        // prompt's default keeps the pause.
        for (const QLocale& other : otherLocales()) {
            QLocale::setDefault(other);
            const std::string shown = pauseCaptionText(value);
            FUZZ_CHECK(pauseCaptionText(pauseAnswerValue(shown)) == shown);
        }
        QLocale::setDefault(QLocale::c());
    }

    // The prompt itself: the caption it sets and the pause read from it.
    testing::ScriptedDialogs dialogs;
    testing::FakeClock clock;
    testing::FakePump pump(clock);
    static const std::string folder = fuzz::scratchFolder();
    Session session(folder, dialogs, clock, pump);
    SessionModel::of(session).setPauseCaption("1");
    dialogs.inputs.push_back(answer);
    session.askPause();
    FUZZ_CHECK(dialogs.prompts.size() == 1);
    if (fits) {
        FUZZ_CHECK(session.tracer().pauseCaption() == caption);
        FUZZ_CHECK(session.tracer().pauseSecs() == float(QLocale().toDouble(QString::fromStdString(caption))));
    } else {
        FUZZ_CHECK(session.tracer().pauseCaption() == "1");
        FUZZ_CHECK(session.tracer().pauseSecs() == 1.0f);
    }
    return 0;
}
