#pragma once
#include <QProxyStyle>

namespace disctrace {

// The desktop's style, with one change: the icon of the menu bar's
// extension button (which shows only when the menus do not fit) is made by
// the style the first time it is drawn, not when the menu bar is built.
// Making it reads a PNG through Qt's image reader, which first loads every
// image plugin: most of what the window's construction would add to the
// start-up before the window maps.
class StartupStyle : public QProxyStyle {
    Q_OBJECT
public:
    // key: the style to use, as QStyleFactory names it.
    explicit StartupStyle(const QString& key);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace disctrace
