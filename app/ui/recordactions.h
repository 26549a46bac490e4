// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/animationwriter.h"
#include "app/recentframes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class CaptureSession;
class IniFile;
class LiveFrameFeed;
class PictureActions;
class QMainWindow;
class QPushButton;
class QSpinBox;

// What the window keeps of the live screen over time: "Record" (F7) into an animated file,
// "Save the last 30 seconds" (Ctrl+F7) from the rolling buffer, and quick save repeated every
// few seconds while the port is open. The files go where quick saves go, named by date and time.
class RecordActions : public QObject {
    Q_OBJECT
public:
    RecordActions(QMainWindow* window, CaptureSession& session, PictureActions& pictures);
    ~RecordActions() override;

    // The controls, placed in the window's client area below the settings.
    void buildControls(QWidget* client, const QRect& place);
    // [Picture] Animation=gif|webp, RecentSeconds=N, RepeatSeconds=N.
    void loadSettings(const IniFile& settings);

    void toggleRecording();
    bool isRecording() const { return bool(m_writer); }
    // Writes the kept seconds; returns the path.
    QString saveRecent();
    void setRepeatSeconds(int seconds);
    int savesRepeated() const { return m_repeatCount; }
    // "Save the last 30 seconds", as long as the kept time is.
    QString recentCaption() const;

    static constexpr qint64 recentByteLimit = 24 * 1024 * 1024;

signals:
    // A setting the user changed here, for the window to store.
    void settingChanged(const QString& section, const QString& key, const QString& value);

private:
    void takeFrame(const QImage& screen);
    void startRecording();
    void finishRecording();
    void updateRepeat();
    void repeatSave();
    void saveRepeated();
    QString newPath() const;
    void showStatus(const QString& text);

    QMainWindow* m_window;
    CaptureSession& m_session;
    PictureActions& m_pictures;
    LiveFrameFeed* m_feed;
    bool m_repeatWaiting = false; // a capture for the repeated save is under way
    QElapsedTimer m_clock;        // since the window opened: the times of every frame kept
    RecentFrames m_recent;
    qint64 m_liveEndedAt = -1; // the kept seconds end here once Live has stopped
    std::unique_ptr<AnimationWriter> m_writer;
    qint64 m_recordingStart = 0;
    AnimationFormat m_format = AnimationFormat::Gif;
    QTimer m_repeat;
    int m_repeatSeconds = 0;
    int m_repeatCount = 0;
    QPushButton* m_recordButton = nullptr;
    QPushButton* m_recentButton = nullptr;
    QSpinBox* m_repeatBox = nullptr;
};
