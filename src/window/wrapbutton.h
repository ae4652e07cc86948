#pragma once
#include <QPushButton>

namespace disctrace {

// A push button whose caption wraps onto a second line when it is wider
// than the button, as the small buttons of the window need.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace disctrace
