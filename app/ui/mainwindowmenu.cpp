// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar: every action of the window with its keys, the same list Help shows.
#include "app/ui/errorguard.h"
#include "app/ui/helpwindow.h"
#include "app/ui/mainmenu.h"
#include "app/ui/mainwindow.h"
#include "app/ui/pictureactions.h"
#include "app/ui/recordactions.h"
#include "app/ui/zoomactions.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace {
// Builds the menu bar from actions made here, whose handlers run through guarded connections, and
// from actions derived from buttons the window already has. The finished menu then yields the key
// table for the help window, so both come from one list. Buttons, action groups and the help
// window are reached through member pointers and must exist before buildMenu runs.
template <typename Handler>
QAction* newAction(QWidget* window, const QString& text, const QList<QKeySequence>& keys, Handler handler) {
    auto* action = new QAction(text, window);
    action->setShortcuts(keys);
    connectGuarded(action, &QAction::triggered, window, std::move(handler));
    return action;
}

// Qt::CTRL | Qt::Key_O is already a key combination and a bare Qt::Key_Escape converts to one, so
// both forms fit this parameter.
QKeySequence key(QKeyCombination combination) {
    return QKeySequence(combination);
}
} // namespace

void MainWindow::buildMenu() {
    // The handlers outlive this method; with these locals, [=] copies the pointers themselves into
    // each handler.
    PictureActions* pictures = m_pictureActions;
    RecordActions* records = m_recordActions;
    const auto act = [this](const QString& text, const QList<QKeySequence>& keys, auto handler) {
        return newAction(this, text, keys, std::move(handler));
    };
    // Made ahead of the groups because the Instrument group lists it, and kept in a member so its
    // state can change later. It starts disabled, and a disabled action ignores its shortcut, so
    // Escape does not reach cancelCapture yet.
    m_cancelAction =
        act(QStringLiteral("Cancel the capture"), {key(Qt::Key_Escape)}, [this] { cancelCapture(); });
    m_cancelAction->setEnabled(false);

    MainMenu menu(this);
    // The new-window action arrives with its own Ctrl+N from connectWindowSlot, which therefore
    // has to run first.
    menu.addGroup(
        QStringLiteral("&File"),
        {m_newWindowAction, nullptr,
         act(QStringLiteral("&Open picture..."), {key(Qt::CTRL | Qt::Key_O)},
             [=] { pictures->openPicture(); }),
         act(QStringLiteral("Open &RAW..."), {key(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
             [this] { openRawCapture(); }),
         nullptr, act(QStringLiteral("&Save"), {key(Qt::CTRL | Qt::Key_S)}, [=] { pictures->quickSave(); }),
         act(QStringLiteral("Save &As..."), {key(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
             [=] { pictures->saveAs(); }),
         nullptr, act(QStringLiteral("&Close window"), {key(Qt::CTRL | Qt::Key_W)}, [this] { close(); })});
    menu.addGroup(
        QStringLiteral("&Edit"),
        {act(QStringLiteral("&Undo"), {key(Qt::CTRL | Qt::Key_Z)}, [=] { pictures->undo(); }),
         act(QStringLiteral("&Redo"), {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), key(Qt::CTRL | Qt::Key_Y)},
             [=] { pictures->redo(); }),
         nullptr, act(QStringLiteral("&Copy"), {key(Qt::CTRL | Qt::Key_C)}, [=] { pictures->copy(); }),
         act(QStringLiteral("&Paste"), {key(Qt::CTRL | Qt::Key_V)}, [=] { pictures->paste(); }), nullptr,
         buttonAction(m_lightBackgroundBox, QStringLiteral("&Light background"),
                      {key(Qt::CTRL | Qt::Key_I)})});
    menu.addGroup(QStringLiteral("&View"), m_zoomActions->actions());
    menu.addGroup(QStringLiteral("&Tools"), m_toolActions);
    // Share's button is created in connectShare, so that too must come before this. The caption of
    // the recent-recording entry is read once, as the menu is built.
    menu.addGroup(
        QStringLiteral("&Instrument"),
        {buttonAction(m_configureButton, QStringLiteral("&Configure...")),
         buttonAction(m_openButton, QStringLiteral("&Open or close the COM port")),
         act(QStringLiteral("&Get screenshot"), {key(Qt::Key_F5)}, [this] { requestScreenshot(); }),
         m_cancelAction, buttonAction(m_liveButton, QStringLiteral("&Live"), {key(Qt::Key_F6)}), nullptr,
         act(QStringLiteral("&Record"), {key(Qt::Key_F7)}, [=] { records->toggleRecording(); }),
         act(m_recordActions->recentCaption(), {key(Qt::CTRL | Qt::Key_F7)}, [=] { records->saveRecent(); }),
         buttonAction(m_shareButton, QStringLiteral("S&hare")), m_instrumentFilesAction});
    menu.addGroup(QStringLiteral("Help"),
                  {act(QStringLiteral("&Help"), {key(Qt::Key_F1)}, [this] { showHelp(); }),
                   buttonAction(m_aboutButton, QStringLiteral("&About..."))});
    // The table is taken after the last addGroup, so that it covers every group, and before the
    // local menu object goes out of scope.
    m_helpWindow->setKeyTable(menu.keyTableHtml());
}
