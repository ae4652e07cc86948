/*
 * Turns a left-button release inside the label into clicked(), then passes every release to
 * QLabel.
 */
#include "window/clicklabel.h"

#include <QMouseEvent>

namespace disctrace {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace disctrace
