// SPDX-License-Identifier: GPL-3.0-or-later

#include "ListBoxView.h"

void ListBoxView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (hasFocus())
        QListView::currentChanged(current, previous); // the focus event for the new row
    else
        QAbstractItemView::currentChanged(current, previous); // past QListView's
}
