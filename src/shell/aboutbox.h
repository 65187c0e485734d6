#pragma once

#include <QDialog>

// 联系我们: the program's name, version, licence and data folder.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

    static QString text(); // as HTML

private:
    void setupWindow();
    void setupContent();
};
