// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/pictures.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace {

// Reads its files only when the picture is first drawn or asked for: menus' pictures
// are not decoded until a menu opens, and none is decoded while the program starts.
// QIcon(path) alone would also look for the @2x file only at the application's scale
// when the icon is made, so a window moved to a screen of another scale would get a
// stretched 1x picture; here both files are added, each at its own size.
class DeferredPicture : public QIconEngine {
public:
    explicit DeferredPicture(QStringList files) : files_(std::move(files)) {}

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
        return icon().pixmap(size, 1.0, mode, state);
    }
    // The size comes in device pixels, already multiplied by the scale; the 2x file's
    // picture counts as half its pixels, so the icon is asked in logical pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(scale > 0 ? size / scale : size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return files_.isEmpty(); }
    QString key() const override { return QStringLiteral("DeferredPicture"); }
    QIconEngine* clone() const override { return new DeferredPicture(*this); }

private:
    QIcon& icon()
    {
        if (!icon_) {
            icon_.emplace();
            for (const QString& file : files_)
                icon_->addFile(file);
        }
        return *icon_;
    }

    QStringList files_;
    std::optional<QIcon> icon_;
};

} // namespace

QIcon pictureAtBothScales(const QString& path)
{
    QStringList files{path};
    QString doubled = path;
    doubled.insert(doubled.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    if (QFile::exists(doubled))
        files << doubled;
    return QIcon(new DeferredPicture(std::move(files)));
}
