#pragma once

#include <QObject>
#include <QString>

class OnlineSnapshot;

// The day's snapshot of the local files, taken at the first start of a day once the main window
// shows, while the user works. What goes wrong is said once in the status bar and holds up
// nothing. On a server the program takes no snapshot: that is the administrator's.
class DailySnapshot : public QObject
{
    Q_OBJECT

public:
    explicit DailySnapshot(const QString &root, QObject *parent = nullptr);

    // Starts a little later, when no daily snapshot of today is there yet.
    void startLater(int delayMs = 1500);
    static bool isDue(const QString &root);

signals:
    void finished(bool ok); // also when nothing was due

private:
    void start();
    void done(bool ok);

    QString m_root;
    OnlineSnapshot *m_snapshot = nullptr;
};
