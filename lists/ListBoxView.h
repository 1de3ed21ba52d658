// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QListView>

// The list view under the folder and the file list. Qt's own tells a screen reader that the new
// current row has the focus at every change of the current row, also while the focus is in
// another control: after a batch's refresh, or a change of drive, the reader would jump to the
// list. This one tells it only while the list holds the focus.
class ListBoxView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
