#pragma once

#include "shell/artwork.h"
#include "store/bank.h"

#include <QMainWindow>
#include <optional>

class BannerPanel;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QToolButton;

// The program's first window: the bank catalogue and the last bank used.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    QToolButton *lastUseButton() const { return m_lastUseButton; }
    int currentCategory() const { return m_category; } // 1 private, 2 corporate accounts

signals:
    // Each time a category has been read from the catalogue database.
    void catalogueRead();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupWindow();
    void setupBanner();
    void setupCommandColumn();
    void setupCatalogue();
    void setupStatusBar();
    void setupTimers();
    void FormCreate();
    void quitFromMainLoop();
    static void reconnect();
    void checkLocalFiles();
    void readLastBank();

    QToolButton *addCommand(QWidget *column, const QString &name, const QString &caption, int top,
                            Artwork::Picture picture);
    QToolButton *addBannerButton(const QString &name, const QString &caption, int left, int top,
                                 Artwork::Picture picture, bool visible);

    void FormShow();
    void FormResize();
    void resizeSettled();
    void PrivateButtonClick();
    void PublicButtonClick();
    void InputButtonClick();
    void loadCategory(int category);
    void showDataState();
    void bankUsed(const Bank &bank);
    int entriesInView() const;
    void openEntry(QListWidgetItem *item);
    void ListView1SelectItem(QListWidgetItem *item, bool selected);
    void LastUseButtonClick();
    void DataButtonClick();
    void BackupButtonClick();
    void exitClicked();
    void refreshTitle();

    int m_category = 1;
    std::optional<Bank> m_lastBank; // the bank opened last in this run
    BannerPanel *m_banner = nullptr;
    QHBoxLayout *m_body = nullptr; // command column and catalogue, below the band
    QToolButton *m_lastUseButton = nullptr;
    QListWidget *m_listView = nullptr;
    QLabel *m_dataState = nullptr; // the status bar's second panel
    bool m_dataStateKnown = false; // for the connections as they are now
    QTimer *m_timer = nullptr;
    QTimer *m_resizeReload = nullptr;
    bool m_leaving = false;        // the user chose to end the program at start
    bool m_shownUntouched = false; // the catalogue is as the show's load left it
};
