#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// The Help window: what was tested, with a picture of each tested instrument's screen.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    QLabel* picture1() const { return m_picture1; }
    QLabel* picture2() const { return m_picture2; }
    QPlainTextEdit* notes() const { return m_notes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* addLabel(const QString& text, int x, int y, int pixelSize);
    QLabel* addPicture(const QString& resource, const QRect& box);

    QLabel* m_heading;
    QLabel* m_picture1;
    QLabel* m_picture2;
    QPlainTextEdit* m_notes;
};
