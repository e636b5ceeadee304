// SPDX-License-Identifier: GPL-3.0-or-later
// The helper that answers modal dialogs, on Qt's real dialogs.
#include "modal_answerer.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QTest>

// Runs Qt's own modal dialogs against the answering helper: each answer is queued first, because
// the static dialog call that follows blocks in its own event loop until the dialog closes. One
// test queues an answer before each dialog, the other queues none and expects the dialog to be
// closed and recorded.
class TestModalAnswerer : public QObject {
    Q_OBJECT

private slots:
    void answersTheRealDialogs()
    {
        ModalAnswerer answerer;
        QColor opened;
        answerer.chooseColour(QColor(0x12, 0x34, 0x56), &opened);
        const QColor colour = QColorDialog::getColor(Qt::red, nullptr, QStringLiteral("Choose color"),
                                                     QColorDialog::DontUseNativeDialog);
        QCOMPARE(colour, QColor(0x12, 0x34, 0x56));
        // The second argument of chooseColour receives the colour the dialog opened with, here the
        // red passed to getColor, not the chosen 0x123456.
        QCOMPARE(opened, QColor(Qt::red));

        QFont chosen(QStringLiteral("Liberation Mono"), 17);
        answerer.chooseFont(chosen);
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, QFont(), nullptr, QString(), QFontDialog::DontUseNativeDialog);
        QVERIFY(ok);
        QCOMPARE(font.pointSize(), 17);

        answerer.enterText(QStringLiteral("typed"));
        QCOMPARE(QInputDialog::getText(nullptr, QStringLiteral("Search"), QStringLiteral("Enter string to search")),
                 QStringLiteral("typed"));
        answerer.cancelInput();
        // Set to true beforehand, so that the false checked below can only come from the cancelled
        // dialog.
        ok = true;
        QInputDialog::getText(nullptr, QStringLiteral("Search"), QStringLiteral("prompt"), QLineEdit::Normal, QString(), &ok);
        QVERIFY(!ok);
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void closesWhatNobodyExpected()
    {
        ModalAnswerer answerer;
        // Returns only once the box is closed, so without the helper the test would hang here.
        QMessageBox::information(nullptr, QStringLiteral("Surprise"), QStringLiteral("unplanned"));
        QCOMPARE(answerer.unexpected.size(), 1);
        QCOMPARE(answerer.unexpected.front().text, QStringLiteral("unplanned"));
    }
};

QTEST_MAIN(TestModalAnswerer)
#include "test_modal_answerer.moc"
