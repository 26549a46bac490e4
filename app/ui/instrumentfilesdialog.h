// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/cardsession.h"

#include <QDialog>
#include <QHash>
#include <deque>
#include <optional>

class CaptureSession;
class QFileDialog;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// "Instrument files...": the files on the instrument's SD card. Lists them with the date their
// automatic names tell, shows the selected screenshot once it has been fetched, opens it as the
// picture, saves the selected ones or all into a folder under their own names, and deletes them
// after asking. Fetches run one after another over the capture session's link, with progress
// and a way to cancel.
class InstrumentFilesDialog : public QDialog {
    Q_OBJECT
public:
    InstrumentFilesDialog(CaptureSession& session, QWidget* parent = nullptr);
    ~InstrumentFilesDialog() override;

    // Lists the card again; ends Live first, since the link is needed.
    void refresh();
    // Where "Save" proposes to write; empty: the Pictures folder.
    void setFolder(const QString& folder) { m_folder = folder; }

signals:
    // The user opened a screenshot: the window takes it as the picture.
    void openPicture(const QImage& image, const QString& name);

private:
    enum class Purpose { Thumbnail, Open, Save, Delete, List };
    struct Job {
        Purpose purpose;
        QString name;
        QString folder; // for a save
    };

    void buildLayout();
    void connectSession();
    void showFiles(const QVector<CardFile>& files);
    void selectionChanged();
    QStringList selectedNames() const;
    QStringList allNames() const;
    void openSelected();
    void save(const QStringList& names);
    void deleteSelected();
    void cancel();
    void enqueue(const Job& job);
    void runNext();
    void fileArrived(const QString& name, const QByteArray& bytes);
    void finishJob(const Job& job, const QByteArray& bytes);
    void writeInto(const QString& folder, const QString& name, const QByteArray& bytes);
    void showThumbnail(const QString& name);
    void showFailure(const CardFailure& failure);
    void setStatus(const QString& text);
    void updateButtons();
    bool readyForCommand();

    CaptureSession& m_session;
    CardSession m_card;
    QHash<QString, QByteArray> m_fetched; // by name in upper case: the card ignores letter case
    std::deque<Job> m_jobs;
    std::optional<Job> m_running;
    QString m_folder;
    QStringList m_saved; // paths written by the current save, for the status line

    QTreeWidget* m_list;
    QLabel* m_thumbnail;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_refreshButton;
    QPushButton* m_openButton;
    QPushButton* m_saveButton;
    QPushButton* m_saveAllButton;
    QPushButton* m_deleteButton;
    QPushButton* m_cancelButton;
    QFileDialog* m_folderDialog;
    QMessageBox* m_deleteQuestion;
};
