// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/spoken_notice.h"

#include <QAccessibleWidget>

namespace {

// Gives the notice label an accessible object with the Notification role, whose name is the
// label's text at the moment it is asked for. The factory is installed by the first SpokenNotice
// built; it returns null for other classes, which leaves them to Qt's other factories.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(SpokenNotice* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(type);
    }
};

QAccessibleInterface* noticeAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("SpokenNotice"))
        return nullptr;
    auto* notice = qobject_cast<SpokenNotice*>(object);
    return notice ? new NoticeAccessible(notice) : nullptr;
}

} // namespace

SpokenNotice::SpokenNotice(QWidget* parent) : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void SpokenNotice::say(const QString& text)
{
    // Shown anew, so that it is told anew.
    hide();
    // Set while hidden, so that text() above already answers with the new words when show() makes
    // the label visible.
    setText(text);
    setToolTip(text);
    show();
}
