#pragma once

#include <QSplitter>

// The account list above, the statement lines of its current account below. The user drags
// the handle; the sizes are kept in the bank's layout file.
class StatementSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit StatementSplitter(QWidget *parent = nullptr);

    void restore(const QString &layoutPath);    // sizes kept there, if any
    void save(const QString &layoutPath) const; // throws AppError
    // Opens the lower pane again when the user has dragged it shut (or nearly).
    void showLower();
};
