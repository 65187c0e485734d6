#pragma once

#include <QObject>

class QListWidget;
class QListWidgetItem;

// Says when the user asks the catalogue to open an entry: a click released on it (selected
// before or not; one that deselects opens nothing), a double click (once), or Enter or Space on
// the current entry. The arrow keys only move across the catalogue, so the keyboard can reach
// any picture without a dialog coming up on the way.
class CatalogueOpener : public QObject
{
    Q_OBJECT

public:
    explicit CatalogueOpener(QListWidget *view);

signals:
    void openRequested(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCurrent();

    QListWidget *m_view;
};
