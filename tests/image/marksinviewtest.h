// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/screenview.h"
#include "image/editor.h"
#include "image/picture.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

inline QImage blankPicture(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Marks made, taken and changed through the real window's view, as the mouse and keys do.
class MarksInViewTest : public QObject {
protected:
    std::unique_ptr<WindowFixture> m_fx;

    // For init(): a fresh window, shown and active, so keys reach it.
    bool openWindow() {
        m_fx = std::make_unique<WindowFixture>();
        m_fx->create();
        if (!m_fx->show())
            return false;
        m_fx->window().activateWindow();
        return QTest::qWaitForWindowActive(&m_fx->window());
    }
    ScreenView* view() { return m_fx->view(); }
    Editor* editor() { return view()->editor(); }
    Picture* picture() { return editor()->picture(); }
    QImage image() { return m_fx->picture(); }
    int steps() { return picture()->history()->count(); }
    void chooseTool(const char* button) {
        QTest::mouseClick(m_fx->child<QToolButton>(button), Qt::LeftButton);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(view(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(view(), (from + to) / 2);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, modifiers, to);
    }
    void click(QPoint at) { drag(at, at); }
    void placeLabel(const QString& text, QPoint at) {
        m_fx->child<QLineEdit>("labelEdit")->setText(text);
        QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, at);
    }
    void trigger(const char* action) {
        m_fx->window().findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }
    // The picture as it was with this one mark made from scratch: undo everything, make it.
    QImage madeAfresh(const std::function<void()>& make) {
        while (picture()->history()->canUndo())
            picture()->history()->undo();
        make();
        return image();
    }
};
