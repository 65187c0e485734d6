/*
 * Runs an Access import under a window-modal busy dialog with a Cancel button. The import's
 * progress callback sets the dialog's label, and its keep-going callback processes events and
 * answers whether Cancel was pressed. Every outcome closes the dialog and tells the user; a
 * row-count mismatch, if the user presses OK, reruns the whole import with forced row counts.
 */
#include "shell/importdialog.h"

#include "access/accessimport.h"
#include "access/rowcountmismatch.h"
#include "store/apperror.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QProgressDialog>

bool ImportDialog::run(QWidget *owner, AccessImport &import)
{
    // A minimum and maximum of 0 make the bar a busy indicator with no percentage.
    QProgressDialog progress(QStringLiteral("正在导入…"), QStringLiteral("取消"), 0, 0, owner);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(Messages::applicationTitle());
    progress.setWindowModality(Qt::WindowModal);
    // Shown at once rather than after the usual delay.
    progress.setMinimumDuration(0);
    progress.show();
    import.setProgress([&progress](const QString &line) { progress.setLabelText(line);
});
    import.setKeepGoing([&progress] {
        // Without processing events here the dialog would neither repaint nor see a click on
        // Cancel.
        QApplication::processEvents();
    return !progress.wasCanceled();
    });
    try {
        const ImportSummary summary = import.run();
        progress.close();
        Messages::showInfo(owner, summary.text());
        return true;
    } catch (const RowCountMismatch &error) {
        progress.close();
        // A real file whose declared count went stale can still be taken, on the user's word.
        if (Messages::askOkCancel(owner,
                                  QStringLiteral("导入没有完成。%1\n\n确定：仍按读出的行数导入"
                                                 "（摘要会列出这些表）；取消：不导入。")
                                      .arg(error.text()))) {
            import.setForceRowCounts(true);
            return run(owner, import);
        }
    } catch (const AppError &error) {
        progress.close();
        Messages::showError(owner, QStringLiteral("导入没有完成。%1").arg(error.text()),
                            error.detail());
    } catch (const ImportCancelled &) {
        progress.close();
        Messages::showInfo(owner, QStringLiteral("导入已取消，未做任何改动。"));
    }
    return false;
    }
