#include "shell/catalogueopener.h"

#include <QKeyEvent>
#include <QListWidget>

CatalogueOpener::CatalogueOpener(QListWidget *view) : QObject(view), m_view(view)
{
    // The view emits clicks on release only, and not for the release that ends a double click;
    // the dialog of the first release is modal, so the second click never reaches the view.
    connect(view, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item->isSelected())
            emit openRequested(item);
    });
    view->installEventFilter(this);
}

bool CatalogueOpener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl+Space stays the view's own: it turns the selection over without opening.
    if (key->modifiers() & Qt::ControlModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        openCurrent();
        return true;
    default:
        return false;
    }
}

void CatalogueOpener::openCurrent()
{
    QListWidgetItem *item = m_view->currentItem();
    if (!item)
        return;
    // After a deselecting click the entry is current but not selected; opening it selects it
    // again, so that the entry marked is the one open.
    if (!item->isSelected())
        m_view->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    emit openRequested(item);
}
