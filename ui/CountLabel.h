// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CountSink.h"

#include <QFont>
#include <QWidget>

class CountAnnouncer;

// The side panel's renamed count: bold text, centred, on a transparent ground, sized to its text
// with its left edge fixed. A count too wide for the room right of that edge moves left, and one
// wider than the whole panel is drawn in a smaller font, so that seven digits stay readable. A batch
// sets the text once a frame at most (BatchLoop reads its count at every frame), and each text is
// painted at the next paint. Unlike a QLabel it asks no layout pass of its parent at every change.
// What screen readers hear of it is its CountAnnouncer's; paced while a batch runs.
class CountLabel : public QWidget, public CountSink {
    Q_OBJECT
public:
    explicit CountLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text) override;
    void setPaced(bool paced);
    // The font the text is drawn in: the label's own, or a smaller one when the panel is too narrow.
    QFont textFont() const { return m_textFont; }

    // Paints the current text at once.
    void showNow() override;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    QString m_text;
    QFont m_textFont;
    int m_homeLeft = 0; // the left edge the layout gave
    bool m_homeKnown = false;
    int m_fittedLeft = -1; // where fit() last put the label
    bool m_fitting = false;
    bool m_paced = false;
    CountAnnouncer* m_announcer; // a child of the label
};
