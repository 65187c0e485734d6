/*
 * Runs the print preview of a report and adds a "save PDF" button to it. exec() sets up an A4
 * printer, builds the dialog, and appends the save action to the preview's toolbar. Only then does
 * putOutputFirst move the print and save actions to the front, since it finds the save action by
 * its object name. Each paint request redraws the document with a cancellable progress window. A
 * cancel closes the preview.
 */
#include "reports/reportpreview.h"

#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "reports/reportlayout.h"
#include "reports/reportpainter.h"
#include "reports/reportpdf.h"
#include "reports/savefolder.h"
#include "widgets/messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

namespace {
// The lambda keeps a reference to the document, so the document must outlive the dialog. exec()
// holds it for as long as the dialog runs. Without a toolbar no button is added.
void addSavePdf(QPrintPreviewDialog *dialog, const ReportDocument &document,
                const ReportPreview::Saved &saved)
{
    QToolBar *bar = dialog->findChild<QToolBar *>();
    if (!bar)
        return;
    bar->addSeparator();
    QAction *save = bar->addAction(QStringLiteral("保存 PDF"));
    save->setObjectName(QStringLiteral("SavePdfAction"));
    QObject::connect(save, &QAction::triggered, dialog, [dialog, &document, saved] {
        // The suggested name is the export's default name with ".xlsx" turned into ".pdf". It sits
        // in the folder where save dialogs start.
        const QString path = QFileDialog::getSaveFileName(
            dialog, QStringLiteral("保存 PDF"),
            QDir(SaveFolder::start())
                .filePath(ReportExport::defaultName(document.bankName(), document.date())
                              .replace(QStringLiteral(".xlsx"), QStringLiteral(".pdf"))),
            QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty())
            return;
        // The folder is remembered before writing, so it is kept even when the write then fails.
        SaveFolder::remember(path);
        const QString error = ReportPdf::write(document, path);
        if (!error.isEmpty())
            Messages::showWarning(dialog, QStringLiteral("PDF 没有保存。\n%1").arg(error));
        else if (saved)
            saved(dialog, path);
    });
}
// The preview's own toolbar is wider than a 1024-pixel screen and hides its last buttons behind
// "»": printing and saving go first, where they always show. Qt puts its print button last.
void putOutputFirst(QPrintPreviewDialog *dialog)
{
    // This relies on addSavePdf having run, because the save action is looked up by its object
    // name.
    QToolBar *bar = dialog->findChild<QToolBar *>();
    QAction *save = dialog->findChild<QAction *>(QStringLiteral("SavePdfAction"));
    if (!bar || !save)
        return;
    const QList<QAction *> actions = bar->actions();
    QAction *print = nullptr;
    // The print action is taken to be the nearest non-separator before the save action. Example:
    // in [A, B, Print, |, Save] it is Print.
    for (qsizetype i = actions.indexOf(save) - 1; i >= 0 && !print; --i) {
        if (!actions.at(i)->isSeparator())
            print = actions.at(i);
    }
    if (!print || actions.isEmpty())
        return;
    print->setObjectName(QStringLiteral("PrintAction"));
    QAction *first = actions.first();
    // Both actions go in front of the former first action, followed by a new separator. The
    // example becomes [Print, Save, |, A, B, |].
    bar->insertAction(first, print);
    bar->insertAction(first, save);
    bar->insertSeparator(first);
    // A separator left at the end by the move.
    if (bar->actions().last()->isSeparator())
        bar->removeAction(bar->actions().last());
}
} // namespace

void ReportPreview::setupPrinter(QPrinter *printer, const ReportDocument &document)
{
    // Size and margins are set before the orientation is worked out, because the orientation is
    // computed from the printer's page layout.
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer->setPageOrientation(ReportLayout::orientation(document, printer->pageLayout()));
    printer->setDocName(document.heading());
}

void ReportPreview::exec(const ReportDocument &document, QWidget *parent, const Saved &saved)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(&printer, document);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - %1").arg(document.bankName()));
    addSavePdf(&dialog, document, saved);
    putOutputFirst(&dialog);
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&dialog, &document](QPrinter *target) {
            // A range of 0 to 0 shows a busy bar until the first callback sets the real maximum.
            // With a minimum duration of 400 ms, short renders never show the window.
            QProgressDialog progress(QStringLiteral("正在准备打印预览……"), QStringLiteral("取消"),
                                     0, 0, &dialog);
            progress.setObjectName(QStringLiteral("PreviewProgress"));
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(400);
            const bool done =
                ReportPainter(document).paint(target, [&progress](int pages, int count) {
                    progress.setMaximum(count);
                    progress.setValue(pages);
                    // Returning false asks the painter to stop, which happens once the user has
                    // cancelled.
                    return !progress.wasCanceled();
                });
            // The reject is queued, so the dialog closes after this paint handler has returned
            // rather than from inside it.
            if (!done)
                QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        });
    dialog.exec();
}
