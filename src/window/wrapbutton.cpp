/*
 * Paints a push button in two passes: the style draws it without text, then the caption goes on
 * top, in a font size worked out again at each paint.
 */
#include "window/wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace disctrace {

namespace {

constexpr qreal smallestPointSize = 6;

} // namespace

void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Otherwise the style would draw the caption too, under the one drawn below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // One line if it fits, else two; a caption that fits neither way gets
    // a smaller font, step by step.
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QFont f = font();
    int flags = Qt::AlignCenter;
    // From 9 points it tries 9, 8.5 and so on to 6; if none fits, the last size tried stays,
    // wrapped.
    for (qreal size = f.pointSizeF(); size >= smallestPointSize; size -= 0.5) {
        f.setPointSizeF(size);
        const QFontMetrics metrics(f);
        if (metrics.horizontalAdvance(caption) <= area.width()) {
            flags = Qt::AlignCenter;
            break;
        }
        flags = Qt::AlignCenter | Qt::TextWordWrap;
        // The area's width sets the line breaks, so only the height is left to compare.
        if (metrics.boundingRect(area, flags, caption).height() <= area.height())
            break;
    }
    painter.setFont(f);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, flags, caption);
}

} // namespace disctrace
