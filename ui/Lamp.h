// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>
#include <QPointer>

// One of the side panel's lamps: a picture at natural size that tells a screen reader what it
// means. A lamp that lies behind another one (the red behind the green) is seen, and reported,
// only while the one in front is hidden.
class Lamp : public QLabel {
    Q_OBJECT
public:
    Lamp(const QPixmap& picture, const QString& meaning, QWidget* parent);

    // The lamp in front of this one.
    void setCover(QWidget* cover);
    bool isCovered() const { return m_cover && m_cover->isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_cover;
};
