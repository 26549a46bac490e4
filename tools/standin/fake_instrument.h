// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instrumentfirmware.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <deque>
#include <optional>

class QSocketNotifier;
class QTimer;

// An instrument on a pseudo-terminal: the program (or a test) opens the slave device like a
// real serial port, and the stand-in answers from the master side in the same event loop.
class FakeInstrument : public QObject {
    Q_OBJECT
public:
    struct Options {
        int model = 0;                        // the app's model index, when `family` is unset
        std::optional<StandInFamily> family;  // overrides `model`
        QString firmwareVersion;              // empty: the family's default
        std::optional<QStringList> infoLines; // NanoVNA-F's answer to "info"; empty: "info?"
        QString pngPath;                      // empty: the built-in screen
        int chunkSize = 0;                    // bytes per write; 0: as much as the terminal takes
        int paceMs = 0;                       // pause between chunks
        double byteRate = 0;                  // bytes per second; 0: as fast as the terminal takes
        double rowReadbackMs = 0;             // display read-back before each row of a capture
        int liveIntervalMs = 100;             // time between steps of the animated live screen
        qint64 cutAfter = -1;                 // hang up after sending this many bytes in all; -1: never
        bool stalePrompt = false;             // a leftover "ch> " ahead of the echo
        bool noScreenDump = false;            // firmware without the command: "capture?"
        bool noCard = false;                  // the SD card slot is empty
        int cardLengthError = 0;              // "sd_read" announces files this much too long
        bool silent = false;                  // hears every line and answers none (a sleeping instrument)
        qint64 stallAfter = -1;               // fall silent, line still up, after this many bytes in all
        quint32 seed = 1;                     // varies the traces of the built-in screen
        double touchReadMs = -1;              // the UI's delay in reading a touch; -1: the family's
    };

    explicit FakeInstrument(const Options& options, QObject* parent = nullptr);
    ~FakeInstrument() override;

    // Opens the pseudo-terminal; throws PanelError when it cannot.
    void Start();
    QString DevicePath() const { return m_slavePath; }
    // A stable name for the device path; an existing link is replaced.
    void MakeLink(const QString& linkPath);
    bool Connected() const { return m_master >= 0; }

    const QImage& Screen() const { return m_firmware.screen().image(); }
    const InstrumentFirmware& Firmware() const { return m_firmware; }
    // Echo, frame and prompt, as a plain "capture" is answered.
    QByteArray CaptureReply() const;
    // As if the cable were pulled: the other side sees a hangup.
    void Hangup();
    // Holds the animated live screen still (pushes already sent still arrive), or lets it go on.
    void SetLivePaused(bool paused);
    // Bytes queued and not yet on the wire: 0 once a reply has gone out whole.
    qint64 PendingBytes() const;

signals:
    // A command line as the firmware took it (for the binary protocol: the command in hex).
    void LineReceived(const QString& line);
    void HungUp();
    // The instrument's UI saw a touch, from press to release.
    void TouchFelt(QPoint at, int heldMs, bool longPress);

private:
    struct Pending {
        QByteArray bytes;
        qint64 delayNs = 0;
        qsizetype sent = 0;
        bool started = false;
    };

    void OnReadable();
    void OnLiveTick();
    void OnTouchPass();
    void ScheduleTouchPass();
    void Queue(const InstrumentFirmware::Output& output);
    void Pump();

    Options m_options;
    InstrumentFirmware m_firmware;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    std::deque<Pending> m_pending;
    qint64 m_sent = 0;
    QElapsedTimer m_clock;
    qint64 m_readyNs = 0; // when the wire may take the next byte
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_paceTimer = nullptr;
    QTimer* m_liveTimer = nullptr;
    QTimer* m_touchTimer = nullptr;
    bool m_livePaused = false;
};
