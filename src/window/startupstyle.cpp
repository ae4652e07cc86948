#include "window/startupstyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <functional>
#include <optional>

namespace disctrace {

namespace {

// An icon made on its first use: painted, sized or listed, it is the icon
// make gives, made then. Until then it is not null, as the icon it stands
// for is not either.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return made_ ? made_->isNull() : false; }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!made_)
            made_ = make_();
        return *made_;
    }

    std::function<QIcon()> make_;
    std::optional<QIcon> made_;
};

} // namespace

StartupStyle::StartupStyle(const QString& key) : QProxyStyle(key) {}

QIcon StartupStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // What the icon depends on, kept until it is made: the direction, the
    // widget while it lives, and this style.
    std::optional<QStyleOption> kept;
    if (option)
        kept = *option;
    const QPointer<const QWidget> shownOn(widget);
    const QPointer<const StartupStyle> style(this);
    return QIcon(new DeferredIconEngine([style, kept, shownOn, icon] {
        if (!style)
            return QIcon();
        return style->baseStyle()->standardIcon(icon, kept ? &*kept : nullptr, shownOn.data());
    }));
}

} // namespace disctrace
