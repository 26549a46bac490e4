// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

class QWidget;

// Every error a handler ends with reaches the user here. Tests replace the box with a hook.
void showErrorMessage(QWidget* parent, const QString& text);
void setErrorMessageHook(std::function<void(const QString&)> hook);

// Runs a handler body; an error ends it and is shown, and the program goes on. Nothing thrown
// in a handler may reach Qt's event loop.
template <typename F> void guarded(QWidget* parent, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        showErrorMessage(parent, QString::fromStdString(e.what()));
    } catch (...) {
        showErrorMessage(parent, QStringLiteral("Unexpected error"));
    }
}

// A handler run under guarded(). Its call takes exactly the arguments the handler takes, so
// Qt's connect sees how many of the signal's arguments are used.
template <typename Handler> struct GuardedHandler {
    QWidget* window;
    Handler handler;

    template <typename... Args, std::enable_if_t<std::is_invocable_v<const Handler&, const Args&...>, int> = 0>
    void operator()(const Args&... args) const {
        guarded(window, [&] { handler(args...); });
    }
};

// Connects a signal to a handler that runs under guarded(). The handler takes the signal's
// first arguments or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QWidget* window, Handler handler) {
    return QObject::connect(sender, signal, window, GuardedHandler<Handler>{window, std::move(handler)});
}
