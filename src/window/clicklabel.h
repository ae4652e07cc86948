#pragma once
#include <QLabel>

namespace disctrace {

// A label that reports a click: press and release over it.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace disctrace
