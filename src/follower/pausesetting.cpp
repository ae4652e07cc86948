/*
 * Parses the caption in Qt's default locale; text that is no number gives 0.
 */
#include "follower/pausesetting.h"

#include <QLocale>
#include <QString>

namespace disctrace {

void PauseSetting::setCaption(const std::string& caption)
{
    caption_ = caption;
    secs_ = float(QLocale().toDouble(QString::fromStdString(caption)));
}

} // namespace disctrace
