#pragma once

#include <QElapsedTimer>
#include <QWidget>

// The side panel's renamed count: bold text, centred, on a transparent ground, sized to its text
// with its left edge fixed. A batch changes the text at every entry, far faster than a screen
// shows; while paced, the repaint follows at most once a frame, and unpacing shows the last text.
// Unlike a QLabel it asks no layout pass of its parent at every change.
class CountLabel : public QWidget {
    Q_OBJECT
public:
    explicit CountLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setPaced(bool paced);
    // Paints the current text at once, paced or not.
    void showNow();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_paced = false;
    bool m_pending = false; // a text not painted yet
    QElapsedTimer m_painted;
};
