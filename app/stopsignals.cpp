// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/stopsignals.h"

#include <csignal>

namespace {
// A signal handler may only set a flag; the event loop looks at it.
volatile std::sig_atomic_t stopFlag = 0;
extern "C" void onStopSignal(int) {
    stopFlag = 1;
}
} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    stopFlag = 0;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (stopFlag) {
            stopFlag = 0;
            emit stopRequested();
        }
    });
    m_poll.start();
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}
