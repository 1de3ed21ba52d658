// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// While a batch runs, the input that could change what it acts on (the lists, the filter, the
// boxes, the options, the Rename buttons) is held back; painting, Exit and the close box go on.
// A screen reader's actions and edits reach widgets without an input event, so its interfaces
// ask heldByABatch() first.
class BatchInputGuard : public QObject {
public:
    explicit BatchInputGuard(QObject* parent);
    ~BatchInputGuard() override;

    // Whether a running batch holds back input to this widget.
    static bool heldByABatch(const QObject* object);

    // Holds back input to these widgets and everything inside them until release().
    void hold(const QList<QWidget*>& widgets);
    void release();
    bool isHolding() const { return !m_held.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isHeld(const QObject* object) const;
    QList<QPointer<QWidget>> m_held;
};
