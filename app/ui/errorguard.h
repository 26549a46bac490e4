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

// Connects a signal to a handler that runs under guarded(). The handler takes the signal's
// arguments or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QWidget* window, Handler handler) {
    return QObject::connect(sender, signal, window, [window, handler](const auto&... args) {
        guarded(window, [&] {
            if constexpr (std::is_invocable_v<Handler, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}
